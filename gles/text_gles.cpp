// text.h over OpenGL ES 3.0: the words and flat shapes over the picture
// drawn as the desktop's text.cpp draws them, quads of the build-time atlas
// (its reduced levels made by the context, as the desktop's are) in window
// pixels through glOrtho's matrix in float, blended over the scene.
#include "text.h"
#include "font_levels.h"
#include "text_metrics.h"

#include "font_atlas.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using textMetrics::glyphOf;
using textMetrics::nextCode;

namespace {

const char *const textVertex = R"(#version 300 es
layout(location = 0) in vec2 corner;
layout(location = 1) in vec2 atlasCoord;
layout(location = 2) in vec4 colour;
uniform mat4 projection;
out vec2 st;
out vec4 tint;
void main()
{
    gl_Position = projection * vec4(corner, 0.0, 1.0);
    st = atlasCoord;
    tint = colour;
}
)";
// The fixed pipeline's modulation of an alpha texture: the colour's own
// red, green and blue, its alpha times the texel's.
const char *const textFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D atlas;
uniform bool textured;
in vec2 st;
in vec4 tint;
out vec4 fragColour;
void main()
{
    fragColour = tint;
    if (textured) fragColour.a = tint.a * texture(atlas, st).a;
}
)";

enum { cornerSlot = 0, atlasSlot = 1, colourSlot = 2 };

GLuint program = 0, atlasTexture = 0, buffers[3];
GLint projectionAt = -1, texturedAt = -1;

GLuint compile(GLenum kind, const char *source)
{
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

void makeProgram()
{
    program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, textVertex), fs = compile(GL_FRAGMENT_SHADER, textFragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    projectionAt = glGetUniformLocation(program, "projection");
    texturedAt = glGetUniformLocation(program, "textured");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "atlas"), 0);
    glGenBuffers(3, buffers);
}

