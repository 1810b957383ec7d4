// Presenter mode (presenter.h): the record says whether to present, the room
// whether the dialogs are out of the way; the follow pass makes the window,
// the dialogs and the pointer show both. The window layer keeps what the
// window was before, so that leaving puts it back.
#include "presenter.h"

#include "Quarvel-SR.h"
#include "program.h"

namespace {

// How long the pointer may rest over the picture before it goes.
constexpr unsigned pointerIdleMs = 2000;

} // namespace

void PresenterFollowsView()
{
    Shown &shown = app.shown;
    const bool on = view.presenting != 0;
    const bool hide = on && app.room.dialogsHidden;
    if (on && !shown.presented) ui::setFullScreen(true);
    if (hide != shown.dialogsHidden) ui::showOwnedWindows(!hide);
    if (on != shown.presented) ui::hidePointerWhenIdle(on ? pointerIdleMs : 0);
    // Escape leaves from a dialog or pane too, not closing it.
    if (on != shown.presented) ui::setEscapeCommand(on ? IDM_PRESENTER : 0);
    if (!on && shown.presented) ui::setFullScreen(false);
    shown.presented = on;
    shown.dialogsHidden = hide;
}

void PresenterToggled()
{
    // Entering puts the dialogs out of the way; leaving brings them back.
    app.room.dialogsHidden = view.presenting != 0;
}

void PresenterToggleDialogs()
{
    if (view.presenting) app.room.dialogsHidden = !app.room.dialogsHidden;
}

bool PresenterKey(const ui::KeyPress &k)
{
    if (!view.presenting || k.key != ui::Key::Escape) return false;
    RunCommand(IDM_PRESENTER);
    return true;
}
