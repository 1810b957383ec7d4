// The standard window: a frame (QMainWindow with menu bar, accelerators and
// icon) around a client window, a native OpenGL surface embedded with
// createWindowContainer. Exposure and size changes of the client turn into
// WM_SIZE and WM_PAINT for its window procedure.
#include "ws_internal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWheelEvent>

namespace ws {

namespace {

class FrameWindow : public QMainWindow {
public:
    explicit FrameWindow(FrameWin *f) : f_(f) {}

protected:
    // Closing is the program's decision: the client hears WM_CLOSE and,
    // by default, ends the loop; the window goes with wsDestroyWindow.
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        if (f_->alive) deliver(f_, WM_CLOSE, 0, 0);
    }
    // Keys that no menu, accelerator or help key took go to the client.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!f_->alive || !keyEvent(f_->client, e)) QMainWindow::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (!f_->alive || !keyEvent(f_->client, e)) QMainWindow::keyReleaseEvent(e);
    }

private:
    FrameWin *f_;
};

class ClientSurface : public QWindow {
public:
    explicit ClientSurface(ClientWin *c) : c_(c)
    {
        setSurfaceType(QSurface::OpenGLSurface);
        setFormat(clientFormat());
        // Keyboard focus stays with the frame, so its accelerators and F1 work.
        setFlag(Qt::WindowDoesNotAcceptFocus);
    }

protected:
    void exposeEvent(QExposeEvent *) override
    {
        if (isExposed() && c_->alive) invalidate(c_);
    }
    void resizeEvent(QResizeEvent *) override
    {
        if (!c_->alive) return;
        const int w = qRound(width() * devicePixelRatio());
        const int h = qRound(height() * devicePixelRatio());
        if (w == c_->width && h == c_->height) return;
        const MPARAM old = wsMP2(unsigned(std::max(c_->width, 0)), unsigned(std::max(c_->height, 0)));
        c_->width = w;
        c_->height = h;
        deliver(c_, WM_SIZE, old, wsMP2(unsigned(w), unsigned(h)));
        if (c_->alive && (c_->classStyle & CS_SIZEREDRAW)) invalidate(c_);
    }
    // The pointer over the picture, and keys should the surface ever hold
    // the keyboard itself, go to the client's procedure.
    void mousePressEvent(QMouseEvent *e) override { pointerEvent(c_, e); }
    void mouseReleaseEvent(QMouseEvent *e) override { pointerEvent(c_, e); }
    void mouseMoveEvent(QMouseEvent *e) override { pointerEvent(c_, e); }
    void wheelEvent(QWheelEvent *e) override { ws::wheelEvent(c_, e); }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (!keyEvent(c_, e)) QWindow::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (!keyEvent(c_, e)) QWindow::keyReleaseEvent(e);
    }

private:
    ClientWin *c_;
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

// Drops on the client's window container: a drag of one local file is
// welcome, and its drop reaches the client as WM_DROPFILE once the drop
// event is over, so that whatever the procedure does (a message box, a long
// read) does not hold up the desktop's drag.
class DropTaker : public QObject {
public:
    explicit DropTaker(ClientWin *c, QObject *parent) : QObject(parent), c_(c) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *d = static_cast<QDragMoveEvent *>(e);
            if (c_->alive && !droppedFile(d->mimeData()).isEmpty()) d->acceptProposedAction();
            else d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(e);
            const QString path = droppedFile(d->mimeData());
            if (!c_->alive || path.isEmpty()) {
                d->ignore();
                return true;
            }
            d->acceptProposedAction();
            ClientWin *c = c_;
            const QByteArray utf8 = path.toUtf8();
            QTimer::singleShot(0, c->window.data(), [c, utf8] {
                if (c->alive) deliver(c, WM_DROPFILE, MPARAM(utf8.constData()), 0);
            });
            return true;
        }
        default: return QObject::eventFilter(watched, e);
        }
    }

private:
    ClientWin *c_;
};

enum : unsigned { FCF_MENU = 0x0004, FCF_ICON = 0x4000, FCF_ACCELTABLE = 0x8000, FID_CLIENT = 0x8008 };

} // namespace

QWidget *dropWidget(ClientWin *c) { return c ? c->container.data() : nullptr; }

