// The recording back end (ui/null) on its own: a program of a few lines
// run through ui.h, played by the test through ui_test.h, on real Mesa.
#include "ui.h"
#include "ui_test.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Starts the back end with `window`, runs `script` inside ui::run() and
// finishes; the script's checks are the test's.
void runProgram(ui::MainWindow window, std::function<void()> script)
{
    int argc = 1;
    char name[] = "ui_null_test";
    char *argv[] = {name, nullptr};
    ui::Application app;
    app.name = "Test";
    ASSERT_TRUE(ui::start(argc, argv, app));
    ASSERT_TRUE(ui::openMainWindow(window));
    ui::test::setScript([script] {
        script();
        ui::quit();
    });
    ui::run();
    ui::finish();
}

struct Rgba {
    unsigned char r, g, b, a;
    bool operator==(const Rgba &) const = default;
};
std::ostream &operator<<(std::ostream &os, const Rgba &c)
{
    return os << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a);
}
Rgba at(const std::vector<unsigned char> &rgba, int width, int x, int yFromTop)
{
    const std::size_t i = (std::size_t(yFromTop) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// ---- The picture -----------------------------------------------------------------

// A background, a red block at the lower left (a scissored clear), and two
// quads at two depths where the nearer, drawn first, must stay in front.
constexpr Rgba background{51, 102, 153, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
void paintPattern(int w, int h)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The right half, green and near; then blue behind it over the whole top.
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex3f(0, -1, 0), glVertex3f(1, -1, 0), glVertex3f(1, 1, 0), glVertex3f(0, 1, 0);
    glEnd();
    glColor3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, 0, 0.5f), glVertex3f(1, 0, 0.5f), glVertex3f(1, 1, 0.5f), glVertex3f(-1, 1, 0.5f);
    glEnd();
    glDisable(GL_DEPTH_TEST);
    // Left on: the back end's copy to the shown buffer must not be cut by it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w / 4, h / 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}
// What the pattern puts at (x, y from the top), worked out from its shapes.
Rgba expectedPattern(int w, int h, int x, int yFromTop)
{
    const int yUp = h - 1 - yFromTop;
    if (x < w / 4 && yUp < h / 4) return red;
    if (x >= w / 2) return green;
    if (yUp >= h / 2) return {0, 0, 255, 255};
    return background;
}

TEST(UiNullPicture, DrawnShownAndReadBackExactly)
{
    ui::MainWindow window;
    window.width = 160;
    window.height = 120;
    std::vector<unsigned char> readInPaint;
    std::vector<std::pair<int, int>> sizes;
    int paints = 0;
    window.picture.resized = [&](int w, int h) { sizes.push_back({w, h}); };
    window.picture.paint = [&] {
        ++paints;
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], ui::pictureWidth());
        EXPECT_EQ(viewport[3], ui::pictureHeight());
        GLint fbo = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
        EXPECT_NE(fbo, 0) << "the picture is no framebuffer object of its own";
        paintPattern(ui::pictureWidth(), ui::pictureHeight());
        readInPaint.assign(std::size_t(ui::pictureWidth()) * ui::pictureHeight() * 4, 0);
        EXPECT_TRUE(ui::readPicture(readInPaint.data()));
    };
    runProgram(window, [&] {
        ASSERT_EQ(paints, 1) << "the window was not exposed once";
        ASSERT_EQ(sizes, (std::vector<std::pair<int, int>>{{160, 120}}));
        for (const auto &[w, h] : {std::pair{160, 120}, std::pair{97, 61}}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
            if (w != 160) {
                ui::test::resize(w, h);
                EXPECT_EQ(sizes.back(), std::make_pair(w, h));
            }
            const std::vector<unsigned char> shown = ui::test::lastPicture();
            ASSERT_EQ(shown.size(), std::size_t(w) * h * 4);
            EXPECT_EQ(shown, readInPaint) << "the picture shown is not the one drawn";
            unsigned wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (!(at(shown, w, x, y) == expectedPattern(w, h, x, y)) && ++wrong <= 5)
                        ADD_FAILURE() << "at " << x << "," << y << ": " << at(shown, w, x, y) << ", not "
                                      << expectedPattern(w, h, x, y);
            EXPECT_EQ(wrong, 0u);
        }
        EXPECT_EQ(paints, 2) << "a resize draws one picture";
    });
}

