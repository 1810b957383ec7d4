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
    ViewChanged(ViewChange::Burst);
}

// The picture's keys: each moves the eye by `move` (Shift: `slide`) or
// turns it, or (with no motion) opens something.
struct KeyRow {
    ui::Key key;
    char32_t character;     // with Key::Character
    const char *name;       // as the key sheet shows it
    const char *does;
    void (*act)(bool slide, double move);
};
const KeyRow keyRows[] = {
    {ui::Key::Left, 0, "Left", "turns the view left; with Shift slides the eye left",
     [](bool slide, double move) { slide ? viewMove(&view, 0.0, -move, 0.0) : viewTurn(&view, turnStep, 0.0); }},
    {ui::Key::Right, 0, "Right", "turns the view right; with Shift slides the eye right",
     [](bool slide, double move) { slide ? viewMove(&view, 0.0, move, 0.0) : viewTurn(&view, -turnStep, 0.0); }},
    {ui::Key::Up, 0, "Up", "turns the view up; with Shift slides the eye up",
     [](bool slide, double move) { slide ? viewMove(&view, 0.0, 0.0, move) : viewTurn(&view, 0.0, turnStep); }},
    {ui::Key::Down, 0, "Down", "turns the view down; with Shift slides the eye down",
     [](bool slide, double move) { slide ? viewMove(&view, 0.0, 0.0, -move) : viewTurn(&view, 0.0, -turnStep); }},
    {ui::Key::PageUp, 0, "Page Up", "moves the eye forwards along the line of sight",
     [](bool, double move) { viewMove(&view, move, 0.0, 0.0); }},
    {ui::Key::PageDown, 0, "Page Down", "moves the eye back",
     [](bool, double move) { viewMove(&view, -move, 0.0, 0.0); }},
    {ui::Key::Character, U'?', "?", "this sheet of keys", nullptr},
};

} // namespace

std::vector<PictureKey> PictureKeys()
{
    std::vector<PictureKey> keys;
    for (const KeyRow &r : keyRows) keys.push_back({r.name, r.does});
    keys.push_back({"Ctrl", "with a move (key or wheel) ten times as far"});
    keys.push_back({"Drag", "turns the view; with Shift or the middle button slides the eye"});
    keys.push_back({"Wheel", "moves the eye forwards or back"});
    keys.push_back({"Ctrl+click", "probes the point under the pointer"});
    return keys;
}

bool ViewKey(const ui::KeyPress &k)
{
    for (const KeyRow &r : keyRows) {
        if (r.key != k.key || (r.key == ui::Key::Character && r.character != k.character)) continue;
        if (!r.act) {
            OpenKeySheet();
            return true;
        }
        r.act((k.modifiers & ui::Shift) != 0, moveLength(k.modifiers));
        // A key held down is one change, however often it repeats.
        if (!k.repeat) EndBurst();
        ViewChanged(ViewChange::Burst);
        return true;
    }
    return false;
}

bool ViewPointer(const ui::Pointer &p)
{
    Room &room = app.room;
    switch (p.kind) {
    case ui::Pointer::Press:
        // The right button gives every menu, full screen too.
        if (p.button == ui::RightButton) return ui::popUpMenu(), true;
        if (p.button != ui::LeftButton && p.button != ui::MiddleButton) return false;
        EndBurst(); // a new drag is a change of its own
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
        ViewChanged(ViewChange::Burst);
        return true;
    case ui::Pointer::Release:
        // The drag let go: one change. Not taken, as before.
        EndBurst();
        return false;
    default: return false;
    }
}
