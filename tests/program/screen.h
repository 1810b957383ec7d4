// What the screen shows of the program's picture, for the scenarios that
// check that a change reaches the screen: an X screenshot of the main
// window's drawing area, and where two of them differ.
#pragma once

#include "scenario.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

namespace screen {

using scenario::settle;
using scenario::waitUntil;

// The client's picture as the screen shows it: an X screenshot of the
// main window's drawing area (its largest child window), top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

inline Window largestViewableChild(Display *dpy, Window w, const char *title)
{
    Window root, parent, *children = nullptr, found = 0;
    unsigned n = 0;
    long foundArea = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
        if (long(a.width) * a.height <= foundArea) continue;
        if (title) {
            char *name = nullptr;
            const bool same = XFetchName(dpy, children[i], &name) && name && std::string(name) == title;
            if (name) XFree(name);
            if (!same) continue;
        }
        found = children[i];
        foundArea = long(a.width) * a.height;
    }
    if (children) XFree(children);
    return found;
}

inline unsigned channel(unsigned long pixel, unsigned long mask)
{
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return unsigned(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

inline Picture shownPicture()
{
    Picture p;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        ADD_FAILURE() << "no X display to look at";
        return p;
    }
    const Window main = largestViewableChild(dpy, DefaultRootWindow(dpy), "Quarvel - SR");
    const Window area = main ? largestViewableChild(dpy, main, nullptr) : 0;
    XWindowAttributes a;
    if (area && XGetWindowAttributes(dpy, area, &a)) {
        if (XImage *xi = XGetImage(dpy, area, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            p.width = a.width;
            p.height = a.height;
            p.rgb.resize(std::size_t(p.width) * std::size_t(p.height) * 3);
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x) {
                    const unsigned long px = XGetPixel(xi, x, y);
                    unsigned char *o = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
                    o[0] = static_cast<unsigned char>(channel(px, xi->red_mask));
                    o[1] = static_cast<unsigned char>(channel(px, xi->green_mask));
                    o[2] = static_cast<unsigned char>(channel(px, xi->blue_mask));
                }
            XDestroyImage(xi);
        }
    }
    XCloseDisplay(dpy);
    EXPECT_GT(p.width, 0) << "the main window's drawing area was not found";
    return p;
}

// Where two pictures differ: how many pixels, and the box around them.
struct Change {
    std::size_t pixels = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
inline Change changeBetween(const Picture &a, const Picture &b)
{
    Change c;
    if (a.width != b.width || a.height != b.height) return c;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 3;
            if (a.rgb[i] == b.rgb[i] && a.rgb[i + 1] == b.rgb[i + 1] && a.rgb[i + 2] == b.rgb[i + 2]) continue;
            const int row = y;
            ++c.pixels;
            c.left = std::min(c.left, x), c.right = std::max(c.right, x);
            c.top = std::min(c.top, row), c.bottom = std::max(c.bottom, row);
        }
    return c;
}

// A picture asked for and shown.
inline Picture afterPicture()
{
    settle();
    return shownPicture();
}

// The first picture on the screen that differs from `before`, looked for
// for up to `ms`; the last one seen when none does.
inline Picture changedFrom(const Picture &before, int ms = 5000)
{
    Picture now = shownPicture();
    waitUntil(
        [&] {
            now = shownPicture();
            return changeBetween(before, now).pixels > 0;
        },
        ms);
    return now;
}


} // namespace screen
