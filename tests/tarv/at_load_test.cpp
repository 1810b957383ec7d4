// The library directly after load: a process of its own, so that nothing
// has touched the state yet. The tests run in the order written and each
// changes no more of the state than the ones after it can bear: the first
// three only read (vertex calls read the state and write none of it), the
// last one loads the identity but never calls tarvSetSpeed. (Under ctest
// each test runs in a fresh process anyway.)
#include "gl_recorder.h"
#include "tarv.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

const double kPoints[][3] = {{0, 0, 0}, {3, 4, 0}, {0, 0, -10}, {1e6, -2e6, 3e6}, {-1, 2.5, 7}};

// The effect switches start as the whole path, though the record is zero.
TEST(TarvAtLoad, EffectsAreTheDefaults)
{
    glrec::start();
    EXPECT_EQ(tarvGetEffects(), GLbitfield(TARV_CONTRACTION | TARV_LIGHT_DELAY | TARV_DOPPLER));
    EXPECT_EQ(tarvGetEffects(), GLbitfield(TARV_DEFAULT_EFFECTS));
    EXPECT_EQ(glrec::calls().size(), 0u);
}

TEST(TarvAtLoad, SpeedTimeAndEmissionTimesAreZero)
{
    glrec::start();
    EXPECT_TRUE(sameBits(tarvGetSpeed(), 0.0)) << tarvGetSpeed();
    EXPECT_TRUE(sameBits(tarvGetLocalTime(), 0.0)) << tarvGetLocalTime();
    for (const auto &p : kPoints) {
        SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]));
        const GLdouble dv[3] = {p[0], p[1], p[2]};
        const GLfloat fv[3] = {GLfloat(p[0]), GLfloat(p[1]), GLfloat(p[2])};
        // the zero model matrix puts every vertex at the origin: 0 - 0
        EXPECT_EQ(tarvVertexTime3d(p[0], p[1], p[2]), 0.0);
        EXPECT_EQ(tarvVertexTime3f(fv[0], fv[1], fv[2]), 0.0);
        EXPECT_EQ(tarvVertexTime3dv(dv), 0.0);
        EXPECT_EQ(tarvVertexTime3fv(fv), 0.0);
    }
    EXPECT_EQ(glrec::calls().size(), 0u);
}

// Before any set-up: model zero, speed, invGamma and bbM1 zero, materials
// black with face 0. No crash; what reaches OpenGL is the zero vector (z has
// no value: 0/0) and the three black materials with face 0.
TEST(TarvAtLoad, VertexBeforeAnySetupDoesNotCrash)
{
    glrec::start();
    tarvVertex3d(1, 2, 3);
    tarvVertex2f(-1, 5);
    tarvVertex4d(1, 1, 1, 1);
    tarvNormal3d(1, 2, 3); // zero normal matrix
    const auto &log = glrec::calls();
    ASSERT_EQ(log.size(), 13u);
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        const int pnames[3] = {GL_SPECULAR, GL_AMBIENT, GL_DIFFUSE};
        for (int k = 0; k < 3; ++k) {
            const auto &m = log[4 * v + k];
            ASSERT_EQ(m.name, "glMaterialfv");
            EXPECT_EQ(m.args[0], 0.0) << "face 0 until a material is set";
            EXPECT_EQ(m.args[1], double(pnames[k]));
            for (int i = 2; i < 6; ++i) EXPECT_EQ(m.args[i], 0.0);
        }
        const auto &vx = log[4 * v + 3];
        ASSERT_EQ(vx.name, "glVertex4dv");
        EXPECT_EQ(vx.args[0], 0.0);
        EXPECT_EQ(vx.args[1], 0.0);
        EXPECT_EQ(vx.args[3], 0.0);
    }
    EXPECT_EQ(log[12].name, "glNormal3dv");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(log[12].args[i], 0.0);
    // nothing was written
    EXPECT_EQ(tarvGetSpeed(), 0.0);
    EXPECT_EQ(tarvGetLocalTime(), 0.0);
    EXPECT_EQ(tarvVertexTime3d(3, 4, 0), 0.0);
}

// The identity loaded and the materials set, but no tarvSetSpeed:
// invGamma = bbM1 = 0, so step 4 divides by zero. x, y and w pass, z is not
// finite, the coloured materials turn white (NaN or infinite factor), and a
// later tarvSetSpeed puts everything right.
TEST(TarvAtLoad, VertexAfterIdentityBeforeSetSpeed)
{
    tarvLoadIdentity();
    EXPECT_EQ(tarvVertexTime3d(3, 4, 0), -5.0) << "0*0 + 0*0 - 5";
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat brown[4] = {0.8f, 0.5f, 0.3f, 0.5f};
    tarvMaterialfv(GL_FRONT, GL_SPECULAR, grey);
    tarvMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, brown);
    glrec::start();
    tarvVertex3d(0, 0, -10);
    tarvVertex3d(3, 4, 10);
    auto verts = glrec::named("glVertex4dv");
    auto mats = glrec::named("glMaterialfv");
    ASSERT_EQ(verts.size(), 2u);
    ASSERT_EQ(mats.size(), 6u);
    EXPECT_EQ(verts[1].args[0], 3.0);
    EXPECT_EQ(verts[1].args[1], 4.0);
    EXPECT_EQ(verts[1].args[3], 1.0);
    for (const auto &v : verts) EXPECT_FALSE(std::isfinite(v.args[2]));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("material call " + std::to_string(i));
        const auto &a = mats[i].args;
        if (i % 3 == 0) {
            EXPECT_EQ(a[2], 0.5);
        } else {
            EXPECT_EQ(a[2], 1.0);
            EXPECT_EQ(a[3], 1.0);
            EXPECT_EQ(a[4], 1.0);
            EXPECT_EQ(a[5], 0.5);
        }
    }
    EXPECT_EQ(tarvGetSpeed(), 0.0);

    tarvSetSpeed(0.5);
    tarvSetLocalTime(2.0);
    glrec::start();
    tarvVertex3d(0, 0, -10);
    verts = glrec::named("glVertex4dv");
    ASSERT_EQ(verts.size(), 1u);
    EXPECT_NEAR(verts[0].args[2], -15.320508, 1e-6);
}

} // namespace
