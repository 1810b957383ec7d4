// libtarv with a real driver: a Mesa context on EGL's surfaceless platform
// (HeadlessGL), a perspective projection, lighting, and one triangle sent
// through tarvVertex3f at speed 0 and at speed 0.9. The pixels must show
// the triangle, and the picture at 0.9 must differ from the one at rest
// (farther away, so smaller, and Doppler-shifted to white).
//
// A second picture shows a square at right angles to the motion in the
// stated and in the exact Doppler factor.
//
// No recorder here: every call goes to libGL. Without EGL the test fails.
#include "headless_gl.h"
#include "tarv.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 64;

struct Picture {
    std::vector<std::uint8_t> rgba; // top row first
    std::uint8_t at(int x, int y, int c) const { return rgba[(std::size_t(y) * kSize + x) * 4 + c]; }
    bool isClear(int x, int y) const { return at(x, y, 0) == 0 && at(x, y, 1) == 0 && at(x, y, 2) == 0; }
    int covered() const
    {
        int n = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) n += !isClear(x, y);
        return n;
    }
};

class TarvRealGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        gl = std::make_unique<HeadlessGL>(kSize, kSize);
        ASSERT_TRUE(gl->ok()) << "no OpenGL context through EGL: " << gl->error();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60.0, 1.0, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0); // white, shining along -z
        const GLfloat shininess = 10.0f;
        glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &shininess);
        glClearColor(0, 0, 0, 1);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    Picture draw(double beta)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        tarvLoadIdentity();
        tarvSetSpeed(beta);
        tarvSetLocalTime(0.0);
        tarvSetDoppler(1);
        const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat col[4] = {0.8f, 0.5f, 0.3f, 1.0f};
        tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, col);
        glBegin(GL_TRIANGLES);
        tarvNormal3f(0, 0, 1);
        tarvVertex3f(-1.5f, -1.0f, -3.0f);
        tarvVertex3f(1.5f, -1.0f, -3.0f);
        tarvVertex3f(0.0f, 1.5f, -3.0f);
        glEnd();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return Picture{gl->readPixels()};
    }

    std::unique_ptr<HeadlessGL> gl;
};

TEST_F(TarvRealGL, TriangleIsDrawnAndChangesWithSpeed)
{
    const Picture rest = draw(0.0);
    const int c = kSize / 2;
    // the triangle covers the centre, not the corners
    EXPECT_FALSE(rest.isClear(c, c + 4)) << "nothing drawn at the centre";
    EXPECT_TRUE(rest.isClear(1, 1));
    EXPECT_TRUE(rest.isClear(kSize - 2, 1));
    EXPECT_GT(rest.covered(), kSize * kSize / 10);
    // at rest the colour is the lit (0.8, 0.5, 0.3): red > green > blue
    const int r0 = rest.at(c, c + 4, 0), g0 = rest.at(c, c + 4, 1), b0 = rest.at(c, c + 4, 2);
    EXPECT_GT(r0, g0 + 20);
    EXPECT_GT(g0, b0 + 20);

    const Picture fast = draw(0.9);
    // seen ahead at 0.9 the triangle is about 4.4 times as far: smaller
    EXPECT_FALSE(fast.isClear(c, c + 1)) << "nothing drawn at the centre at 0.9";
    EXPECT_LT(fast.covered() * 4, rest.covered()) << "rest " << rest.covered() << " fast " << fast.covered();
    // and D = gamma (1 + beta) = 4.36 shifts the colour out of the band: white
    const int r1 = fast.at(c, c + 1, 0), g1 = fast.at(c, c + 1, 1), b1 = fast.at(c, c + 1, 2);
    EXPECT_NEAR(r1, g1, 3);
    EXPECT_NEAR(g1, b1, 3);
    EXPECT_GT(b1, b0 + 50);
    EXPECT_NE(rest.rgba, fast.rgba);

    // back at rest the first picture comes again: nothing stuck in the state
    const Picture again = draw(0.0);
    EXPECT_EQ(again.rgba, rest.rgba);
}

// A green square at right angles to the motion, seen at 0.5 c. The view is
// turned to look along -x, where the square stands, and the local time is
// chosen so that the light from its centre left it from z = 0 (the drawn
// position at right angles). The stated factor, gamma = 1.15, turns the
// green towards blue; the exact factor, 1/gamma = 0.87, turns it towards red.
// Lighting does the rest on the driver, as in the program.
class TarvRealGLSideways : public TarvRealGL {
protected:
    Picture drawSideways(double beta, GLbitfield effects)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(-90.0, 0.0, 1.0, 0.0); // (-5, 0, 0) comes to (0, 0, -5)
        tarvSetEffects(effects);
        tarvLoadIdentity();
        tarvSetSpeed(beta);
        tarvSetLocalTime(5.0); // beta*ct = beta*5: the centre's light left from z = 0
        tarvSetDoppler(1);
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
        tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, green);
        glBegin(GL_QUADS);
        tarvNormal3f(1, 0, 0); // towards the observer
        tarvVertex3f(-5.0f, -1.0f, -1.0f);
        tarvVertex3f(-5.0f, -1.0f, 1.0f);
        tarvVertex3f(-5.0f, 1.0f, 1.0f);
        tarvVertex3f(-5.0f, 1.0f, -1.0f);
        glEnd();
        tarvSetEffects(TARV_DEFAULT_EFFECTS);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return Picture{gl->readPixels()};
    }
};

TEST_F(TarvRealGLSideways, ExactFactorTurnsASidewaysColourRedStatedTurnsItBlue)
{
    const int c = kSize / 2;
    const Picture rest = drawSideways(0.0, TARV_DEFAULT_EFFECTS);
    ASSERT_FALSE(rest.isClear(c, c)) << "the square is not in view";
    EXPECT_GT(rest.at(c, c, 1), 200);
    EXPECT_LT(rest.at(c, c, 0), 10);
    EXPECT_LT(rest.at(c, c, 2), 10);

    const Picture stated = drawSideways(0.5, TARV_DEFAULT_EFFECTS);
    const Picture exact = drawSideways(0.5, TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER);
    ASSERT_FALSE(stated.isClear(c, c));
    ASSERT_FALSE(exact.isClear(c, c));
    // the same square in the same place: only the colour differs
    EXPECT_EQ(stated.covered(), exact.covered());
    // The corners are seen about 10 degrees off the right angle, so the
    // centre is a blend of theirs: about (0.05, 0.5, 0.8) for the stated
    // factor and (0.75, 0.75, 0) for the exact one.
    EXPECT_GT(stated.at(c, c, 2), stated.at(c, c, 0) + 150) << "stated: towards blue";
    EXPECT_GT(exact.at(c, c, 0), exact.at(c, c, 2) + 150) << "exact: towards red";
    // and so over the whole square
    int bluer = 0, redder = 0, both = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (stated.isClear(x, y) || exact.isClear(x, y)) continue;
            ++both;
            bluer += stated.at(x, y, 2) > stated.at(x, y, 0);
            redder += exact.at(x, y, 0) > exact.at(x, y, 2);
        }
    EXPECT_GT(both, kSize * kSize / 50);
    EXPECT_EQ(bluer, both);
    EXPECT_EQ(redder, both);
}

} // namespace
