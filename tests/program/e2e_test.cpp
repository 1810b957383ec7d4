// The real binary QUARVEL-SR, run as a person runs it: started from a
// folder of its own, looked at through screenshots of the X server in
// DISPLAY, worked with the keyboard through XTEST (xdotool), and closed
// with the window manager's close request. Also: started where there is no
// X server at all.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include "x_server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sstream>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "real_binary.h"

using namespace real_binary;

namespace {


// ---- What the picture shows ---------------------------------------------------

bool isBlack(const unsigned char *p) { return p[0] < 24 && p[1] < 24 && p[2] < 24; }
// The lattice's orange-brown: red well above green, green well above blue.
bool isOrange(const unsigned char *p) { return p[0] > 90 && p[0] > p[1] + 25 && p[1] > p[2] + 10; }
// The grass: green above both red and blue.
bool isGreen(const unsigned char *p) { return p[1] > 50 && p[1] > p[0] + 15 && p[1] > p[2] + 15; }

struct Area {
    int x0, y0, x1, y1;
};

struct Census {
    long pixels = 0, black = 0, orange = 0, green = 0;
    double orangeX = 0, orangeY = 0, greenY = 0; // mean positions, 0..1 of the region
};

Census census(const Image &img, const Area &r)
{
    Census c;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const unsigned char *p = img.at(x, y);
            ++c.pixels;
            const double fx = double(x - r.x0) / (r.x1 - r.x0), fy = double(y - r.y0) / (r.y1 - r.y0);
            if (isBlack(p)) ++c.black;
            if (isOrange(p)) {
                ++c.orange;
                c.orangeX += fx;
                c.orangeY += fy;
            }
            if (isGreen(p)) {
                ++c.green;
                c.greenY += fy;
            }
        }
    if (c.orange) {
        c.orangeX /= double(c.orange);
        c.orangeY /= double(c.orange);
    }
    if (c.green) c.greenY /= double(c.green);
    return c;
}

bool drawn(const Image &img)
{
    for (size_t i = 0; i < img.rgb.size(); i += 3)
        if (!isBlack(&img.rgb[i])) return true;
    return false;
}

// Screenshots until two in a row agree on a drawn picture (it has settled).
std::optional<Image> settledPicture(Display *dpy, Window w, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    Image last = screenshot(dpy, w);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Image now = screenshot(dpy, w);
        if (now == last && drawn(now)) return now;
        last = std::move(now);
    }
    return std::nullopt;
}

// Screenshots until one differs from `before`.
std::optional<Image> changedPicture(Display *dpy, Window w, const Image &before, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        Image now = screenshot(dpy, w);
        if (!(now == before)) return now;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

// Pressing `key` (an accelerator of an option) changes the settled picture
// `before`; pressing it again brings back the very same picture.
::testing::AssertionResult switchesAndBack(Display *dpy, Window scene, const char *key, const char *name,
                                           const Image &before)
{
    if (xdotool({"key", "--clearmodifiers", key}) != 0) return ::testing::AssertionFailure() << "xdotool failed";
    const std::optional<Image> changed = changedPicture(dpy, scene, before, 10000);
    if (!changed) return ::testing::AssertionFailure() << key << " did not change the picture";
    const std::optional<Image> on = settledPicture(dpy, scene, 10000);
    if (!on) return ::testing::AssertionFailure() << "with " << name << " the picture never settled";
    savePng(*on, name);
    if (xdotool({"key", "--clearmodifiers", key}) != 0) return ::testing::AssertionFailure() << "xdotool failed";
    if (!changedPicture(dpy, scene, *on, 10000))
        return ::testing::AssertionFailure() << "the second " << key << " did not change the picture";
    const std::optional<Image> off = settledPicture(dpy, scene, 10000);
    if (!off || !(*off == before))
        return ::testing::AssertionFailure() << name << " off again does not give the picture from before";
    return ::testing::AssertionSuccess();
}

const char *const title = "Quarvel - SR";

// ---- Without an X server ---------------------------------------------------------

struct NoDisplay {
    const char *name;
    std::optional<std::string> display; // nullopt: DISPLAY unset
};
void PrintTo(const NoDisplay &c, std::ostream *os) { *os << c.name; }

// A display number that no server has taken.
std::string unusedDisplay()
{
    for (int n = 517; n < 600; ++n) {
        struct stat st;
        const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n), lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (stat(sock.c_str(), &st) != 0 && stat(lock.c_str(), &st) != 0) return ":" + std::to_string(n);
    }
    return ":599";
}

