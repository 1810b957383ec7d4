// The off-screen canvas and the size dialogs' shared parts (offscreen.h).
#include "offscreen.h"

#include "diagram.h"
#include "program.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace offscreen {

int diagramBesideWidth(int height) { return 2 * int(std::lround(0.6 * height)); }

int imageWidth(Shows shows, int width, int height)
{
    return shows == Shows::Both ? width + diagramBesideWidth(height) : width;
}

void placeSideBySide(const std::uint8_t *picture, int pictureWidth, const std::uint8_t *diagram, int diagramWidth,
                     int height, std::uint8_t *image)
{
    const std::size_t left = std::size_t(pictureWidth) * 4, right = std::size_t(diagramWidth) * 4;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = image + std::size_t(y) * (left + right);
        std::memcpy(row, picture + std::size_t(y) * left, left);
        std::memcpy(row + left, diagram + std::size_t(y) * right, right);
    }
}

Canvas::Canvas(int width, int height, Where where, Shows shows) : width_(width), height_(height), shows_(shows)
{
    if (width <= 0 || height <= 0) return;
    if (shows != Shows::Picture) picture_.resize(std::size_t(width) * std::size_t(height) * 4);
    ui::makeCurrent();
    if (where == WindowAtItsSize && width == app.screen.width && height == app.screen.height) {
        ready_ = true;
        return;
    }
    off_ = std::make_unique<ui::Offscreen>(width, height);
    if (!off_->ready()) {
        off_.reset();
        return;
    }
    pictureResize(width, height);
    ready_ = true;
}

Canvas::~Canvas()
{
    if (!off_) return;
    off_.reset(); // binds the window's framebuffer again
    pictureResize(app.screen.width, app.screen.height);
}

bool Canvas::paint(viewSettings &settings, std::uint8_t *rgba)
{
    if (!ready_) return false;
    std::uint8_t *picture = shows_ == Shows::Picture ? rgba : picture_.data();
    picturePaint(&settings);
    if (!(off_ ? off_->read(picture) : ui::readPicture(picture))) return false;
    // The window shows no alpha: what the framebuffer keeps there is no
    // transparency of the picture.
    const std::size_t pixels = std::size_t(width_) * std::size_t(height_);
    for (std::size_t p = 0; p < pixels; ++p) picture[4 * p + 3] = 255;
    if (shows_ == Shows::Picture) return true;
    const std::vector<std::uint8_t> beside = diagram(settings);
    if (shows_ == Shows::Diagram) std::memcpy(rgba, beside.data(), beside.size());
    else placeSideBySide(picture, width_, beside.data(), diagramBesideWidth(height_), height_, rgba);
    return true;
}

std::vector<std::uint8_t> Canvas::diagram(const viewSettings &settings) const
{
    const int diagramWidth = shows_ == Shows::Both ? diagramBesideWidth(height_) : width_;
    return diagramRaster(diagramLayout(diagramCompute(settings)), diagramWidth, height_);
}

std::string sizeText(int width, int height)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d \xC3\x97 %d", width, height); // U+00D7 MULTIPLICATION SIGN
    return text;
}

std::string writerReason(const std::string &error, const std::string &path)
{
    const std::string prefix = "cannot write \"" + path + "\": ";
    return error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
}

Shows checkedShows(const ui::Dialog &dlg, const unsigned (&buttons)[3])
{
    if (dlg.value(buttons[int(Shows::Diagram)])) return Shows::Diagram;
    return dlg.value(buttons[int(Shows::Both)]) ? Shows::Both : Shows::Picture;
}

void nameShownSize(ui::Dialog &dlg, unsigned id)
{
    dlg.setText(id, "As shown (" + sizeText(app.screen.width, app.screen.height) + ")");
}

void chosenSize(bool asShown, int chosenWidth, int chosenHeight, int *width, int *height)
{
    *width = asShown ? app.screen.width : chosenWidth;
    *height = asShown ? app.screen.height : chosenHeight;
}

} // namespace offscreen