void makeAtlasTexture()
{
    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The desktop's very levels (the atlas is a power of two both ways).
    int w = fontAtlasWidth, h = fontAtlasHeight;
    std::vector<std::uint8_t> level(fontAtlas, fontAtlas + std::size_t(w) * std::size_t(h));
    for (int k = 0;; ++k) {
        glTexImage2D(GL_TEXTURE_2D, k, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        level = fontReducedLevel(level, w, h);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
}

// Quads (four corners each, as GL_QUADS takes them) cut into the two
// triangles the desktop's rasteriser draws of each: corners 0 1 3 and 1 2 3.
template <int N> void spread(const std::vector<GLfloat> &quads, std::vector<GLfloat> &out)
{
    static const int order[6] = {0, 1, 3, 1, 2, 3};
    for (std::size_t q = 0; q + 4 * N <= quads.size(); q += 4 * N)
        for (int k : order) out.insert(out.end(), quads.begin() + q + k * N, quads.begin() + q + (k + 1) * N);
}

GLfloat currentColour[4] = {1, 1, 1, 1};

void drawQuads(const std::vector<GLfloat> &xy, const std::vector<GLfloat> *st, const std::vector<GLfloat> *rgba)
{
    if (xy.empty()) return;
    auto feed = [](int slot, int size, const std::vector<GLfloat> &quads, int n) {
        std::vector<GLfloat> v;
        if (n == 2)
            spread<2>(quads, v);
        else
            spread<4>(quads, v);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[slot]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(GLfloat)), v.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    feed(cornerSlot, 2, xy, 2);
    if (st) {
        feed(atlasSlot, 2, *st, 2);
    } else {
        glDisableVertexAttribArray(atlasSlot);
        glVertexAttrib4f(atlasSlot, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    if (rgba) {
        feed(colourSlot, 4, *rgba, 4);
    } else {
        glDisableVertexAttribArray(colourSlot);
        glVertexAttrib4fv(colourSlot, currentColour);
    }
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(xy.size() / 8 * 6));
    for (int slot : {cornerSlot, atlasSlot, colourSlot}) glDisableVertexAttribArray(slot);
}

} // namespace

extern "C" {

void textForgetContext(void) { program = atlasTexture = 0; }

void textBegin(void)
{
    if (!program) makeProgram();
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // glOrtho(0, width, height, 0, -1, 1) as Mesa keeps it, in float.
    const GLfloat left = 0.0f, right = GLfloat(vp[2]), bottom = GLfloat(vp[3]), top = 0.0f, nearZ = -1.0f, farZ = 1.0f;
    GLfloat m[16] = {};
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (farZ - nearZ);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(farZ + nearZ) / (farZ - nearZ);
    m[15] = 1.0f;
    glUseProgram(program);
    glUniformMatrix4fv(projectionAt, 1, GL_FALSE, m);
    glUniform1i(texturedAt, 0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void textEnd(void)
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

void textRect(float x, float y, float w, float h, const float rgba[4]) { textGradient(x, y, w, h, rgba, rgba); }

void textGradient(float x, float y, float w, float h, const float left[4], const float right[4])
{
    const std::vector<GLfloat> xy = {x, y, x, y + h, x + w, y + h, x + w, y};
    std::vector<GLfloat> rgba(16);
    for (int i = 0; i < 4; ++i) {
        rgba[std::size_t(i)] = rgba[std::size_t(4 + i)] = left[i];
        rgba[std::size_t(8 + i)] = rgba[std::size_t(12 + i)] = right[i];
    }
    drawQuads(xy, nullptr, &rgba);
    std::copy(right, right + 4, currentColour);
}

float textDraw(float x, float y, float size, const float rgba[4], const char *utf8)
{
    if (atlasTexture == 0) makeAtlasTexture();
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glUniform1i(texturedAt, 1);
    std::copy(rgba, rgba + 4, currentColour);
    const float scale = size / float(fontLineHeight);
    const float baseline = y + float(fontAscender) * scale;
    const float iw = 1.0f / float(fontAtlasWidth), ih = 1.0f / float(fontAtlasHeight);
    std::vector<GLfloat> xy, st;
    for (const unsigned char *s = reinterpret_cast<const unsigned char *>(utf8); *s;) {
        const fontGlyph *g = glyphOf(nextCode(s));
        if (!g) continue;
        if (g->w > 0 && g->h > 0) {
            // The desktop's quads, with their empty texel round each glyph.
            const float x0 = x + float(g->left - 1) * scale, y0 = baseline - float(g->top + 1) * scale;
            const float x1 = x0 + float(g->w + 2) * scale, y1 = y0 + float(g->h + 2) * scale;
            const float s0 = float(g->x - 1) * iw, t0 = float(g->y - 1) * ih;
            const float s1 = float(g->x + g->w + 1) * iw, t1 = float(g->y + g->h + 1) * ih;
            xy.insert(xy.end(), {x0, y0, x0, y1, x1, y1, x1, y0});
            st.insert(st.end(), {s0, t0, s0, t1, s1, t1, s1, t0});
        }
        x += float(g->advance) * scale;
    }
    drawQuads(xy, &st, nullptr);
    glUniform1i(texturedAt, 0);
    return x;
}

void textHatch(float x, float y, float w, float h, const float white[4], const float stripeColour[4])
{
    textRect(x, y, w, h, white);
    GLint vp[4], box[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    GLint x0 = vp[0] + GLint(std::lround(x)), y0 = vp[1] + vp[3] - GLint(std::lround(y + h));
    GLint x1 = x0 + GLint(std::lround(w)), y1 = y0 + GLint(std::lround(h));
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    if (scissored) {
        x0 = std::max(x0, box[0]), y0 = std::max(y0, box[1]);
        x1 = std::min(x1, box[0] + box[2]), y1 = std::min(y1, box[1] + box[3]);
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    const float step = std::max(3.0f, h / 3.0f), stripe = std::max(1.0f, step * 0.35f);
    std::copy(stripeColour, stripeColour + 4, currentColour);
    std::vector<GLfloat> xy;
    for (float s = -h; s < w; s += step)
        xy.insert(xy.end(), {x + s, y + h, x + s + stripe, y + h, x + s + stripe + h, y, x + s + h, y});
    drawQuads(xy, nullptr, nullptr);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissored) glDisable(GL_SCISSOR_TEST);
}

} // extern "C"