class WithoutXServer : public ::testing::TestWithParam<NoDisplay> {};

} // namespace

TEST_P(WithoutXServer, SaysSoOnStderrAndExitsWithStatusOne)
{
    const NoDisplay &c = GetParam();
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string log = dir + "/output.txt";
    const std::optional<std::string> display = c.display ? std::optional<std::string>(unusedDisplay()) : std::nullopt;
    Child program(spawn({QUARVEL_BINARY}, dir, {{"DISPLAY", display}, {"WAYLAND_DISPLAY", std::nullopt}}, log));
    const std::optional<int> status = program.wait(60000);
    const std::string output = readFile(log);
    ASSERT_TRUE(status.has_value()) << "still running without an X server; output:\n" << output;
    EXPECT_EQ(*status, 1) << output;
    EXPECT_NE(output.find("Unable to open the display."), std::string::npos) << output;
    unlink(log.c_str());
    rmdir(dir.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutXServer,
                         ::testing::Values(NoDisplay{"DisplayUnset", std::nullopt},
                                           NoDisplay{"NoServerAtDisplay", std::string("unused")}),
                         [](const ::testing::TestParamInfo<NoDisplay> &i) { return std::string(i.param.name); });

// ---- A session with the program ----------------------------------------------------

TEST(RealBinary, ShowsTheSceneAnimatesOpensDialogsAndClosesCleanly)
{
    Display *dpy = holdXServer();
    ASSERT_NE(dpy, nullptr) << "this test needs the X server named by DISPLAY";
    // Windows of other programs on the server may go between a look-up and
    // the next request about them: such errors are not this test's concern.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    ASSERT_FALSE(findWindow(dpy, title)) << "another Quarvel - SR is already on this display";

    // A folder of its own, without data files: the program must fall back
    // to the data staged beside its bin/.
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string log = dir + "/output.txt";
    Child program(spawn({QUARVEL_BINARY}, dir, {}, log));

    const Window main = waitForWindow(dpy, title, 60000, program);
    ASSERT_NE(main, 0u) << "no window titled \"" << title << "\"; output:\n" << readFile(log);

    // The first picture, as the start-up view shows the scene from inside
    // the lattice at rest: orange rods all round, symmetric about the middle,
    // black background between them, and the two green grass strips below
    // the middle with the black gap between them under the lattice.
    const Window scene = drawingArea(dpy, main);
    const std::optional<Image> first = settledPicture(dpy, scene, 30000);
    ASSERT_TRUE(first.has_value()) << "no picture was drawn, or it never settled";
    savePng(*first, "first");
    const int w = first->width, h = first->height;
    const Census all = census(*first, Area{0, 0, w, h});
    EXPECT_GT(all.black, all.pixels / 5) << "no black background";
    EXPECT_GT(all.orange, all.pixels / 20) << "no lattice";
    EXPECT_GT(all.green, all.pixels / 20) << "no ground";
    EXPECT_NEAR(all.orangeX, 0.5, 0.05) << "the lattice is not in the middle";
    EXPECT_GT(all.greenY, 0.6) << "the ground is not in the lower part";
    EXPECT_EQ(census(*first, Area{0, 0, w, h / 2}).green, 0) << "ground above the horizon";
    EXPECT_GT(census(*first, Area{0, h / 2, w * 2 / 5, h}).green, all.pixels / 50) << "no left grass strip";
    EXPECT_GT(census(*first, Area{w * 3 / 5, h / 2, w, h}).green, all.pixels / 50) << "no right grass strip";
    const Census gap = census(*first, Area{w * 9 / 20, h / 2, w * 11 / 20, h});
    EXPECT_EQ(gap.green, 0) << "no gap between the grass strips";
    EXPECT_GT(gap.black, gap.pixels / 2) << "the gap is not black";

    // Fog and texturing by their accelerators. The texture shows only
    // when the program found its texture files in the staged data folder.
    focus(dpy, main);
    EXPECT_TRUE(switchesAndBack(dpy, scene, "ctrl+g", "fog", *first));
    EXPECT_TRUE(switchesAndBack(dpy, scene, "ctrl+t", "texture", *first));

    // The speed, from the menu: Control, Speed..., then the slider by keyboard.
    ASSERT_TRUE(chooseFromMenu(dpy, "alt+c", {"s"})) << "Alt+C opened no Control menu";
    const Window speed = waitForWindow(dpy, "Speed Control", 20000, program);
    ASSERT_NE(speed, 0u) << "Control > Speed... opened no Speed Control";
    focus(dpy, speed);
    ASSERT_EQ(xdotool({"key", "Tab"}), 0);
    for (int i = 0; i < 15; ++i) ASSERT_EQ(xdotool({"key", "Right"}), 0);
    const std::optional<Image> moving = changedPicture(dpy, scene, *first, 10000);
    ASSERT_TRUE(moving.has_value()) << "moving the speed slider did not change the picture";
    const std::optional<Image> atSpeed = settledPicture(dpy, scene, 10000);
    ASSERT_TRUE(atSpeed.has_value());
    savePng(*atSpeed, "speed");
    // The spectral colours need no band: Options > Doppler is greyed, and
    // Ctrl+D leaves the picture as it is.
    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "ctrl+d"}), 0);
    EXPECT_FALSE(changedPicture(dpy, scene, *atSpeed, 1500).has_value()) << "Ctrl+D acted while greyed";
    // Options > Effects > Spectral colours cleared: the hue shift, whose
    // band Ctrl+D then picks (the wide band colours differently).
    ASSERT_TRUE(chooseFromMenu(dpy, "alt+o", {"e", "p"})) << "Alt+O, E opened no Effects menu";
    ASSERT_TRUE(changedPicture(dpy, scene, *atSpeed, 10000).has_value()) << "clearing Spectral colours did nothing";
    const std::optional<Image> hueShift = settledPicture(dpy, scene, 10000);
    ASSERT_TRUE(hueShift.has_value());
    savePng(*hueShift, "hue-shift");
    focus(dpy, main);
    EXPECT_TRUE(switchesAndBack(dpy, scene, "ctrl+d", "doppler", *hueShift));
    ASSERT_TRUE(chooseFromMenu(dpy, "alt+o", {"e", "p"})) << "Alt+O, E opened no Effects menu";
    ASSERT_TRUE(changedPicture(dpy, scene, *hueShift, 10000).has_value()) << "Spectral colours did not come back";
    const std::optional<Image> spectralAgain = settledPicture(dpy, scene, 10000);
    ASSERT_TRUE(spectralAgain.has_value());
    EXPECT_TRUE(*spectralAgain == *atSpeed) << "the spectral colours again are not the picture from before";

    // Ctrl+F: the animation runs, and the picture keeps changing.
    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "ctrl+f"}), 0);
    const std::optional<Image> later = changedPicture(dpy, scene, *atSpeed, 10000);
    ASSERT_TRUE(later.has_value()) << "Ctrl+F did not start the animation";
    const std::optional<Image> evenLater = changedPicture(dpy, scene, *later, 10000);
    ASSERT_TRUE(evenLater.has_value()) << "the animation stopped by itself";
    savePng(*evenLater, "animated");
    // Ctrl+F again: it stops.
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "ctrl+f"}), 0);
    EXPECT_TRUE(settledPicture(dpy, scene, 10000).has_value()) << "Ctrl+F did not stop the animation";

    // A dialog from the menu, as a person opens it: Control, Translate...
    focus(dpy, main);
    ASSERT_TRUE(chooseFromMenu(dpy, "alt+c", {"t"})) << "Alt+C opened no Control menu";
    const Window translation = waitForWindow(dpy, "Translation Control", 20000, program);
    EXPECT_NE(translation, 0u) << "Control > Translate... opened no Translation Control";

    // The accelerators work while a control dialog has the keyboard.
    if (translation) {
        const std::optional<Image> still = settledPicture(dpy, scene, 10000);
        ASSERT_TRUE(still.has_value());
        focus(dpy, translation);
        EXPECT_TRUE(switchesAndBack(dpy, scene, "ctrl+g", "fog-from-dialog", *still));
    }

    // Closing the main window ends the program with status 0.
    requestClose(dpy, main);
    const std::optional<int> status = program.wait(30000);
    const std::string output = readFile(log);
    ASSERT_TRUE(status.has_value()) << "still running after the close request; output:\n" << output;
    EXPECT_EQ(*status, 0) << output;
    EXPECT_TRUE(waitGone(dpy, title, 5000));
    EXPECT_EQ(output.find("cannot read texture"), std::string::npos)
        << "the staged textures were not found:\n" << output;
    unlink(log.c_str());
    rmdir(dir.c_str());
}

