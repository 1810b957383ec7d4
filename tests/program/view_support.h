// What the scenarios of looking around and of saving pictures need beside
// scenario.h: real input sent through the X server (xdotool) to the
// program's own windows, what the screen shows in the picture, PNG files
// read back, and the eye of the program's view.
#pragma once

#include "scenario.h"

#include "navigate.h"
#include "ws_testinput.h"
#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <dirent.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace view_support {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // rows from the top
    const unsigned char *at(int x, int y) const { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
    bool operator==(const Picture &o) const { return width == o.width && height == o.height && rgb == o.rgb; }
};

// Runs xdotool with `args`; the events it sends are handled afterwards.
inline bool xdotool(const std::string &args)
{
    const std::string cmd = std::string(QUARVEL_XDOTOOL) + " " + args;
    return std::system(cmd.c_str()) == 0;
}

inline std::string clientId() { return std::to_string(wsTestNativeWindowId(hwndClient)); }
inline std::string frameId() { return std::to_string(wsTestNativeWindowId(hwndFrame)); }

// What the screen shows over the client window, read from the root window
// so that it is what a person sees.
inline Picture screenOfClient()
{
    Picture p;
    Display *dpy = holdXServer();
    if (!dpy) return p;
    const Window w = Window(wsTestNativeWindowId(hwndClient));
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) return p;
    Window child;
    int rx = 0, ry = 0;
    const Window root = DefaultRootWindow(dpy);
    XTranslateCoordinates(dpy, w, root, 0, 0, &rx, &ry, &child);
    XImage *xi = XGetImage(dpy, root, rx, ry, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!xi) return p;
    p.width = a.width;
    p.height = a.height;
    p.rgb.resize(std::size_t(p.width) * std::size_t(p.height) * 3);
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        return unsigned(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const unsigned long px = XGetPixel(xi, x, y);
            unsigned char *o = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
            o[0] = static_cast<unsigned char>(channel(px, xi->red_mask));
            o[1] = static_cast<unsigned char>(channel(px, xi->green_mask));
            o[2] = static_cast<unsigned char>(channel(px, xi->blue_mask));
        }
    XDestroyImage(xi);
    return p;
}

// Handles what is waiting until no picture has been drawn for two short
// rounds (a quicker scenario::settle, for a program that has drawn before).
inline void quiet()
{
    for (int round = 0, still = 0; round < 200 && still < 2; ++round) {
        const unsigned before = scenario::paints();
        wsTestDrainQueue(2000);
        wsTestProcessEvents(20);
        still = scenario::paints() == before ? still + 1 : 0;
    }
}

// The picture on screen once the program is quiet and two looks agree.
inline Picture shownPicture()
{
    quiet();
    Picture last = screenOfClient();
    for (int i = 0; i < 40; ++i) {
        wsTestProcessEvents(20);
        Picture now = screenOfClient();
        if (now == last) return now;
        last = std::move(now);
    }
    return last;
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

// Waits until `done` holds, handling events (input from xdotool included).
inline bool waitFor(const std::function<bool()> &done, int ms = 5000) { return scenario::waitUntil(done, ms); }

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
