// An OpenGL compatibility context without a window or an X server: EGL on
// Mesa's surfaceless platform, drawing into a framebuffer object with colour
// and depth. Used by the headless renderer, the benchmarks and the tests that
// need a real driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class HeadlessGL {
public:
    // Makes a context current on this thread with a width x height target.
    // On failure ok() is false and error() says which step failed.
    HeadlessGL(int width, int height);
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL &) = delete;
    HeadlessGL &operator=(const HeadlessGL &) = delete;

    bool ok() const { return error_.empty(); }
    const std::string &error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The picture as RGBA rows, top row first (as an image file wants it).
    std::vector<std::uint8_t> readPixels() const;

private:
    int width_, height_;
    std::string error_;
    void *display_ = nullptr;
    void *context_ = nullptr;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
};
