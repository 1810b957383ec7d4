// Presenter mode: the record's `presenting` shown for a room. While it is on
// the main window covers the screen without its menu bar, the readout, the
// legend and the clock faces are drawn twice their usual size (derived by
// the picture from `presenting`; the record's overlayScale stays), the control dialogs and the diagram window are out of the
// way until F10 brings them back, and the mouse pointer disappears over the
// picture after two seconds without a move. Leaving it (F11 or Escape) puts
// the window, the dialogs and the overlays' size back as they were.
#pragma once

#include "ui.h"

// PresenterFollowsView (program.h), part of the follow pass, shows the
// record's `presenting`; it does nothing while the window already shows it.
// After View > Presenter Mode changed the record: the dialogs go out of the
// way on entering and come back on leaving.
void PresenterToggled();
// The command behind F10: while presenting, the control dialogs and the
// side windows out of the way, or back again.
void PresenterToggleDialogs();
// Escape while presenting leaves presenter mode: true when it took the key.
bool PresenterKey(const ui::KeyPress &k);
