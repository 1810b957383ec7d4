// What the window shows of the program's picture, for the scenarios that
// check that a change reaches the screen: the picture last shown, and where
// two of them differ.
#pragma once

#include "scenario.h"

#include <algorithm>
#include <string>
#include <vector>

namespace screen {

using scenario::Picture;
using scenario::settle;
using scenario::shownPicture;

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
            ++c.pixels;
            c.left = std::min(c.left, x), c.right = std::max(c.right, x);
            c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
        }
    return c;
}

// The picture on show once what was asked for is drawn.
inline Picture afterPicture()
{
    settle();
    return shownPicture();
}

// The picture on show once what was asked for is drawn, to compare with
// `before` (a picture that should differ).
inline Picture changedFrom(const Picture &)
{
    return afterPicture();
}

} // namespace screen
