// Scene files and lessons in the real program: a scene named on the command
// line is the view at start, with the menu's marks to match; a bad one is
// told in one box and the start settings stay; Save Scene and Open Scene
// give back the view; Copy Render Command puts a command line on the
// clipboard; the lesson panel steps through the lessons by its buttons and
// by its keys, each Show setting the step's scene.
#include "view_support.h"

#include "Quarvel-SR.h"
#include "lesson.h"
#include "scene_file.h"
#include "tarv.h"
#include "ui_test.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace scenario;
using namespace view_support;

namespace {

const std::string kOut = QUARVEL_SCENES_OUT;
const std::string kScene = kOut + "/start.qsr";
const std::string kBadScene = kOut + "/bad.qsr";

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::trunc) << text;
}

// The texts of the message boxes shown so far.
std::vector<std::string> boxTexts()
{
    std::vector<std::string> texts;
    for (const ui::test::BoxShown &b : ui::test::boxes()) texts.push_back(b.text);
    return texts;
}

bool sameView(const viewSettings &a, const viewSettings &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void startsFromTheScene()
{
    EXPECT_EQ(view.object, VIEW_SPHERE);
    EXPECT_EQ(view.restFrame, VIEW_OBJECT_AT_REST);
    EXPECT_EQ(view.speed, -0.5);
    EXPECT_EQ(view.pos[2], -30.0);  // the camera at z = 30
    EXPECT_EQ(view.angle, 20.0);
    EXPECT_TRUE(view.fog);
    EXPECT_EQ(view.detail, 25);
    EXPECT_EQ(view.effects & TARV_SEARCHLIGHT, TARV_SEARCHLIGHT);
    EXPECT_EQ(view.effects & TARV_LIGHT_DELAY, 0u);
    for (unsigned on : {IDM_SPHERE, IDM_FRAME_OBJECT, IDM_FOG, IDM_LOW, IDM_SEARCHLIGHT, IDM_LEGEND})
        EXPECT_TRUE(marked(on)) << on;
    for (unsigned off : {IDM_LATTICE, IDM_FRAME_WORLD, IDM_MEDIUM, IDM_LIGHT_DELAY, IDM_READOUT})
        EXPECT_FALSE(marked(off)) << off;
    quiet();
    EXPECT_TRUE(sameView(app.screen.shown, view)) << "the picture on screen is not the scene's";
}

void staysAtTheStart()
{
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "scene \"" + kBadScene + "\": detail: 33 is not one of 100, 75, 50, 25, 10");
    viewSettings start;
    viewSettingsInit(&start);
    start.readout = 1;  // the program's start
    EXPECT_TRUE(sameView(view, start));
    EXPECT_TRUE(marked(IDM_LATTICE));
}

void savesAndOpensTheView()
{
    command(IDM_SPHERE);
    command(IDM_TEXTURE);
    command(IDM_SEARCHLIGHT);
    view.speed = 0.3;
    view.localTime = 12.5;
    view.pos[0] = 4;
    RequestPaint();
    quiet();
    const viewSettings saved = app.screen.shown;
    const std::string path = kOut + "/saved.qsr";
    std::remove(path.c_str());
    ui::test::answerFileDialog(path);
    choose(IDM_SAVE_SCENE);
    quiet();
    Scene written;
    std::string error;
    ASSERT_TRUE(sceneRead(path, written, error, nullptr)) << error;
    EXPECT_TRUE(sameView(written.view, saved));

    // Another view, then the scene opened again with the file dialog.
    command(IDM_RESET_VIEW);
    command(IDM_LATTICE);
    command(IDM_TEXTURE);
    ui::test::clearBoxes();
    ui::test::answerFileDialog(path);
    choose(IDM_OPEN_SCENE);
    quiet();
    EXPECT_TRUE(ui::test::boxes().empty());
    EXPECT_TRUE(sameView(view, saved));
    EXPECT_TRUE(marked(IDM_SPHERE) && marked(IDM_TEXTURE) && marked(IDM_SEARCHLIGHT));

    command(IDM_COPY_RENDER_COMMAND);
    const std::string line = ui::test::clipboardText();
    EXPECT_EQ(line.rfind("quarvel-render ", 0), 0u) << line;
    for (const std::string &part : std::vector<std::string>{"--speed=0.3", "--time=12.5", "--object=sphere", "--texture",
                                   "--searchlight", "--camera=-4,12.5,0",
                                   "--size=" + std::to_string(ui::pictureWidth()) + "x" + std::to_string(ui::pictureHeight())})
        EXPECT_NE(line.find(" " + part), std::string::npos) << part << " not in " << line;
}

