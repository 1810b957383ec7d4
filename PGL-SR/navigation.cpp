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

int pictureHeight() { return app.screen.height > 0 ? app.screen.height : 1; }
double degreesPerPixel() { return fieldOfView / double(pictureHeight()); }
double unitsPerPixel() { return 2.0 * slideDistance * std::tan(fieldOfView / 2.0 * pi / 180.0) / double(pictureHeight()); }
double moveLength(unsigned modifiers) { return (modifiers & ui::Ctrl) ? moveStep * ctrlFactor : moveStep; }

// The pointer moved by (dx, dy) pixels, y up, with `buttons` held.
void drag(int dx, int dy, unsigned buttons, unsigned modifiers)
{
    const bool shift = (modifiers & ui::Shift) != 0;
    const bool turning = (buttons & ui::LeftButton) && !shift;
    const bool sliding = (buttons & ui::MiddleButton) || ((buttons & ui::LeftButton) && shift);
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

} // namespace

bool ViewKey(const ui::KeyPress &k)
{
    const bool slide = (k.modifiers & ui::Shift) != 0;
    const double move = moveLength(k.modifiers);
    switch (k.key) {
    case ui::Key::Left: slide ? viewMove(&view, 0.0, -move, 0.0) : viewTurn(&view, turnStep, 0.0); break;
    case ui::Key::Right: slide ? viewMove(&view, 0.0, move, 0.0) : viewTurn(&view, -turnStep, 0.0); break;
    case ui::Key::Up: slide ? viewMove(&view, 0.0, 0.0, move) : viewTurn(&view, 0.0, turnStep); break;
    case ui::Key::Down: slide ? viewMove(&view, 0.0, 0.0, -move) : viewTurn(&view, 0.0, -turnStep); break;
    case ui::Key::PageUp: viewMove(&view, move, 0.0, 0.0); break;
    case ui::Key::PageDown: viewMove(&view, -move, 0.0, 0.0); break;
    default: return false;
    }
    ViewChanged();
    return true;
}

bool ViewPointer(const ui::Pointer &p)
{
    Room &room = app.room;
    switch (p.kind) {
    case ui::Pointer::Press:
        // The right button gives every menu, full screen too.
        if (p.button == ui::RightButton) return ui::popUpMenu(), true;
        if (p.button != ui::LeftButton && p.button != ui::MiddleButton) return false;
        room.lastX = p.x;
        room.lastY = p.y;
        // With Ctrl the left button probes the point under it; the picture's
        // y counts from the bottom.
        if (p.button == ui::LeftButton && (p.modifiers & ui::Ctrl)) ProbeAt(p.x, app.screen.height - 1 - p.y);
        return true;
    case ui::Pointer::Move: {
        const int dx = p.x - room.lastX, dy = p.y - room.lastY;
        room.lastX = p.x;
        room.lastY = p.y;
        if (dx || dy) drag(dx, dy, p.buttons, p.modifiers);
        return true;
    }
    case ui::Pointer::Wheel:
        viewMove(&view, p.wheel / wheelNotch * moveLength(p.modifiers), 0.0, 0.0);
        ViewChanged();
        return true;
    default: return false;
    }
}
