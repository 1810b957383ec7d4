// Scenarios of the whole program, each in a process of its own.
//
// The program keeps its state in statics (its own, mubo's, tarv's and the
// window system's), so every scenario starts a fresh child process (a gtest
// death test in the threadsafe style), which runs the real QuarvelMain on
// the real window system and OpenGL. The scenario's script is called from
// inside the running message loop; it drives the program as the menu and
// the dialogs would (posted WM_COMMAND, clicks on the real controls), checks
// with EXPECT/ASSERT, and then closes the main window. The child exits 0
// only when the program shut down in order and nothing failed; failures are
// printed to the child's stderr, which the parent shows.
#pragma once

#include "program.h"
#include "ws_testhooks.h"

#include <gtest/gtest.h>

#include <functional>

namespace scenario {

// The staged data folder (textures, help library): scenarios run there so
// that the program reads the shipped files.
extern const char *const dataDir;

// Runs the program in this process with `script` inside its loop, from the
// current directory `cwd`; exits the process: 0 when QuarvelMain returned 0
// and no check failed, 1 on a failed check, 2 when the program returned
// non-zero, 3 when the watchdog fired (after `watchdogSeconds`). Never returns.
// `argument`, when given, is the program's one command-line argument.
[[noreturn]] void run(void (*script)(), const char *cwd = dataDir, unsigned watchdogSeconds = 240,
                      const char *argument = nullptr);

// ---- Driving the running program ---------------------------------------

// Handles events until `done` holds or about `ms` of waiting ran out;
// returns whether it holds. Waiting is bounded polling, never a timed check.
bool waitUntil(const std::function<bool()> &done, int ms = 10000);
// Lets `ms` of timer time pass without waiting for it: the window timers run
// on the manual clock (ws_testhooks.h) meanwhile, moved on 100 ms at a time,
// and what each step posts is handled before the next.
void passTimerTime(unsigned ms);
// Waits for the first picture, then until the queue is empty and no picture
// has been drawn for a few rounds, so that counts taken next are quiet.
bool settle();
// Posts the menu command `id` to the client window and handles it.
void command(unsigned id);
// Whether the menu item `id` carries its check mark.
bool marked(unsigned id);
// Pictures drawn so far.
unsigned paints();
// Opens a control dialog with its menu command and returns the new dialog.
HWND openDialog(unsigned menuCommand);
// A control of a dialog; fails the check when it is missing.
HWND control(HWND dlg, unsigned id);
// A user's click on a dialog's button or check box, handled.
void click(HWND dlg, unsigned id);
// A user's move of a slider or dial to `value`, handled.
void setValue(HWND dlg, unsigned id, int value);
// Local time of the observer.
double localTime();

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