// ---- Looking around, saving the picture, quitting ---------------------------------

TEST(RealBinary, LooksAroundWithMouseAndKeysSavesThePictureAndQuitsWithCtrlQ)
{
    Display *dpy = holdXServer();
    ASSERT_NE(dpy, nullptr) << "this test needs the X server named by DISPLAY";
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    ASSERT_FALSE(findWindow(dpy, title)) << "another Quarvel - SR is already on this display";
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string log = dir + "/output.txt";
    Child program(spawn({QUARVEL_BINARY}, dir, {}, log));
    const Window main = waitForWindow(dpy, title, 60000, program);
    ASSERT_NE(main, 0u) << "no window titled \"" << title << "\"; output:\n" << readFile(log);
    const Window scene = drawingArea(dpy, main);
    const std::optional<Image> first = settledPicture(dpy, scene, 30000);
    ASSERT_TRUE(first.has_value()) << "no picture was drawn, or it never settled";
    focus(dpy, main);

    // Each of these changes the picture: a drag, a turn of the wheel, a key.
    struct Act {
        const char *name;
        std::vector<std::string> args;
    };
    const std::string sceneId = std::to_string(scene);
    const Act acts[] = {
        {"a drag", {"mousemove", "--window", sceneId, "200", "200", "mousedown", "1", "mousemove", "--window", sceneId,
                    "250", "230", "mouseup", "1"}},
        {"the wheel", {"click", "4"}},
        {"a middle-button drag", {"mousemove", "--window", sceneId, "300", "200", "mousedown", "2", "mousemove",
                                  "--window", sceneId, "330", "200", "mouseup", "2"}},
        {"an arrow key", {"key", "--clearmodifiers", "Right"}},
        {"Page Down", {"key", "--clearmodifiers", "Next"}},
    };
    Image last = *first;
    for (const Act &a : acts) {
        SCOPED_TRACE(a.name);
        ASSERT_EQ(xdotool(a.args), 0);
        ASSERT_TRUE(changedPicture(dpy, scene, last, 10000).has_value()) << a.name << " did not change the picture";
        const std::optional<Image> now = settledPicture(dpy, scene, 10000);
        ASSERT_TRUE(now.has_value());
        last = *now;
    }
    savePng(last, "looked-around");
    // Home: Reset View gives the first picture back, pixel for pixel.
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "Home"}), 0);
    ASSERT_TRUE(changedPicture(dpy, scene, last, 10000).has_value());
    const std::optional<Image> back = settledPicture(dpy, scene, 10000);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == *first) << "Reset View does not bring back the first picture";

    // Ctrl+S, Enter for the picture as shown, a name typed into the file
    // dialog, Enter: the file has the screen's very pixels.
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "ctrl+s"}), 0);
    const Window sizeDialog = waitForWindow(dpy, "Save Picture", 20000, program);
    ASSERT_NE(sizeDialog, 0u) << "Ctrl+S showed no Save Picture dialog";
    // The dialog is mapped before it has the keyboard: on a slow build a key
    // sent at once would go to the main window.
    ASSERT_TRUE(waitForFocus(dpy, sizeDialog, 20000)) << "the Save Picture dialog never took the keyboard";
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    const Window fileDialog = waitForWindow(dpy, "Save Picture As", 20000, program);
    ASSERT_NE(fileDialog, 0u) << "OK showed no file dialog";
    ASSERT_TRUE(waitForFocus(dpy, fileDialog, 20000)) << "the file dialog never took the keyboard";
    const std::string saved = dir + "/the picture";
    ASSERT_EQ(xdotool({"type", "--delay", "5", saved}), 0);
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    struct stat st;
    while (stat((saved + ".png").c_str(), &st) != 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(stat((saved + ".png").c_str(), &st), 0) << "no file was written";
    EXPECT_TRUE(waitGone(dpy, "Save Picture As", 10000));
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&p, (saved + ".png").c_str()));
    p.format = PNG_FORMAT_RGB;
    Image file;
    file.width = int(p.width);
    file.height = int(p.height);
    file.rgb.resize(PNG_IMAGE_SIZE(p));
    ASSERT_TRUE(png_image_finish_read(&p, nullptr, file.rgb.data(), 0, nullptr));
    EXPECT_TRUE(file == *first) << "the saved picture is not the one on the screen";

    // Ctrl+Q ends the program with status 0, and it wrote nothing else.
    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "ctrl+q"}), 0);
    const std::optional<int> status = program.wait(30000);
    const std::string output = readFile(log);
    ASSERT_TRUE(status.has_value()) << "still running after Ctrl+Q; output:\n" << output;
    EXPECT_EQ(*status, 0) << output;
    EXPECT_TRUE(waitGone(dpy, title, 5000));
    unlink((saved + ".png").c_str());
    unlink(log.c_str());
    EXPECT_EQ(rmdir(dir.c_str()), 0) << "the program left files in its folder";
}

