// Start-up of the real program: the state it starts in, the viewport it
// keeps in step with the picture's size, each start-up step that can fail,
// and a start from a folder without the data files.
#include "scenario.h"

#include "Quarvel-SR.h"
#include "mubo.h"
#include "tarv.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace scenario;

namespace {

struct InitialMark {
    unsigned id;
    const char *label;
    bool checked;
};
// Every item of the menu that can carry a mark, and the commands that never do.
const InitialMark initialMarks[] = {
    {IDM_TRANSLATE, "Translate", false}, {IDM_ROTATE, "Rotate", false},
    {IDM_TIME, "Time", false},           {IDM_SPEED, "Speed", false},
    {IDM_FRAME_WORLD, "World", true},    {IDM_FRAME_OBJECT, "Object frame", false},
    {IDM_LATTICE, "Lattice", true},      {IDM_SPHERE, "Sphere", false},
    {IDM_DOPPLER, "Doppler", true},      {IDM_FREEZE, "Freeze", true},
    {IDM_LOOP, "Loop", false},           {IDM_FOG, "Fog", false},
    {IDM_TEXTURE, "Texture", false},     {IDM_VERY_HIGH, "Very High", false},
    {IDM_HIGH, "High", false},           {IDM_MEDIUM, "Medium", true},
    {IDM_LOW, "Low", false},             {IDM_VERY_LOW, "Very Low", false},
    {IDM_HELP_INDEX, "Help index", false}, {IDM_HELP_GENERAL, "General help", false},
    {IDM_HELP_USING, "Using help", false}, {IDM_PRODUCT_INFO, "Product information", false},
};

void expectViewport(int cx, int cy)
{
    GLint vp[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 0);
    EXPECT_EQ(vp[2], cx);
    EXPECT_EQ(vp[3], cy);
}

} // namespace

