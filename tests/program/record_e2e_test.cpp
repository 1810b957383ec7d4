// Recording a video in the real binary, with real keys through the X
// server: a long clip at 1280 x 720 keeps the program live (the progress
// dialog's count moves on the screen, the menus open), Escape or Cancel ends
// it at once, and neither they nor a deadly signal leave any file behind,
// not even the hidden temporary one beside the target.
#include <gtest/gtest.h>

#include "real_binary.h"
#include "x_server.h"

#include <dirent.h>

#include <ostream>
#include <set>

using namespace real_binary;

namespace {

const char *const title = "Quarvel - SR";

// Every name in `dir`, hidden ones included.
std::set<std::string> entries(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (Clock::now() > deadline) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The part of the progress dialog above its Cancel button: the count.
Image countArea(Display *dpy, Window dialog)
{
    Image all = screenshot(dpy, dialog), top;
    top.width = all.width;
    top.height = all.height * 45 / 100;
    top.rgb.assign(all.rgb.begin(), all.rgb.begin() + std::ptrdiff_t(std::size_t(top.width) * top.height * 3));
    return top;
}

// The program started in a folder of its own, its first picture drawn.
struct Session {
    Display *dpy = nullptr;
    std::string dir, out, log;
    std::unique_ptr<Child> program;
    Window main = 0;
};

::testing::AssertionResult start(Session &s)
{
    s.dpy = holdXServer();
    if (!s.dpy) return ::testing::AssertionFailure() << "this test needs the X server named by DISPLAY";
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    if (findWindow(s.dpy, title)) return ::testing::AssertionFailure() << "another Quarvel - SR is on this display";
    s.dir = makeTempDir();
    s.out = makeTempDir();
    s.log = s.dir + "/output.txt";
    s.program = std::make_unique<Child>(spawn({QUARVEL_BINARY}, s.dir, {}, s.log));
    s.main = waitForWindow(s.dpy, title, 60000, *s.program);
    if (!s.main) return ::testing::AssertionFailure() << "no main window; output:\n" << readFile(s.log);
    const Window scene = drawingArea(s.dpy, s.main);
    const bool drawn = waitFor([&] {
        const Image shot = screenshot(s.dpy, scene);
        return std::any_of(shot.rgb.begin(), shot.rgb.end(), [](unsigned char c) { return c > 40; });
    }, 30000);
    if (!drawn) return ::testing::AssertionFailure() << "no picture was drawn";
    return ::testing::AssertionSuccess();
}

// File > Record Video..., 3,000 pictures at 1280 x 720 in MP4, into `path`,
// all by keys as a user gives them; the progress dialog, or 0.
Window startRecording(Session &s, const std::string &path)
{
    focus(s.dpy, s.main);
    if (!chooseFromMenu(s.dpy, "alt+f", {"r"})) return 0;
    const Window dialog = waitForWindow(s.dpy, "Record Video", 20000, *s.program);
    if (!dialog || !waitForFocus(s.dpy, dialog, 20000)) return 0;
    // The keyboard starts on OK; then Cancel, the length in local time, its
    // number, the number of pictures.
    xdotool({"key", "Tab", "Tab", "Tab", "Tab", "ctrl+a"});
    xdotool({"type", "3000"});
    // The rate, "As shown", the width (typing a size chooses "Other size").
    xdotool({"key", "Tab", "Tab", "Tab", "ctrl+a"});
    xdotool({"type", "1280"});
    xdotool({"key", "Tab", "ctrl+a"});
    xdotool({"type", "720"});
    xdotool({"key", "Return"});
    const Window files = waitForWindow(s.dpy, "Record Video As", 20000, *s.program);
    if (!files || !waitForFocus(s.dpy, files, 20000)) return 0;
    xdotool({"type", "--delay", "5", path});
    xdotool({"key", "Return"});
    const Window progress = waitForWindow(s.dpy, "Recording Video", 20000, *s.program);
    if (progress) savePng(screenshot(s.dpy, progress), "recording");
    return progress;
}

// The count on the screen changes `times` times within `ms`.
bool countMoves(Session &s, Window progress, int times, int ms)
{
    Image last = countArea(s.dpy, progress);
    int changes = 0;
    waitFor([&] {
        Image now = countArea(s.dpy, progress);
        if (!(now == last) && !now.rgb.empty()) ++changes;
        last = std::move(now);
        return changes >= times;
    }, ms);
    return changes >= times;
}

struct Ending {
    const char *name;
    const char *key; // pressed in the progress dialog
};
void PrintTo(const Ending &e, std::ostream *os) { *os << e.name; }

class RecordingEnds : public ::testing::TestWithParam<Ending> {};

} // namespace

TEST_P(RecordingEnds, ByKeyAtOnceAndLeavesNoFile)
{
    Session s;
    ASSERT_TRUE(start(s));
    const std::string clip = s.out + "/clip.mp4";
    const Window progress = startRecording(s, clip);
    ASSERT_NE(progress, 0u) << "no progress dialog; output:\n" << readFile(s.log);
    ASSERT_TRUE(waitFor([&] { return !entries(s.out).empty(); }, 20000)) << "the recording wrote nothing";
    EXPECT_TRUE(countMoves(s, progress, 3, 20000)) << "the progress dialog is not drawn as the count moves";

    // The menus open meanwhile: Control, Speed... shows its dialog.
    focus(s.dpy, s.main);
    EXPECT_TRUE(chooseFromMenu(s.dpy, "alt+c", {"s"})) << "Alt+C opened no Control menu while recording";
    EXPECT_NE(waitForWindow(s.dpy, "Speed Control", 10000, *s.program), 0u) << "the menus do not open while recording";

    // Raised again (no window manager keeps it over the main window).
    focus(s.dpy, progress);
    ASSERT_TRUE(waitForFocus(s.dpy, progress, 10000));
    EXPECT_TRUE(countMoves(s, progress, 1, 10000)) << "the recording stopped by itself";
    const auto pressed = Clock::now();
    xdotool({"key", GetParam().key});
    // How soon is printed below (tens of milliseconds on a quiet machine);
    // the bound only says that it ended, with room for a loaded one.
    EXPECT_TRUE(waitFor([&] { return !findWindow(s.dpy, "Recording Video") && entries(s.out).empty(); }, 10000))
        << GetParam().name << " did not end the recording";
    std::printf("%s ended the recording after %.0f ms\n", GetParam().name,
                std::chrono::duration<double, std::milli>(Clock::now() - pressed).count());
    EXPECT_TRUE(entries(s.out).empty()) << "left behind: " << *entries(s.out).begin();

    requestClose(s.dpy, s.main);
    const std::optional<int> status = s.program->wait(30000);
    ASSERT_TRUE(status.has_value()) << "still running after the close request";
    EXPECT_EQ(*status, 0) << readFile(s.log);
    unlink(s.log.c_str());
    EXPECT_EQ(rmdir(s.dir.c_str()), 0) << "the program left files in its folder";
    rmdir(s.out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Keys, RecordingEnds,
                         ::testing::Values(Ending{"Escape", "Escape"},
                                           // The keyboard is on Cancel, the dialog's one button.
                                           Ending{"Cancel", "space"}),
                         [](const ::testing::TestParamInfo<Ending> &i) { return std::string(i.param.name); });

namespace {

struct Deadly {
    const char *name;
    int signal;
};
void PrintTo(const Deadly &d, std::ostream *os) { *os << d.name; }

class RecordingKilled : public ::testing::TestWithParam<Deadly> {};

} // namespace

TEST_P(RecordingKilled, BySignalLeavesNoTemporaryFile)
{
    Session s;
    ASSERT_TRUE(start(s));
    const Window progress = startRecording(s, s.out + "/clip.mp4");
    ASSERT_NE(progress, 0u) << "no progress dialog; output:\n" << readFile(s.log);
    ASSERT_TRUE(waitFor([&] { return !entries(s.out).empty(); }, 20000)) << "the recording wrote nothing";
    EXPECT_EQ(entries(s.out).begin()->rfind(".clip.mp4.", 0), 0u) << "not the temporary file: "
                                                                   << *entries(s.out).begin();
    ASSERT_EQ(s.program->pid() > 0 ? kill(s.program->pid(), GetParam().signal) : -1, 0);
    const std::optional<int> status = s.program->wait(20000);
    ASSERT_TRUE(status.has_value()) << GetParam().name << " did not end the program";
    EXPECT_EQ(*status, 128 + GetParam().signal) << "not ended by the signal itself";
    EXPECT_TRUE(entries(s.out).empty()) << "left behind: " << *entries(s.out).begin();
    EXPECT_TRUE(waitGone(s.dpy, title, 10000));
    unlink(s.log.c_str());
    rmdir(s.dir.c_str());
    for (const std::string &n : entries(s.out)) unlink((s.out + "/" + n).c_str());
    rmdir(s.out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, RecordingKilled,
                         ::testing::Values(Deadly{"SIGTERM", SIGTERM}, Deadly{"SIGINT", SIGINT},
                                           Deadly{"SIGHUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<Deadly> &i) { return std::string(i.param.name); });