// ---- Presenter mode ------------------------------------------------------------

namespace {

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Geometry &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream &operator<<(std::ostream &os, const Geometry &g) { return os << g.w << "x" << g.h << "+" << g.x << "+" << g.y; }

// Where the X server has window `w`, in the root's coordinates.
Geometry geometryOf(Display *dpy, Window w)
{
    Geometry g;
    XWindowAttributes a{};
    Window child;
    if (XGetWindowAttributes(dpy, w, &a)) {
        XTranslateCoordinates(dpy, w, a.root, 0, 0, &g.x, &g.y, &child);
        g.w = a.width;
        g.h = a.height;
    }
    return g;
}

bool waitForGeometry(Display *dpy, Window w, const Geometry &want, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (geometryOf(dpy, w) == want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return geometryOf(dpy, w) == want;
}

} // namespace

// F11 on the real binary: the main window covers the screen, the picture
// with it (no menu bar above it), and Escape puts the window back as it was.
TEST(RealBinary, PresenterModeFillsTheScreenAndEscapePutsTheWindowBack)
{
    Display *dpy = holdXServer();
    ASSERT_NE(dpy, nullptr) << "this test needs the X server named by DISPLAY";
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    ASSERT_FALSE(findWindow(dpy, title)) << "another Quarvel - SR is already on this display";
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string log = dir + "/output.txt";
    Child program(spawn({QUARVEL_BINARY}, dir, {}, log));
    const Window main = waitForWindow(dpy, title, 60000, program);
    ASSERT_NE(main, 0u) << "no window titled \"" << title << "\"; output:\n" << readFile(log);
    ASSERT_TRUE(settledPicture(dpy, drawingArea(dpy, main), 30000).has_value()) << "no picture was drawn";

    const Geometry screen{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
    const Geometry before = geometryOf(dpy, main);
    ASSERT_GT(before.w, 0);
    ASSERT_FALSE(before == screen) << "the window covers the screen from the start";
    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "F11"}), 0);
    EXPECT_TRUE(waitForGeometry(dpy, main, screen, 10000))
        << "presenting, the window is " << geometryOf(dpy, main) << ", the screen " << screen;
    const Geometry picture = geometryOf(dpy, drawingArea(dpy, main));
    EXPECT_GE(picture.h, screen.h - 1) << "the picture is " << picture << ": the menu bar is still there";

    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "Escape"}), 0);
    EXPECT_TRUE(waitForGeometry(dpy, main, before, 10000))
        << "after Escape the window is " << geometryOf(dpy, main) << ", it was " << before;

    requestClose(dpy, main);
    const std::optional<int> status = program.wait(30000);
    ASSERT_TRUE(status.has_value()) << "still running after the close request; output:\n" << readFile(log);
    EXPECT_EQ(*status, 0) << readFile(log);
    unlink(log.c_str());
    rmdir(dir.c_str());
}