TEST(UiNullPicture, DefaultSizeAndEachRequestIsOnePaintInOrderWithLaterWork)
{
    std::string order;
    ui::MainWindow window;
    window.picture.paint = [&] { order += 'P'; };
    runProgram(window, [&] {
        EXPECT_EQ(ui::pictureWidth(), 640);
        EXPECT_EQ(ui::pictureHeight(), 480);
        order.clear();
        const unsigned before = ui::test::pictures();
        ui::later([&] { order += 'a'; });
        ui::requestPicture();
        ui::requestPicture(); // never merged
        ui::later([&] {
            order += 'b';
            ui::requestPicture();
        });
        EXPECT_EQ(order, "") << "work ran before it was settled";
        EXPECT_EQ(ui::test::settle(), 5);
        EXPECT_EQ(order, "aPPbP");
        EXPECT_EQ(ui::test::pictures(), before + 3);
        EXPECT_EQ(ui::test::picturesRequested(), 3u);
    });
}

// The size wanted, a share of the screen with the aspect kept, and the size
// kept in the place setting, which finish() writes.
TEST(UiNullPicture, TheWindowTakesAShareOfTheScreenAndKeepsItsSize)
{
    struct Case {
        int screenW, screenH;
        double share;
        const char *kept;
        int w, h;
    };
    const Case cases[] = {
        {0, 0, 2.0 / 3, "", 640, 480},          // no screen: as wanted
        {1200, 900, 2.0 / 3, "", 800, 600},     // two thirds of it, 4:3
        {1920, 1080, 2.0 / 3, "", 960, 720},    // the height binds
        {1920, 1080, 0, "", 640, 480},          // no share
        {1920, 1080, 2.0 / 3, "700 350", 700, 350}, // the size kept wins
        {1920, 1080, 2.0 / 3, "junk", 960, 720},    // a setting not its own is ignored
    };
    for (const Case &c : cases) {
        ui::test::setScreen(c.screenW, c.screenH);
        ui::test::setSettingForTest("place", c.kept);
        ui::MainWindow window;
        window.width = 640;
        window.height = 480;
        window.screenShare = c.share;
        window.placeSetting = "place";
        runProgram(window, [&] {
            EXPECT_EQ(ui::pictureWidth(), c.w) << c.screenW << " " << c.kept;
            EXPECT_EQ(ui::pictureHeight(), c.h) << c.screenW << " " << c.kept;
            ui::test::resize(c.w + 10, c.h + 20);
        });
        EXPECT_EQ(ui::setting("place"), std::to_string(c.w + 10) + " " + std::to_string(c.h + 20));
    }
    ui::test::setScreen(0, 0);
}

TEST(UiNullPicture, OffscreenDrawsApartAndGivesThePictureBack)
{
    ui::MainWindow window;
    window.width = 64;
    window.height = 48;
    window.picture.paint = [] {
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    runProgram(window, [] {
        ui::makeCurrent();
        GLint picture = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &picture);
        ASSERT_NE(picture, 0);
        {
            ui::Offscreen off(33, 17);
            ASSERT_TRUE(off.ready());
            GLint own = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &own);
            EXPECT_NE(own, 0);
            EXPECT_NE(own, picture);
            GLint depthBits = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
            EXPECT_GE(depthBits, 24);
            glViewport(0, 0, 33, 17);
            glClearColor(1, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            std::vector<unsigned char> rgba(33 * 17 * 4);
            ASSERT_TRUE(off.read(rgba.data()));
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 33; ++x) ASSERT_EQ(at(rgba, 33, x, y), (Rgba{255, 255, 0, 255}));
            // A picture painted meanwhile goes to the window, and the
            // Offscreen is drawn into again after it.
            const unsigned before = ui::test::pictures();
            ui::requestPicture();
            ui::test::settle();
            EXPECT_EQ(ui::test::pictures(), before + 1);
            GLint afterPaint = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &afterPaint);
            EXPECT_EQ(afterPaint, own) << "a paint took the Offscreen's binding";
            ui::Offscreen tooLarge(1 << 20, 8);
            EXPECT_FALSE(tooLarge.ready());
        }
        GLint after = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
        EXPECT_EQ(after, picture) << "drawing does not go to the picture again";
        const std::vector<unsigned char> shown = ui::test::lastPicture();
        EXPECT_EQ(at(shown, 64, 10, 10), background) << "the offscreen drawing reached the picture";
    });
}

// ---- The clock -------------------------------------------------------------------

