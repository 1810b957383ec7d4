// The picture: one OpenGL context (compatibility profile, for the program's
// immediate-mode calls; double buffered, with a depth buffer) made current
// on the main window's native surface and kept current for the program's
// life. Each picture asked for is one paint, then one swap. Framebuffers off screen
// live in the same context, with buffers of the window's own kind. The
// clipboard takes text and pictures.
#include "qt_internal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QWindow>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace ui::qt {

namespace {

QSurfaceFormat pictureFormat()
{
    // Immediate-mode OpenGL 1.1 calls need a legacy (compatibility)
    // context; the scene tests depth, so there is always a depth buffer.
    QSurfaceFormat fmt;
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setVersion(2, 1);
    fmt.setProfile(QSurfaceFormat::NoProfile);
    fmt.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    fmt.setRedBufferSize(8);
    fmt.setGreenBufferSize(8);
    fmt.setBlueBufferSize(8);
    fmt.setAlphaBufferSize(8);
    fmt.setDepthBufferSize(24);
    fmt.setSwapInterval(0);
    return fmt;
}

QOpenGLExtraFunctions *gl() { return state().context->extraFunctions(); }

// The bound read framebuffer's colour as RGBA rows from the top. RGBA rows
// are whole words, so no packing setting can pad them.
void readRows(int width, int height, unsigned char *rgba)
{
    const std::size_t row = std::size_t(width) * 4;
    gl()->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl()->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // OpenGL's rows go up from the bottom; a picture's go down from the top.
    std::vector<unsigned char> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        unsigned char *top = rgba + std::size_t(y) * row, *bottom = rgba + std::size_t(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

GLuint boundRead()
{
    GLint b = 0;
    gl()->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &b);
    return GLuint(b);
}
void clearErrors()
{
    while (gl()->glGetError() != GL_NO_ERROR) {}
}

} // namespace

bool createContext()
{
    State &s = state();
    const QSurfaceFormat fmt = pictureFormat();
    s.surface->setFormat(fmt);
    s.surface->create();
    auto *ctx = new QOpenGLContext;
    ctx->setFormat(fmt);
    if (!ctx->create() || !ctx->makeCurrent(s.surface)) {
        delete ctx;
        return false;
    }
    s.context = ctx;
    return true;
}

void keepCurrent()
{
    State &s = state();
    if (!s.context || !s.surface) return;
    if (QOpenGLContext::currentContext() == s.context && s.context->surface() == s.surface) return;
    s.context->makeCurrent(s.surface);
}

void followSize()
{
    State &s = state();
    QWindow *w = s.surface;
    if (!w) return;
    const qreal dpr = w->devicePixelRatio();
    // Before the native window follows its container, the container knows.
    const QSize logical = w->size().isEmpty() && s.container ? s.container->size() : w->size();
    const int width = int(std::lround(logical.width() * dpr)), height = int(std::lround(logical.height() * dpr));
    if (width == s.width && height == s.height) return;
    s.width = width;
    s.height = height;
    if (const auto &resized = s.window.picture.resized) {
        keepCurrent();
        resized(width, height);
    }
}

void paintPicture()
{
    State &s = state();
    if (!s.context || !s.surface) return;
    keepCurrent();
    followSize();
    if (s.window.picture.paint) s.window.picture.paint();
    keepCurrent();
    if (s.surface->isExposed()) s.context->swapBuffers(s.surface);
    if (const auto &painted = s.window.picture.painted) painted();
}

void destroyContext()
{
    State &s = state();
    if (!s.context) return;
    keepCurrent();
    s.context->doneCurrent();
    delete s.context;
    s.context = nullptr;
}

} // namespace ui::qt

namespace ui {

using namespace ui::qt;

void requestPicture() { enqueue(paintPicture); }

int pictureWidth() { return state().width; }
int pictureHeight() { return state().height; }

double pixelRatio()
{
    const QWindow *w = state().surface;
    const qreal dpr = w ? w->devicePixelRatio() : 1.0;
    return dpr > 0 ? double(dpr) : 1.0;
}

bool readPicture(unsigned char *rgba)
{
    State &s = state();
    if (!s.context || !rgba || s.width <= 0 || s.height <= 0) return false;
    keepCurrent();
    QOpenGLExtraFunctions *f = gl();
    clearErrors();
    const GLuint read = boundRead();
    // The back buffer, also in `painted`: Mesa's swaps keep it as drawn (a
    // copy of every picture kept for the rare read would cost two thirds
    // of a picture's time at 1280 x 980 on llvmpipe).
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, s.context->defaultFramebufferObject());
    f->glReadBuffer(GL_BACK);
    readRows(s.width, s.height, rgba);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    return f->glGetError() == GL_NO_ERROR;
}

