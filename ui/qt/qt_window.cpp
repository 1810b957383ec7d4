// The main window: a QMainWindow with the menu bar, around the picture, a
// native OpenGL window embedded with createWindowContainer (so that each
// picture asked for is painted and swapped exactly once, and the back
// buffer can be read as drawn). Its title and notices, full screen and back,
// the windows it owns out of the way and back, the idle pointer hidden, and
// one local file dropped at a time.
#include "qt_internal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QExposeEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

namespace ui::qt {

namespace {

bool keyToProgram(QKeyEvent *e)
{
    const auto &key = state().window.picture.key;
    KeyPress k;
    if (!key || !keyPressOf(e, &k)) return false;
    keepCurrent();
    return key(k);
}

class MainFrame : public QMainWindow {
protected:
    // Closing is the program's decision: it hears onClose.
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        if (state().window.onClose) state().window.onClose();
    }
    // Keys that no shortcut or F1 took go to the picture's key callback.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!keyToProgram(e)) QMainWindow::keyPressEvent(e);
    }
};

class PictureSurface : public QWindow {
public:
    PictureSurface()
    {
        setSurfaceType(QSurface::OpenGLSurface);
        // Keyboard focus stays with the main window, so its shortcuts and F1 work.
        setFlag(Qt::WindowDoesNotAcceptFocus);
        // Moved to a screen of another density: another size in device pixels.
        connect(this, &QWindow::screenChanged, this, [] {
            followSize();
            invalidate();
        });
    }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        if (!isExposed()) return;
        followSize();
        invalidate();
    }
    void resizeEvent(QResizeEvent *) override
    {
        followSize();
        invalidate();
    }
    void mousePressEvent(QMouseEvent *e) override { pointer(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { pointer(e); }
    void mouseMoveEvent(QMouseEvent *e) override { pointer(e); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { pointer(e); }
    void wheelEvent(QWheelEvent *e) override
    {
        Pointer p;
        const auto &take = state().window.picture.pointer;
        if (take && wheelOf(e, devicePixelRatio(), state().height, &p)) {
            keepCurrent();
            take(p);
        }
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!keyToProgram(e)) QWindow::keyPressEvent(e);
    }

private:
    void pointer(QMouseEvent *e)
    {
        Pointer p;
        const auto &take = state().window.picture.pointer;
        if (take && pointerOf(e, devicePixelRatio(), state().height, &p)) {
            keepCurrent();
            take(p);
        }
    }
    // Exposed or resized: one picture of the layer's own, after the work
    // queued so far, however often this comes before it is painted.
    static void invalidate()
    {
        State &s = state();
        if (s.invalid) return;
        s.invalid = true;
        enqueue([] {
            state().invalid = false;
            paintPicture();
        });
    }
};

// The one local file a drag carries, or an empty string when it carries
// anything else (several files, a folder, a link to the network, text).
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls()) return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return QString();
    const QString path = urls.first().toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir()) return QString();
    return QFileInfo(path).absoluteFilePath();
}

// Drops on the picture's container: a drag of one local file is welcome,
// and the program hears of it once the drop is over, so that whatever it
// does (a message box, a long read) does not hold up the desktop's drag.
class DropTaker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *d = static_cast<QDragMoveEvent *>(e);
            if (state().window.picture.dropped && !droppedFile(d->mimeData()).isEmpty()) d->acceptProposedAction();
            else d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(e);
            const QString path = droppedFile(d->mimeData());
            if (path.isEmpty() || !state().window.picture.dropped) {
                d->ignore();
                return true;
            }
            d->acceptProposedAction();
            enqueue([file = path.toStdString()] {
                if (const auto &dropped = state().window.picture.dropped) {
                    keepCurrent();
                    dropped(file);
                }
            });
            return true;
        }
        default: return QObject::eventFilter(watched, e);
        }
    }
};

// Watches the pointer over the picture: each move shows it and starts the
// wait again; when the wait runs out the pointer goes blank.
class PointerHider : public QObject {
public:
    PointerHider(QWindow *surface, unsigned idleMs) : QObject(surface), surface_(surface)
    {
        idle_.setSingleShot(true);
        idle_.setInterval(int(idleMs));
        connect(&idle_, &QTimer::timeout, this, [this] { setHidden(true); });
        surface->installEventFilter(this);
        idle_.start();
    }
    ~PointerHider() override
    {
        if (surface_) surface_->unsetCursor();
    }
    bool hidden() const { return hidden_; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
            setHidden(false);
            idle_.start();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void setHidden(bool on)
    {
        if (on == hidden_ || !surface_) return;
        hidden_ = on;
        if (on) surface_->setCursor(Qt::BlankCursor);
        else surface_->unsetCursor();
    }
    QPointer<QWindow> surface_;
    QTimer idle_;
    bool hidden_ = false;
};

} // namespace

void showTitle()
{
    State &s = state();
    if (s.frame) s.frame->setWindowTitle(s.title);
}

void shareShortcuts(QWidget *w)
{
    // A window shortcut fires in every window that holds its action.
    for (QAction *a : state().shortcutActions) w->addAction(a);
}

void keepMainWindowPlace()
{
    State &s = state();
    if (!s.frame || s.fullScreen || s.window.placeSetting.empty()) return;
    setSetting(s.window.placeSetting, s.frame->saveGeometry().toBase64().toStdString());
}

