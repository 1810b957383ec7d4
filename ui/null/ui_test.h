// ui_test.h: the test's side of the recording back end (ui/null).
//
// A test links the program's library with ui/null instead of ui/qt. There is
// no window system: the main window, its menu, dialogs, panes and side
// windows are records; the picture is drawn by Mesa (EGL, no surface) into a
// framebuffer of the window's size, so pictures are real and can be read;
// time is a manual clock that only the test moves. The test plays the user:
// it chooses menu items, clicks and moves controls, types keys, moves the
// pointer, drops files, answers the file dialog and the message boxes, and
// reads back what the program shows (marks, greying, labels, control values,
// titles, boxes, help panels, pictures).
//
// Every call that plays the user handles its consequences before it returns:
// the work queued with ui::later() and the pictures requested, in order,
// until nothing is pending (timers do not tick unless the clock is moved).
//
// Use, in a process of its own per scenario (the program keeps statics):
//   ui::test::setScript([] { ... the scenario ...; ui::test::closeMainWindow(); });
//   QuarvelMain(argc, argv);   the script runs once ui::run() starts
#pragma once

#include "ui.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ui::test {

// ---- Running ---------------------------------------------------------------

// Makes `call` ("start" or "openMainWindow") fail as if the desktop refused
// it, until cleared with "".
void refuse(const std::string &call);

// Called once, from inside ui::run(), after everything queued before it
// was handled. When it returns, ui::run() goes on until ui::quit().
void setScript(std::function<void()> script);
// Handles the queued work and the requested pictures until none is left;
// returns how many pieces were handled. A program that keeps queueing
// (more than `limit`) fails the process with a message.
int settle(int limit = 100000);
// Moves the manual clock on by `ms`, firing every timer as it falls due
// (in 10 ms steps), settling after each tick.
void passTime(unsigned ms);
// The window's close button (the program's onClose).
void closeMainWindow();
// Whether ui::quit() was called.
bool quitAsked();

// ---- The menu --------------------------------------------------------------

// As the user choosing the item: nothing when it is greyed or unknown (as a
// real menu); returns whether the command went to the program.
bool choose(unsigned id);
// As the user pressing a shortcut in the main window (or a dialog of it):
// the item whose shortcut it is, else the picture's key callback.
void press(const KeyPress &key);
void press(Key key, unsigned modifiers = 0);
void type(char32_t character, unsigned modifiers = 0);
bool marked(unsigned id);
bool greyed(unsigned id);
std::string label(unsigned id);
const std::vector<MenuItem> &menu();
// How often the whole menu was popped up at the pointer (popUpMenu).
unsigned menusPoppedUp();

// ---- The main window -----------------------------------------------------

std::string title();          // with a notice while it lasts
MainWindow mainWindow();      // as the program opened it
bool isFullScreen();
bool isPointerHidden();
// Resizes the picture (device pixels) and the pixel ratio; `resized` follows.
void resize(int width, int height, double ratio = 1.0);
void pointer(const Pointer &event);
void drop(const std::string &path);

// ---- Pictures ---------------------------------------------------------------

unsigned pictures();          // pictures painted so far
unsigned picturesRequested(); // requests so far
// The last picture shown, RGBA rows from the top (pictureWidth * pictureHeight * 4).
std::vector<unsigned char> lastPicture();

// ---- Dialogs and panes -----------------------------------------------------

// The dialogs open now (modeless and modal), oldest first.
std::vector<Dialog *> dialogs();
// The newest open dialog of template `id`, or null.
Dialog *dialog(unsigned id);
// Where it is placed and whether it shows (hidden by presenter mode...).
Place placeOf(const Dialog &d);
// The text size the program set (setTextSize; 0: the desktop's).
int textSizeOf(const Dialog &d);
// The user's hand on a control: a click on a button, check box or radio;
// a move of a slider, dial or number to `value`; typing `text` into a field.
// Nothing when the control is disabled or missing (returns false).
bool click(Dialog &d, unsigned control);
bool setValue(Dialog &d, unsigned control, int value);
bool typeText(Dialog &d, unsigned control, const std::string &text);
// A key pressed while the dialog is active (its buttons' keys, Enter for the
// default button, Escape closes it or is the escape command while one is set;
// other keys go to the main window's shortcuts).
void press(Dialog &d, Key key, unsigned modifiers = 0);
// Its close button.
void closeDialog(Dialog &d);
// The control kinds and ids of a dialog in order (what its template made).
std::vector<Control> controls(const Dialog &d);
// The title it shows, and a control's range (low, high) as the back end
// keeps it (from the template's `data` until setRange).
std::string dialogTitle(const Dialog &d);
std::pair<int, int> rangeOf(const Dialog &d, unsigned control);
// How many dialogs and side windows the back end holds (open ones, and
// closed ones whose callback has not returned yet): none may gather.
unsigned windowObjects();

// Modal dialogs and boxes cannot wait for a hand: each one opened calls the
// next answer queued here (with the dialog open, before runDialog returns);
// without one it closes with 0. An answer usually clicks and closes.
void answerNextDialog(std::function<void(Dialog &)> answer);

// ---- Boxes, files, clipboard, help, settings ------------------------------

struct BoxShown {
    std::string text;
    Box kind;
};
std::vector<BoxShown> boxes();         // every box so far, oldest first
void clearBoxes();
// The next file dialogs' answers ("" cancels), used in order; without one
// the dialog is cancelled.
void answerFileDialog(const std::string &path);
std::vector<FileQuestion> fileQuestions(); // every file dialog shown so far
std::string clipboardText();
std::vector<unsigned char> clipboardPicture(int *width, int *height);
// The help: the panel shown last (0: none yet, or help on using help shown:
// see helpShown()), whether the index was shown, and F1 in a window/control.
unsigned lastHelpPanel();
bool helpShown();
bool helpIndexShown();
// F1 as the user presses it with `control` (0: none) focused in the dialog,
// or the menu item `item` highlighted (0: the main window itself).
void pressHelp(Dialog &d, unsigned control);
void pressHelpOnItem(unsigned item);
// F1 in a side window.
void pressHelp(SideWindow &w);
// The panel F1 would show in the window with help id `window` (the main
// window's, a dialog template's, a side window's) with `item` highlighted
// or focused (0: none), from the tables given to setHelp and the menu
// items' own panels; 0 when the window has no entry at all.
unsigned contextHelpPanel(unsigned window, unsigned item);
std::string helpLibrary();    // the library path given to setHelp
// Settings start empty in every process.
void setSettingForTest(const std::string &key, const std::string &value);
// The screen's size in logical pixels for the windows opened next (what
// MainWindow::screenShare is a share of); 0 x 0, as at the start: none.
void setScreen(int width, int height);
// What documentsFolder() gives from now on ("", as at the start: $HOME).
void setDocumentsFolder(const std::string &folder);
// Every setting kept now, by key: what a next run would find.
std::vector<std::pair<std::string, std::string>> settings();

// ---- Side windows ------------------------------------------------------------

std::vector<SideWindow *> sideWindows();
std::string sideTitle(const SideWindow &w);
void sidePointer(SideWindow &w, const Pointer &event);
void resizeSide(SideWindow &w, int width, int height);
void closeSide(SideWindow &w);
// The picture it shows (RGBA rows from the top).
std::vector<unsigned char> sidePicture(const SideWindow &w, int *width, int *height);

} // namespace ui::test