TEST(UiNullClock, TimersTickOnlyAsTheTestMovesTheClock)
{
    runProgram(ui::MainWindow{}, [] {
        std::string ticks;
        ui::startTimer(1, 100, [&] {
            ticks += '1';
            ui::later([&] { ticks += 'w'; }); // handled before the next tick
        });
        ui::startTimer(2, 250, [&] { ticks += '2'; });
        ui::test::settle();
        EXPECT_EQ(ticks, "") << "a tick without the clock moving";
        ui::test::passTime(1000);
        // Counted out: every 10 ms step, the timers due then, by id.
        std::string expected;
        for (int ms = 10; ms <= 1000; ms += 10) {
            if (ms % 100 == 0) expected += "1w";
            if (ms % 250 == 0) expected += '2';
        }
        EXPECT_EQ(ticks, expected);
        // Stopped, nothing; restarted, a full period from now.
        ticks.clear();
        ui::stopTimer(2);
        ui::test::passTime(40);
        ui::startTimer(1, 100, [&] { ticks += 'r'; });
        ui::test::passTime(99);
        EXPECT_EQ(ticks, "") << "a restarted timer kept its old period's phase";
        ui::test::passTime(1);
        EXPECT_EQ(ticks, "r");
        ui::stopTimer(1);
        ui::test::passTime(1000);
        EXPECT_EQ(ticks, "r");
    });
}

TEST(UiNullClock, TitleNoticeAndPointerFollowTheClock)
{
    ui::MainWindow window;
    window.title = "Program";
    int moves = 0;
    window.picture.pointer = [&](const ui::Pointer &p) { return moves += p.kind == ui::Pointer::Move, true; };
    runProgram(window, [&] {
        ui::showTitleNotice("copied", 500);
        EXPECT_EQ(ui::test::title(), "Program \xE2\x80\x94 copied");
        ui::test::passTime(499);
        EXPECT_EQ(ui::test::title(), "Program \xE2\x80\x94 copied");
        ui::test::passTime(1);
        EXPECT_EQ(ui::test::title(), "Program");
        ui::hidePointerWhenIdle(2000);
        ui::test::passTime(1990);
        EXPECT_FALSE(ui::test::isPointerHidden());
        ui::test::passTime(10);
        EXPECT_TRUE(ui::test::isPointerHidden());
        ui::Pointer move;
        move.kind = ui::Pointer::Move;
        ui::test::pointer(move);
        EXPECT_EQ(moves, 1);
        EXPECT_FALSE(ui::test::isPointerHidden()) << "a move does not bring the pointer back";
        ui::hidePointerWhenIdle(0);
        ui::test::passTime(5000);
        EXPECT_FALSE(ui::test::isPointerHidden());
    });
}

// ---- Dialogs ----------------------------------------------------------------------

enum : unsigned { Label = 10, Box, A, B, C, D, Slider, Count, Turn, Name, Apply, Ok };
const ui::Control kControls[] = {
    {ui::ControlKind::Text, Label, "Label", 0, 0, 10, 10, 0, false},
    {ui::ControlKind::Check, Box, "Box", 0, 0, 10, 10, 0, false},
    {ui::ControlKind::Radio, A, "A", 0, 0, 10, 10, 0, true},
    {ui::ControlKind::Radio, B, "B", 0, 0, 10, 10, 0, false},
    {ui::ControlKind::Radio, C, "C", 0, 0, 10, 10, 0, true},
    {ui::ControlKind::Radio, D, "D", 0, 0, 10, 10, 0, false},
    {ui::ControlKind::HSlider, Slider, nullptr, 0, 0, 10, 10, 50, false},
    {ui::ControlKind::Number, Count, nullptr, 0, 0, 10, 10, 9, false},
    {ui::ControlKind::Dial, Turn, nullptr, 0, 0, 10, 10, 0, false},
    {ui::ControlKind::Field, Name, nullptr, 0, 0, 10, 10, 5, false},
    {ui::ControlKind::Button, Apply, "Apply", 0, 0, 10, 10,
     unsigned(ui::Key::PageUp) | unsigned(ui::Key::Insert) << 8, false},
    {ui::ControlKind::DefaultButton, Ok, "OK", 0, 0, 10, 10, 0, false},
};
const ui::DialogTemplate kTemplate = {500, "Controls", 0, 0, 100, 100, kControls, std::size(kControls)};

