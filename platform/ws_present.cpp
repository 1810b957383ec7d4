// Presenting on a projector: a frame full screen and back as it was, its
// dialogs and side windows out of the way and back, and the mouse pointer
// hidden while it rests over the picture.
#include "ws_internal.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace ws {

namespace {

// Watches the pointer over a client surface: each move shows it and starts
// the wait again; when the wait runs out the pointer goes blank.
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
        if (on)
            surface_->setCursor(Qt::BlankCursor);
        else
            surface_->unsetCursor();
    }
    QPointer<QWindow> surface_;
    QTimer idle_;
    bool hidden_ = false;
};

} // namespace

} // namespace ws

using namespace ws;

bool wsSetFullScreen(HWND frame, bool on)
{
    auto *f = liveAs<FrameWin>(frame, Kind::Frame);
    QMainWindow *mw = f ? f->widget.data() : nullptr;
    if (!mw) return false;
    if (on == f->fullScreen) return true;
    f->fullScreen = on;
    QWidget *bar = mw->menuWidget();
    if (on) {
        f->normalGeometry = mw->geometry();
        f->normalState = mw->windowState() & ~Qt::WindowFullScreen;
        if (bar) bar->hide();
        mw->showFullScreen();
        QCoreApplication::processEvents();
        // Without a window manager nobody makes the window cover the screen.
        const QRect screen = mw->screen()->geometry();
        if (mw->geometry() != screen) mw->setGeometry(screen);
        return true;
    }
    if (bar) bar->show();
    if (f->normalState & Qt::WindowMaximized) {
        mw->showMaximized();
    } else {
        mw->showNormal();
        mw->setGeometry(f->normalGeometry);
    }
    QCoreApplication::processEvents();
    // A window manager may place it on its own as it leaves full screen.
    if (!(f->normalState & Qt::WindowMaximized) && mw->geometry() != f->normalGeometry)
        mw->setGeometry(f->normalGeometry);
    return true;
}

bool wsIsFullScreen(HWND frame)
{
    auto *f = liveAs<FrameWin>(frame, Kind::Frame);
    return f && f->fullScreen;
}

int wsShowOwnedDialogs(HWND frame, bool show)
{
    auto *f = liveAs<FrameWin>(frame, Kind::Frame);
    if (!f) return 0;
    int changed = 0;
    auto follow = [&](QWidget *w, bool &hiddenWithOwned) {
        if (!w) return;
        if (!show && w->isVisible()) {
            w->hide();
            hiddenWithOwned = true;
            ++changed;
        } else if (show && hiddenWithOwned) {
            hiddenWithOwned = false;
            w->show();
            ++changed;
        }
    };
    for (auto &w : state().windows) {
        if (!w->alive) continue;
        if (w->kind == Kind::Dialog) {
            auto *d = static_cast<DialogWin *>(w.get());
            if (d->ownerFrame == f && !d->modal && !d->dismissed) follow(d->widget.data(), d->hiddenWithOwned);
        } else if (w->kind == Kind::Side) {
            auto *s = static_cast<SideWin *>(w.get());
            if (s->ownerFrame == f) follow(s->widget.data(), s->hiddenWithOwned);
        }
    }
    // The keyboard stays with the frame, for the key that brings them back.
    if (!show && changed && f->widget) f->widget->activateWindow();
    return changed;
}

bool wsHidePointerWhenIdle(HWND client, unsigned idleMs)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    if (!c || !c->window) return false;
    delete c->pointerHider.data();
    if (idleMs) c->pointerHider = new PointerHider(c->window, idleMs);
    return true;
}

bool wsIsPointerHidden(HWND client)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    auto *h = c ? static_cast<PointerHider *>(c->pointerHider.data()) : nullptr;
    return h && h->hidden();
}
