// The program's windows as the desktop sees them, with the real program on
// the Qt back end (its library and ui/qt, in this process): the icon the
// main window carries (built into the program, so there without any data
// folder) and its title on the X server, the control dialogs' title bars
// and widths, the icon in Product Information, and where a second copy of a
// dialog opens. Looked at on the real Qt widgets and, for what a window
// manager reads, on the X server. Each case runs the program in a process
// of its own (the program keeps statics).
#include "fixture.h"

#include "Quarvel-SR.h"
#include "program.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace fx;

namespace {

struct IconImage {
    int width, height;
    unsigned long opaque; // pixels with alpha above half
};

// A property of the X window behind `w`, as a window manager reads it.
std::vector<unsigned long> property(QWidget *w, const char *name, Atom type, std::string *text = nullptr)
{
    std::vector<unsigned long> out;
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) return out;
    Atom actual;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, Window(w->winId()), XInternAtom(dpy, name, False), 0, 1 << 22, False, type, &actual,
                           &format, &count, &after, &data) == Success && data) {
        if (format == 32) {
            const auto *v = reinterpret_cast<const unsigned long *>(data); // 32-bit items come as longs
            out.assign(v, v + count);
        } else if (format == 8 && text) {
            text->assign(reinterpret_cast<const char *>(data), count);
        }
    }
    if (data) XFree(data);
    XCloseDisplay(dpy);
    return out;
}

// The images of _NET_WM_ICON: what a window manager and a task bar show.
std::vector<IconImage> netWmIcon(QWidget *w)
{
    std::vector<IconImage> images;
    const std::vector<unsigned long> v = property(w, "_NET_WM_ICON", XA_CARDINAL);
    for (std::size_t i = 0; i + 2 <= v.size();) {
        const unsigned long iw = v[i], ih = v[i + 1];
        if (iw == 0 || ih == 0 || i + 2 + iw * ih > v.size()) break;
        IconImage img{int(iw), int(ih), 0};
        for (unsigned long k = 0; k < iw * ih; ++k) img.opaque += ((v[i + 2 + k] >> 24) & 0xFF) > 127;
        images.push_back(img);
        i += 2 + iw * ih;
    }
    return images;
}

QMainWindow *programWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *mw = qobject_cast<QMainWindow *>(w); mw && mw->isVisible()) return mw;
    return nullptr;
}

// The program's menu item `id` chosen, as from its menu.
void choose(unsigned id)
{
    QAction *a = actionOf(id);
    ASSERT_NE(a, nullptr) << "no menu item " << id;
    a->trigger();
    settle();
}

// The visible dialogs titled `title`, oldest first.
std::vector<QDialog *> dialogsTitled(const QString &title)
{
    std::vector<QDialog *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->windowTitle() == title) out.push_back(d);
    return out;
}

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

struct NamedDialog {
    const char *name;
    unsigned command;
};
const NamedDialog controlDialogs[] = {
    {"Translation Control", IDM_TRANSLATE},
    {"Rotation Control", IDM_ROTATE},
    {"Time Control", IDM_TIME},
    {"Speed Control", IDM_SPEED},
};

// Runs the real program from folder `cwd`, with `look` once its window
// shows; the process ends with the status of what was looked at.
void runProgram(const char *cwd, std::function<void()> look)
{
    if (cwd) {
        ASSERT_EQ(chdir(cwd), 0);
    }
    static int argc = 1;
    static char name[] = "QUARVEL-SR";
    static char *argv[] = {name, nullptr};
    // The application first, so that the look can be on its way before the
    // program's loop runs; the back end takes the one it finds.
    new QApplication(argc, argv);
    QTimer::singleShot(0, [look] {
        EXPECT_TRUE(waitFor([] { return programWindow() && surface() && surface()->isExposed(); }))
            << "the program's window did not show";
        if (programWindow()) look();
        ui::quit();
    });
    QuarvelMain(argc, argv);
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

void lookAtTheMainWindow()
{
    const std::vector<IconImage> images = netWmIcon(programWindow());
    std::set<int> sizes;
    for (const IconImage &img : images) {
        EXPECT_EQ(img.width, img.height);
        EXPECT_GT(img.opaque, (unsigned long)(img.width * img.height / 2)) << img.width << " x " << img.height << " is empty";
        sizes.insert(img.width);
    }
    for (int s : {16, 32, 48, 64, 128}) EXPECT_TRUE(sizes.count(s)) << "no " << s << " x " << s << " image";
    std::string title;
    property(programWindow(), "_NET_WM_NAME", AnyPropertyType, &title);
    EXPECT_EQ(title, programWindow()->windowTitle().toStdString());
    EXPECT_NE(title.find("Quarvel"), std::string::npos) << title;
}

void lookAtTitleBars()
{
    for (const NamedDialog &d : controlDialogs) {
        SCOPED_TRACE(d.name);
        choose(d.command);
        const std::vector<QDialog *> shown = dialogsTitled(d.name);
        ASSERT_EQ(shown.size(), 1u);
        expectLegibleTitleBar(shown.front());
    }
    // Product Information is modal: looked at while it is up, from its own loop.
    bool looked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *pi = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!pi || !pi->isVisible()) return;
        poll.stop();
        looked = true;
        EXPECT_EQ(pi->windowTitle(), "Product Information");
        expectLegibleTitleBar(pi);
        // The program's icon, whole, as large as its slot allows.
        QLabel *icon = nullptr;
        for (QLabel *l : pi->findChildren<QLabel *>())
            if (!l->pixmap().isNull()) icon = l;
        EXPECT_NE(icon, nullptr);
        if (icon) {
            const QSize shown = icon->pixmap().deviceIndependentSize().toSize();
            EXPECT_EQ(shown.width(), shown.height()) << "the square icon keeps its proportions";
            EXPECT_EQ(shown.width(), std::min(icon->width(), icon->height()));
        }
        pi->reject(); // as its close button
    });
    poll.start();
    choose(IDM_PRODUCT_INFO);
    EXPECT_TRUE(looked) << "Product Information did not show";
}

void lookAtSecondCopies()
{
    for (const NamedDialog &d : controlDialogs) {
        SCOPED_TRACE(d.name);
        choose(d.command);
        choose(d.command);
        const std::vector<QDialog *> shown = dialogsTitled(d.name);
        ASSERT_EQ(shown.size(), 2u);
        const QPoint step = shown[1]->pos() - shown[0]->pos();
        EXPECT_NE(step.x(), 0) << "the second one hides the first";
        EXPECT_EQ(std::abs(step.x()), std::abs(step.y())) << "moved along the diagonal";
    }
}

} // namespace

class ProgramWindows : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProgramWindows, TheMainWindowHasTheIconAndTitleWithoutTheDataFolder)
{
    // Started from a folder without data files, with no data folder beside
    // this executable: the main window has the program's icon all the same.
    EXPECT_EXIT(runProgram(QUARVEL_EMPTY_DIR, lookAtTheMainWindow), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProgramWindows, DialogTitleBarsShowTheWholeTitleAndACloseButtonOnly)
{
    EXPECT_EXIT(runProgram(nullptr, lookAtTitleBars), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProgramWindows, ASecondCopyOfADialogOpensApartFromTheFirst)
{
    EXPECT_EXIT(runProgram(nullptr, lookAtSecondCopies), ::testing::ExitedWithCode(0), "");
}