TEST(UiNullDialog, ControlsComeFromTheTemplateAndTakeTheHandAsWidgets)
{
    runProgram(ui::MainWindow{}, [] {
        std::vector<std::string> heard;
        ui::DialogEvents events;
        events.clicked = [&](ui::Dialog &, unsigned id) { heard.push_back("click " + std::to_string(id)); };
        events.changed = [&](ui::Dialog &d, unsigned id) {
            heard.push_back("change " + std::to_string(id) + " " + std::to_string(d.value(id)) + " " + d.text(id));
        };
        ui::Dialog *d = ui::openDialog(kTemplate, events, ui::Place::DockRight);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(ui::test::dialog(500), d);
        EXPECT_EQ(ui::test::placeOf(*d), ui::Place::DockRight);
        EXPECT_EQ(ui::test::dialogTitle(*d), "Controls");
        d->setTitle("Renamed");
        EXPECT_EQ(ui::test::dialogTitle(*d), "Renamed");
        EXPECT_EQ(ui::test::textSizeOf(*d), 0) << "not the desktop's text size at first";
        d->setTextSize(40);
        EXPECT_EQ(ui::test::textSizeOf(*d), 40);
        d->setTextSize(0);
        EXPECT_EQ(ui::test::textSizeOf(*d), 0);
        const std::vector<ui::Control> made = ui::test::controls(*d);
        ASSERT_EQ(made.size(), std::size(kControls));
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].id, kControls[i].id);
            EXPECT_EQ(made[i].kind, kControls[i].kind);
        }
        EXPECT_EQ(d->text(Label), "Label");
        EXPECT_EQ(ui::test::rangeOf(*d, Slider), std::make_pair(0, 49));
        EXPECT_EQ(ui::test::rangeOf(*d, Count), std::make_pair(0, 9));

        // The hand: moves within the range, and a move to where it is says nothing.
        EXPECT_TRUE(ui::test::setValue(*d, Slider, 80));
        EXPECT_TRUE(ui::test::setValue(*d, Slider, 49));
        d->setRange(Turn, 0, 360);
        EXPECT_TRUE(ui::test::setValue(*d, Turn, 360));
        EXPECT_TRUE(ui::test::typeText(*d, Name, "abcdefgh"));
        EXPECT_EQ(d->text(Name), "abcde");
        EXPECT_TRUE(ui::test::click(*d, Box));
        EXPECT_TRUE(ui::test::click(*d, C));
        EXPECT_TRUE(ui::test::click(*d, B));
        EXPECT_EQ(d->value(Box), 1);
        EXPECT_EQ(d->value(A), 0);
        EXPECT_EQ(d->value(B), 1);
        EXPECT_EQ(d->value(C), 1) << "a radio of another group was cleared";
        EXPECT_TRUE(ui::test::click(*d, A));
        EXPECT_EQ(d->value(B), 0);
        EXPECT_FALSE(ui::test::click(*d, Label)) << "a text took a click";
        EXPECT_FALSE(ui::test::setValue(*d, Box, 1)) << "a check box took a slider's move";
        EXPECT_FALSE(ui::test::click(*d, 999));
        // Disabled: no hand reaches it.
        d->setEnabled(Apply, false);
        EXPECT_FALSE(d->enabled(Apply));
        EXPECT_FALSE(ui::test::click(*d, Apply));
        d->setEnabled(Apply, true);
        ui::test::press(*d, ui::Key::Insert);
        ui::test::press(*d, ui::Key::Enter);
        const std::vector<std::string> expected = {
            "change " + std::to_string(Slider) + " 49 ", "change " + std::to_string(Turn) + " 360 ",
            "change " + std::to_string(Name) + " 0 abcde", "click " + std::to_string(Box),
            "click " + std::to_string(C),  "click " + std::to_string(B),  "click " + std::to_string(A),
            "click " + std::to_string(Apply), "click " + std::to_string(Ok)};
        EXPECT_EQ(heard, expected);
        // The program's own values notify nobody.
        heard.clear();
        d->setValue(Slider, 3);
        d->setValue(D, 1);
        d->setText(Name, "x");
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(d->value(C), 0) << "checking a radio left its group's other one checked";
        ui::test::press(*d, ui::Key::Escape);
        EXPECT_EQ(ui::test::dialog(500), nullptr) << "Escape did not close it";
    });
}

