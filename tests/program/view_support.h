// What the scenarios of looking around, of pictures, models, scenes and
// recording need beside scenario.h: the user's pointer and keys played on
// the main window (ui_test.h), what the window shows in the picture, PNG
// files read back, files in a folder, and the eye of the program's view.
#pragma once

#include "scenario.h"

#include "navigate.h"
#include "ui_test.h"

#include <png.h>

#include <dirent.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace view_support {

// Pictures as scenario.h has them: RGB rows from the top.
using scenario::Picture;
inline const unsigned char *pixelAt(const Picture &p, int x, int y)
{
    return &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
}

// Handles what is waiting until nothing is.
inline void quiet() { scenario::settle(); }

// The user's pointer on the picture, at (x, y) counted from its top-left
// corner (as a person or a screenshot counts), with `buttons` held after
// the event and `modifiers` down.
inline ui::Pointer pointerAt(ui::Pointer::Kind kind, int x, int yFromTop, unsigned button, unsigned buttons,
                             unsigned modifiers = 0)
{
    ui::Pointer p;
    p.kind = kind;
    p.x = x;
    p.y = ui::pictureHeight() - 1 - yFromTop;
    p.button = button;
    p.buttons = buttons;
    p.modifiers = modifiers;
    return p;
}

// A drag with `button` held from (x0, y0) to (x1, y1), from the picture's
// top-left corner, `modifiers` held down: press, one move, release.
inline void drag(unsigned button, int x0, int y0, int x1, int y1, unsigned modifiers = 0)
{
    ui::test::pointer(pointerAt(ui::Pointer::Press, x0, y0, button, button, modifiers));
    ui::test::pointer(pointerAt(ui::Pointer::Move, x1, y1, 0, button, modifiers));
    ui::test::pointer(pointerAt(ui::Pointer::Release, x1, y1, button, 0, modifiers));
}

// An 8-bit RGB or RGBA PNG as RGB; an empty picture when it cannot be read.
inline Picture readPng(const std::string &path)
{
    Picture p;
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return p;
    img.format = PNG_FORMAT_RGB;
    p.width = int(img.width);
    p.height = int(img.height);
    p.rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, p.rgb.data(), 0, nullptr)) return Picture{};
    return p;
}

// The eye of the program's view: where it is, where it looks, which way is up.
struct Eye {
    double at[3], look[3], up[3];
};
inline Eye eyeOfView()
{
    Eye e;
    viewCamera(&view, e.at, e.look, e.up);
    return e;
}

// Whether `done` holds once everything queued was handled.
inline bool waitFor(const std::function<bool()> &done) { return scenario::waitUntil(done); }

// A new empty folder under /tmp for a scenario's files ("" if none can be made).
inline std::string makeFolder()
{
    char tmpl[] = "/tmp/quarvel-test-XXXXXX";
    const char *dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

// The names in a folder, without "." and "..".
inline std::set<std::string> entries(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

} // namespace view_support
