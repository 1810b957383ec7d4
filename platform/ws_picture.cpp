// Pictures: drawn off screen into a framebuffer object of the client's own
// OpenGL context, with buffers of the window's own kind, handed over as
// pixels (the program writes its files itself), put on the clipboard.
#include "ws_internal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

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

// The bound framebuffer's colour as RGBA rows from the top. RGBA rows are
// whole words, so no packing setting can pad them.
void readPixels(QOpenGLFunctions *f, int width, int height, unsigned char *rgba)
{
    const std::size_t row = std::size_t(width) * 4;
    f->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // OpenGL's rows go up from the bottom; a picture's go down from the top.
    std::vector<unsigned char> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        unsigned char *top = rgba + std::size_t(y) * row, *bottom = rgba + std::size_t(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

// The RGBA picture as red, green, blue bytes, in place.
void dropAlpha(unsigned char *pixels, std::size_t count)
{
    for (std::size_t p = 0; p < count; ++p) {
        pixels[3 * p] = pixels[4 * p];
        pixels[3 * p + 1] = pixels[4 * p + 1];
        pixels[3 * p + 2] = pixels[4 * p + 2];
    }
}

} // namespace

} // namespace ws

using namespace ws;

bool glbReadWindowRgba(HAB hab, HWND client, unsigned char *rgba)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    if (!hab || !c || !c->gl || !c->gl->context || !rgba || c->width <= 0 || c->height <= 0) return false;
    keepCurrent(c);
    QOpenGLContext *ctx = QOpenGLContext::currentContext();
    if (ctx != c->gl->context) return false;
    QOpenGLFunctions *f = ctx->functions();
    while (f->glGetError() != GL_NO_ERROR) {}
    f->glBindFramebuffer(GL_FRAMEBUFFER, ctx->defaultFramebufferObject());
    glReadBuffer(ctx->format().swapBehavior() == QSurfaceFormat::SingleBuffer ? GL_FRONT : GL_BACK);
    readPixels(f, c->width, c->height, rgba);
    return f->glGetError() == GL_NO_ERROR;
}

bool glbReadWindow(HAB hab, HWND client, unsigned char *rgb)
{
    auto *c = liveAs<ClientWin>(client, Kind::Client);
    if (!c || !rgb) return false;
    std::vector<unsigned char> rgba(std::size_t(c->width > 0 ? c->width : 0) * std::size_t(c->height > 0 ? c->height : 0) * 4);
    if (!glbReadWindowRgba(hab, client, rgba.data())) return false;
    dropAlpha(rgba.data(), rgba.size() / 4);
    std::memcpy(rgb, rgba.data(), rgba.size() / 4 * 3);
    return true;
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

bool glbReadOffscreenRgba(HAB hab, HOFFSCREEN off, unsigned char *rgba)
{
    wsOffscreen *o = liveOffscreen(off);
    if (!hab || !o || !rgba || !o->client->alive) return false;
    keepCurrent(o->client);
    QOpenGLFunctions *f = QOpenGLContext::currentContext()->functions();
    f->glBindFramebuffer(GL_FRAMEBUFFER, o->framebuffer);
    readPixels(f, o->width, o->height, rgba);
    return f->glGetError() == GL_NO_ERROR;
}

bool glbReadOffscreen(HAB hab, HOFFSCREEN off, unsigned char *rgb)
{
    wsOffscreen *o = liveOffscreen(off);
    if (!o || !rgb) return false;
    std::vector<unsigned char> rgba(std::size_t(o->width) * std::size_t(o->height) * 4);
    if (!glbReadOffscreenRgba(hab, off, rgba.data())) return false;
    dropAlpha(rgba.data(), rgba.size() / 4);
    std::memcpy(rgb, rgba.data(), rgba.size() / 4 * 3);
    return true;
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

bool wsCopyPicture(int width, int height, const unsigned char *rgba)
{
    if (!haveApp() || !rgba || width <= 0 || height <= 0) return false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    // The window shows no alpha: the fourth byte is not a transparency.
    const QImage picture(rgba, width, height, qsizetype(width) * 4, QImage::Format_RGBX8888);
    clipboard->setImage(picture.copy());
    return true;
}
