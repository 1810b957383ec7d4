// An overlay laid out as shapes and words, drawn at any place.
#include "overlay_sheet.h"

#include "overlay.h"

#include "text.h"

#include <algorithm>
#include <cmath>

const float overlayBacking[4] = {0.03f, 0.03f, 0.05f, 0.9f};
const float overlayInk[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

OverlaySheet::Item shape(OverlaySheet::Kind kind, float x, float y, float w, float h, const float a[4],
                         const float b[4])
{
    OverlaySheet::Item it{kind, x, y, w, h, {a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, {}};
    return it;
}

const float hatchWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float hatchStripe[4] = {0.25f, 0.25f, 0.25f, 1.0f};

} // namespace

void OverlaySheet::fill(float x, float y, float w, float h, const float rgba[4])
{
    items.push_back(shape(Fill, x, y, w, h, rgba, rgba));
}

void OverlaySheet::gradient(float x, float y, float w, float h, const float left[4], const float right[4])
{
    items.push_back(shape(Gradient, x, y, w, h, left, right));
}

void OverlaySheet::hatch(float x, float y, float w, float h)
{
    items.push_back(shape(Hatch, x, y, w, h, hatchWhite, hatchStripe));
}

float OverlaySheet::words(float x, float y, float size, const float rgba[4], const std::string &text)
{
    // Each line starts on a whole pixel, so it looks the same wherever the sheet stands.
    x = std::round(x);
    y = std::round(y);
    const float w = textWidth(size, text.c_str());
    Item it = shape(Words, x, y, w, size, rgba, rgba);
    it.text = text;
    items.push_back(std::move(it));
    return x + w;
}

void OverlaySheet::close(float pad)
{
    for (const Item &it : items) {
        width = std::max(width, it.x + it.w + pad);
        height = std::max(height, it.y + it.h + pad);
    }
    // Whole pixels: the backing's edges sharp, and the same pixels wherever it stands.
    width = std::ceil(width);
    height = std::ceil(height);
}

void OverlaySheet::draw(float x, float y) const
{
    textRect(x, y, width, height, overlayBacking);
    for (const Item &it : items) {
        const float ix = x + it.x, iy = y + it.y, iw = it.w, ih = it.h;
        switch (it.kind) {
        case Fill: textRect(ix, iy, iw, ih, it.rgba); break;
        case Gradient: textGradient(ix, iy, iw, ih, it.rgba, it.right); break;
        case Hatch: textHatch(ix, iy, iw, ih, hatchWhite, hatchStripe); break;
        case Words: textDraw(ix, iy, ih, it.rgba, it.text.c_str()); break;
        }
    }
}
