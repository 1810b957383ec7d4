// Pictures: drawn off screen into a framebuffer object of the client's own
// OpenGL context, with buffers of the window's own kind, written to PNG files through QSaveFile (a new file beside
// the target, renamed over it once complete), put on the clipboard.
#include "ws_internal.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSaveFile>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

struct wsOffscreen {
    ws::ClientWin *client = nullptr;
    GLuint framebuffer = 0, colour = 0, depth = 0;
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

// The bound framebuffer's colour as red, green, blue rows from the top.
void readPixels(QOpenGLFunctions *f, int width, int height, unsigned char *rgb)
{
    // RGBA rows are whole words, so no packing setting can pad them.
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4);
    f->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL's rows go up from the bottom; a picture's go down from the top.
    for (int y = 0; y < height; ++y) {
        const unsigned char *from = &rgba[std::size_t(height - 1 - y) * std::size_t(width) * 4];
        unsigned char *to = rgb + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[4 * x];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x + 2];
        }
    }
}

} // namespace

} // namespace ws

using namespace ws;

bool glbReadWindow(HAB hab, HWND client, unsigned char *rgb)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    if (!hab || !c || !c->gl || !c->gl->context || !rgb || c->width <= 0 || c->height <= 0) return false;
    keepCurrent(c);
    QOpenGLContext *ctx = QOpenGLContext::currentContext();
    if (ctx != c->gl->context) return false;
    QOpenGLFunctions *f = ctx->functions();
    while (f->glGetError() != GL_NO_ERROR) {}
    f->glBindFramebuffer(GL_FRAMEBUFFER, ctx->defaultFramebufferObject());
    glReadBuffer(ctx->format().swapBehavior() == QSurfaceFormat::SingleBuffer ? GL_FRONT : GL_BACK);
    readPixels(f, c->width, c->height, rgb);
    return f->glGetError() == GL_NO_ERROR;
}

HOFFSCREEN glbCreateOffscreen(HAB hab, HWND client, int width, int height)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    if (!hab || !c || !c->gl || !c->gl->context || width <= 0 || height <= 0) return nullptr;
    keepCurrent(c);
    QOpenGLContext *ctx = QOpenGLContext::currentContext();
    if (ctx != c->gl->context || !ctx->functions()->hasOpenGLFeature(QOpenGLFunctions::Framebuffers)) return nullptr;
    QOpenGLFunctions *f = ctx->functions();
    GLint largest = 0;
    f->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest) return nullptr;
    // The window's own kind of buffers (8 bits a colour channel, its depth
    // bits): the same scene comes out with the same pixels, down to which
    // of two surfaces that meet wins a pixel.
    GLint depthBits = 0, stencilBits = 0;
    f->glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    f->glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    GLenum depthFormat = GL_DEPTH_COMPONENT32;
    if (depthBits <= 16) depthFormat = GL_DEPTH_COMPONENT16;
    else if (depthBits <= 24) depthFormat = stencilBits ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    auto o = std::make_unique<wsOffscreen>();
    o->client = c;
    o->width = width;
    o->height = height;
    while (f->glGetError() != GL_NO_ERROR) {}
    f->glGenFramebuffers(1, &o->framebuffer);
    f->glGenRenderbuffers(1, &o->colour);
    f->glGenRenderbuffers(1, &o->depth);
    f->glBindRenderbuffer(GL_RENDERBUFFER, o->colour);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    f->glBindRenderbuffer(GL_RENDERBUFFER, o->depth);
    f->glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    f->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, o->framebuffer);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o->colour);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, o->depth);
    if (depthFormat == GL_DEPTH24_STENCIL8)
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o->depth);
    const bool complete = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete || f->glGetError() != GL_NO_ERROR) {
        f->glBindFramebuffer(GL_FRAMEBUFFER, ctx->defaultFramebufferObject());
        f->glDeleteFramebuffers(1, &o->framebuffer);
        f->glDeleteRenderbuffers(1, &o->colour);
        f->glDeleteRenderbuffers(1, &o->depth);
        return nullptr;
    }
    offscreens().push_back(std::move(o));
    return offscreens().back().get();
}

bool glbReadOffscreen(HAB hab, HOFFSCREEN off, unsigned char *rgb)
{
    wsOffscreen *o = liveOffscreen(off);
    if (!hab || !o || !rgb || !o->client->alive) return false;
    keepCurrent(o->client);
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, o->framebuffer);
    readPixels(f, o->width, o->height, rgb);
    return f->glGetError() == GL_NO_ERROR;
}

bool glbDestroyOffscreen(HAB hab, HOFFSCREEN off)
{
    wsOffscreen *o = liveOffscreen(off);
    if (!hab || !o) return false;
    if (o->client->alive) keepCurrent(o->client);
    if (QOpenGLContext *ctx = QOpenGLContext::currentContext()) {
        QOpenGLFunctions *f = ctx->functions();
        f->glBindFramebuffer(GL_FRAMEBUFFER, ctx->defaultFramebufferObject()); // the window's own again
        f->glDeleteFramebuffers(1, &o->framebuffer);
        f->glDeleteRenderbuffers(1, &o->colour);
        f->glDeleteRenderbuffers(1, &o->depth);
    }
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

bool wsCopyText(const char *text)
{
    if (!haveApp() || !text) return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->setText(QString::fromUtf8(text));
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