// The staged lessons, as the program finds them.
std::vector<Lesson> stagedLessons()
{
    std::vector<std::string> errors;
    std::vector<Lesson> lessons = lessonReadFolder("lessons", errors);
    EXPECT_TRUE(errors.empty());
    return lessons;
}

// A step's scene as the lesson reads it when the step is shown.
viewSettings stepView(const Lesson &lesson, std::size_t step)
{
    Scene scene;
    std::string error;
    EXPECT_TRUE(lessonReadStep(lesson, step, scene, error)) << error;
    return scene.view;
}

void stepsThroughTheLessons()
{
    const std::vector<Lesson> lessons = stagedLessons();
    ASSERT_GE(lessons.size(), 8u);
    ui::Dialog *panel = openDialog(IDM_LESSONS);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->id(), unsigned(DLG_LESSON));
    click(panel, IDC_LE_SHOW);
    quiet();
    EXPECT_TRUE(sameView(view, stepView(lessons[0], 0)));
    click(panel, IDC_LE_NEXT);
    click(panel, IDC_LE_SHOW);
    quiet();
    EXPECT_TRUE(sameView(view, stepView(lessons[0], 1)));
    click(panel, IDC_LE_BACK);
    EXPECT_FALSE(panel->enabled(IDC_LE_BACK)) << "Back is not greyed at the first step";
    click(panel, IDC_LE_SHOW);
    quiet();
    EXPECT_TRUE(sameView(view, stepView(lessons[0], 0)));

    // The keyboard alone, the panel active: Page Down to the next step,
    // Down to show it, as far as the second lesson; Page Up back, Enter to
    // show it; Right and Left as Page Down and Page Up.
    for (std::size_t i = 0; i < lessons[0].steps.size(); ++i) ui::test::press(*panel, ui::Key::PageDown);
    ui::test::press(*panel, ui::Key::Down);
    ASSERT_TRUE(sameView(view, stepView(lessons[1], 0))) << "Page Down and Down did not show the second lesson's first step";
    ui::test::press(*panel, ui::Key::PageUp);
    ui::test::press(*panel, ui::Key::Enter);
    const viewSettings last = stepView(lessons[0], lessons[0].steps.size() - 1);
    EXPECT_TRUE(sameView(view, last)) << "Page Up and Enter did not go back a step";
    ui::test::press(*panel, ui::Key::Right);
    ui::test::press(*panel, ui::Key::Down);
    EXPECT_TRUE(sameView(view, stepView(lessons[1], 0))) << "Right did not go on a step";
    ui::test::press(*panel, ui::Key::Left);
    ui::test::press(*panel, ui::Key::Down);
    EXPECT_TRUE(sameView(view, last)) << "Left did not go back a step";
}

void runWithScene(void (*script)(), const std::string &scene) { run(script, dataDir, 240, scene.c_str()); }

} // namespace

TEST(SceneFiles, TheProgramStartsFromASceneGivenOnItsCommandLine)
{
    writeFile(kScene, R"({"version": 1, "object": "sphere", "frame": "object", "speed": -0.5, "camera": [0, 12.5, 30],
                          "viewAngle": 20, "fog": true, "detail": 25, "readout": false, "legend": true,
                          "effects": {"searchlight": true, "light-delay": false}})");
    EXPECT_EXIT(runWithScene(startsFromTheScene, kScene), ::testing::ExitedWithCode(0), "");
}

TEST(SceneFiles, ABadSceneOnTheCommandLineIsToldOnceAndTheStartStays)
{
    writeFile(kBadScene, R"({"version": 1, "object": "sphere", "detail": 33})");
    EXPECT_EXIT(runWithScene(staysAtTheStart, kBadScene), ::testing::ExitedWithCode(0), "");
}

SCENARIO(SceneFiles, SaveSceneAndOpenSceneGiveBackTheViewAndTheRenderCommandDescribesIt) { savesAndOpensTheView(); }

SCENARIO(LessonPanel, StepsThroughTheLessonsByButtonsAndKeys) { stepsThroughTheLessons(); }
