// The picture of the recording back end, and ui::Offscreen over it.
#include "null_gl.h"

#include "ui.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace ui::null {

Picture &picture()
{
    static Picture p;
    return p;
}

namespace {

// The program's state that a read or a copy must leave as it found it.
struct PackState {
    GLint alignment, rowLength, skipRows, skipPixels, packBuffer, readFbo;
    PackState()
    {
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
        glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
        glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    ~PackState()
    {
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
        glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
        glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    }
};

// Colour RGBA8 and depth with stencil, as a window's framebuffer has them.
bool makeFramebuffer(int width, int height, bool depth, GLuint &fbo, GLuint &colour, GLuint *depthStencil)
{
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    if (depth) {
        glGenRenderbuffers(1, depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, *depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *depthStencil);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void freeFramebuffer(GLuint &fbo, GLuint &colour, GLuint *depthStencil)
{
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (colour) glDeleteRenderbuffers(1, &colour);
    if (depthStencil && *depthStencil) glDeleteRenderbuffers(1, depthStencil);
    fbo = colour = 0;
    if (depthStencil) *depthStencil = 0;
}

// A zero-sized picture (a window shrunk to nothing) still has a buffer.
int atLeastOne(int n) { return n > 0 ? n : 1; }

} // namespace

bool readFramebuffer(unsigned fbo, int width, int height, unsigned char *rgba)
{
    if (width <= 0 || height <= 0) return true;
    PackState keep;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    std::vector<unsigned char> bottomUp(std::size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t row = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(rgba + std::size_t(y) * row, &bottomUp[std::size_t(height - 1 - y) * row], row);
    return glGetError() == GL_NO_ERROR;
}

bool Picture::open(int width, int height)
{
    error_.clear();
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        error_ = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) {
        error_ = "cannot open Mesa's surfaceless EGL display";
        return false;
    }
    display_ = dpy;
    if (!eglBindAPI(EGL_OPENGL_API)) {
        error_ = "EGL cannot bind desktop OpenGL";
        close();
        return false;
    }
    EGLConfig config;
    EGLint n = 0;
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    // Surfaceless displays may offer configs with no surface type at all.
    if ((!eglChooseConfig(dpy, attribs, &config, 1, &n) || n < 1) &&
        (!eglChooseConfig(dpy, anyAttribs, &config, 1, &n) || n < 1)) {
        error_ = "no EGL config for desktop OpenGL";
        close();
        return false;
    }
    // Compatibility profile: the program draws in immediate mode too.
    const EGLint ctxAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        error_ = "cannot create an OpenGL context";
        close();
        return false;
    }
    context_ = ctx;
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        error_ = "cannot make the context current";
        close();
        return false;
    }
    if (!allocate(width, height)) {
        error_ = "cannot make a framebuffer of " + std::to_string(width) + " x " + std::to_string(height);
        close();
        return false;
    }
    // Both start black, so that a picture never drawn reads as nothing.
    const GLfloat none[4] = {0, 0, 0, 0};
    glBindFramebuffer(GL_FRAMEBUFFER, shownFbo_);
    glClearBufferfv(GL_COLOR, 0, none);
    glBindFramebuffer(GL_FRAMEBUFFER, drawnFbo_);
    glClearBufferfv(GL_COLOR, 0, none);
    glViewport(0, 0, width_, height_);
    return true;
}

bool Picture::allocate(int width, int height)
{
    width_ = width;
    height_ = height;
    const bool drawn = makeFramebuffer(atLeastOne(width), atLeastOne(height), true, drawnFbo_, drawnColour_, &drawnDepth_);
    const bool shown = makeFramebuffer(atLeastOne(width), atLeastOne(height), false, shownFbo_, shownColour_, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, drawnFbo_);
    return drawn && shown;
}

void Picture::freeBuffers()
{
    freeFramebuffer(drawnFbo_, drawnColour_, &drawnDepth_);
    freeFramebuffer(shownFbo_, shownColour_, nullptr);
}

bool Picture::resize(int width, int height)
{
    if (!context_) return false;
    ensureCurrent();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    const bool pictureBound = GLuint(bound) == drawnFbo_;
    freeBuffers();
    const bool made = allocate(width, height);
    // An Offscreen being drawn into stays bound.
    if (!pictureBound) glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    return made;
}

void Picture::close()
{
    EGLDisplay dpy = static_cast<EGLDisplay>(display_);
    if (context_) {
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_));
        freeBuffers();
        eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(dpy, static_cast<EGLContext>(context_));
    }
    if (dpy) eglTerminate(dpy);
    context_ = nullptr;
    display_ = nullptr;
    width_ = height_ = 0;
}

