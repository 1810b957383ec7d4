// The program's tables as data for the window layer: the dialog templates,
// the help tables, and what the desktop knows the program by (resources.cpp).
#pragma once

#include "ui.h"

#include <vector>

// The dialog template `id` (a DLG_* of Quarvel-SR.h); every id the program
// opens has one.
const ui::DialogTemplate &DialogTemplate(unsigned id);
// The lesson panel as a caption pane below the picture, while presenting.
const ui::DialogTemplate &LessonCaptionTemplate();
// The lesson panel's button a key presses (its template's keys, Enter for
// its default button), 0 for none.
unsigned LessonButtonForKey(ui::Key key);
// Which help panel F1 shows, per window and per control or item.
std::vector<ui::HelpWindow> HelpWindows();
// The program's names, its data folder and its icon.
ui::Application QuarvelApplication();