// While the program asks for it, Escape in a dialog is its command and
// closes nothing; set back to 0, Escape closes the dialog again.
TEST(UiNullDialog, EscapeIsTheCommandAskedForAndClosesNothing)
{
    std::vector<unsigned> commands;
    ui::MainWindow window;
    window.onCommand = [&](unsigned id) { commands.push_back(id); };
    runProgram(window, [&] {
        ui::Dialog *d = ui::openDialog(kTemplate, {}, ui::Place::DockBottom);
        ASSERT_NE(d, nullptr);
        ui::setEscapeCommand(77);
        ui::test::press(*d, ui::Key::Escape);
        EXPECT_EQ(commands, std::vector<unsigned>{77});
        ASSERT_EQ(ui::test::dialog(500), d) << "Escape closed the dialog while it was a command";
        ui::setEscapeCommand(0);
        ui::test::press(*d, ui::Key::Escape);
        EXPECT_EQ(commands, std::vector<unsigned>{77});
        EXPECT_EQ(ui::test::dialog(500), nullptr) << "Escape did not close it";
    });
}

TEST(UiNullDialog, ModalDialogsAndFileQuestionsTakeTheQueuedAnswers)
{
    runProgram(ui::MainWindow{}, [] {
        int closedHeard = 0;
        std::string order;
        ui::DialogEvents events;
        events.opened = [&](ui::Dialog &) { ui::later([&] { order += "work "; }); };
        events.clicked = [&](ui::Dialog &d, unsigned id) {
            if (id == Ok) d.close(7);
        };
        events.closed = [&](ui::Dialog &) { ++closedHeard; };
        ui::test::answerNextDialog([&](ui::Dialog &d) {
            order += "answer ";
            EXPECT_EQ(ui::test::dialogs().size(), 1u);
            EXPECT_EQ(ui::test::dialogs()[0], &d);
            EXPECT_TRUE(d.shown());
            EXPECT_TRUE(ui::test::click(d, Ok));
            EXPECT_TRUE(ui::test::dialogs().empty()) << "a closed dialog is still listed";
            EXPECT_EQ(closedHeard, 0) << "closed before the answer's click returned";
        });
        ui::test::answerNextDialog([&](ui::Dialog &) { order += "idle "; });
        EXPECT_EQ(ui::runDialog(kTemplate, events), 7);
        EXPECT_EQ(order, "work answer ") << "queued work did not go on while it showed";
        EXPECT_EQ(ui::runDialog(kTemplate, events), 0) << "an answer that does nothing closes with 0";
        EXPECT_EQ(ui::runDialog(kTemplate, events), 0) << "no answer closes with 0";
        EXPECT_EQ(closedHeard, 3);
        EXPECT_EQ(ui::test::windowObjects(), 0u);

        ui::test::answerFileDialog("/tmp/picture");
        ui::test::answerFileDialog("");
        ui::FileQuestion save;
        save.save = true;
        save.defaultSuffix = "png";
        save.title = "Save";
        EXPECT_EQ(ui::chooseFile(save), "/tmp/picture.png");
        EXPECT_EQ(ui::chooseFile(save), "") << "an empty answer is a cancel";
        EXPECT_EQ(ui::chooseFile(save), "") << "no answer is a cancel";
        ASSERT_EQ(ui::test::fileQuestions().size(), 3u);
        EXPECT_EQ(ui::test::fileQuestions()[0].title, "Save");
        ui::messageBox("Bad.", ui::Box::Warning);
        ASSERT_EQ(ui::test::boxes().size(), 1u);
        EXPECT_EQ(ui::test::boxes()[0].text, "Bad.");
        EXPECT_EQ(ui::test::boxes()[0].kind, ui::Box::Warning);
    });
}