void invalidate(ClientWin *c)
{
    c->invalid = true;
    wake();
}

FrameWin *frameOf(wsWindow *w)
{
    if (!w) return nullptr;
    switch (w->kind) {
    case Kind::Frame: return static_cast<FrameWin *>(w);
    case Kind::Client: return static_cast<ClientWin *>(w)->frame;
    case Kind::Menu: return static_cast<MenuWin *>(w)->frame;
    case Kind::Dialog: return static_cast<DialogWin *>(w)->ownerFrame;
    case Kind::Control: return frameOf(static_cast<ControlWin *>(w)->dialog);
    case Kind::Help: return nullptr;
    case Kind::Side: return static_cast<SideWin *>(w)->ownerFrame;
    }
    return nullptr;
}

void destroyFrame(FrameWin *f)
{
    // Dialogs and side windows owned by the frame go first, then the client.
    for (auto &w : state().windows) {
        if (w->alive && w->kind == Kind::Side && static_cast<SideWin *>(w.get())->ownerFrame == f)
            destroySide(static_cast<SideWin *>(w.get()));
        if (!w->alive || w->kind != Kind::Dialog) continue;
        auto *d = static_cast<DialogWin *>(w.get());
        if (d->ownerFrame == f) destroyDialog(d);
    }
    if (ClientWin *c = f->client; c && c->alive) {
        deliver(c, WM_DESTROY, 0, 0);
        stopTimersOf(c);
        releaseClient(c);
        c->alive = false;
        dropMessagesFor(c);
    }
    if (f->menu) f->menu->alive = false;
    f->alive = false;
    dropMessagesFor(f);
    // Later, not now: the call may come from inside one of its own event
    // handlers (a procedure destroying its window on WM_CLOSE).
    if (QMainWindow *w = f->widget) {
        w->hide();
        w->deleteLater();
    }
}

void showFrameTitle(FrameWin *f)
{
    if (f->widget) f->widget->setWindowTitle(f->title);
}

} // namespace ws

using namespace ws;

bool wsShowTitleNotice(HWND frame, const char *notice, unsigned ms)
{
    auto *f = liveAs<FrameWin>(frame, Kind::Frame);
    if (!f || !f->widget || !notice) return false;
    const unsigned serial = ++f->notices;
    f->noticeUp = true;
    f->widget->setWindowTitle(f->title + QStringLiteral(" \u2014 ") + QString::fromUtf8(notice));
    // The title comes back unless a later notice has taken its place.
    QTimer::singleShot(int(ms), f->widget, [frame, serial] {
        auto *g = liveAs<FrameWin>(frame, Kind::Frame);
        if (!g || g->notices != serial) return;
        g->noticeUp = false;
        showFrameTitle(g);
    });
    return true;
}

HWND wsCreateStdWindow(unsigned frameStyle, unsigned *createFlags, const char *className, const char *title,
                       unsigned resId, HWND *clientOut)
{
    if (clientOut) *clientOut = nullptr;
    if (!haveApp() || failing("CreateStdWindow") || !className) return nullptr;
    auto cls = state().classes.find(className);
    if (cls == state().classes.end()) return nullptr;
    const unsigned flags = createFlags ? *createFlags : FCF_STANDARD;

    FrameWin *f = adopt(std::make_unique<FrameWin>());
    f->id = resId;
    ClientWin *c = adopt(std::make_unique<ClientWin>());
    c->proc = cls->second.proc;
    c->classStyle = cls->second.style;
    c->frame = f;
    f->client = c;

    auto *mw = new FrameWindow(f);
    f->widget = mw;
    f->title = QString::fromUtf8(title ? title : "");
    showFrameTitle(f);
    const wsResources *res = state().res;
    if ((flags & FCF_ICON) && res && res->menuId == resId) mw->setWindowIcon(programIcon());
    if (flags & FCF_MENU) f->menu = buildMenu(f, mw, resId);
    if (flags & FCF_ACCELTABLE) installAccelerators(f, mw, resId);

    auto *surface = new ClientSurface(c);
    c->window = surface;
    QWidget *container = QWidget::createWindowContainer(surface, mw);
    container->setFocusPolicy(Qt::NoFocus);
    container->setMinimumSize(1, 1);
    c->container = container;
    mw->setCentralWidget(container);

    // Where the shell would put a new window: a comfortable size, centred
    // across and near the top, so dialogs placed below and beside it fit.
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize client(std::min(640, avail.width() * 3 / 4), std::min(480, avail.height() * 3 / 5));
    container->resize(client);
    mw->resize(client.width(), client.height() + (f->menu ? mw->menuWidget()->sizeHint().height() : 0));
    mw->move(avail.x() + (avail.width() - mw->width()) / 2, avail.y() + avail.height() / 12);

    if (frameStyle & WS_VISIBLE) {
        mw->show();
        // A new frame is the active window, keyboard included, even when
        // no window manager is there to make it so.
        mw->activateWindow();
        QCoreApplication::processEvents();
    }
    if (clientOut) *clientOut = c;
    return f;
}

