// The program's one state: a second start in the same process starts from
// the start settings with nothing of the first run left over (the view, the
// windows and dialogs, presenter mode, the clock, the model, the lessons,
// the choices), which holds only when every piece of state lives in the
// one record that QuarvelMain starts afresh.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "model.h"
#include "ui_test.h"

#include <cstring>
#include <string>
#include <unistd.h>

using namespace scenario;

namespace {

std::string sample(const char *name)
{
    char here[4096];
    if (!getcwd(here, sizeof here)) return name;
    return std::string(here) + "/models/" + name; // the program runs in the staged data folder
}

// The first run: everything the user can leave behind, left open.
void firstRun()
{
    settle();
    // The lessons first: reaching their step sets its scene.
    command(IDM_LESSONS);
    ui::test::answerFileDialog(sample("torus.ply"));
    ASSERT_TRUE(choose(IDM_OPEN_MODEL));
    ASSERT_TRUE(modelIsOpen());
    command(IDM_FOG);
    command(IDM_FRAME_OBJECT);
    command(IDM_RATE_FIRST + 4);
    ASSERT_NE(openDialog(IDM_SPEED), nullptr);
    ui::Dialog *setValues = openDialog(IDM_SET_VALUES);
    ASSERT_NE(setValues, nullptr);
    typeText(setValues, IDC_SV_SPEED, "0.5");
    command(IDM_CONTROL_PANEL);
    command(IDM_DIAGRAM);
    command(IDM_PRESENTER);
    ASSERT_TRUE(ui::test::isFullScreen());
    command(IDM_FREEZE); // the clock runs
    passTimerTime(300);
    ASSERT_GT(localTime(), 0.0);
    EXPECT_NE(ui::test::title(), "Quarvel - SR") << "the model's name is not in the title";
    ui::test::closeMainWindow();
}

// The second run, from its start.
void secondRun()
{
    viewSettings start;
    viewSettingsInit(&start);
    EXPECT_EQ(std::memcmp(&view, &start, sizeof start), 0) << "the view is not the start view";
    EXPECT_EQ(std::memcmp(&app.screen.shown, &start, sizeof start), 0) << "the picture shown is not of the start view";
    EXPECT_TRUE(ui::test::dialogs().empty()) << "a dialog of the first run is open";
    EXPECT_TRUE(app.windows.controls.empty());
    EXPECT_EQ(app.windows.panel, nullptr);
    EXPECT_EQ(app.windows.lesson, nullptr);
    EXPECT_EQ(app.windows.diagram.window, nullptr);
    EXPECT_TRUE(app.windows.recordings.empty());
    EXPECT_TRUE(app.lessons.lessons.empty());
    EXPECT_EQ(app.read.opened, 0);
    EXPECT_EQ(app.read.file, "");
    EXPECT_EQ(app.choices.pictureFile, Choices{}.pictureFile);
    EXPECT_FALSE(ui::test::isFullScreen());
    EXPECT_FALSE(app.shown.presented);
    EXPECT_EQ(ui::test::title(), "Quarvel - SR");
    for (unsigned on : {IDM_FRAME_WORLD, IDM_LATTICE, IDM_FREEZE, IDM_RATE_FIRST + 3, IDM_READOUT})
        EXPECT_TRUE(marked(on)) << on;
    for (unsigned off : {IDM_FRAME_OBJECT, IDM_MODEL, IDM_FOG, IDM_PRESENTER, IDM_RATE_FIRST + 4})
        EXPECT_FALSE(marked(off)) << off;
    EXPECT_TRUE(greyed(IDM_MODEL)) << "the model of the first run is still there to choose";
    EXPECT_TRUE(greyed(IDM_PRESENTER_DIALOGS));
    // The clock stands, as at every start.
    passTimerTime(500);
    EXPECT_EQ(localTime(), 0.0);
}

// Both runs in this process, one after the other; exits as scenario::run.
[[noreturn]] void bothRuns()
{
    if (chdir(dataDir) != 0) std::_Exit(4);
    ui::test::setScript(firstRun);
    static char name[] = "QUARVEL-SR";
    char *argv[] = {name, nullptr};
    if (QuarvelMain(1, argv) != 0) std::_Exit(2);
    run(secondRun);
}

} // namespace

TEST(AppState, ASecondStartInTheSameProcessStartsAfresh)
{
    EXPECT_EXIT(bothRuns(), ::testing::ExitedWithCode(0), "");
}
