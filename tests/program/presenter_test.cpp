// Presenter mode in the running program: F11 puts the main window over the
// whole screen (the picture takes the screen's size) with larger overlays,
// the control dialogs out of the way and the idle pointer hidden, F10
// brings the dialogs back, and Escape or F11 puts the window, the dialogs
// and the overlays' size back as they were. Keys go to the main window as
// a person types them.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "overlay.h"
#include "lesson.h"
#include "scene_file.h"

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace scenario;

namespace {

struct Size {
    int w = 0, h = 0;
    bool operator==(const Size &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Size &s) { return os << s.w << "x" << s.h; }
Size pictureSize() { return {ui::pictureWidth(), ui::pictureHeight()}; }

const viewSettings &shownView() { return app.screen.shown; }

void key(ui::Key k) { ui::test::press(k); }

// The readout's word height in the picture drawn last.
float readoutWords(const viewSettings &v)
{
    return placeOverlays(v, app.screen.width, app.screen.height, ui::pixelRatio()).readout.textSize;
}

bool shows(const ui::Dialog *d) { return isOpen(d) && d->shown(); }

// Goes in with F11 and checks what presenting shows; `open` is a control
// dialog shown before, `windowed` the picture's size before.
void presentAndLook(ui::Dialog *open, const Size &windowed, float usualWords)
{
    key(ui::Key::F11);
    ASSERT_TRUE(ui::test::isFullScreen()) << "F11 did not put the window over the screen";
    EXPECT_TRUE(marked(IDM_PRESENTER));
    const Size screen = pictureSize();
    EXPECT_GT(screen.w, windowed.w) << "the picture did not take the screen";
    EXPECT_GT(screen.h, windowed.h);
    EXPECT_EQ(app.screen.width, screen.w);
    EXPECT_EQ(app.screen.height, screen.h);
    EXPECT_FALSE(shows(open)) << "the control dialog stays over the picture";
    EXPECT_FALSE(greyed(IDM_PRESENTER_DIALOGS));
    // Larger than the window's words at the same screen size, and than before.
    viewSettings usual = shownView();
    usual.presenting = 0;
    EXPECT_GT(overlayScaleShown(shownView()), 1.5);
    EXPECT_GT(readoutWords(shownView()), 1.5f * readoutWords(usual));
    EXPECT_GT(readoutWords(shownView()), 1.5f * usualWords);
    // The pointer goes when it rests, and comes back with a move.
    passTimerTime(10000);
    EXPECT_TRUE(ui::test::isPointerHidden()) << "the idle pointer stays over the picture";
    ui::Pointer move;
    move.kind = ui::Pointer::Move;
    move.x = screen.w / 2;
    move.y = screen.h / 2;
    ui::test::pointer(move);
    EXPECT_FALSE(ui::test::isPointerHidden());

    // F10 brings the dialog back and takes it away again.
    key(ui::Key::F10);
    EXPECT_TRUE(shows(open)) << "F10 did not bring the dialog back";
    key(ui::Key::F10);
    EXPECT_FALSE(shows(open)) << "F10 did not hide the dialog again";
}

void leaveAndLook(const char *how, ui::Key k, ui::Dialog *open, const Size &before, double scaleBefore)
{
    SCOPED_TRACE(how);
    key(k);
    EXPECT_FALSE(ui::test::isFullScreen());
    EXPECT_EQ(pictureSize(), before) << "the window did not come back as it was";
    EXPECT_FALSE(marked(IDM_PRESENTER));
    EXPECT_TRUE(shows(open)) << "the dialog did not come back";
    EXPECT_EQ(view.overlayScale, scaleBefore);
    settle();
    EXPECT_EQ(overlayScaleShown(shownView()), scaleBefore) << "the picture kept the large overlays";
    passTimerTime(10000);
    EXPECT_FALSE(ui::test::isPointerHidden()) << "the pointer still goes when it rests";
}

} // namespace

SCENARIO(PresenterMode, FillsTheScreenWithLargerOverlaysAndLeavingRestoresTheWindow)
{
    ASSERT_TRUE(settle());
    ui::Dialog *const speed = openDialog(IDM_SPEED);
    ASSERT_NE(speed, nullptr);
    settle();
    const Size before = pictureSize();
    ASSERT_GT(before.w, 0);
    EXPECT_FALSE(ui::test::isFullScreen()) << "the window covers the screen from the start";
    const float usualWords = readoutWords(shownView());
    EXPECT_TRUE(greyed(IDM_PRESENTER_DIALOGS)) << "F10 means nothing until presenting";

    presentAndLook(speed, before, usualWords);
    if (::testing::Test::HasFatalFailure()) return;
    leaveAndLook("Escape", ui::Key::Escape, speed, before, 1.0);

    // Through the menu, as a click on the item, there and back.
    EXPECT_TRUE(choose(IDM_PRESENTER));
    EXPECT_TRUE(ui::test::isFullScreen());
    EXPECT_TRUE(choose(IDM_PRESENTER));
    EXPECT_EQ(pictureSize(), before);

    // Again, left with F11 this time, from a record whose overlays were set
    // larger than usual: they come back at that size.
    view.overlayScale = 1.25;
    ViewChanged();
    settle();
    presentAndLook(speed, before, usualWords);
    if (::testing::Test::HasFatalFailure()) return;
    leaveAndLook("F11", ui::Key::F11, speed, before, 1.25);
}

namespace {

std::string fileText(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string savedScene(const char *name)
{
    const std::string path = std::string(QUARVEL_SCENES_OUT) + "/" + name;
    std::remove(path.c_str());
    ui::test::answerFileDialog(path);
    command(IDM_SAVE_SCENE);
    settle();
    return fileText(path);
}

bool presentingShown()
{
    return view.presenting && marked(IDM_PRESENTER) && ui::test::isFullScreen() && overlayScaleShown(view) >= 2.0;
}

} // namespace

// Presenting is the room's, not the scene's: the overlays' larger size is
// derived, so a scene saved while presenting is the one saved before, and a
// scene or a lesson's step opened while presenting goes on presenting.
SCENARIO(PresenterMode, StaysThroughScenesAndLessonStepsAndSavesTheSceneAsBefore)
{
    ASSERT_TRUE(settle());
    command(IDM_SPHERE);
    view.overlayScale = 1.25;
    ViewChanged();
    const std::string before = savedScene("before-presenting.qsr");
    ASSERT_FALSE(before.empty());
    command(IDM_PRESENTER);
    ASSERT_TRUE(presentingShown());
    EXPECT_EQ(view.overlayScale, 1.25) << "presenting wrote its size into the record";
    EXPECT_EQ(savedScene("while-presenting.qsr"), before);

    command(IDM_LATTICE);
    ui::test::answerFileDialog(std::string(QUARVEL_SCENES_OUT) + "/before-presenting.qsr");
    command(IDM_OPEN_SCENE);
    settle();
    EXPECT_EQ(view.object, VIEW_SPHERE) << "the scene was not opened";
    EXPECT_TRUE(presentingShown()) << "opening a scene ended presenting";

    std::vector<std::string> errors;
    const std::vector<Lesson> lessons = lessonReadFolder("lessons", errors);
    ASSERT_FALSE(lessons.empty());
    ui::Dialog *const panel = openDialog(IDM_LESSONS);
    ASSERT_NE(panel, nullptr);
    click(panel, IDC_LE_SHOW);
    settle();
    Scene step;
    std::string error;
    ASSERT_TRUE(lessonReadStep(lessons[0], 0, step, error)) << error;
    EXPECT_EQ(view.object, step.view.object);
    EXPECT_EQ(view.speed, step.view.speed) << "the step was not shown";
    EXPECT_TRUE(presentingShown()) << "a lesson's step ended presenting";

    command(IDM_PRESENTER);
    settle();
    EXPECT_FALSE(ui::test::isFullScreen());
    EXPECT_EQ(overlayScaleShown(shownView()), shownView().overlayScale);
}