bool wsAcceptDrops(HWND client, bool on)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    QWidget *container = dropWidget(c);
    if (!container) return false;
    if (on && !c->dropTaker) {
        c->dropTaker = new DropTaker(c, container);
        container->installEventFilter(c->dropTaker);
    }
    if (!on && c->dropTaker) delete c->dropTaker.data(); // an object being deleted removes its filters
    container->setAcceptDrops(on);
    return true;
}

HWND wsWindowFromID(HWND parent, unsigned id)
{
    wsWindow *w = live(parent);
    if (!w) return nullptr;
    if (w->kind == Kind::Frame) {
        auto *f = static_cast<FrameWin *>(w);
        if (id == FID_MENU) return f->menu && f->menu->alive ? f->menu : nullptr;
        if (id == FID_CLIENT) return f->client && f->client->alive ? f->client : nullptr;
        return nullptr;
    }
    if (w->kind == Kind::Dialog) {
        for (ControlWin *c : static_cast<DialogWin *>(w)->controls)
            if (c->alive && c->id == id) return c;
    }
    return nullptr;
}

bool wsQueryWindowPos(HWND hwnd, SWP *swp)
{
    wsWindow *w = live(hwnd);
    if (!w || !swp) return false;
    QSize size;
    switch (w->kind) {
    case Kind::Client: {
        auto *c = static_cast<ClientWin *>(w);
        if (!c->window) return false;
        const qreal dpr = c->window->devicePixelRatio();
        // Before the native window follows its container, the container knows.
        QSize logical = c->window->size().isEmpty() && c->container ? c->container->size() : c->window->size();
        size = QSize(qRound(logical.width() * dpr), qRound(logical.height() * dpr));
        break;
    }
    case Kind::Frame:
        if (auto *mw = static_cast<FrameWin *>(w)->widget.data()) size = mw->frameGeometry().size();
        break;
    case Kind::Dialog:
        if (auto *d = static_cast<DialogWin *>(w)->widget.data()) size = d->frameGeometry().size();
        break;
    case Kind::Control:
        if (auto *o = static_cast<ControlWin *>(w)->outer.data()) size = o->size();
        break;
    default: return false;
    }
    swp->cx = size.width();
    swp->cy = size.height();
    return true;
}

double wsQueryPixelRatio(HWND hwnd)
{
    wsWindow *w = live(hwnd);
    if (!w || w->kind != Kind::Client) return 1.0;
    auto *c = static_cast<ClientWin *>(w);
    const qreal dpr = c->window ? c->window->devicePixelRatio() : 1.0;
    return dpr > 0.0 ? double(dpr) : 1.0;
}

bool wsDestroyWindow(HWND hwnd)
{
    wsWindow *w = live(hwnd);
    if (!w) return false;
    switch (w->kind) {
    case Kind::Frame: destroyFrame(static_cast<FrameWin *>(w)); return true;
    case Kind::Client: {
        // The client cannot live without its frame.
        destroyFrame(static_cast<ClientWin *>(w)->frame);
        return true;
    }
    case Kind::Dialog: destroyDialog(static_cast<DialogWin *>(w)); return true;
    case Kind::Help: return wsDestroyHelpInstance(hwnd);
    case Kind::Side: destroySide(static_cast<SideWin *>(w)); return true;
    default: return false;
    }
}
