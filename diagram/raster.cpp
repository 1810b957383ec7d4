// The drawing rasterised with cairo: antialiased lines and circles, and the
// text in the overlays' own glyphs (their build-time atlas, scaled).
#include "diagram.h"

#include "text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

void source(cairo_t *cr, diagramColour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The glyphs as cairo alpha surfaces, each shrunk from the atlas once for
// each scale a label needs (most labels share two or three), with a pixel
// of margin round it: every glyph drawn after that is a plain copy at a
// whole pixel, instead of a filtered shrink of its own.
struct Glyphs {
    std::vector<unsigned char> pixels;
    cairo_surface_t *atlas = nullptr;
    std::map<std::tuple<double, int, int>, cairo_surface_t *> cells;
    Glyphs()
    {
        int width, height, em, lineHeight;
        const unsigned char *alpha = textAtlas(&width, &height, &em, &lineHeight);
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
        pixels.assign(std::size_t(stride) * std::size_t(height), 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(&pixels[std::size_t(y) * stride], alpha + std::size_t(y) * width, std::size_t(width));
        atlas = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_A8, width, height, stride);
    }
    ~Glyphs()
    {
        for (auto &c : cells) cairo_surface_destroy(c.second);
        cairo_surface_destroy(atlas);
    }
    Glyphs(const Glyphs &) = delete;
    Glyphs &operator=(const Glyphs &) = delete;
    // The glyph of `g` at `k` picture pixels per atlas pixel; its atlas
    // pixel (ax, ay) lands at (1, 1).
    cairo_surface_t *cell(const textGlyph &g, double k)
    {
        const auto key = std::make_tuple(k, g.ax, g.ay);
        auto it = cells.find(key);
        if (it != cells.end()) return it->second;
        const int w = int(std::ceil(g.aw * k)) + 2, h = int(std::ceil(g.ah * k)) + 2;
        cairo_surface_t *out = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t *cr = cairo_create(out);
        cairo_translate(cr, 1.0, 1.0);
        cairo_scale(cr, k, k);
        // Just the glyph's own cell: its neighbours in the atlas stay out.
        cairo_rectangle(cr, 0, 0, g.aw, g.ah);
        cairo_clip(cr);
        cairo_set_source_surface(cr, atlas, -g.ax, -g.ay);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_destroy(cr);
        cells[key] = out;
        return out;
    }
};

void drawLabel(cairo_t *cr, Glyphs &cells, const diagramLabel &l)
{
    float x = float(l.at.z);
    if (l.align >= 0) x -= textWidth(float(l.size), l.text.c_str()) * (l.align == 0 ? 0.5f : 1.0f);
    std::vector<textGlyph> glyphs(l.text.size());
    const int n = std::min(
        int(glyphs.size()), textGlyphs(x, float(-l.at.ct), float(l.size), l.text.c_str(), glyphs.data(), int(glyphs.size())));
    if (n <= 0) return;
    // Picture pixels per atlas pixel (the drawing's matrix only scales and moves).
    double k = glyphs[0].scale, unused = 0.0;
    cairo_user_to_device_distance(cr, &k, &unused);
    std::vector<std::pair<double, double>> at(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        at[std::size_t(i)] = {glyphs[std::size_t(i)].x, glyphs[std::size_t(i)].y};
        cairo_user_to_device(cr, &at[std::size_t(i)].first, &at[std::size_t(i)].second);
    }
    cairo_save(cr);
    source(cr, l.colour);
    cairo_identity_matrix(cr);
    // At whole pixels, as text is hinted: every copy of a letter alike.
    for (int i = 0; i < n; ++i)
        cairo_mask_surface(cr, cells.cell(glyphs[std::size_t(i)], k), std::round(at[std::size_t(i)].first) - 1.0,
                           std::round(at[std::size_t(i)].second) - 1.0);
    cairo_restore(cr);
}

} // namespace

std::vector<std::uint8_t> diagramRaster(const diagramDrawing &d, int width, int height)
{
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, 255);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const diagramFit fit = diagramFitTo(d, width, height);
    cairo_translate(cr, fit.left, fit.top);
    cairo_scale(cr, fit.scale, fit.scale);
    cairo_translate(cr, -d.x, -d.y);
    cairo_rectangle(cr, d.x, d.y, d.width, d.height);
    source(cr, d.background);
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const diagramStroke &s : d.strokes) {
        if (s.points.size() < 2) continue;
        cairo_move_to(cr, s.points[0].z, -s.points[0].ct);
        for (std::size_t i = 1; i < s.points.size(); ++i) cairo_line_to(cr, s.points[i].z, -s.points[i].ct);
        const double dashes[2] = {4.0 * s.width, 3.0 * s.width};
        cairo_set_dash(cr, dashes, s.dashed ? 2 : 0, 0.0);
        cairo_set_line_width(cr, s.width);
        source(cr, s.colour);
        cairo_stroke(cr);
    }
    cairo_set_dash(cr, nullptr, 0, 0.0);
    for (const diagramMark &m : d.marks) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, m.at.z, -m.at.ct, m.radius, 0.0, 6.283185307179586);
        source(cr, m.fill);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.25 * m.radius);
        source(cr, m.edge);
        cairo_stroke(cr);
    }
    {
        Glyphs cells;
        for (const diagramLabel &l : d.labels) drawLabel(cr, cells, l);
    }
    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(data + std::size_t(y) * stride);
        std::uint8_t *out = &rgba[std::size_t(y) * std::size_t(width) * 4];
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            out[4 * x + 0] = std::uint8_t(p >> 16);
            out[4 * x + 1] = std::uint8_t(p >> 8);
            out[4 * x + 2] = std::uint8_t(p);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return rgba;
}
