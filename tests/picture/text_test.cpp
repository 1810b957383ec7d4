// Text over the picture on real Mesa: the ink lies where textWidth and the
// size say, scales with the size, a missing glyph still takes room, and
// every state the scene relies on comes back after textEnd.
#include "headless_gl.h"
#include "text.h"
#include "font_atlas.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int W = 400, H = 120;

struct Box {
    int x0 = W, y0 = H, x1 = -1, y1 = -1; // inclusive ink bounds; empty when x1 < x0
    bool empty() const { return x1 < x0; }
};

// Where a picture has any non-black pixel (rows of readPixels are top-down).
Box inkOf(const std::vector<std::uint8_t> &rgba)
{
    Box b;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::uint8_t *p = &rgba[4 * (std::size_t(y) * W + x)];
            if (p[0] + p[1] + p[2] == 0) continue;
            if (x < b.x0) b.x0 = x;
            if (x > b.x1) b.x1 = x;
            if (y < b.y0) b.y0 = y;
            if (y > b.y1) b.y1 = y;
        }
    return b;
}

class Text : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        glViewport(0, 0, W, H);
        glClearColor(0, 0, 0, 1);
    }
    Box draw(float x, float y, float size, const char *s)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        textBegin();
        const float white[4] = {1, 1, 1, 1};
        end = textDraw(x, y, size, white, s);
        textEnd();
        return inkOf(gl.readPixels());
    }
    HeadlessGL gl{W, H};
    float end = 0.0f;
};

TEST_F(Text, InkLiesInsideTheBoxItsMetricsGive)
{
    const char *s = "v = 0.50 c  \xCE\xB3 = 1.155";
    const Box b = draw(20.0f, 30.0f, 20.0f, s);
    ASSERT_FALSE(b.empty());
    const float w = textWidth(20.0f, s);
    EXPECT_FLOAT_EQ(end, 20.0f + w) << "the pen ends where the width says";
    EXPECT_GE(b.x0, 19);
    EXPECT_LE(b.x1, int(20.0f + w) + 1);
    EXPECT_GE(b.y0, 30 - 1);
    EXPECT_LE(b.y1, 30 + 20 + 1);
    EXPECT_GT(b.x1 - b.x0, int(0.8f * w)) << "most of the width carries ink";
}

// Small text reads the atlas's reduced levels; at a third of the atlas's
// size (the legend's and readout's text) that is the level of 4 x 4 texels,
// at a sixth 8 x 8. No block of such a level holds texels of two glyphs
// (with the empty texel each quad takes on every side), or a glyph would
// show a piece of its neighbour, as a K once showed the stem of the L.
TEST(FontAtlas, NoReducedLevelMixesTwoGlyphs)
{
    for (int block : {2, 4, 8}) {
        std::vector<int> owner(std::size_t(fontAtlasWidth / block) * std::size_t(fontAtlasHeight / block), -1);
        for (int i = 0; i < fontGlyphCount; ++i) {
            const fontGlyph &g = fontGlyphs[i];
            if (g.w == 0 || g.h == 0) continue;
            for (int by = (g.y - 1) / block; by <= (g.y + g.h) / block; ++by)
                for (int bx = (g.x - 1) / block; bx <= (g.x + g.w) / block; ++bx) {
                    int &o = owner[std::size_t(by) * std::size_t(fontAtlasWidth / block) + std::size_t(bx)];
                    EXPECT_TRUE(o == -1 || o == i) << "glyphs U+" << std::hex << fontGlyphs[o].code << " and U+"
                                                    << g.code << std::dec << " share a block of " << block;
                    o = i;
                }
        }
    }
}

TEST_F(Text, TwiceTheSizeIsTwiceAsWide)
{
    const Box small = draw(10.0f, 10.0f, 14.0f, "Frame at rest: World");
    const Box large = draw(10.0f, 10.0f, 28.0f, "Frame at rest: World");
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(large.empty());
    EXPECT_FLOAT_EQ(textWidth(28.0f, "Frame at rest: World"), 2.0f * textWidth(14.0f, "Frame at rest: World"));
    const double ratio = double(large.x1 - large.x0) / double(small.x1 - small.x0);
    EXPECT_NEAR(ratio, 2.0, 0.1);
}

