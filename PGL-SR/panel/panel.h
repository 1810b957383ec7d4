// View > Control Panel: one dialog beside the picture with the speed (a
// slider and its number with sign, gamma and the Doppler factors ahead and
// behind beside it), the local time (its number, play or
// pause, a step either way), the motion with its numbers, and a switch for
// each of the menus' frame, object, comparison, motion, effect and overlay
// items. Every control carries out
// the menu command it stands for (RunCommand), or edits the record as the
// Speed Control does and calls ViewChanged, and shows the record again after
// each change made anywhere: the panel and the menus cannot disagree.
#pragma once

#include "ui.h"

#include <vector>

// The panel's dialog template, built once from the action table's labels.
const ui::DialogTemplate &ControlPanelTemplate();
// Its help table: each switch to its menu item's panel.
std::vector<ui::HelpItem> ControlPanelHelp();
// The menu command: opens the panel (floating beside the picture), or
// leaves the one open as it is.
void OpenControlPanel();
// The open panel shows the record as it is now (part of the follow pass);
// nobody is notified.
void ControlPanelFollowsView();
