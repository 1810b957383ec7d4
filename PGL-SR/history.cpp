#include "history.h"

namespace {

// The record without what belongs to the program: the model open and
// presenting are the room's, as a scene leaves them.
viewSettings viewPart(viewSettings v, const viewSettings &program)
{
    v.model = program.model;
    v.modelName = program.modelName;
    v.presenting = program.presenting;
    return v;
}

// `v` as a restored record from `now`: the program's fields are now's, and
// the time is now's moved by the user's own steps.
viewSettings restored(const viewSettings &v, const viewSettings &now, double timeMoved)
{
    viewSettings r = viewPart(v, now);
    r.localTime = now.localTime + timeMoved;
    return r;
}

} // namespace

bool ViewHistory::sameView(const viewSettings &a, const viewSettings &b)
{
    const viewSettings b2 = viewPart(b, a);
    // viewShowsSame leaves out what acts on later pictures only.
    return viewShowsSame(&a, &b2) && a.loop == b2.loop && a.frozen == b2.frozen && a.timeRate == b2.timeRate;
}

void ViewHistory::changed(const viewSettings &before, const viewSettings &after, bool burst)
{
    if (sameView(before, after)) {
        if (!burst) open = false;
        return;
    }
    future.clear();
    const double moved = after.localTime - before.localTime;
    if (burst && open) {
        past.back().after = after;
        past.back().userTime += moved;
        return;
    }
    past.push_back({before, after, moved});
    if (past.size() > limit) past.pop_front();
    open = burst;
}

void ViewHistory::endBurst()
{
    // A burst that came back to where it began is no change.
    if (open && sameView(past.back().before, past.back().after) && past.back().userTime == 0.0) past.pop_back();
    open = false;
}

std::optional<viewSettings> ViewHistory::undo(const viewSettings &now)
{
    endBurst();
    if (past.empty()) return std::nullopt;
    const Entry e = past.back();
    past.pop_back();
    future.push_back(e);
    return restored(e.before, now, -e.userTime);
}

std::optional<viewSettings> ViewHistory::redo(const viewSettings &now)
{
    endBurst();
    if (future.empty()) return std::nullopt;
    const Entry e = future.back();
    future.pop_back();
    past.push_back(e);
    return restored(e.after, now, e.userTime);
}

void ViewHistory::clear()
{
    past.clear();
    future.clear();
    open = false;
}
