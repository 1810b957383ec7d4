// The scenario runner and the helpers that drive the running program.
#include "scenario.h"

#include "tarv.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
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

// A scenario that hangs (a program that keeps queueing, a close that does
// not quit) ends with a message instead of stalling the suite.
void watchdog(int)
{
    static const char msg[] = "scenario watchdog: the program did not finish\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(3);
}

void script()
{
    EXPECT_TRUE(settle()) << "the first picture was never drawn";
    if (currentScript) currentScript();
    // The window's close button; the program quits.
    ui::test::closeMainWindow();
    EXPECT_TRUE(ui::test::quitAsked()) << "closing the main window did not end the program";
}

} // namespace

bool firstStart = false;

void run(void (*scriptToRun)(), const char *cwd, unsigned watchdogSeconds, const char *argument)
{
    static StderrFailures failures;
    std::signal(SIGALRM, watchdog);
    alarm(watchdogSeconds);
    if (chdir(cwd) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", cwd);
        std::_Exit(1);
    }
    currentScript = scriptToRun;
    // Every scenario but a first start's begins as a user who put the
    // welcome card away.
    if (!firstStart) ui::test::setSettingForTest(welcomeSetting, "1");
    ui::test::setScript(script);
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

bool settle()
{
    ui::test::settle();
    return paints() > 0;
}

bool waitUntil(const std::function<bool()> &done)
{
    settle();
    return done();
}

void passTimerTime(unsigned ms) { ui::test::passTime(ms); }

void command(unsigned id)
{
    const ui::MainWindow w = ui::test::mainWindow();
    if (w.onCommand) w.onCommand(id);
    ui::test::settle();
}

bool choose(unsigned id) { return ui::test::choose(id); }
bool marked(unsigned id) { return ui::test::marked(id); }
bool greyed(unsigned id) { return ui::test::greyed(id); }
unsigned paints() { return ui::test::pictures(); }

ui::Dialog *openDialog(unsigned menuCommand)
{
    const std::vector<ui::Dialog *> before = ui::test::dialogs();
    command(menuCommand);
    const std::vector<ui::Dialog *> after = ui::test::dialogs();
    for (auto it = after.rbegin(); it != after.rend(); ++it)
        if (std::find(before.begin(), before.end(), *it) == before.end()) return *it;
    ADD_FAILURE() << "command " << menuCommand << " opened no new dialog";
    return nullptr;
}

ui::Dialog *newestDialog()
{
    const std::vector<ui::Dialog *> open = ui::test::dialogs();
    return open.empty() ? nullptr : open.back();
}

bool isOpen(const ui::Dialog *d)
{
    const std::vector<ui::Dialog *> open = ui::test::dialogs();
    return d && std::find(open.begin(), open.end(), d) != open.end();
}

bool control(const ui::Dialog *d, unsigned id)
{
    bool found = false;
    if (isOpen(d))
        for (const ui::Control &c : ui::test::controls(*d)) found = found || c.id == id;
    EXPECT_TRUE(found) << "control " << id << " is missing";
    return found;
}

void click(ui::Dialog *d, unsigned id)
{
    if (control(d, id)) {
        EXPECT_TRUE(ui::test::click(*d, id)) << "control " << id << " took no click";
    }
}

void setValue(ui::Dialog *d, unsigned id, int value)
{
    if (control(d, id)) {
        EXPECT_TRUE(ui::test::setValue(*d, id, value)) << "control " << id << " did not move";
    }
}

void typeText(ui::Dialog *d, unsigned id, const std::string &text)
{
    if (control(d, id)) {
        EXPECT_TRUE(ui::test::typeText(*d, id, text)) << "control " << id << " took no text";
    }
}

int valueOf(const ui::Dialog *d, unsigned id) { return control(d, id) ? d->value(id) : 0; }
std::string textOf(const ui::Dialog *d, unsigned id) { return control(d, id) ? d->text(id) : ""; }

double localTime() { return tarvGetLocalTime(); }

Picture shownPicture()
{
    Picture p;
    p.width = ui::pictureWidth();
    p.height = ui::pictureHeight();
    const std::vector<unsigned char> rgba = ui::test::lastPicture();
    p.rgb.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) p.rgb.insert(p.rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return p;
}

} // namespace scenario

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Each scenario re-executes this binary for its child: no fork of a
    // process that might already hold threads or GL.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
