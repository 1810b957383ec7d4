// Presenter mode in the running program under the X server: F11 puts the
// main window over the whole screen (the X window's geometry is the
// screen's) with larger overlays and the control dialogs out of the way,
// F10 brings them back, and Escape or F11 puts the window, the dialogs and
// the overlays' size back as they were. Keys go through the X server.
#include "view_support.h"

#include "Quarvel-SR.h"
#include "overlay.h"

#include <X11/Xlib.h>

using namespace scenario;
using namespace view_support;

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream &operator<<(std::ostream &os, const Rect &r)
{
    return os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

// Where the X server has the window `id`, in the root's coordinates.
Rect xGeometry(unsigned long id)
{
    Rect r;
    Display *dpy = holdXServer();
    if (!dpy) return r;
    XWindowAttributes a{};
    Window child;
    if (XGetWindowAttributes(dpy, Window(id), &a)) {
        XTranslateCoordinates(dpy, Window(id), a.root, 0, 0, &r.x, &r.y, &child);
        r.w = a.width;
        r.h = a.height;
    }
    return r;
}
Rect frameGeometry() { return xGeometry(wsTestNativeWindowId(hwndFrame)); }
Rect screenGeometry()
{
    Display *dpy = holdXServer();
    return dpy ? Rect{0, 0, DisplayWidth(dpy, DefaultScreen(dpy)), DisplayHeight(dpy, DefaultScreen(dpy))} : Rect{};
}

void focusMain()
{
    xdotool("windowfocus --sync " + frameId());
    wsTestProcessEvents(100);
}

bool key(const char *name)
{
    const bool sent = xdotool(std::string("key --clearmodifiers ") + name);
    wsTestProcessEvents(50);
    quiet();
    return sent;
}

// The readout's word height in the picture drawn last.
float readoutWords(const viewSettings &v)
{
    return placeOverlays(v, clientWidth, clientHeight, wsQueryPixelRatio(hwndClient)).readout.textSize;
}

// Goes in with F11 and checks what presenting shows; `open` is a control
// dialog shown before.
void presentAndLook(HWND open, float usualWords)
{
    ASSERT_TRUE(key("F11"));
    ASSERT_TRUE(waitFor([] { return frameGeometry() == screenGeometry(); }))
        << "the main window is " << frameGeometry() << ", the screen " << screenGeometry();
    EXPECT_TRUE(marked(IDM_PRESENTER));
    ASSERT_TRUE(waitFor([] { return clientHeight >= screenGeometry().h - 1; }))
        << "the picture is " << clientWidth << " x " << clientHeight;
    quiet();
    EXPECT_FALSE(wsTestIsVisible(open)) << "the control dialog stays over the picture";
    // Larger than the window's words at the same screen size, and than before.
    viewSettings usual = shownView;
    usual.overlayScale = 1.0;
    EXPECT_GT(shownView.overlayScale, 1.5);
    EXPECT_GT(readoutWords(shownView), 1.5f * readoutWords(usual));
    EXPECT_GT(readoutWords(shownView), 1.5f * usualWords);

    // F10 brings the dialog back and takes it away again.
    ASSERT_TRUE(key("F10"));
    EXPECT_TRUE(waitFor([&] { return wsTestIsVisible(open); })) << "F10 did not bring the dialog back";
    ASSERT_TRUE(key("F10"));
    EXPECT_TRUE(waitFor([&] { return !wsTestIsVisible(open); })) << "F10 did not hide the dialog again";
}

void leaveAndLook(const char *how, HWND open, const Rect &before, double scaleBefore)
{
    SCOPED_TRACE(how);
    ASSERT_TRUE(key(how));
    EXPECT_TRUE(waitFor([&] { return frameGeometry() == before; }))
        << "back at " << frameGeometry() << ", was " << before;
    EXPECT_FALSE(marked(IDM_PRESENTER));
    EXPECT_TRUE(waitFor([&] { return wsTestIsVisible(open); })) << "the dialog did not come back";
    EXPECT_EQ(view.overlayScale, scaleBefore);
    quiet();
    EXPECT_EQ(shownView.overlayScale, scaleBefore) << "the picture kept the large overlays";
}

} // namespace

SCENARIO(PresenterMode, FillsTheScreenWithLargerOverlaysAndLeavingRestoresTheWindow)
{
    ASSERT_TRUE(settle());
    const HWND speed = openDialog(IDM_SPEED);
    ASSERT_NE(speed, nullptr);
    quiet();
    focusMain();
    const Rect before = frameGeometry();
    ASSERT_GT(before.w, 0);
    ASSERT_FALSE(before == screenGeometry()) << "the window covers the screen from the start";
    const float usualWords = readoutWords(shownView);
    EXPECT_TRUE(wsMenuGreyed(hwndMenu, IDM_PRESENTER_DIALOGS)) << "F10 means nothing until presenting";

    presentAndLook(speed, usualWords);
    if (::testing::Test::HasFatalFailure()) return;
    leaveAndLook("Escape", speed, before, 1.0);

    // Through the menu's path, as a click on the item, there and back.
    command(IDM_PRESENTER);
    EXPECT_TRUE(waitFor([] { return frameGeometry() == screenGeometry(); }));
    command(IDM_PRESENTER);
    EXPECT_TRUE(waitFor([&] { return frameGeometry() == before; }));

    // Again, left with F11 this time, from a record whose overlays were set
    // larger than usual: they come back at that size.
    view.overlayScale = 1.25;
    ViewChanged();
    focusMain();
    presentAndLook(speed, usualWords);
    if (::testing::Test::HasFatalFailure()) return;
    leaveAndLook("F11", speed, before, 1.25);
}