void destroyMainWindow()
{
    State &s = state();
    destroyContext();
    delete s.pointerHider.data();
    if (QMainWindow *mw = s.frame) {
        mw->hide();
        delete mw; // the menu, the container and the surface with it
    }
    s.items.clear();
    s.shortcutActions.clear();
    s.owners.clear();
    s.fullScreen = false;
    s.invalid = false;
    s.noticeUp = false;
    s.width = s.height = 0;
}

} // namespace ui::qt

namespace ui {

using namespace ui::qt;

bool openMainWindow(const MainWindow &window)
{
    State &s = state();
    if (!haveApp() || s.frame) return false;
    s.window = window;
    auto *mw = new MainFrame;
    s.frame = mw;
    s.owners[mw] = Owner{Owner::Main, nullptr, nullptr};
    s.title = QString::fromStdString(window.title);
    showTitle();
    if (!programIcon().isNull()) mw->setWindowIcon(programIcon());
    buildMenu(mw, window.menu);

    auto *surface = new PictureSurface;
    s.surface = surface;
    QWidget *container = QWidget::createWindowContainer(surface, mw);
    container->setFocusPolicy(Qt::NoFocus);
    container->setMinimumSize(1, 1);
    container->installEventFilter(new DropTaker(container));
    container->setAcceptDrops(true);
    s.container = container;
    mw->setCentralWidget(container);
    if (!createContext()) {
        destroyMainWindow();
        return false;
    }

    // Where the shell would put a new window: a comfortable size, centred
    // across and near the top, so that dialogs placed below and beside it fit.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QSize picture(window.width > 0 ? window.width : std::min(640, avail.width() * 3 / 4),
                  window.height > 0 ? window.height : std::min(480, avail.height() * 3 / 5));
    if (window.screenShare > 0 && window.width > 0 && window.height > 0) {
        const double scale = std::min(avail.width() * window.screenShare / window.width,
                                      avail.height() * window.screenShare / window.height);
        picture = QSize(int(window.width * scale), int(window.height * scale));
    }
    container->resize(picture);
    mw->resize(picture.width(), picture.height() + mw->menuWidget()->sizeHint().height());
    mw->move(avail.x() + (avail.width() - mw->width()) / 2, avail.y() + avail.height() / 12);
    // Where the user left it last time, if that is kept.
    if (!window.placeSetting.empty()) {
        const std::string kept = setting(window.placeSetting);
        if (!kept.empty()) mw->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(kept)));
    }
    mw->show();
    // The active window, keyboard included, even when no window manager makes it so.
    mw->activateWindow();
    QCoreApplication::processEvents();
    followSize();
    keepCurrent();
    return true;
}

void setTitle(const std::string &title)
{
    State &s = state();
    s.title = QString::fromStdString(title);
    if (!s.noticeUp) showTitle();
}

void showTitleNotice(const std::string &notice, unsigned ms)
{
    State &s = state();
    if (!s.frame) return;
    const unsigned serial = ++s.notices;
    s.noticeUp = true;
    s.frame->setWindowTitle(s.title + QStringLiteral(" \u2014 ") + QString::fromStdString(notice));
    // The title comes back unless a later notice has taken its place.
    QTimer::singleShot(int(ms), s.frame, [serial] {
        State &st = state();
        if (st.notices != serial) return;
        st.noticeUp = false;
        showTitle();
    });
}

void setFullScreen(bool on)
{
    State &s = state();
    QMainWindow *mw = s.frame;
    if (!mw || on == s.fullScreen) return;
    s.fullScreen = on;
    QWidget *bar = mw->menuWidget();
    if (on) {
        s.normalGeometry = mw->geometry();
        s.normalState = mw->windowState() & ~Qt::WindowFullScreen;
        if (bar) bar->hide();
        mw->showFullScreen();
        QCoreApplication::processEvents();
        // Without a window manager nobody makes the window cover the screen.
        const QRect screen = mw->screen()->geometry();
        if (mw->geometry() != screen) mw->setGeometry(screen);
        return;
    }
    if (bar) bar->show();
    if (s.normalState & Qt::WindowMaximized) {
        mw->showMaximized();
    } else {
        mw->showNormal();
        mw->setGeometry(s.normalGeometry);
    }
    QCoreApplication::processEvents();
    // A window manager may place it on its own as it leaves full screen.
    if (!(s.normalState & Qt::WindowMaximized) && mw->geometry() != s.normalGeometry) mw->setGeometry(s.normalGeometry);
}

bool fullScreen() { return state().fullScreen; }

void setEscapeCommand(unsigned id) { state().escapeCommand = id; }

int showOwnedWindows(bool show)
{
    State &s = state();
    const int changed = showOwnedDialogs(show) + showOwnedSides(show);
    // The keyboard stays with the main window, for the key that brings them back.
    if (!show && changed && s.frame) s.frame->activateWindow();
    return changed;
}

void hidePointerWhenIdle(unsigned idleMs)
{
    State &s = state();
    delete s.pointerHider.data();
    if (idleMs && s.surface) s.pointerHider = new PointerHider(s.surface, idleMs);
}

bool pointerHidden()
{
    auto *h = static_cast<PointerHider *>(state().pointerHider.data());
    return h && h->hidden();
}

} // namespace ui
