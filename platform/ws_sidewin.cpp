// Side windows: a top-level window beside a frame that shows a picture the
// program draws itself (the spacetime diagram), sized by the user. Its size,
// pointer and close button arrive as messages to its procedure; F1 and the
// frame's accelerators work in it as in the frame.
#include "ws_internal.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ws {

namespace {

class SideWidget : public QWidget {
public:
    explicit SideWidget(SideWin *s) : s_(s) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (s_->picture.isNull()) return;
        // Drawn for the size last reported; scaled only while a new one is on its way.
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(s_->picture.size()) / devicePixelRatioF()), s_->picture);
    }
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        if (!s_->alive) return;
        const qreal dpr = devicePixelRatioF();
        s_->width = int(std::lround(e->size().width() * dpr));
        s_->height = int(std::lround(e->size().height() * dpr));
        post(s_, WM_SIZE, 0, wsMP2(unsigned(s_->width), unsigned(s_->height)));
    }
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        if (s_->alive) post(s_, WM_CLOSE, 0, 0);
    }
    void mousePressEvent(QMouseEvent *e) override { pointer(e, WM_BUTTON1DOWN); }
    void mouseReleaseEvent(QMouseEvent *e) override { pointer(e, WM_BUTTON1UP); }
    void mouseMoveEvent(QMouseEvent *e) override { pointer(e, WM_MOUSEMOVE); }

private:
    // The left button and the moves; pixels from the lower-left corner, y up.
    void pointer(QMouseEvent *e, unsigned msg)
    {
        if (!s_->alive || (msg != WM_MOUSEMOVE && e->button() != Qt::LeftButton)) return;
        const qreal dpr = devicePixelRatioF();
        const double x = std::floor(e->position().x() * dpr), y = s_->height - 1 - std::floor(e->position().y() * dpr);
        post(s_, msg, wsMP2(short16(x), short16(y)), wsMP2(buttonsOf(e->buttons()), 0));
    }
    SideWin *s_;
};

} // namespace

void destroySide(SideWin *s)
{
    if (!s->alive) return;
    deliver(s, WM_DESTROY, 0, 0);
    s->alive = false;
    dropMessagesFor(s);
    if (QWidget *w = s->widget) {
        w->hide();
        w->deleteLater();
    }
}

} // namespace ws

using namespace ws;

HWND wsCreateSideWindow(HWND owner, unsigned id, const char *title, int width, int height, PFNWP proc)
{
    FrameWin *f = frameOf(live(owner));
    if (!f || !f->widget || !proc) return nullptr;
    auto rec = std::make_unique<SideWin>();
    rec->id = id;
    rec->proc = proc;
    rec->ownerFrame = f;
    SideWin *s = adopt(std::move(rec));
    auto *w = new SideWidget(s);
    s->widget = w;
    w->setWindowTitle(QString::fromUtf8(title));
    w->setWindowIcon(programIcon());
    w->setMinimumSize(200, 150);
    w->resize(width, height);
    // Side by side: to the right of the frame, where the screen has room.
    const QRect frame = f->widget->frameGeometry();
    QRect avail = f->widget->screen() ? f->widget->screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    const int x = std::min(frame.right() + 1, std::max(avail.left(), avail.right() - width));
    w->move(x, frame.top());
    shareAccelerators(f, w);
    return s;
}

bool wsShowSideWindow(HWND side, bool show)
{
    auto *s = liveAs<SideWin>(side, Kind::Side);
    if (!s || !s->widget) return false;
    s->hiddenWithOwned = false; // the program's own word outlasts wsShowOwnedDialogs'
    if (show) {
        s->widget->show();
        s->widget->raise();
    } else {
        s->widget->hide();
    }
    return true;
}

bool wsIsSideWindowShown(HWND side)
{
    auto *s = liveAs<SideWin>(side, Kind::Side);
    return s && s->widget && s->widget->isVisible();
}

bool wsSetSidePicture(HWND side, int width, int height, const unsigned char *rgba)
{
    auto *s = liveAs<SideWin>(side, Kind::Side);
    if (!s || !s->widget || width <= 0 || height <= 0 || !rgba) return false;
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), rgba + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
    image.setDevicePixelRatio(s->widget->devicePixelRatioF());
    s->picture = std::move(image);
    s->widget->update();
    return true;
}
