// Counting the windows that an X server holds, for tests and benchmarks that
// check that windows a program no longer shows are really gone.
#pragma once

#include <X11/Xlib.h>

// Every window below the root of `display`'s default screen, at any depth
// (the root itself not counted); -1 when the tree cannot be read. One round
// trip per window with children: fine for the few hundred of a test.
inline long countXWindows(Display *display, Window parent = 0)
{
    if (!display) return -1;
    if (!parent) parent = DefaultRootWindow(display);
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return -1;
    long total = count;
    for (unsigned i = 0; i < count; ++i) {
        const long below = countXWindows(display, children[i]);
        if (below > 0) total += below;
    }
    if (children) XFree(children);
    return total;
}
