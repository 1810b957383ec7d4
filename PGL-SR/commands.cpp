// The menu and shortcut commands, as the action table (actions.h) says.
// Each edits the record `view` alone and then calls ViewChanged, which sets
// the marks from it: no mark is ever read to decide what a command does.
#include "program.h"

#include "Quarvel-SR.h"
#include "actions.h"

namespace {

// Returns false when the command changed nothing at all (a greyed item, the
// choice that holds already, a value refused).
bool perform(const Action &a)
{
    if (actionGreyed(a, view)) return false;
    switch (a.kind) {
    case ActionKind::Toggle: {
        if (a.bit) {
            view.effects ^= a.bit;
            break;
        }
        const int next = view.*a.flag ? 0 : 1;
        if (a.takes && !a.takes(next)) return false;
        view.*a.flag = next;
        break;
    }
    case ActionKind::Choice:
        if (a.realField) {
            if (view.*a.realField == a.realValue) return false;
            view.*a.realField = a.realValue;
            break;
        }
        if (view.*a.field == a.value) return false;
        if (a.takes && !a.takes(a.value)) return false;
        view.*a.field = a.value;
        break;
    case ActionKind::Command:
        break;
    default:
        return false; // a submenu or a separator
    }
    if (a.run) a.run();
    return true;
}

} // namespace

void RunCommand(unsigned id)
{
    if (id >= IDM_RECENT_FIRST && id < IDM_RECENT_FIRST + RECENT_FILES) return OpenRecentFile(id - IDM_RECENT_FIRST);
    const Action *a = findAction(id);
    if (a && perform(*a)) ViewChanged();
}

void MenuFollowsView()
{
    for (const Action &a : actions()) {
        if (a.kind == ActionKind::Toggle || a.kind == ActionKind::Choice)
            ui::setMarked(a.id, actionMarked(a, view));
        if (a.needs || a.greyedByEffects) ui::setGreyed(a.id, actionGreyed(a, view));
    }
}
