// Side windows: a top-level window beside the main window that shows a
// picture the program draws itself (the spacetime diagram), sized by the
// user. Its size, the pointer and its close button reach the program; F1
// and the main window's shortcuts work in it.
#include "qt_side.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace ui::qt {

class SideWidget : public QWidget {
public:
    explicit SideWidget(QtSideWindow *s) : s_(s) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (s_->picture.isNull()) return;
        // Drawn for the size last told; scaled only while a new one is on its way.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(s_->picture.size()) / devicePixelRatioF()), s_->picture);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        const qreal dpr = devicePixelRatioF();
        const int w = int(std::lround(e->size().width() * dpr)), h = int(std::lround(e->size().height() * dpr));
        if (w == s_->width && h == s_->height) return;
        s_->width = w;
        s_->height = h;
        if (s_->events.resized) {
            keepCurrent();
            s_->events.resized(w, h);
        }
    }
    // The close button hides it: it lives until finish().
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        hide();
        s_->hiddenWithOwned = false;
        if (s_->events.closed) s_->events.closed();
    }
    void mousePressEvent(QMouseEvent *e) override { pointer(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { pointer(e); }
    void mouseMoveEvent(QMouseEvent *e) override { pointer(e); }

private:
    void pointer(QMouseEvent *e)
    {
        Pointer p;
        if (s_->events.pointer && pointerOf(e, devicePixelRatioF(), s_->height, &p)) {
            keepCurrent();
            s_->events.pointer(p);
        }
    }
    QtSideWindow *s_;
};

QtSideWindow::~QtSideWindow()
{
    if (widget) state().owners.erase(widget.data());
    delete widget.data();
}

void QtSideWindow::show(bool on)
{
    if (!widget) return;
    hiddenWithOwned = false; // the program's own word outlasts showOwnedWindows'
    if (on) {
        widget->show();
        widget->raise();
    } else {
        widget->hide();
    }
}

bool QtSideWindow::shown() const { return widget && widget->isVisible(); }

void QtSideWindow::setPicture(int width, int height, const unsigned char *rgba)
{
    if (!widget || width <= 0 || height <= 0 || !rgba) return;
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rgba + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
    image.setDevicePixelRatio(widget->devicePixelRatioF());
    picture = std::move(image);
    widget->update();
}

unsigned sideHelpWindow(const QtSideWindow *s) { return s ? s->helpWindow : 0; }

int showOwnedSides(bool show)
{
    int changed = 0;
    for (auto &s : state().sides) {
        QWidget *w = s->widget;
        if (!w) continue;
        if (!show && w->isVisible()) {
            w->hide();
            s->hiddenWithOwned = true;
            ++changed;
        } else if (show && s->hiddenWithOwned) {
            s->hiddenWithOwned = false;
            w->show();
            ++changed;
        }
    }
    return changed;
}

void destroySides() { state().sides.clear(); }

} // namespace ui::qt

namespace ui {

using namespace ui::qt;

SideWindow *openSideWindow(unsigned helpWindow, const std::string &title, int width, int height, SideEvents events)
{
    State &s = state();
    if (!haveApp() || !s.frame) return nullptr;
    auto side = std::make_unique<QtSideWindow>(helpWindow, std::move(events));
    auto *w = new SideWidget(side.get());
    side->widget = w;
    w->setWindowTitle(QString::fromStdString(title));
    if (!programIcon().isNull()) w->setWindowIcon(programIcon());
    w->setMinimumSize(200, 150);
    w->resize(width, height);
    // Side by side: to the right of the main window, where the screen has room.
    const QRect frame = s.frame->frameGeometry();
    const QRect avail = s.frame->screen() ? s.frame->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const int x = std::min(frame.right() + 1, std::max(avail.left(), avail.right() - width));
    w->move(x, frame.top());
    shareShortcuts(w);
    s.owners[w] = Owner{Owner::Side, nullptr, side.get()};
    s.sides.push_back(std::move(side));
    return s.sides.back().get();
}

} // namespace ui