SCENARIO(Startup, MenuMarksMatchTheInitialOptions)
{
    for (const InitialMark &m : initialMarks) {
        SCOPED_TRACE(m.label);
        EXPECT_EQ(marked(m.id), m.checked);
    }
    // The options behind the marks: lattice at rest in the world is drawn,
    // looping off, fog and texturing off, depth test on for the scene.
    EXPECT_EQ(muboLoop, 0);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

SCENARIO(Startup, ViewAndMotionStartAtRest)
{
    EXPECT_EQ(pos[0], 0.0);
    EXPECT_EQ(pos[1], -12.5);
    EXPECT_EQ(pos[2], 0.0);
    EXPECT_EQ(rotAxis[0], 0.0);
    EXPECT_EQ(rotAxis[1], 9.0);
    EXPECT_EQ(rotAxis[2], 0.0);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(muboSpeed, 0.0);
    EXPECT_EQ(localTime(), 0.0);
    EXPECT_EQ(tarvGetSpeed(), 0.0) << "the last frame drawn moves at muboSpeed";
}

SCENARIO(Startup, FrozenUntilSomethingAsksForAPicture)
{
    // Several ticks of a running 100 ms timer.
    const unsigned before = paints();
    passTimerTime(600);
    EXPECT_EQ(localTime(), 0.0) << "the timer runs although Freeze is marked";
    EXPECT_EQ(paints(), before) << "pictures drawn without a request";
    RequestPaint();
    settle();
    EXPECT_EQ(paints(), before + 1) << "a paint request draws exactly one picture";
}

SCENARIO(Startup, ViewportFollowsThePictureSize)
{
    const int width = ui::pictureWidth(), height = ui::pictureHeight();
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_EQ(app.screen.width, width);
    EXPECT_EQ(app.screen.height, height);
    expectViewport(width, height);

    struct Size {
        const char *name;
        int cx, cy;
    };
    // A zero width or height reaches the renderer as it is.
    const Size sizes[] = {
        {"small", 320, 200}, {"wide", 1200, 300}, {"zero height", 640, 0}, {"zero width", 0, 480}};
    for (const Size &s : sizes) {
        SCOPED_TRACE(s.name);
        ui::test::resize(s.cx, s.cy);
        EXPECT_EQ(app.screen.width, s.cx) << "the program did not take the new size";
        EXPECT_EQ(app.screen.height, s.cy);
        expectViewport(s.cx, s.cy);
    }
    ui::test::resize(width, height);
    expectViewport(width, height);
    EXPECT_EQ(app.screen.width, width);
}

// ---- Start-up failures ---------------------------------------------------

namespace {

// The desktop can refuse the program twice: no display, or no window with
// an OpenGL context. (The old window layer's other steps, a message queue,
// a window class, a visual, a help instance, have no counterpart: ui.h
// makes the window and its context in one call, and a help library that
// cannot be read still gives a viewer saying so.)
struct FailingStep {
    const char *name;    // test name
    const char *step;    // as ui::test::refuse names it
    const char *message; // the box's exact text
};

const FailingStep failingSteps[] = {
    {"Display", "start", "Unable to open the display."},
    {"MainWindow", "openMainWindow", "Unable to create an OpenGL context."},
};
// Named in test listings by the step, not by its bytes.
void PrintTo(const FailingStep &f, std::ostream *os) { *os << f.step; }

void loopReached()
{
    std::fprintf(stderr, "the event loop started\n");
    std::_Exit(4);
}

[[noreturn]] void startFailingAt(const char *step)
{
    if (chdir(dataDir) != 0) std::_Exit(5);
    ui::test::refuse(step);
    ui::test::setScript(loopReached);
    static char name[] = "QUARVEL-SR";
    char *argv[] = {name, nullptr};
    const int rc = QuarvelMain(1, argv);
    std::fprintf(stderr, "QuarvelMain returned %d\n", rc);
    std::_Exit(6);
}

// The text as a POSIX extended regular expression that matches only itself.
std::string literal(const std::string &s)
{
    std::string out;
    for (char c : s) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

class StartupFailure : public ::testing::TestWithParam<FailingStep> {};

} // namespace

TEST_P(StartupFailure, ShowsItsBoxOnceAndExitsWithStatusOne)
{
    const FailingStep &f = GetParam();
    // One error box with the exact text and nothing else said; then exit
    // status 1 and no event loop.
    const std::string expected = "^" + literal(std::string("ui/null error box: ") + f.message + "\n") + "$";
    EXPECT_EXIT(startFailingAt(f.step), ::testing::ExitedWithCode(1), expected);
}

INSTANTIATE_TEST_SUITE_P(EachStep, StartupFailure, ::testing::ValuesIn(failingSteps),
                         [](const ::testing::TestParamInfo<FailingStep> &i) { return std::string(i.param.name); });

// ---- Without the data files ----------------------------------------------

static void withoutDataFilesScript()
{
    // The program runs on: untextured scene, help that says it can't read
    // (the library it names is nowhere to be found).
    EXPECT_FALSE(std::ifstream(ui::findDataFile(ui::test::helpLibrary())).good());
    command(IDM_HELP_GENERAL);
    EXPECT_EQ(ui::test::lastHelpPanel(), 100u);
    const unsigned before = paints();
    command(IDM_TEXTURE);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(paints(), before + 1);
    command(IDM_SPHERE);
    command(IDM_TEXTURE);
    EXPECT_EQ(paints(), before + 3);
}

TEST(Startup, RunsWithoutTextureFilesOrHelpLibrary)
{
    EXPECT_EXIT(run(withoutDataFilesScript, QUARVEL_EMPTY_DIR), ::testing::ExitedWithCode(0),
                "cannot read texture \"object\\.tex\".*cannot read texture \"grass\\.tex\"");
}

// The shipped help library, found in the data folder.
SCENARIO(Startup, FindsTheHelpLibraryInTheDataFolder)
{
    EXPECT_TRUE(std::ifstream(ui::findDataFile(ui::test::helpLibrary())).good()) << ui::test::helpLibrary();
}
