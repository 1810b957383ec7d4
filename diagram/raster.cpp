// The drawing rasterised with cairo: antialiased lines and circles, and the
// text in the overlays' own glyphs (their build-time atlas, scaled).
#include "diagram.h"

#include "text.h"

#include <cairo.h>

#include <cstring>
#include <vector>

namespace {

void source(cairo_t *cr, diagramColour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The atlas as a cairo alpha surface, its rows at cairo's stride.
struct Atlas {
    std::vector<unsigned char> pixels;
    cairo_surface_t *surface = nullptr;
    Atlas()
    {
        int w, h, em, lineHeight;
        const unsigned char *alpha = textAtlas(&w, &h, &em, &lineHeight);
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
        pixels.assign(std::size_t(stride) * std::size_t(h), 0);
        for (int y = 0; y < h; ++y) std::memcpy(&pixels[std::size_t(y) * stride], alpha + std::size_t(y) * w, w);
        surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_A8, w, h, stride);
    }
    ~Atlas() { cairo_surface_destroy(surface); }
    Atlas(const Atlas &) = delete;
    Atlas &operator=(const Atlas &) = delete;
};

void drawLabel(cairo_t *cr, const Atlas &atlas, const diagramLabel &l)
{
    float x = float(l.at.z);
    if (l.align >= 0) x -= textWidth(float(l.size), l.text.c_str()) * (l.align == 0 ? 0.5f : 1.0f);
    std::vector<textGlyph> glyphs(l.text.size());
    const int n = textGlyphs(x, float(-l.at.ct), float(l.size), l.text.c_str(), glyphs.data(), int(glyphs.size()));
    source(cr, l.colour);
    for (int i = 0; i < n && i < int(glyphs.size()); ++i) {
        const textGlyph &g = glyphs[std::size_t(i)];
        cairo_save(cr);
        cairo_translate(cr, g.x, g.y);
        cairo_scale(cr, g.scale, g.scale);
        cairo_rectangle(cr, 0, 0, g.aw, g.ah);
        cairo_clip(cr);
        cairo_pattern_t *mask = cairo_pattern_create_for_surface(atlas.surface);
        cairo_matrix_t m;
        cairo_matrix_init_translate(&m, g.ax, g.ay);
        cairo_pattern_set_matrix(mask, &m);
        cairo_pattern_set_filter(mask, CAIRO_FILTER_GOOD);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
        cairo_restore(cr);
    }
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
        const Atlas atlas;
        for (const diagramLabel &l : d.labels) drawLabel(cr, atlas, l);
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
