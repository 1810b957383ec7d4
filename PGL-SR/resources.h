// The program's tables as data for the window layer: the dialog templates,
// the help tables, and what the desktop knows the program by (resources.cpp).
#pragma once

#include "ui.h"

#include <vector>

// The dialog template `id` (a DLG_* of Quarvel-SR.h); every id the program
// opens has one.
const ui::DialogTemplate &DialogTemplate(unsigned id);
// Which help panel F1 shows, per window and per control or item.
std::vector<ui::HelpWindow> HelpWindows();
// The program's names, its data folder and its icon.
ui::Application QuarvelApplication();