// A lesson in presenter mode with the keyboard alone: Ctrl+Shift+L opens the
// lessons, F11 presents them (the lesson a pane below the picture, which
// leaves the picture less than the screen's height), Page Down goes to the
// next step (its scene: another picture), Enter shows its explanation (the
// pane's words change, the picture stays), and Escape leaves presenter mode.
// The place in the lessons is kept in a settings folder of the test's own.
TEST(RealBinary, PresentsALessonWithTheKeyboardAlone)
{
    Display *dpy = holdXServer();
    ASSERT_NE(dpy, nullptr) << "this test needs the X server named by DISPLAY";
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    ASSERT_FALSE(findWindow(dpy, title)) << "another Quarvel - SR is already on this display";
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string log = dir + "/output.txt";
    Child program(spawn({QUARVEL_BINARY}, dir, {{"XDG_CONFIG_HOME", dir}}, log));
    const Window main = waitForWindow(dpy, title, 60000, program);
    ASSERT_NE(main, 0u) << "no window titled \"" << title << "\"; output:\n" << readFile(log);
    ASSERT_TRUE(settledPicture(dpy, drawingArea(dpy, main), 30000).has_value()) << "no picture was drawn";
    const Geometry screen{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))};
    const Geometry before = geometryOf(dpy, main);

    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "ctrl+shift+l"}), 0);
    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "F11"}), 0);
    ASSERT_TRUE(waitForGeometry(dpy, main, screen, 10000)) << "presenting, the window is " << geometryOf(dpy, main);
    // The pane below the picture: the picture is the screen's width, not its height.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Geometry picture = geometryOf(dpy, drawingArea(dpy, main));
    while ((picture.h >= screen.h - 1 || picture.w < screen.w - 1) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        picture = geometryOf(dpy, drawingArea(dpy, main));
    }
    EXPECT_GE(picture.w, screen.w - 1) << "the picture is " << picture;
    EXPECT_LT(picture.h, screen.h * 9 / 10) << "no lesson pane below the picture: " << picture;
    EXPECT_GT(picture.h, screen.h / 3) << "the pane took the picture's place: " << picture;

    const std::optional<Image> first = settledPicture(dpy, drawingArea(dpy, main), 30000);
    ASSERT_TRUE(first.has_value());
    const Image firstWindow = screenshot(dpy, main);
    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "Next"}), 0); // Page Down
    ASSERT_TRUE(changedPicture(dpy, drawingArea(dpy, main), *first, 10000).has_value())
        << "Page Down did not set the next step's scene";
    const std::optional<Image> second = settledPicture(dpy, drawingArea(dpy, main), 30000);
    ASSERT_TRUE(second.has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Image asked = screenshot(dpy, main);
    EXPECT_FALSE(asked == firstWindow);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "Return"}), 0);
    ASSERT_TRUE(changedPicture(dpy, main, asked, 10000).has_value()) << "Enter did not show the explanation";
    const std::optional<Image> explained = settledPicture(dpy, main, 30000);
    ASSERT_TRUE(explained.has_value());
    savePng(*explained, "presenter-lesson");
    const std::optional<Image> stays = settledPicture(dpy, drawingArea(dpy, main), 30000);
    ASSERT_TRUE(stays.has_value());
    EXPECT_TRUE(*stays == *second) << "Show changed the step's picture";

    focus(dpy, main);
    ASSERT_EQ(xdotool({"key", "--clearmodifiers", "Escape"}), 0);
    EXPECT_TRUE(waitForGeometry(dpy, main, before, 10000))
        << "after Escape the window is " << geometryOf(dpy, main) << ", it was " << before;

    requestClose(dpy, main);
    const std::optional<int> status = program.wait(30000);
    ASSERT_TRUE(status.has_value()) << "still running after the close request; output:\n" << readFile(log);
    EXPECT_EQ(*status, 0) << readFile(log);
    const std::string removed = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(removed.c_str()), 0);
}

