// The real binary QUARVEL-SR driven from outside as a person drives it: a
// child process started in a folder of its own, xdotool's real keys and
// pointer through the X server in DISPLAY, screenshots of what the screen
// shows, the window manager's close request. Shared by the tests of the
// real binary. A test that includes it defines QUARVEL_XDOTOOL and
// QUARVEL_SHOTS_DIR.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace real_binary {

using Clock = std::chrono::steady_clock;

// ---- Processes -----------------------------------------------------------

struct EnvChange {
    const char *name;
    std::optional<std::string> value; // nullopt: unset
};

// Starts `argv` in `cwd` with `env` changed, stdout and stderr to `logPath`.
inline pid_t spawn(const std::vector<std::string> &argv, const std::string &cwd, const std::vector<EnvChange> &env,
            const std::string &logPath)
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // Settings of its own, not the user's: a user who put the welcome card
    // away, with no window place kept.
    char config[] = "/tmp/quarvel-e2e-config-XXXXXX";
    if (mkdtemp(config)) {
        const std::string folder = std::string(config) + "/Quarvel - SR";
        mkdir(folder.c_str(), 0700);
        if (FILE *f = std::fopen((folder + "/Quarvel - SR.conf").c_str(), "w")) {
            std::fputs("[welcome]\ndismissed=1\n", f);
            std::fclose(f);
        }
        setenv("XDG_CONFIG_HOME", config, 1);
    }
    for (const EnvChange &e : env) {
        if (e.value) setenv(e.name, e.value->c_str(), 1);
        else unsetenv(e.name);
    }
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
        dup2(log, 1);
        dup2(log, 2);
        close(log);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

inline int decodeStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// A started process: its exit status once it ended; killed if still running
// when the test is done with it, so that a failed check leaves nothing behind.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    pid_t pid() const { return pid_; }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    ~Child()
    {
        if (running()) {
            kill(pid_, SIGKILL);
            int st = 0;
            waitpid(pid_, &st, 0);
        }
    }
    bool running()
    {
        if (!status_ && pid_ > 0) {
            int st = 0;
            const pid_t r = waitpid(pid_, &st, WNOHANG);
            if (r == pid_) status_ = decodeStatus(st);
            else if (r < 0) status_ = -1;
        }
        return !status_;
    }
    // The exit status, or nullopt (and the process killed) after `ms`.
    std::optional<int> wait(int ms)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (running()) {
            if (Clock::now() > deadline) {
                kill(pid_, SIGKILL);
                int st = 0;
                waitpid(pid_, &st, 0);
                status_ = -1;
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return status_;
    }

private:
    pid_t pid_;
    std::optional<int> status_;
};

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string makeTempDir()
{
    char tmpl[] = "/tmp/quarvel-e2e-XXXXXX";
    const char *dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

// xdotool with `args`; its exit status (-1 when it hung).
inline int xdotool(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {QUARVEL_XDOTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    Child tool(spawn(argv, "", {}, "/dev/null"));
    return tool.wait(20000).value_or(-1);
}

// ---- The X server ----------------------------------------------------------

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // rows top to bottom
    const unsigned char *at(int x, int y) const { return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3]; }
    bool operator==(const Image &o) const { return width == o.width && height == o.height && rgb == o.rgb; }
};

inline std::string windowName(Display *dpy, Window w)
{
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string name;
    if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        name.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
        if (!name.empty()) return name;
    }
    char *plain = nullptr;
    if (XFetchName(dpy, w, &plain) && plain) {
        name = plain;
        XFree(plain);
    }
    return name;
}

// The largest viewable top-level window whose title is exactly `title`; 0
// when there is none. (A toolkit may keep tiny helper windows of the same
// title.)
inline Window findWindow(Display *dpy, const std::string &title)
{
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    long foundArea = 0;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
        if (a.width * a.height <= foundArea || windowName(dpy, children[i]) != title) continue;
        found = children[i];
        foundArea = long(a.width) * a.height;
    }
    if (children) XFree(children);
    return found;
}

// The drawing area of a main window: its largest viewable child window
// (the menu bar lies outside it), or the window itself when it has none.
inline Window drawingArea(Display *dpy, Window w)
{
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = w;
    long foundArea = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &n)) return w;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
        if (long(a.width) * a.height > foundArea) {
            found = children[i];
            foundArea = long(a.width) * a.height;
        }
    }
    if (children) XFree(children);
    return found;
}