TEST_F(Text, AGlyphTheAtlasLacksStillTakesRoom)
{
    // A CJK character is not in the atlas: it is drawn as '?'.
    EXPECT_FLOAT_EQ(textWidth(16.0f, "\xE6\xBC\xA2"), textWidth(16.0f, "?"));
    EXPECT_FLOAT_EQ(textWidth(16.0f, "\xFF"), textWidth(16.0f, "?")) << "a malformed byte";
    EXPECT_FALSE(draw(10.0f, 10.0f, 16.0f, "\xE6\xBC\xA2").empty());
}

TEST_F(Text, TheSceneStateComesBack)
{
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_FOG);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslated(1.0, 2.0, 3.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(30.0, 0.0, 1.0, 0.0);
    GLdouble projBefore[16], mvBefore[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projBefore);
    glGetDoublev(GL_MODELVIEW_MATRIX, mvBefore);

    draw(5.0f, 5.0f, 12.0f, "readout");

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = -1, mode = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(bound, 0) << "the scene's images would go into the atlas";
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLdouble proj[16], mv[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(proj[i], projBefore[i]) << "projection element " << i;
        EXPECT_EQ(mv[i], mvBefore[i]) << "modelview element " << i;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Text, RectanglesAndGradientsFillTheirBoxes)
{
    glClear(GL_COLOR_BUFFER_BIT);
    textBegin();
    const float red[4] = {1, 0, 0, 1}, blue[4] = {0, 0, 1, 1};
    textGradient(100.0f, 40.0f, 200.0f, 20.0f, red, blue);
    textEnd();
    const auto px = gl.readPixels();
    const Box b = inkOf(px);
    EXPECT_EQ(b.x0, 100);
    EXPECT_EQ(b.x1, 299);
    EXPECT_EQ(b.y0, 40);
    EXPECT_EQ(b.y1, 59);
    const std::uint8_t *left = &px[4 * (50 * W + 101)], *right = &px[4 * (50 * W + 298)];
    EXPECT_GT(left[0], 240);
    EXPECT_LT(left[2], 15);
    EXPECT_LT(right[0], 15);
    EXPECT_GT(right[2], 240);
}

// The atlas's texture carries every reduced level the driver's own mipmap
// generation makes of the atlas (GL_GENERATE_MIPMAP in the same context),
// texel for texel, down to 1 x 1: small text is drawn as it was when the
// driver made them, without its start-up cost.
TEST_F(Text, TheAtlasLevelsAreTheDriversOwn)
{
    textForgetContext(); // this test's context has no atlas yet
    textBegin();
    const float white[4] = {1, 1, 1, 1};
    textDraw(10.0f, 10.0f, 12.0f, white, "K");
    GLint atlas = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &atlas); // textDraw leaves the atlas bound
    textEnd();
    ASSERT_NE(atlas, 0);

    int w = 0, h = 0, em = 0, line = 0;
    const unsigned char *image = textAtlas(&w, &h, &em, &line);
    GLuint driver = 0;
    glGenTextures(1, &driver);
    glBindTexture(GL_TEXTURE_2D, driver);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, w, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, image);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    int levels = 0;
    for (int k = 0, lw = w, lh = h;; ++k) {
        std::vector<std::uint8_t> want(std::size_t(lw) * lh), got(want.size(), 0xA5);
        glBindTexture(GL_TEXTURE_2D, driver);
        glGetTexImage(GL_TEXTURE_2D, k, GL_ALPHA, GL_UNSIGNED_BYTE, want.data());
        glBindTexture(GL_TEXTURE_2D, GLuint(atlas));
        GLint gw = 0, gh = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, k, GL_TEXTURE_WIDTH, &gw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, k, GL_TEXTURE_HEIGHT, &gh);
        ASSERT_EQ(gw, lw) << "level " << k;
        ASSERT_EQ(gh, lh) << "level " << k;
        glGetTexImage(GL_TEXTURE_2D, k, GL_ALPHA, GL_UNSIGNED_BYTE, got.data());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < got.size(); ++i) differ += got[i] != want[i];
        EXPECT_EQ(differ, 0u) << "texels of level " << k << " (" << lw << " x " << lh << ") unlike the driver's";
        ++levels;
        if (lw == 1 && lh == 1) break;
        lw = lw > 1 ? lw / 2 : 1;
        lh = lh > 1 ? lh / 2 : 1;
    }
    EXPECT_GT(levels, 5) << "small text has levels to read";
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &driver);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