// ---- A file dropped from outside ----------------------------------------------

namespace {

// A drag source of the XDND protocol, as a file manager is: it owns the
// XdndSelection with one local file as text/uri-list, and walks the target
// through enter, position, status and drop.
class FileDrag {
public:
    FileDrag(Display *dpy, std::string uri) : dpy_(dpy), uri_(std::move(uri))
    {
        source_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(dpy, source_, PropertyChangeMask);
    }
    ~FileDrag() { XDestroyWindow(dpy_, source_); }

    // Drops on `target` (a top-level window) at (x, y) of the root; true
    // when the target accepted the drag and took the drop.
    bool dropOn(Window target, int x, int y)
    {
        const Atom selection = atom("XdndSelection");
        XSetSelectionOwner(dpy_, selection, source_, CurrentTime);
        send(target, "XdndEnter", {long(source_), 5L << 24, long(atom("text/uri-list")), 0, 0});
        send(target, "XdndPosition", {long(source_), 0, (long(x) << 16) | long(y), long(CurrentTime),
                                      long(atom("XdndActionCopy"))});
        const std::optional<XClientMessageEvent> status = waitForMessage("XdndStatus");
        if (!status || !(status->data.l[1] & 1)) {
            send(target, "XdndLeave", {long(source_), 0, 0, 0, 0});
            return false;
        }
        send(target, "XdndDrop", {long(source_), 0, long(CurrentTime), 0, 0});
        return waitForMessage("XdndFinished").has_value();
    }

private:
    Atom atom(const char *name) { return XInternAtom(dpy_, name, False); }

