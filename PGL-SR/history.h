// Undo and Redo of the view: a bounded history of the record `view`, one
// entry per change the user made (a command, a click, a typed value, a
// scene), a burst of small changes (a drag, the wheel, a held key, a
// slider dragged) one entry between its start and its end or pause. The
// clock's own ticks are no change: each entry keeps the local time the
// user's steps moved by, and undoing it moves the time now back by that
// much, so that the running clock goes on where it is.
// What belongs to the program rather than the view (the model open, its
// name, presenting) is neither recorded nor restored.
#pragma once

#include "picture.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

class ViewHistory {
public:
    explicit ViewHistory(std::size_t limit = 100) : limit(limit) {}

    // The user changed the record from `before` to `after` (nothing when
    // the view is the same). A step of a burst joins the burst's entry
    // while it is open, else opens one; any other change closes it.
    void changed(const viewSettings &before, const viewSettings &after, bool burst);
    // The burst going on (if any) is one entry from now on.
    void endBurst();
    bool canUndo() const { return !past.empty(); }
    bool canRedo() const { return !future.empty(); }
    // The record before the last entry (Undo) or after the next undone one
    // (Redo), from the record `now`: its program fields and the clock's
    // time since are now's. Nothing when there is none.
    std::optional<viewSettings> undo(const viewSettings &now);
    std::optional<viewSettings> redo(const viewSettings &now);
    std::size_t size() const { return past.size(); }
    void clear();
    // Two records with the same view in every field the history keeps.
    static bool sameView(const viewSettings &a, const viewSettings &b);

private:
    struct Entry {
        viewSettings before, after;
        double userTime = 0.0; // local time the user's own steps moved
    };
    std::size_t limit;
    std::deque<Entry> past;
    std::vector<Entry> future;
    bool open = false; // past.back() is a burst still going on
};