bool Picture::current() const { return context_ && eglGetCurrentContext() == static_cast<EGLContext>(context_); }

void Picture::ensureCurrent()
{
    if (context_ && !current())
        eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                       static_cast<EGLContext>(context_));
}

void Picture::makeCurrent()
{
    if (!context_) return;
    ensureCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, drawnFbo_);
}

Picture::Binding Picture::binding() const
{
    Binding b;
    if (!current()) return b;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &b.draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &b.read);
    glGetIntegerv(GL_VIEWPORT, b.viewport);
    return b;
}

void Picture::restore(const Binding &b)
{
    if (!current()) return;
    // One that went meanwhile gives the picture back.
    auto live = [this](int fbo) { return fbo != 0 && glIsFramebuffer(GLuint(fbo)) ? GLuint(fbo) : drawnFbo_; };
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, live(b.draw));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, live(b.read));
    glViewport(b.viewport[0], b.viewport[1], b.viewport[2], b.viewport[3]);
}

void Picture::bindDrawn()
{
    if (current()) glBindFramebuffer(GL_FRAMEBUFFER, drawnFbo_);
}

void Picture::bindForPaint()
{
    makeCurrent();
    glViewport(0, 0, width_, height_);
}

void Picture::show()
{
    if (!context_) return;
    ensureCurrent();
    // The copy is cut by the scissor, which the program may have left on.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint readFbo = 0, drawFbo = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFbo);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFbo);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, drawnFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shownFbo_);
    const int w = atLeastOne(width_), h = atLeastOne(height_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFbo));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFbo));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glFlush();
}

bool Picture::readDrawn(unsigned char *rgba)
{
    if (!current()) return false;
    return readFramebuffer(drawnFbo_, width_, height_, rgba);
}

std::vector<unsigned char> Picture::readShown()
{
    std::vector<unsigned char> rgba(std::size_t(width_) * height_ * 4);
    if (!context_) return rgba;
    ensureCurrent();
    readFramebuffer(shownFbo_, width_, height_, rgba.data());
    return rgba;
}

} // namespace ui::null

// ---- ui::Offscreen ------------------------------------------------------------

struct ui::Offscreen::Impl {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    bool ready = false;
};

ui::Offscreen::Offscreen(int width, int height) : impl(std::make_unique<Impl>())
{
    null::Picture &p = null::picture();
    if (!p.isOpen() || width <= 0 || height <= 0) return;
    p.makeCurrent();
    GLint largest = 0, dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    if (width > largest || height > largest || width > dims[0] || height > dims[1]) return;
    impl->width = width;
    impl->height = height;
    while (glGetError() != GL_NO_ERROR) {
    }
    impl->ready = null::makeFramebuffer(width, height, true, impl->fbo, impl->colour, &impl->depth) &&
                  glGetError() == GL_NO_ERROR;
    if (!impl->ready) {
        null::freeFramebuffer(impl->fbo, impl->colour, &impl->depth);
        p.bindDrawn();
    }
}

ui::Offscreen::~Offscreen()
{
    null::Picture &p = null::picture();
    if (impl->fbo && p.current()) {
        null::freeFramebuffer(impl->fbo, impl->colour, &impl->depth);
        // Drawing goes to the picture again, never to framebuffer 0.
        p.bindDrawn();
    }
}

bool ui::Offscreen::ready() const { return impl->ready; }

bool ui::Offscreen::read(unsigned char *rgba) const
{
    if (!impl->ready || !null::picture().current()) return false;
    return null::readFramebuffer(impl->fbo, impl->width, impl->height, rgba);
}