    void send(Window target, const char *type, std::vector<long> data)
    {
        XClientMessageEvent m{};
        m.type = ClientMessage;
        m.display = dpy_;
        m.window = target;
        m.message_type = atom(type);
        m.format = 32;
        for (std::size_t i = 0; i < data.size() && i < 5; ++i) m.data.l[i] = data[i];
        XSendEvent(dpy_, target, False, NoEventMask, reinterpret_cast<XEvent *>(&m));
        XFlush(dpy_);
    }

    // Waits for a client message of `type` to the source, answering the
    // target's requests for the selection meanwhile.
    std::optional<XClientMessageEvent> waitForMessage(const char *type)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            while (XPending(dpy_)) {
                XEvent e;
                XNextEvent(dpy_, &e);
                if (e.type == SelectionRequest) answer(e.xselectionrequest);
                if (e.type == ClientMessage && e.xclient.window == source_ && e.xclient.message_type == atom(type))
                    return e.xclient;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    void answer(const XSelectionRequestEvent &r)
    {
        XSelectionEvent n{};
        n.type = SelectionNotify;
        n.display = dpy_;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.time = r.time;
        n.property = None;
        if (r.target == atom("text/uri-list")) {
            const std::string list = uri_ + "\r\n";
            XChangeProperty(dpy_, r.requestor, r.property, r.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(list.data()), int(list.size()));
            n.property = r.property;
        }
        XSendEvent(dpy_, r.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&n));
        XFlush(dpy_);
    }

    Display *dpy_;
    std::string uri_;
    Window source_;
};

} // namespace

// A model file dragged from outside (the XDND protocol, as from a file
// manager) and dropped on the picture becomes the object: its name comes
// before the program's in the title.
TEST(RealBinary, AModelFileDroppedFromOutsideBecomesTheObject)
{
    Display *dpy = holdXServer();
    ASSERT_NE(dpy, nullptr) << "this test needs the X server named by DISPLAY";
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    ASSERT_FALSE(findWindow(dpy, title)) << "another Quarvel - SR is already on this display";
    const std::string dir = makeTempDir();
    ASSERT_FALSE(dir.empty());
    const std::string log = dir + "/output.txt";
    Child program(spawn({QUARVEL_BINARY}, dir, {}, log));
    const Window main = waitForWindow(dpy, title, 60000, program);
    ASSERT_NE(main, 0u) << "no window titled \"" << title << "\"; output:\n" << readFile(log);
    const Window scene = drawingArea(dpy, main);
    ASSERT_TRUE(settledPicture(dpy, scene, 30000).has_value()) << "no picture was drawn";

    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(dpy, scene, &a));
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy, scene, DefaultRootWindow(dpy), a.width / 2, a.height / 2, &x, &y, &child);
    FileDrag drag(dpy, std::string("file://") + QUARVEL_MODELS_DIR + "/torus.ply");
    ASSERT_TRUE(drag.dropOn(main, x, y)) << "the picture refused the file, or the drop was not finished";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string now;
    while (std::chrono::steady_clock::now() < deadline && (now = windowName(dpy, main)) == title)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_NE(now.find("torus"), std::string::npos) << "the title is \"" << now << "\"";
    EXPECT_EQ(now.size() > std::strlen(title) ? now.substr(now.size() - std::strlen(title)) : now, title);

    requestClose(dpy, main);
    const std::optional<int> status = program.wait(30000);
    ASSERT_TRUE(status.has_value()) << "still running after the close request; output:\n" << readFile(log);
    EXPECT_EQ(*status, 0) << readFile(log);
    unlink(log.c_str());
    rmdir(dir.c_str());
}
