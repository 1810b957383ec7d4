#include "fixture.h"

#include "qt_dialog.h"
#include "qt_internal.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QMainWindow>
#include <QWindow>

#include <X11/Xlib.h>

#include <cstdlib>
#include <unistd.h>

namespace fx {

bool waitFor(const std::function<bool()> &cond, int ms)
{
    if (cond()) return true;
    // An event loop of its own, as ui::run() has: objects the layer lets go
    // with deleteLater go here too, as they do in the program.
    QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QTimer look;
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (cond() || deadline.hasExpired()) loop.quit();
    });
    look.start();
    loop.exec();
    return cond();
}

void settle()
{
    bool done = false;
    ui::later([&done] { done = true; });
    EXPECT_TRUE(waitFor([&done] { return done; })) << "the queued work did not come to an end";
}

std::vector<unsigned char> iconPng()
{
    QImage icon(128, 128, QImage::Format_ARGB32);
    const unsigned quarters[4] = {0xD02020, 0x20B020, 0x2040E0, 0xE0D020};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) icon.setPixel(x, y, 0xFF000000u | quarters[(x / 64) + 2 * (y / 64)]);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    icon.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

QMainWindow *mainWidget() { return ui::qt::state().frame; }
QWindow *surface() { return ui::qt::state().surface; }
QWidget *container() { return ui::qt::state().container; }

QWidget *windowOf(ui::Dialog *d) { return d ? static_cast<ui::qt::QtDialog *>(d)->window.data() : nullptr; }

QWidget *controlOf(ui::Dialog *d, unsigned id)
{
    auto *c = d ? static_cast<ui::qt::QtDialog *>(d)->find(id) : nullptr;
    return c ? c->widget.data() : nullptr;
}

QAction *actionOf(unsigned id)
{
    auto &items = ui::qt::state().items;
    auto it = items.find(id);
    return it == items.end() ? nullptr : it->second.action;
}

int dialogsAlive()
{
    return int(qApp->findChildren<QObject *>(QStringLiteral("ui::Dialog"), Qt::FindDirectChildrenOnly).size());
}

int widgetsAlive() { return int(QApplication::allWidgets().size()); }

bool activate(QWidget *w)
{
    w->raise();
    w->activateWindow();
    if (waitFor([w] { return QApplication::activeWindow() == w; }, 500)) return true;
    // Qt asks the X server with the time of the last X event it saw; after
    // test input that never went through the server, a focus that moved on
    // its own since (a window hidden) is newer, and the server ignores the
    // request. A request for the current time is what a window manager
    // would send.
    static Display *dpy = XOpenDisplay(nullptr);
    return waitFor([w] {
        if (QApplication::activeWindow() == w) return true;
        if (dpy && w->isVisible()) {
            XSetInputFocus(dpy, Window(w->winId()), RevertToParent, CurrentTime);
            XFlush(dpy);
        }
        return false;
    });
}

void UiQt::SetUp()
{
    demo::clearHeard();
    demo::draw = nullptr;
    demo::afterPaint = nullptr;
    demo::takeKeys = false;
    ASSERT_TRUE(dataDir.isValid());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd = cwd;
    ASSERT_EQ(chdir(dataDir.path().toLocal8Bit().constData()), 0);
    ASSERT_TRUE(demo::writeHelpLibrary());
    // Settings of this process's own, wherever the user keeps theirs.
    static QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);

    static int argc = 1;
    static char name[] = "ui_qt_test";
    static char *argv[] = {name, nullptr};
    ui::Application app = demo::application();
    app.iconPngs = {iconPng()};
    ASSERT_TRUE(ui::start(argc, argv, app)) << "no X display";
    ASSERT_TRUE(ui::openMainWindow(demo::mainWindow()));
    ui::setHelp("Help for Demo", demo::helpLibraryName, demo::helpTables());
    ASSERT_TRUE(waitFor([] { return surface() && surface()->isExposed() && demo::countOf("painted") > 0; }));
    settle();
    demo::clearHeard();
}

void UiQt::TearDown()
{
    ui::finish();
    if (!oldCwd.empty()) {
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
    }
}

} // namespace fx
