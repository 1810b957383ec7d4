// Start-up and end of the back end: the display check that lets start()
// fail politely, the one QApplication, the loop of run(), the queue of work
// and pictures, the data files and the settings.
#include "qt_dialog.h"
#include "qt_help.h"
#include "qt_side.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QProxyStyle>
#include <QPixmap>
#include <QSettings>

#include <xcb/xcb.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace ui::qt {

State &state()
{
    // Never destroyed: its widgets must not outlive Qt's own statics at exit.
    static auto *s = new State;
    return *s;
}

bool haveApp() { return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr; }

namespace {

// The probe stays connected until Qt has its own connection: an X server
// that resets when its last client leaves (Xvfb does) would otherwise be in
// the middle of its reset when Qt connects.
xcb_connection_t *probe = nullptr;

void dropProbe()
{
    if (probe) xcb_disconnect(probe);
    probe = nullptr;
}

bool xDisplayUsable()
{
    const char *d = std::getenv("DISPLAY");
    if (!d || !*d) return false;
    dropProbe();
    probe = xcb_connect(nullptr, nullptr);
    if (probe && !xcb_connection_has_error(probe)) return true;
    dropProbe();
    return false;
}

bool waylandUsable()
{
    const char *w = std::getenv("WAYLAND_DISPLAY");
    if (!w || !*w) return false;
    if (w[0] == '/') return true;
    const char *run = std::getenv("XDG_RUNTIME_DIR");
    if (!run) return false;
    struct stat st;
    return ::stat((std::string(run) + "/" + w).c_str(), &st) == 0;
}

// Qt aborts the process when its platform cannot connect, so ask first.
// QT_QPA_PLATFORM may list several platforms separated by ';'.
bool displayUsable()
{
    const char *env = std::getenv("QT_QPA_PLATFORM");
    const std::string list = env && *env ? env : "xcb";
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        const std::string name = list.substr(start, end - start);
        const std::string base = name.substr(0, name.find(':'));
        if (base == "xcb") {
            if (xDisplayUsable()) return true;
        } else if (base.rfind("wayland", 0) == 0) {
            if (waylandUsable()) return true;
        } else if (!base.empty()) {
            return true; // offscreen, minimal, vnc, eglfs...: no connection to check
        }
        start = end + 1;
    }
    return false;
}

// Takes one piece of queued work per event, so that input and exposure
// take their turn between pieces (Qt delivers events posted meanwhile in
// its next round).
class Pump : public QObject {
protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User) return QObject::event(e);
        State &s = state();
        if (s.queue.empty()) return true;
        std::function<void()> work = std::move(s.queue.front());
        s.queue.pop_front();
        keepCurrent(); // the program may draw in any of its callbacks
        if (work) work();
        return true;
    }
};

std::string executablePath()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

// Whatever is there - a file, a FIFO, a folder - is the one the program
// reads, so that its reader names it and says what is wrong with it.
bool isThere(const std::string &p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

QSettings settings()
{
    const Application &a = state().app;
    return QSettings(QString::fromStdString(a.organisation), QString::fromStdString(a.name));
}

} // namespace

void enqueue(std::function<void()> work)
{
    State &s = state();
    if (!haveApp()) return;
    if (!s.pump) s.pump = new Pump;
    s.queue.push_back(std::move(work));
    QCoreApplication::postEvent(s.pump, new QEvent(QEvent::User));
}

QIcon programIcon()
{
    // Made once; kept for the process's life, never destroyed after Qt's statics.
    static QIcon *icon = nullptr;
    if (!icon) {
        icon = new QIcon;
        for (const std::vector<unsigned char> &png : state().app.iconPngs) {
            QPixmap image;
            if (image.loadFromData(png.data(), uint(png.size()), "PNG")) icon->addPixmap(image);
        }
    }
    return *icon;
}

} // namespace ui::qt

namespace ui {

namespace {

// Qt's styles make a standard icon afresh at each call, and the pixmap cache
// keeps each icon painted under a key of its own: every file dialog and
// message box shown (its tool buttons, its OK and Cancel, its files' icons)
// would leave entries that no later one finds, about 20 KiB a dialog until
// the cache is full, and Qt 6.4 keeps the key of every entry it evicts for
// good. The same icon each time is found again. An icon asked for with a
// style option depends on it: made afresh.
class SharedIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap sp, const QStyleOption *option, const QWidget *widget) const override
    {
        if (option) return QProxyStyle::standardIcon(sp, option, widget);
        auto it = icons_.constFind(sp);
        if (it == icons_.constEnd()) it = icons_.insert(sp, QProxyStyle::standardIcon(sp, nullptr, nullptr));
        return *it;
    }

private:
    mutable QHash<int, QIcon> icons_;
};

void shareStandardIcons()
{
    if (!dynamic_cast<SharedIconStyle *>(QApplication::style()))
        QApplication::setStyle(new SharedIconStyle(QApplication::style()->name()));
}

} // namespace

using namespace ui::qt;

bool start(int &argc, char **argv, const Application &app)
{
    State &s = state();
    s.app = app;
    s.quitAsked = false;
    if (!haveApp()) {
        if (QCoreApplication::instance()) return false; // a non-widget application cannot have windows
        if (!displayUsable()) return false;
        // Qt keeps the references: the program's argc and argv live as long as it runs.
        auto *qapp = new QApplication(argc, argv);
        // Windows go when the program says so, never by Qt.
        qapp->setQuitOnLastWindowClosed(false);
        dropProbe();
        shareStandardIcons();
    }
    QCoreApplication::setApplicationName(QString::fromStdString(app.name));
    QCoreApplication::setOrganizationName(QString::fromStdString(app.organisation));
    if (!app.desktopEntry.empty()) QGuiApplication::setDesktopFileName(QString::fromStdString(app.desktopEntry));
    if (!programIcon().isNull()) QApplication::setWindowIcon(programIcon());
    installHelpKey();
    s.started = true;
    return true;
}

void run()
{
    State &s = state();
    if (!haveApp() || s.quitAsked) return;
    QEventLoop loop;
    s.loop = &loop;
    loop.exec();
    s.loop = nullptr;
}

void quit()
{
    State &s = state();
    s.quitAsked = true;
    if (s.loop) s.loop->exit();
    // A modal dialog, box or file dialog up ends too (as cancelled), so that
    // run() can return.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->isModal()) d->reject();
}

void finish()
{
    State &s = state();
    if (!haveApp()) return;
    keepMainWindowPlace();
    closeAllDialogs();
    destroySides();
    destroyHelp();
    stopAllTimers();
    destroyMainWindow();
    s.queue.clear();
    delete s.pump.data();
    // The widgets gone with deleteLater go now, before the records they name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.started = false;
    // The QApplication stays: a process may start again, and Qt does not
    // take well to a second QApplication after the first.
}

void later(std::function<void()> work) { enqueue(std::move(work)); }

std::string executableFolder()
{
    const std::string path = executablePath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string findDataFile(const std::string &name)
{
    if (name.empty() || isThere(name)) return name;
    const std::string &folder = state().app.dataFolder;
    if (name[0] != '/' && !folder.empty()) {
        const std::string dir = executableFolder();
        if (!dir.empty()) {
            const std::string p = dir + "/" + folder + "/" + name;
            if (isThere(p)) return p;
        }
    }
    return name;
}

std::string setting(const std::string &key)
{
    return settings().value(QString::fromStdString(key)).toString().toStdString();
}

void setSetting(const std::string &key, const std::string &value)
{
    settings().setValue(QString::fromStdString(key), QString::fromStdString(value));
}

} // namespace ui
