// The picture of the recording back end: a desktop OpenGL compatibility
// context on Mesa's surfaceless EGL display, drawn into a framebuffer object
// of the picture's size (colour, depth and stencil) and "shown" by a copy
// into a second one, which the test reads back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui::null {

class Picture {
public:
    // Makes the context and both buffers at `width` x `height`; false (and
    // error()) when Mesa cannot.
    bool open(int width, int height);
    void close();
    bool isOpen() const { return context_ != nullptr; }
    const std::string &error() const { return error_; }
    // New storage for both buffers (the contents are undefined afterwards).
    bool resize(int width, int height);
    // The context current and the drawn buffer bound, as drawing expects it.
    void makeCurrent();
    // The context current, the bindings left as the program left them (an
    // Offscreen of its own may be drawn into across events).
    void ensureCurrent();
    // The framebuffers bound and the viewport, to put back after a paint.
    struct Binding {
        int draw = 0, read = 0;
        int viewport[4] = {0, 0, 0, 0};
    };
    Binding binding() const;
    void restore(const Binding &b);
    // Before a paint: the drawn buffer bound and the viewport over it.
    void bindForPaint();
    // The drawn buffer bound again (after an Offscreen went).
    void bindDrawn();
    // The picture shown: the drawn buffer copied into the shown one.
    void show();
    bool readDrawn(unsigned char *rgba);
    std::vector<unsigned char> readShown();
    bool current() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    bool allocate(int width, int height);
    void freeBuffers();

    void *display_ = nullptr;
    void *context_ = nullptr;
    unsigned drawnFbo_ = 0, drawnColour_ = 0, drawnDepth_ = 0;
    unsigned shownFbo_ = 0, shownColour_ = 0;
    int width_ = 0, height_ = 0;
    std::string error_;
};

Picture &picture();

// Reads `fbo`'s colour (RGBA rows from the top) without disturbing the
// program's pixel-pack state or its bindings.
bool readFramebuffer(unsigned fbo, int width, int height, unsigned char *rgba);

} // namespace ui::null
