// The scenario runner and the helpers that drive the running program.
#include "scenario.h"

#include "tarv.h"
#include "ws_testhooks.h"
#include "x_server.h"

#include <string>
#include <gtest/gtest-spi.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace scenario {

const char *const dataDir = QUARVEL_DATA_DIR;

namespace {

void (*currentScript)() = nullptr;

// Failures inside the child go to its stderr at once, which the parent's
// death-test report shows, so a failed scenario says what failed. (gtest
// forwards no events to listeners in a death-test child.)
class StderrFailures : public ::testing::ScopedFakeTestPartResultReporter {
public:
    StderrFailures() : ScopedFakeTestPartResultReporter(INTERCEPT_ALL_THREADS, &results_) {}
    void ReportTestPartResult(const ::testing::TestPartResult &r) override
    {
        if (!r.failed()) return;
        ++failures;
        std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?", r.line_number(),
                     r.message());
        std::fflush(stderr);
    }
    int failures = 0;

private:
    ::testing::TestPartResultArray results_;
};

// A scenario that hangs (a modal loop that never ends, a close that does
// not quit) ends with a message instead of stalling the suite.
void watchdog(int)
{
    static const char msg[] = "scenario watchdog: the program did not finish in time\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(3);
}

void loopHook()
{
    EXPECT_TRUE(settle()) << "the first picture was never drawn";
    if (currentScript) currentScript();
    // Closing the main window as its close button would: WM_QUIT follows.
    wsPostMsg(hwndFrame, WM_CLOSE, 0, 0);
}

} // namespace

void run(void (*script)(), const char *cwd, unsigned watchdogSeconds, const char *argument)
{
    static StderrFailures failures;
    std::signal(SIGALRM, watchdog);
    alarm(watchdogSeconds);
    if (chdir(cwd) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", cwd);
        std::_Exit(1);
    }
    currentScript = script;
    wsTestSetLoopHook(loopHook);
    static char name[] = "QUARVEL-SR";
    std::string given = argument ? argument : "";
    char *argv[] = {name, argument ? given.data() : nullptr, nullptr};
    const int rc = QuarvelMain(argument ? 2 : 1, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    if (failures.failures > 0 || ::testing::Test::HasFailure()) std::_Exit(1);
    if (rc != 0) {
        std::fprintf(stderr, "QuarvelMain returned %d\n", rc);
        std::_Exit(2);
    }
    std::_Exit(0);
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        wsTestProcessEvents(20);
    }
    return true;
}

void passTimerTime(unsigned ms)
{
    wsTestSetManualClock(true);
    for (unsigned passed = 0; passed < ms; passed += 100) {
        wsTestAdvanceClock(ms - passed < 100 ? ms - passed : 100);
        wsTestDrainQueue(5000);
    }
    wsTestSetManualClock(false);
}

bool settle()
{
    if (!waitUntil([] { return paints() > 0; }, 20000)) return false;
    unsigned quietRounds = 0;
    for (int round = 0; round < 100 && quietRounds < 3; ++round) {
        const unsigned before = paints();
        wsTestDrainQueue(2000);
        wsTestProcessEvents(50);
        quietRounds = paints() == before ? quietRounds + 1 : 0;
    }
    return quietRounds >= 3;
}

void command(unsigned id)
{
    wsPostMsg(hwndClient, WM_COMMAND, wsMP2(id, 0), 0);
    wsTestDrainQueue(10000);
}

bool marked(unsigned id)
{
    return wsSendMsg(hwndMenu, MM_QUERYITEMATTR, wsMP2(id, 1), MIA_CHECKED) != 0;
}

unsigned paints() { return wsTestPaintCount(); }

HWND openDialog(unsigned menuCommand)
{
    const HWND before = wsTestLastDialog();
    command(menuCommand);
    const HWND dlg = wsTestLastDialog();
    EXPECT_NE(dlg, nullptr) << "command " << menuCommand << " opened no dialog";
    EXPECT_NE(dlg, before) << "command " << menuCommand << " opened no new dialog";
    return dlg;
}

HWND control(HWND dlg, unsigned id)
{
    const HWND c = dlg ? wsWindowFromID(dlg, id) : nullptr;
    EXPECT_NE(c, nullptr) << "control " << id << " is missing";
    return c;
}

void click(HWND dlg, unsigned id)
{
    if (const HWND c = control(dlg, id)) wsTestClick(c);
    wsTestDrainQueue(10000);
}

void setValue(HWND dlg, unsigned id, int value)
{
    if (const HWND c = control(dlg, id)) wsTestUserSetValue(c, value);
    wsTestDrainQueue(10000);
}

double localTime() { return tarvGetLocalTime(); }

} // namespace scenario

int main(int argc, char **argv)
{
    // The parent holds the X server for its scenarios' children (x_server.h);
    // a child, or a listing of the tests, needs no connection of its own.
    bool parentRun = true;
    for (int i = 1; i < argc; ++i)
        if (std::strstr(argv[i], "internal_run_death_test") || std::strstr(argv[i], "gtest_list_tests"))
            parentRun = false;
    ::testing::InitGoogleTest(&argc, argv);
    if (parentRun && !holdXServer()) std::fprintf(stderr, "no X server could be reached at DISPLAY\n");
    // Each scenario re-executes this binary for its child: no fork of a
    // process that might already hold threads, X connections or GL.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
