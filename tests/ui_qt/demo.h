// A tiny program of the Qt back end's tests, written against ui.h alone: a
// menu of every kind of row, dialogs of every kind of control, a pane, help
// tables, and callbacks that log what they hear. The tests drive it through
// the real Qt widgets under a real X server.
#pragma once

#include "ui.h"

#include <functional>
#include <string>
#include <vector>

namespace demo {

enum : unsigned {
    MAIN_WINDOW = 100,
    // menu
    M_FILE = 10, M_OPEN = 11, M_MARK = 12, M_EXIT = 13,
    M_VIEW = 20, M_ZOOM = 21, M_IN = 22, M_OUT = 23, M_GRID = 24, M_SMALL = 25, M_LARGE = 26,
    M_PLAIN = 30,
    // dialogs
    DLG_SAMPLE = 500, C_OK = 501, C_STEP = 502, C_CHECK = 503, C_LEFT = 504, C_MIDDLE = 505, C_VSLIDER = 506,
    C_HSLIDER = 507, C_DIAL = 508, C_ICON = 509, C_NUMBER = 510, C_FIELD = 511, C_ABOUT = 512, C_RADIO_A = 513,
    C_RADIO_B = 514, C_RADIO_C = 515, C_RADIO_D = 516, C_KEYED = 517,
    DLG_NARROW = 800, C_NARROW_OK = 801,
    DLG_PANE = 900, C_PANE_OK = 901, C_PANE_TEXT = 902,
    DLG_FAR = 700, C_FAR_OK = 701,
    // help
    PANEL_GENERAL = 1000, PANEL_FILE = 1010, PANEL_VIEW = 1020, PANEL_ZOOM = 1021, PANEL_GRID = 1024,
    PANEL_MARK = 1012, PANEL_SAMPLE = 5000, PANEL_VSLIDER = 5006, PANEL_DIAL = 5008, PANEL_SIDE = 6000,
    SIDE_WINDOW = 600,
};

extern const std::vector<ui::MenuItem> menu;
extern const ui::DialogTemplate sample, narrow, pane, farAway;
extern const char *const helpLibraryName;
extern const char *const helpText;

// What the program heard, in order: "command 12", "clicked 500/501",
// "changed 500/507", "closed 500", "paint", "painted", "resized 640x480",
// "pointer press 1 at 10,20", "key ...", "dropped PATH", "later NAME"...
std::vector<std::string> &heard();
int countOf(const std::string &prefix);
void clearHeard();

// Set by a test to draw the picture (the context is current); the default
// clears to a dark blue.
extern std::function<void()> draw;
// Set by a test to look inside `painted` (readPicture works there).
extern std::function<void()> afterPaint;
// The key callback's answer (true: taken).
extern bool takeKeys;

ui::Application application();
ui::MainWindow mainWindow();
std::vector<ui::HelpWindow> helpTables();
// Events that log into heard(); a dialog's OK closes it with 42.
ui::DialogEvents loggingEvents();
// Writes the help library into the current folder.
bool writeHelpLibrary();

} // namespace demo
