// State and entry points shared by the parts of QUARVEL-SR: the start-up
// and frame loop (Quarvel-SR.cpp), the commands (commands.cpp), the control
// dialogs (dialogs.cpp) and the help set-up (help.cpp).
#pragma once

#include "picture.h"
#include "ws.h"

// Everything the next picture shows; set to the start settings by QuarvelMain.
extern viewSettings view;
// The view values by their own names: fields of `view`.
extern double (&pos)[3];     // scene translation, through the library's model matrix
extern double (&rotAxis)[3]; // axis of the view rotation; only its direction matters
extern double &angle;        // view rotation in degrees, on OpenGL's modelview matrix

extern HAB hab;
extern HWND hwndFrame;
extern HWND hwndClient;
extern HWND hwndMenu;
extern HWND hwndHelp;

// The body of main(): start-up, message loop, orderly shutdown (returns 0).
// A start-up failure shows its box and exits the process with status 1.
int QuarvelMain(int argc, char **argv);
MRESULT ClientWndProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2);
[[noreturn]] void DisplayError(const char *msg);
void HelpInit();

// Carries out the menu or accelerator command `id`; unknown ids do nothing.
void RunCommand(unsigned id);
// Posts one paint request to the client window.
void RequestPaint();

MRESULT TranslateDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2);
MRESULT RotateDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2);
MRESULT TimeDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2);
MRESULT SpeedDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2);
MRESULT ProdInfoDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2);
