// Scenarios of the whole program, each in a process of its own, on the
// recording back end (ui/null: no window system, Mesa drawing the picture
// into a framebuffer, a manual clock).
//
// The program keeps its state in statics (its own, mubo's, tarv's and the
// back end's), so every scenario starts a fresh child process (a gtest
// death test in the threadsafe style), which runs the real QuarvelMain. The
// scenario's script is called from inside ui::run(); it plays the user
// through ui_test.h (menu commands, clicks and moves on the dialogs' real
// controls, keys, the clock), checks with EXPECT/ASSERT, and then closes
// the main window. The child exits 0 only when the program shut down in
// order and nothing failed; failures are printed to the child's stderr,
// which the parent shows. Nothing waits on the machine's clock: every call
// that plays the user has handled what followed from it when it returns.
#pragma once

#include "program.h"
#include "ui.h"
#include "ui_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace scenario {

// The staged data folder (textures, help library): scenarios run there so
// that the program reads the shipped files.
extern const char *const dataDir;

// The next run is a new user's first start (no settings: the welcome card
// shows); false, as at the start: the card was put away before. Set in the
// test's body before the run (the child runs the body again).
extern bool firstStart;

// Runs the program in this process with `script` inside its loop, from the
// current directory `cwd`; exits the process: 0 when QuarvelMain returned 0
// and no check failed, 1 on a failed check, 2 when the program returned
// non-zero, 3 when the program hung (a watchdog of `watchdogSeconds`, a
// guard against a loop that never ends, not a measure). Never returns.
// `argument`, when given, is the program's one command-line argument.
[[noreturn]] void run(void (*script)(), const char *cwd = dataDir, unsigned watchdogSeconds = 240,
                      const char *argument = nullptr);

// ---- Driving the running program ---------------------------------------

// Handles what is queued (work and pictures) until nothing is; true once
// the first picture was drawn.
bool settle();
// Whether `done` holds once everything queued was handled: the program
// has nothing to wait for but the hand and the clock, both the test's.
bool waitUntil(const std::function<bool()> &done);
// Moves the manual clock on by `ms`, each timer ticking as it falls due and
// what each tick asks for handled before the next.
void passTimerTime(unsigned ms);
// The command `id` delivered to the program as the menu and the shortcuts
// deliver it, whatever the menu shows (greyed, unknown ids too), handled.
void command(unsigned id);
// The user choosing the menu item `id`: nothing when it is greyed or no
// item; true when the command went to the program.
bool choose(unsigned id);
// Whether the menu item `id` carries its check mark; whether it is greyed.
bool marked(unsigned id);
bool greyed(unsigned id);
// Pictures drawn so far.
unsigned paints();
// Opens a dialog with its menu command and returns the new dialog (null,
// and a failed check, when none opened).
ui::Dialog *openDialog(unsigned menuCommand);
// The dialog opened last that is still open (null: none).
ui::Dialog *newestDialog();
// Whether `d` is still open (a closed dialog's object is gone).
bool isOpen(const ui::Dialog *d);
// Whether `d` has a control `id`; fails the check when it is missing.
bool control(const ui::Dialog *d, unsigned id);
// A user's click on a dialog's button, check box or radio, handled; fails
// the check when the control is missing or disabled.
void click(ui::Dialog *d, unsigned id);
// A user's move of a slider, dial or number to `value`, handled.
void setValue(ui::Dialog *d, unsigned id, int value);
// Text typed into a field, handled.
void typeText(ui::Dialog *d, unsigned id, const std::string &text);
// A control's value and text (label or field), 0 and "" for a dialog gone.
int valueOf(const ui::Dialog *d, unsigned id);
std::string textOf(const ui::Dialog *d, unsigned id);
// Local time of the observer.
double localTime();
// The picture on show, RGB rows from the top, and its size.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool operator==(const Picture &) const = default;
};
Picture shownPicture();

} // namespace scenario

// A scenario: the body is the script run inside the program's loop.
#define SCENARIO(suite, name)                                                            \
    static void suite##_##name##_script();                                               \
    TEST(suite, name)                                                                    \
    {                                                                                    \
        EXPECT_EXIT(scenario::run(suite##_##name##_script), ::testing::ExitedWithCode(0), \
                    "");                                                                 \
    }                                                                                    \
    static void suite##_##name##_script()

// Runs a script function in a fresh child process and expects success.
#define EXPECT_SCENARIO(script) \
    EXPECT_EXIT(scenario::run(script), ::testing::ExitedWithCode(0), "")
