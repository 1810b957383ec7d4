// The mouse and the keys in the picture. Dragging takes the scene along
// with the pointer: with the left button the view turns (the head turns the
// other way, so the scene under the pointer stays under it), with the middle
// button or with Shift it slides. The wheel and Page Up/Page Down go forward
// and back along the line of sight; the arrow keys turn in steps, with Shift
// they slide. Ctrl makes every move (not the turns) ten times as long, as
// "x10 Scale" does in the Translation Control. Everything changes the view
// values alone, so the dialogs stay in agreement.
#include "program.h"

#include "camera.h"
#include "navigate.h"

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
// A drag across the picture's height turns the view by the picture's
// vertical field of view.
constexpr double fieldOfView = CAMERA_FIELD_OF_VIEW;
// A slide keeps the scene this far away under the pointer (scene units).
constexpr double slideDistance = 25.0;
constexpr double turnStep = 5.0; // degrees per arrow key
constexpr double moveStep = 1.0; // scene units per wheel notch, Page key or Shift+arrow
constexpr double ctrlFactor = 10.0;
constexpr double wheelNotch = 120.0;

// Where the pointer was at the last message of a drag.
int lastX = 0, lastY = 0;

double degreesPerPixel() { return fieldOfView / double(clientHeight > 0 ? clientHeight : 1); }
double unitsPerPixel()
{
    return 2.0 * slideDistance * std::tan(fieldOfView / 2.0 * pi / 180.0) / double(clientHeight > 0 ? clientHeight : 1);
}
double moveLength(unsigned keys) { return (keys & KC_CTRL) ? moveStep * ctrlFactor : moveStep; }

// The pointer moved by (dx, dy) pixels, y up, with `buttons` held.
void drag(int dx, int dy, unsigned buttons, unsigned keys)
{
    const bool turning = (buttons & WS_BUTTON1) && !(keys & KC_SHIFT);
    const bool sliding = (buttons & WS_BUTTON3) || ((buttons & WS_BUTTON1) && (keys & KC_SHIFT));
    if (turning) {
        // The scene goes right with the pointer: the head turns left.
        viewTurn(&view, dx * degreesPerPixel(), -dy * degreesPerPixel());
    } else if (sliding) {
        // The scene goes right with the pointer: the eye goes left.
        viewMove(&view, 0.0, -dx * unitsPerPixel(), -dy * unitsPerPixel());
    } else {
        return;
    }
    ViewChanged();
}

bool key(unsigned vk, unsigned keys)
{
    const bool slide = (keys & KC_SHIFT) != 0;
    const double move = moveLength(keys);
    switch (vk) {
    case VK_LEFT: slide ? viewMove(&view, 0.0, -move, 0.0) : viewTurn(&view, turnStep, 0.0); break;
    case VK_RIGHT: slide ? viewMove(&view, 0.0, move, 0.0) : viewTurn(&view, -turnStep, 0.0); break;
    case VK_UP: slide ? viewMove(&view, 0.0, 0.0, move) : viewTurn(&view, 0.0, turnStep); break;
    case VK_DOWN: slide ? viewMove(&view, 0.0, 0.0, -move) : viewTurn(&view, 0.0, -turnStep); break;
    case VK_PAGEUP: viewMove(&view, move, 0.0, 0.0); break;
    case VK_PAGEDOWN: viewMove(&view, -move, 0.0, 0.0); break;
    default: return false;
    }
    ViewChanged();
    return true;
}

} // namespace

bool ViewInput(unsigned msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_BUTTON1DOWN:
    case WM_BUTTON3DOWN:
        lastX = wsShortLow(mp1);
        lastY = wsShortHigh(mp1);
        return true;
    case WM_MOUSEMOVE: {
        const int x = wsShortLow(mp1), y = wsShortHigh(mp1);
        const int dx = x - lastX, dy = y - lastY;
        lastX = x;
        lastY = y;
        if (dx || dy) drag(dx, dy, wsLow(mp2), wsHigh(mp2));
        return true;
    }
    case WM_MOUSEWHEEL:
        viewMove(&view, wsShortLow(mp2) / wheelNotch * moveLength(wsHigh(mp2)), 0.0, 0.0);
        ViewChanged();
        return true;
    case WM_CHAR: {
        const unsigned flags = wsLow(mp1);
        if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return false;
        return key(wsHigh(mp2), flags);
    }
    default: return false;
    }
}
