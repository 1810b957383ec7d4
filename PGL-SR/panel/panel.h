// View > Control Panel: one dialog beside the picture with the speed (a
// slider and its number with sign), the local time (its number, play or
// pause, a step either way) and a switch for each of the menus' frame,
// object, effect, overlay and comparison items. Every control carries out
// the menu command it stands for (RunCommand), or edits the record as the
// Speed Control does and calls ViewChanged, and shows the record again after
// each change made anywhere: the panel and the menus cannot disagree.
#pragma once

#include "ws.h"

#include <cstddef>

// The panel's dialog template, built once from the action table's labels.
const wsDialogTemplate &ControlPanelTemplate();
// Its help subtable: each switch to its menu item's panel; `count` rows.
const wsHelpSubItem *ControlPanelHelp(std::size_t *count);
// The menu command: opens the panel, or raises the one open.
void OpenControlPanel();
MRESULT ControlPanelDlgProc(HWND hwnd, unsigned msg, MPARAM mp1, MPARAM mp2);
// The open panel shows the record as it is now (part of ViewChanged, and
// after each picture for the running time); nobody is notified.
void ControlPanelFollowsView();