void makeCurrent() { keepCurrent(); }

struct Offscreen::Impl {
    GLuint framebuffer = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    bool ready = false;
};

Offscreen::Offscreen(int width, int height) : impl(std::make_unique<Impl>())
{
    State &s = state();
    if (!s.context || width <= 0 || height <= 0) return;
    keepCurrent();
    QOpenGLExtraFunctions *f = gl();
    GLint largest = 0;
    f->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest) return;
    // The window's own kind of buffers (8 bits a colour channel, its depth
    // bits): the same scene comes out with the same pixels, down to which of
    // two surfaces that meet wins a pixel.
    GLint depthBits = 0, stencilBits = 0;
    f->glBindFramebuffer(GL_FRAMEBUFFER, s.context->defaultFramebufferObject());
    f->glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    f->glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    GLenum depthFormat = GL_DEPTH_COMPONENT32;
    if (depthBits <= 16) depthFormat = GL_DEPTH_COMPONENT16;
    else if (depthBits <= 24) depthFormat = stencilBits ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    Impl &o = *impl;
    o.width = width;
    o.height = height;
    clearErrors();
    f->glGenFramebuffers(1, &o.framebuffer);
    f->glGenRenderbuffers(1, &o.colour);
    f->glGenRenderbuffers(1, &o.depth);
    f->glBindRenderbuffer(GL_RENDERBUFFER, o.colour);
    f->glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    f->glBindRenderbuffer(GL_RENDERBUFFER, o.depth);
    f->glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    f->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    f->glBindFramebuffer(GL_FRAMEBUFFER, o.framebuffer);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o.colour);
    f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, o.depth);
    if (depthFormat == GL_DEPTH24_STENCIL8)
        f->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, o.depth);
    o.ready = f->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && f->glGetError() == GL_NO_ERROR;
    if (!o.ready) {
        f->glBindFramebuffer(GL_FRAMEBUFFER, s.context->defaultFramebufferObject());
        f->glDeleteFramebuffers(1, &o.framebuffer);
        f->glDeleteRenderbuffers(1, &o.colour);
        f->glDeleteRenderbuffers(1, &o.depth);
        o.framebuffer = o.colour = o.depth = 0;
    }
}

Offscreen::~Offscreen()
{
    State &s = state();
    if (!impl->ready || !s.context) return;
    keepCurrent();
    QOpenGLExtraFunctions *f = gl();
    f->glBindFramebuffer(GL_FRAMEBUFFER, s.context->defaultFramebufferObject()); // the window's own again
    f->glDeleteFramebuffers(1, &impl->framebuffer);
    f->glDeleteRenderbuffers(1, &impl->colour);
    f->glDeleteRenderbuffers(1, &impl->depth);
}

bool Offscreen::ready() const { return impl->ready; }

bool Offscreen::read(unsigned char *rgba) const
{
    State &s = state();
    if (!impl->ready || !rgba || !s.context) return false;
    keepCurrent();
    clearErrors();
    const GLuint read = boundRead();
    gl()->glBindFramebuffer(GL_READ_FRAMEBUFFER, impl->framebuffer);
    readRows(impl->width, impl->height, rgba);
    gl()->glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    return gl()->glGetError() == GL_NO_ERROR;
}

bool copyText(const std::string &text)
{
    QClipboard *clipboard = haveApp() ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard) return false;
    clipboard->setText(QString::fromStdString(text));
    return true;
}

bool copyPicture(int width, int height, const unsigned char *rgba)
{
    QClipboard *clipboard = haveApp() ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard || !rgba || width <= 0 || height <= 0) return false;
    // The window shows no alpha: the fourth byte is not a transparency, and
    // an image without alpha must hold 255 there.
    QImage picture(width, height, QImage::Format_RGBX8888);
    for (int y = 0; y < height; ++y) {
        unsigned char *row = picture.scanLine(y);
        std::memcpy(row, rgba + std::size_t(y) * std::size_t(width) * 4, std::size_t(width) * 4);
        for (int x = 0; x < width; ++x) row[4 * x + 3] = 255;
    }
    clipboard->setImage(picture);
    return true;
}

} // namespace ui
