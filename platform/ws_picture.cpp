// Pictures: drawn off screen into a framebuffer object of the client's own
// OpenGL context, written to PNG files through QSaveFile (a new file beside
// the target, renamed over it once complete), put on the clipboard.
#include "ws_internal.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSaveFile>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

struct wsOffscreen {
    ws::ClientWin *client = nullptr;
    QOpenGLFramebufferObject *fbo = nullptr;
    int width = 0, height = 0;
};

namespace ws {

namespace {

std::vector<std::unique_ptr<wsOffscreen>> &offscreens()
{
    static std::vector<std::unique_ptr<wsOffscreen>> o;
    return o;
}

wsOffscreen *liveOffscreen(HOFFSCREEN h)
{
    for (auto &o : offscreens())
        if (o.get() == h) return o.get();
    return nullptr;
}

// Wraps the caller's bytes without copying them.
QImage imageOf(int width, int height, const unsigned char *rgb)
{
    return QImage(rgb, width, height, qsizetype(width) * 3, QImage::Format_RGB888);
}

void putReason(const QString &why, char *reason, std::size_t size)
{
    if (!reason || size == 0) return;
    const QByteArray text = why.toUtf8();
    const std::size_t n = std::min(size - 1, std::size_t(text.size()));
    std::memcpy(reason, text.constData(), n);
    reason[n] = '\0';
}

} // namespace

} // namespace ws

using namespace ws;

HOFFSCREEN glbCreateOffscreen(HAB hab, HWND client, int width, int height)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    if (!hab || !c || !c->gl || !c->gl->context || width <= 0 || height <= 0) return nullptr;
    keepCurrent(c);
    if (QOpenGLContext::currentContext() != c->gl->context || !QOpenGLFramebufferObject::hasOpenGLFramebufferObjects())
        return nullptr;
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width > largest || height > largest) return nullptr;
    // Eight bits a channel and a 24-bit depth buffer, as the window has:
    // the same scene comes out with the same pixels.
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    format.setInternalTextureFormat(0x8058); // GL_RGBA8
    auto *fbo = new QOpenGLFramebufferObject(width, height, format);
    if (!fbo->isValid() || !fbo->bind()) {
        delete fbo;
        return nullptr;
    }
    auto o = std::make_unique<wsOffscreen>();
    o->client = c;
    o->fbo = fbo;
    o->width = width;
    o->height = height;
    offscreens().push_back(std::move(o));
    return offscreens().back().get();
}

bool glbReadOffscreen(HAB hab, HOFFSCREEN off, unsigned char *rgb)
{
    wsOffscreen *o = liveOffscreen(off);
    if (!hab || !o || !rgb || !o->client->alive) return false;
    keepCurrent(o->client);
    if (!o->fbo->bind()) return false;
    // RGBA rows are whole words, so no packing setting can pad them.
    std::vector<unsigned char> rgba(std::size_t(o->width) * std::size_t(o->height) * 4);
    glFinish();
    glReadPixels(0, 0, o->width, o->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows go up from the bottom; a picture's go down from the top.
    for (int y = 0; y < o->height; ++y) {
        const unsigned char *from = &rgba[std::size_t(o->height - 1 - y) * std::size_t(o->width) * 4];
        unsigned char *to = rgb + std::size_t(y) * std::size_t(o->width) * 3;
        for (int x = 0; x < o->width; ++x) {
            to[3 * x] = from[4 * x];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x + 2];
        }
    }
    return glGetError() == GL_NO_ERROR;
}

bool glbDestroyOffscreen(HAB hab, HOFFSCREEN off)
{
    wsOffscreen *o = liveOffscreen(off);
    if (!hab || !o) return false;
    if (o->client->alive) keepCurrent(o->client);
    o->fbo->release(); // the window's own framebuffer again
    delete o->fbo;
    auto &all = offscreens();
    all.erase(std::remove_if(all.begin(), all.end(), [o](const auto &p) { return p.get() == o; }), all.end());
    return true;
}

bool wsSavePicture(const char *path, int width, int height, const unsigned char *rgb, char *reason,
                   std::size_t reasonSize)
{
    if (!path || !*path || !rgb || width <= 0 || height <= 0) {
        putReason(QStringLiteral("there is no picture or no file name"), reason, reasonSize);
        return false;
    }
    // Encoded first, then written: a write that stops short is tried again,
    // so a full disk ends in a failed write with the system's reason.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(imageOf(width, height, rgb))) {
            putReason(writer.errorString(), reason, reasonSize);
            return false;
        }
    }
    QSaveFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        putReason(file.errorString(), reason, reasonSize);
        return false;
    }
    qint64 written = 0;
    while (written < png.size()) {
        const qint64 n = file.write(png.constData() + written, png.size() - written);
        if (n <= 0) break;
        written += n;
    }
    if (written < png.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        file.commit(); // removes the new file and leaves `path` alone
        putReason(why, reason, reasonSize);
        return false;
    }
    if (!file.commit()) {
        putReason(file.errorString(), reason, reasonSize);
        return false;
    }
    return true;
}

bool wsCopyPicture(int width, int height, const unsigned char *rgb)
{
    if (!haveApp() || !rgb || width <= 0 || height <= 0) return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setImage(imageOf(width, height, rgb).copy());
    return true;
}