TEST(UiNullDialog, ClosedDialogsAreFreedAndHearItOnceAfterTheirCallback)
{
    int closedHeard = 0;
    bool insideClick = false; // heard by the dialogs still open at finish() too
    runProgram(ui::MainWindow{}, [&] {
        ui::DialogEvents events;
        events.clicked = [&](ui::Dialog &d, unsigned) {
            insideClick = true;
            const int heardBefore = closedHeard;
            d.close();
            d.close(); // twice is once
            d.setText(Label, "still here"); // the object lives until the callback returns
            EXPECT_EQ(d.text(Label), "still here");
            EXPECT_EQ(closedHeard, heardBefore);
            insideClick = false;
        };
        events.closed = [&](ui::Dialog &) {
            EXPECT_FALSE(insideClick) << "closed heard inside the callback that closed it";
            ++closedHeard;
        };
        EXPECT_EQ(ui::openDialog({1, "none", 0, 0, 1, 1, kControls, 0}, events), nullptr);
        for (int round = 0; round < 100; ++round) {
            ui::Dialog *d = ui::openDialog(kTemplate, events);
            ASSERT_NE(d, nullptr);
            switch (round % 3) {
            case 0: d->close(); break;
            case 1: ui::test::closeDialog(*d); break;
            case 2: ui::test::click(*d, Apply); break;
            }
            ASSERT_EQ(ui::test::windowObjects(), 0u) << "round " << round;
        }
        EXPECT_EQ(closedHeard, 100);
        // Closed as it opens: still given, not shown, gone once handled.
        ui::DialogEvents closing = events;
        closing.opened = [](ui::Dialog &d) { d.close(); };
        ui::Dialog *gone = ui::openDialog(kTemplate, closing);
        ASSERT_NE(gone, nullptr);
        EXPECT_FALSE(gone->shown());
        EXPECT_EQ(gone->text(Label), "Label");
        EXPECT_TRUE(ui::test::dialogs().empty());
        EXPECT_EQ(closedHeard, 101);
        ui::test::settle();
        EXPECT_EQ(ui::test::windowObjects(), 0u);
        // Left open, they go with the window.
        ui::openDialog(kTemplate, events);
        ui::openDialog(kTemplate, events);
        ui::openSideWindow(1, "Side", 50, 40, {});
        EXPECT_EQ(ui::test::windowObjects(), 3u);
    });
    EXPECT_EQ(closedHeard, 103);
    EXPECT_EQ(ui::test::windowObjects(), 0u);
}

