// Test hooks of the pointer, keyboard, file dialog and clipboard services.
#include "ws_testinput.h"

#include "ws_internal.h"
#include "ws_testseams.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

using namespace ws;

void wsTestSetFileDlgAnswer(const char *path)
{
    ws_testing::testSeams().fileDlgAnswer = path ? std::optional<std::string>(path) : std::optional<std::string>();
}

unsigned wsTestFileDlgCount(void) { return ws_testing::testSeams().fileDlgCount; }

unsigned long wsTestNativeWindowId(HWND hwnd)
{
    wsWindow *w = live(hwnd);
    if (!w) return 0;
    switch (w->kind) {
    case Kind::Frame:
        if (QWidget *f = static_cast<FrameWin *>(w)->widget) return f->winId();
        return 0;
    case Kind::Client:
        if (QWindow *c = static_cast<ClientWin *>(w)->window) return c->winId();
        return 0;
    case Kind::Dialog:
        if (QWidget *d = static_cast<DialogWin *>(w)->widget) return d->winId();
        return 0;
    default: return 0;
    }
}

bool wsTestClipboardPicture(int *width, int *height, std::vector<unsigned char> *rgb)
{
    if (!haveApp() || !QGuiApplication::clipboard()) return false;
    const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return false;
    if (width) *width = image.width();
    if (height) *height = image.height();
    if (rgb) {
        rgb->resize(std::size_t(image.width()) * std::size_t(image.height()) * 3);
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(image.constScanLine(y), std::size_t(image.width()) * 3, rgb->data() + std::size_t(y) * std::size_t(image.width()) * 3);
    }
    return true;
}

bool wsTestDropUrls(HWND client, const char *const *urls, std::size_t count)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    QWidget *target = dropWidget(c);
    QMainWindow *mw = c && c->frame ? c->frame->widget.data() : nullptr;
    if (!target || !mw || !mw->windowHandle()) return false;
    QMimeData data;
    QList<QUrl> list;
    for (std::size_t i = 0; i < count; ++i) list.push_back(QUrl(QString::fromUtf8(urls[i])));
    data.setUrls(list);
    const QPoint at = target->mapTo(mw, target->rect().center());
    QWindow *window = mw->windowHandle();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(window, &leave);
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}
