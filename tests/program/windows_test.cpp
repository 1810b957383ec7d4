// The program's windows as the desktop sees them: the icon the main window
// carries (built into the program, so there without any data folder), the
// control dialogs' title bars and widths, the icon in Product Information,
// and where a second copy of a dialog opens. Looked at on the real Qt
// widgets and, for what a window manager reads, on the X server.
#include "scenario.h"

#include "Quarvel-SR.h"

#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <set>
#include <string>
#include <vector>

using namespace scenario;

namespace {

QWidget *widget(HWND h) { return static_cast<QWidget *>(wsTestNativeObject(h)); }

struct IconImage {
    int width, height;
    unsigned long opaque; // pixels with alpha above half
};

// The images of _NET_WM_ICON on the X window behind `h`: what a window
// manager and a task bar show for it.
std::vector<IconImage> netWmIcon(HWND h)
{
    std::vector<IconImage> images;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return images;
    const Atom icon = XInternAtom(dpy, "_NET_WM_ICON", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, Window(widget(h)->winId()), icon, 0, 1 << 22, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const auto *v = reinterpret_cast<const unsigned long *>(data); // 32-bit items come as longs
        for (unsigned long i = 0; i + 2 <= count;) {
            const unsigned long w = v[i], hgt = v[i + 1];
            if (w == 0 || hgt == 0 || i + 2 + w * hgt > count) break;
            IconImage img{int(w), int(hgt), 0};
            for (unsigned long k = 0; k < w * hgt; ++k) img.opaque += ((v[i + 2 + k] >> 24) & 0xFF) > 127;
            images.push_back(img);
            i += 2 + w * hgt;
        }
    }
    if (data) XFree(data);
    XCloseDisplay(dpy);
    return images;
}

struct ControlDialog {
    const char *name;
    unsigned command;
};
const ControlDialog controlDialogs[] = {
    {"Translation Control", IDM_TRANSLATE},
    {"Rotation Control", IDM_ROTATE},
    {"Time Control", IDM_TIME},
    {"Speed Control", IDM_SPEED},
};

// A title bar that shows the whole title with a close button, and no other
// buttons taking room from it.
void expectLegibleTitleBar(QWidget *dlg)
{
    const Qt::WindowFlags f = dlg->windowFlags();
    EXPECT_TRUE(f & Qt::CustomizeWindowHint) << "Qt's own choice of buttons";
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);
    // The title in the window manager's title font, a close button about as
    // wide as the bar is high (a line of that font at least), and the ends.
    const QFontMetrics title(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    EXPECT_GE(dlg->width(), title.horizontalAdvance(dlg->windowTitle()) + 2 * title.height())
        << "\"" << dlg->windowTitle().toStdString() << "\" is cut";
}

bool productInformationChecked = false;

void lookAtProductInformation(HWND dlg)
{
    productInformationChecked = true;
    SCOPED_TRACE("Product Information");
    QWidget *w = widget(dlg);
    EXPECT_EQ(w->windowTitle(), "Product Information");
    expectLegibleTitleBar(w);
    // The program's icon, whole, as large as its 20 x 16 slot allows.
    auto *label = qobject_cast<QLabel *>(widget(wsWindowFromID(dlg, IDC_PI_ICON)));
    EXPECT_NE(label, nullptr);
    if (label) {
        const QSize shown = label->pixmap().deviceIndependentSize().toSize();
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.width(), shown.height()) << "the square icon keeps its proportions";
        EXPECT_EQ(shown.width(), std::min(label->width(), label->height()));
        EXPECT_LE(shown.width(), label->width());
        EXPECT_LE(shown.height(), label->height());
    }
    wsTestClick(wsWindowFromID(dlg, IDC_PI_OK));
}

void iconWithoutDataFolder()
{
    // Started from a folder without data files, with no data folder beside
    // this executable: the main window has the program's icon all the same.
    const std::vector<IconImage> images = netWmIcon(hwndFrame);
    std::set<int> sizes;
    for (const IconImage &img : images) {
        EXPECT_EQ(img.width, img.height);
        EXPECT_GT(img.opaque, (unsigned long)(img.width * img.height / 2)) << img.width << " x " << img.height << " is empty";
        sizes.insert(img.width);
    }
    for (int s : {16, 32, 48, 64, 128}) EXPECT_TRUE(sizes.count(s)) << "no " << s << " x " << s << " image";
}

} // namespace

TEST(ProgramWindows, TheMainWindowHasTheIconWithoutTheDataFolder)
{
    EXPECT_EXIT(run(iconWithoutDataFolder, QUARVEL_EMPTY_DIR), ::testing::ExitedWithCode(0), "");
}

SCENARIO(ProgramWindows, DialogTitleBarsShowTheWholeTitleAndACloseButtonOnly)
{
    for (const ControlDialog &d : controlDialogs) {
        SCOPED_TRACE(d.name);
        const HWND dlg = openDialog(d.command);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(widget(dlg)->windowTitle(), d.name);
        expectLegibleTitleBar(widget(dlg));
    }
    wsTestSetModalHook(lookAtProductInformation);
    command(IDM_PRODUCT_INFO);
    EXPECT_TRUE(productInformationChecked) << "Product Information did not show";
}

SCENARIO(ProgramWindows, ASecondCopyOfADialogOpensApartFromTheFirst)
{
    for (const ControlDialog &d : controlDialogs) {
        SCOPED_TRACE(d.name);
        const HWND first = openDialog(d.command);
        const HWND second = openDialog(d.command);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        const QPoint step = widget(second)->pos() - widget(first)->pos();
        EXPECT_NE(step.x(), 0) << "the second one hides the first";
        EXPECT_EQ(std::abs(step.x()), std::abs(step.y())) << "moved along the diagonal";
        EXPECT_TRUE(wsTestIsVisible(first));
        EXPECT_TRUE(wsTestIsVisible(second));
    }
}
