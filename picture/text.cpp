// Text over the picture: glyph quads from the build-time atlas, one
// texture object per context, drawn in window pixels.
#include "text.h"
#include "text_metrics.h"

#include "font_atlas.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

using textMetrics::glyphOf;
using textMetrics::nextCode;

namespace {

GLuint atlasTexture = 0;

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The half of a and b as Mesa's software rasteriser filters 8-bit texels
// at the midpoint between two: the weight 128 of 256, rounded, shifted.
int halfway(int a, int b) { return a + (((b - a) * 128 + 128) >> 8); }

// The next level of a w x h alpha image (both powers of two): each texel
// the bilinear sample at the centre of the four below it, across and then
// down, as the driver's own mipmap generation gives it.
std::vector<std::uint8_t> reducedLevel(const std::vector<std::uint8_t> &image, int w, int h)
{
    const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    std::vector<std::uint8_t> out(std::size_t(nw) * std::size_t(nh));
    for (int y = 0; y < nh; ++y) {
        const std::uint8_t *top = &image[std::size_t(h > 1 ? 2 * y : y) * std::size_t(w)];
        const std::uint8_t *bottom = &image[std::size_t(h > 1 ? 2 * y + 1 : y) * std::size_t(w)];
        for (int x = 0; x < nw; ++x) {
            const int x0 = w > 1 ? 2 * x : x, x1 = w > 1 ? 2 * x + 1 : x;
            out[std::size_t(y) * std::size_t(nw) + std::size_t(x)] =
                std::uint8_t(halfway(halfway(top[x0], top[x1]), halfway(bottom[x0], bottom[x1])));
        }
    }
    return out;
}

void makeAtlasTexture()
{
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    // Small text is the atlas shrunk several times: without the reduced
    // levels thin strokes would fall between the samples.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int w = fontAtlasWidth, h = fontAtlasHeight;
    if (!powerOfTwo(w) || !powerOfTwo(h)) {
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, fontAtlas);
        return;
    }
    // The reduced levels are made here, the very texels of the driver's
    // GL_GENERATE_MIPMAP: Mesa makes them with a blit whose program it
    // compiles afresh in every process, a tenth of a second of the start.
    std::vector<std::uint8_t> level(fontAtlas, fontAtlas + std::size_t(w) * std::size_t(h));
    for (int k = 0;; ++k) {
        glTexImage2D(GL_TEXTURE_2D, k, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        level = reducedLevel(level, w, h);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

// Quads from arrays in one call, as the scene is drawn: corners (x, y),
// and per corner a texture coordinate or a colour where given.
void drawQuads(const std::vector<GLfloat> &xy, const GLfloat *st, const GLfloat *rgba)
{
    if (xy.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    if (st) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, st);
    }
    if (rgba) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, rgba);
    }
    glDrawArrays(GL_QUADS, 0, GLsizei(xy.size() / 2));
    if (rgba) glDisableClientState(GL_COLOR_ARRAY);
    if (st) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace

extern "C" {

void textForgetContext(void) { atlasTexture = 0; }

void textBegin(void)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, vp[2], vp[3], 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void textEnd(void)
{
    // The scene re-specifies its images into whatever texture is bound:
    // that must be the default texture again, never the atlas.
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
}

void textRect(float x, float y, float w, float h, const float rgba[4])
{
    textGradient(x, y, w, h, rgba, rgba);
}

void textGradient(float x, float y, float w, float h, const float left[4], const float right[4])
{
    const std::vector<GLfloat> xy = {x, y, x, y + h, x + w, y + h, x + w, y};
    GLfloat rgba[16];
    for (int i = 0; i < 4; ++i) {
        rgba[i] = rgba[4 + i] = left[i];
        rgba[8 + i] = rgba[12 + i] = right[i];
    }
    drawQuads(xy, nullptr, rgba);
    // The colour the last corner leaves current, as a glColor call would.
    glColor4fv(right);
}

float textDraw(float x, float y, float size, const float rgba[4], const char *utf8)
{
    if (atlasTexture == 0) makeAtlasTexture();
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glEnable(GL_TEXTURE_2D);
    glColor4fv(rgba);
    const float scale = size / float(fontLineHeight);
    const float baseline = y + float(fontAscender) * scale;
    const float iw = 1.0f / float(fontAtlasWidth), ih = 1.0f / float(fontAtlasHeight);
    std::vector<GLfloat> xy, st;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8); *s;) {
        const fontGlyph *g = glyphOf(nextCode(s));
        if (!g) continue;
        if (g->w > 0 && g->h > 0) {
            // One empty texel more on every side: a quad that small text
            // shrinks below a pixel would otherwise fall between the pixel
            // centres and leave no trace.
            const float x0 = x + float(g->left - 1) * scale, y0 = baseline - float(g->top + 1) * scale;
            const float x1 = x0 + float(g->w + 2) * scale, y1 = y0 + float(g->h + 2) * scale;
            const float s0 = float(g->x - 1) * iw, t0 = float(g->y - 1) * ih;
            const float s1 = float(g->x + g->w + 1) * iw, t1 = float(g->y + g->h + 1) * ih;
            xy.insert(xy.end(), {x0, y0, x0, y1, x1, y1, x1, y0});
            st.insert(st.end(), {s0, t0, s0, t1, s1, t1, s1, t0});
        }
        x += float(g->advance) * scale;
    }
    drawQuads(xy, st.data(), nullptr);
    glDisable(GL_TEXTURE_2D);
    return x;
}

} // extern "C"