TEST(UiNullDialog, QuittingEndsModalDialogsAndFileQuestionsAsCancelled)
{
    bool answered = false;
    std::string chosen = "not asked";
    int result = -1;
    ui::MainWindow window;
    runProgram(window, [&] {
        ui::test::answerNextDialog([&](ui::Dialog &d) {
            answered = true;
            d.close(5);
        });
        ui::test::answerFileDialog("/tmp/kept.png");
        ui::DialogEvents events;
        events.opened = [](ui::Dialog &) { ui::later([] { ui::quit(); }); };
        result = ui::runDialog(kTemplate, events);
        chosen = ui::chooseFile({});
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(answered) << "a dialog answered after the program quit";
    EXPECT_EQ(chosen, "");
}

// ---- The menu and the help --------------------------------------------------------

// A submenu's items set anew: in place of the old, in order, chosen as any.
TEST(UiNullMenu, ASubmenusItemsAreSetAnew)
{
    enum : unsigned { File = 1, Recent, Old, Quit, First = 10, Second };
    ui::MainWindow window;
    window.menu = {{File, 0, ui::ItemKind::Submenu, "~File", {}, 0, 0},
                   {Recent, File, ui::ItemKind::Submenu, "Open ~Recent", {}, 0, 0},
                   {Old, Recent, ui::ItemKind::Command, "old", {}, 0, 0},
                   {Quit, File, ui::ItemKind::Command, "~Quit", {}, 0, 0}};
    std::vector<unsigned> commands;
    window.onCommand = [&](unsigned id) { commands.push_back(id); };
    runProgram(window, [&] {
        ui::setSubmenuItems(Recent, {{First, 0, ui::ItemKind::Command, "~1 a.qsr", {}, 0, 0},
                                     {Second, 0, ui::ItemKind::Command, "~2 b.obj", {}, 0, 0}});
        std::vector<std::string> labels;
        for (const ui::MenuItem &m : ui::test::menu()) labels.push_back(m.label + "@" + std::to_string(m.parent));
        EXPECT_EQ(labels, (std::vector<std::string>{"~File@0", "Open ~Recent@1", "~1 a.qsr@2", "~2 b.obj@2", "~Quit@1"}));
        EXPECT_FALSE(ui::test::choose(Old)) << "the old item is still there";
        EXPECT_TRUE(ui::test::choose(Second));
        ui::setSubmenuItems(Recent, {});
        EXPECT_FALSE(ui::test::choose(First));
        EXPECT_EQ(ui::test::menu().size(), 3u);
        ui::setSubmenuItems(Quit, {{First, 0, ui::ItemKind::Command, "x", {}, 0, 0}}); // not a submenu
        EXPECT_EQ(ui::test::menu().size(), 3u);
        EXPECT_EQ(commands, std::vector<unsigned>{Second});
    });
}

TEST(UiNullMenu, CommandsShortcutsGreyingAndContextHelp)
{
    enum : unsigned { File = 1, Save, Edit, Copy };
    ui::MainWindow window;
    window.helpWindow = 900;
    ui::Shortcut ctrlS{ui::Key::Character, 's', ui::Ctrl};
    window.menu = {{File, 0, ui::ItemKind::Submenu, "~File", {}, 0, 0},
                   {Save, File, ui::ItemKind::Command, "~Save\tCtrl+S", ctrlS, 0, 11},
                   {Edit, 0, ui::ItemKind::Submenu, "~Edit", {}, 0, 0},
                   {Copy, Edit, ui::ItemKind::Check, "~Copy", {ui::Key::F10, 0, 0}, 0, 0}};
    std::vector<unsigned> commands;
    std::vector<char32_t> keys;
    window.onCommand = [&](unsigned id) { commands.push_back(id); };
    window.picture.key = [&](const ui::KeyPress &k) { return keys.push_back(k.character), true; };
    runProgram(window, [&] {
        EXPECT_EQ(ui::test::menusPoppedUp(), 0u);
        ui::popUpMenu();
        EXPECT_EQ(ui::test::menusPoppedUp(), 1u);
        ui::setHelp("Help", "no-such-library.hlp", {{900, {{Copy, 12}}, 10}, {500, {{Ok, 21}}, 20}});
        EXPECT_TRUE(ui::test::choose(Save));
        EXPECT_FALSE(ui::test::choose(File)) << "a submenu is no command";
        EXPECT_FALSE(ui::test::choose(77));
        ui::test::type('S', ui::Ctrl | ui::Shift); // no such shortcut: a key
        ui::test::type('S', ui::Ctrl);             // the shortcut, whatever the case
        ui::test::press(ui::Key::F10);
        ui::setGreyed(Edit, true); // its items are out of reach, shortcuts too
        EXPECT_FALSE(ui::test::choose(Copy));
        ui::test::press(ui::Key::F10);
        EXPECT_EQ(commands, (std::vector<unsigned>{Save, Save, Copy}));
        EXPECT_EQ(keys, (std::vector<char32_t>{'S', 0}));
        ui::setLabel(Save, "Keep");
        EXPECT_EQ(ui::test::label(Save), "Keep");
        EXPECT_EQ(ui::test::label(Copy), "~Copy");
        ui::setMarked(Copy, true);
        EXPECT_TRUE(ui::test::marked(Copy));
        EXPECT_FALSE(ui::test::marked(Save));

        EXPECT_EQ(ui::test::lastHelpPanel(), 0u);
        EXPECT_FALSE(ui::test::helpShown());
        EXPECT_EQ(ui::test::contextHelpPanel(900, Save), 11u) << "the item's own panel";
        EXPECT_EQ(ui::test::contextHelpPanel(900, Copy), 12u) << "the table's panel";
        EXPECT_EQ(ui::test::contextHelpPanel(900, File), 10u) << "the window's panel";
        EXPECT_EQ(ui::test::contextHelpPanel(500, 0), 20u);
        EXPECT_EQ(ui::test::contextHelpPanel(501, 0), 0u);
        ui::test::press(ui::Key::F1);
        EXPECT_EQ(ui::test::lastHelpPanel(), 10u);
        ui::Dialog *d = ui::openDialog(kTemplate, {});
        ui::test::pressHelp(*d, Ok);
        EXPECT_EQ(ui::test::lastHelpPanel(), 21u);
        ui::test::pressHelpOnItem(Copy);
        EXPECT_EQ(ui::test::lastHelpPanel(), 12u);
        ui::SideWindow *side = ui::openSideWindow(500, "Side", 10, 10, {});
        ui::test::pressHelp(*side);
        EXPECT_EQ(ui::test::lastHelpPanel(), 20u);
        EXPECT_EQ(ui::test::helpLibrary(), "no-such-library.hlp");
    });
}

TEST(UiNullWindow, FullScreenAndOwnedWindowsComeBackAsTheyWere)
{
    ui::MainWindow window;
    window.width = 300;
    window.height = 200;
    std::vector<std::pair<int, int>> sizes;
    window.picture.resized = [&](int w, int h) { sizes.push_back({w, h}); };
    runProgram(window, [&] {
        sizes.clear();
        ui::Dialog *shown = ui::openDialog(kTemplate, {});
        ui::SideWindow *side = ui::openSideWindow(1, "Side", 50, 40, {});
        ui::SideWindow *hidden = ui::openSideWindow(2, "Hidden", 50, 40, {});
        side->show(true);
        ui::setFullScreen(true);
        ui::test::settle();
        EXPECT_TRUE(ui::test::isFullScreen());
        EXPECT_GT(ui::pictureWidth(), 300);
        EXPECT_GT(ui::pictureHeight(), 200);
        EXPECT_EQ(ui::showOwnedWindows(false), 2);
        EXPECT_FALSE(shown->shown());
        EXPECT_FALSE(side->shown());
        EXPECT_FALSE(hidden->shown());
        EXPECT_EQ(ui::showOwnedWindows(false), 0);
        EXPECT_EQ(ui::showOwnedWindows(true), 2);
        EXPECT_TRUE(shown->shown());
        EXPECT_TRUE(side->shown());
        EXPECT_FALSE(hidden->shown()) << "a window it never hid was shown";
        ui::setFullScreen(false);
        ui::test::settle();
        EXPECT_EQ(ui::pictureWidth(), 300);
        EXPECT_EQ(ui::pictureHeight(), 200);
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_EQ(sizes[1], std::make_pair(300, 200));
    });
}

TEST(UiNullWindow, SideWindowsDropsClipboardAndSettingsAreKeptAsGiven)
{
    ui::MainWindow window;
    std::vector<std::string> dropped;
    window.picture.dropped = [&](const std::string &path) { dropped.push_back(path); };
    ui::test::setSettingForTest("folder", "/tmp/scenes"); // before the start, as a test sets it
    runProgram(window, [&] {
        EXPECT_EQ(ui::setting("folder"), "/tmp/scenes");
        EXPECT_EQ(ui::setting("never"), "");
        ui::setSetting("folder", "/tmp/other");
        EXPECT_EQ(ui::setting("folder"), "/tmp/other");
        ui::setSetting("another", "1");
        EXPECT_EQ(ui::test::settings(), (std::vector<std::pair<std::string, std::string>>{{"another", "1"},
                                                                                        {"folder", "/tmp/other"}}));

        ui::test::drop("/tmp/a model.obj");
        EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/a model.obj"}));

        EXPECT_TRUE(ui::copyText("ct = 1.00"));
        EXPECT_EQ(ui::test::clipboardText(), "ct = 1.00");
        const unsigned char two[8] = {1, 2, 3, 0, 4, 5, 6, 0};
        EXPECT_TRUE(ui::copyPicture(2, 1, two));
        int w = 0, h = 0;
        EXPECT_EQ(ui::test::clipboardPicture(&w, &h), std::vector<unsigned char>(two, two + 8));
        EXPECT_EQ(w, 2);
        EXPECT_EQ(h, 1);
        EXPECT_EQ(ui::test::clipboardText(), "") << "the picture did not take the clipboard's place";

        std::vector<std::string> heard;
        ui::SideEvents events;
        events.resized = [&](int sw, int sh) { heard.push_back("size " + std::to_string(sw) + "x" + std::to_string(sh)); };
        events.pointer = [&](const ui::Pointer &p) { return heard.push_back("at " + std::to_string(p.y)), true; };
        events.closed = [&] { heard.push_back("closed"); };
        ui::SideWindow *side = ui::openSideWindow(7, "Diagram", 120, 80, events);
        ASSERT_EQ(ui::test::sideWindows(), (std::vector<ui::SideWindow *>{side}));
        EXPECT_EQ(ui::test::sideTitle(*side), "Diagram");
        EXPECT_FALSE(side->shown()) << "made shown";
        side->show(true);
        ui::test::settle();
        side->show(false);
        side->show(true);
        ui::test::settle();
        const unsigned char one[4] = {9, 8, 7, 255};
        side->setPicture(1, 1, one);
        EXPECT_EQ(ui::test::sidePicture(*side, &w, &h), std::vector<unsigned char>(one, one + 4));
        ui::Pointer p;
        p.y = 33;
        ui::test::sidePointer(*side, p);
        ui::test::resizeSide(*side, 200, 100);
        ui::test::closeSide(*side);
        EXPECT_FALSE(side->shown());
        EXPECT_EQ(heard, (std::vector<std::string>{"size 120x80", "at 33", "size 200x100", "closed"}))
            << "the size reaches the program once at the first show, then at each resize";
    });
}

} // namespace