inline Window waitForWindow(Display *dpy, const std::string &title, int ms, Child &program)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (const Window w = findWindow(dpy, title)) return w;
        if (!program.running()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

inline bool waitGone(Display *dpy, const std::string &title, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (!findWindow(dpy, title)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// What the screen shows inside window `w` (an X screenshot of its area).
inline Image screenshot(Display *dpy, Window w)
{
    Image img;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a)) return img;
    Window child;
    int rx = 0, ry = 0;
    const Window root = DefaultRootWindow(dpy);
    XTranslateCoordinates(dpy, w, root, 0, 0, &rx, &ry, &child);
    // Read from the root so that whatever is on screen there is what we get.
    const int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    const int x0 = std::max(rx, 0), y0 = std::max(ry, 0);
    const int x1 = std::min(rx + a.width, sw), y1 = std::min(ry + a.height, sh);
    if (x1 <= x0 || y1 <= y0) return img;
    XImage *xi = XGetImage(dpy, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
    if (!xi) return img;
    img.width = x1 - x0;
    img.height = y1 - y0;
    img.rgb.resize(size_t(img.width) * size_t(img.height) * 3);
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (!mask) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long max = mask >> shift;
        return unsigned(((pixel & mask) >> shift) * 255 / max);
    };
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const unsigned long p = XGetPixel(xi, x, y);
            unsigned char *o = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
            o[0] = static_cast<unsigned char>(channel(p, xi->red_mask));
            o[1] = static_cast<unsigned char>(channel(p, xi->green_mask));
            o[2] = static_cast<unsigned char>(channel(p, xi->blue_mask));
        }
    XDestroyImage(xi);
    return img;
}

// Kept beside the test's build folder, to look at when a check fails.
inline void savePng(const Image &img, const std::string &name)
{
    mkdir(QUARVEL_SHOTS_DIR, 0755);
    png_image p;
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    p.width = png_uint_32(img.width);
    p.height = png_uint_32(img.height);
    p.format = PNG_FORMAT_RGB;
    const std::string path = std::string(QUARVEL_SHOTS_DIR) + "/" + name + ".png";
    png_image_write_to_file(&p, path.c_str(), 0, img.rgb.data(), 0, nullptr);
}

// The window manager's close request (WM_DELETE_WINDOW), as a close button sends it.
inline void requestClose(Display *dpy, Window w)
{
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, w, False, NoEventMask, &e);
    XFlush(dpy);
}

// Whether `w` (or a window inside it) has the keyboard focus within `ms`.
inline bool waitForFocus(Display *dpy, Window w, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        for (Window f = focus; f && f != PointerRoot; ) {
            if (f == w) return true;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(dpy, f, &root, &parent, &children, &n)) break;
            if (children) XFree(children);
            if (parent == root) break;
            f = parent;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Gives `w` the keyboard, as clicking into it would, with the pointer over it.
inline void focus(Display *dpy, Window w)
{
    // A window found by its title may not be mapped yet, and the focus
    // cannot go to an unmapped window: ask until the keyboard is there (a
    // slow build maps late).
    XWindowAttributes a;
    for (int tries = 0; tries < 200; ++tries) {
        XRaiseWindow(dpy, w);
        XGetWindowAttributes(dpy, w, &a);
        if (a.map_state == IsViewable) {
            XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
            XSync(dpy, False);
            if (waitForFocus(dpy, w, 50)) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XGetWindowAttributes(dpy, w, &a);
    xdotool({"mousemove", "--window", std::to_string(w), std::to_string(a.width / 2), std::to_string(a.height / 2)});
}

// The viewable override-redirect windows at the top level: the toolkit's
// menus and tooltips, which no window manager frames.
inline std::vector<Window> popups(Display *dpy)
{
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned n = 0;
    std::vector<Window> found;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return found;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
            a.width > 8 && a.height > 8)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

// A menu opened by its keys (`alt+o`), then its items by their mnemonics
// (`e` for a submenu, `p` for the item in it). Each key waits until the
// menu it is meant for is on the screen: a key pressed before the toolkit
// has opened the menu and taken the keyboard would go to the window below
// instead, which a loaded machine makes likely. False when a menu did not
// appear within `ms`.
inline bool chooseFromMenu(Display *dpy, const std::string &menuKeys, const std::vector<std::string> &itemKeys,
                           int ms = 20000)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    auto pressAndWaitForMenu = [&](const std::vector<std::string> &keys) {
        const std::vector<Window> before = popups(dpy);
        std::vector<std::string> args = {"key"};
        args.insert(args.end(), keys.begin(), keys.end());
        if (xdotool(args) != 0) return false;
        for (;;) {
            const std::vector<Window> now = popups(dpy);
            if (std::any_of(now.begin(), now.end(), [&](Window w) {
                    return std::find(before.begin(), before.end(), w) == before.end();
                }))
                return true;
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    };
    if (!pressAndWaitForMenu({"--clearmodifiers", menuKeys})) return false;
    for (std::size_t i = 0; i + 1 < itemKeys.size(); ++i)
        if (!pressAndWaitForMenu({itemKeys[i]})) return false;
    return itemKeys.empty() || xdotool({"key", itemKeys.back()}) == 0;
}

} // namespace real_binary
