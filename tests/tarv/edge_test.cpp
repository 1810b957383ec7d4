// The degenerate cases: |beta| >= 1, a vertex at the observer's position,
// a rotation about the zero axis. None may crash or corrupt the state; the
// library documents what it then does (non-finite coordinates, colour white
// for a NaN Doppler factor, zero axis ignored).
// The vertex before any tarvSetSpeed is in at_load_test.cpp.
#include "tarv_test_support.h"

namespace {

using tt::PrintTo;
using tt::Tarv;

void setColours(Tarv &t)
{
    const GLfloat s[4] = {0.5f, 0.5f, 0.5f, 0.75f};  // grey: never shifted
    const GLfloat a[4] = {0.8f, 0.5f, 0.3f, 0.5f};
    const GLfloat d[4] = {0.1f, 0.6f, 0.1f, 0.25f};
    t.material(GL_FRONT, GL_SPECULAR, s);
    t.material(GL_BACK, GL_AMBIENT, a);
    t.material(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
}

// After any of these, the ordinary worked example must come out exactly.
void expectStateIntact(Tarv &t)
{
    t.speed(0.5);
    t.localTime(2.0);
    t.identity();
    auto v = t.emit3(0, 0, -10);
    EXPECT_NEAR(v.v[2], -15.320508, 1e-6);
    tt::expectSameVertex(v, t.expected(0, 0, -10));
    auto w = t.emit3(3, 4, 10);
    EXPECT_NEAR(w.v[2], 5.822781, 1e-6);
    tt::expectSameVertex(w, t.expected(3, 4, 10));
}

// ------------------------------------------------------------ |beta| >= 1

struct SpeedCase {
    const char *name;
    double beta, ct;
};
const SpeedCase kBad[] = {
    {"one", 1.0, 2.0},          {"minus_one", -1.0, 2.0},      {"one_time_zero", 1.0, 0.0},
    {"one_negative_time", 1.0, -2.0}, {"one_and_a_half", 1.5, 2.0}, {"minus_two", -2.0, 0.0},
    {"infinite", INFINITY, 1.0}, {"nan", NAN, 1.0},
};
class TarvSpeedOutOfRange : public Tarv, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(TarvSpeedOutOfRange, NoCrashColoursWhiteStateIntact)
{
    const auto &p = GetParam();
    setColours(*this);
    tarvSetSpeed(p.beta);
    tarvSetLocalTime(p.ct);
    glrec::start();
    const double pts[][3] = {{0, 0, -10}, {3, 4, 10}, {1, 0, 0}, {0, 0, 0}};
    for (const auto &q : pts) tarvVertex3d(q[0], q[1], q[2]);
    (void)tarvVertexTime3d(1, 2, 3);
    tarvNormal3d(0, 1, 0);
    auto vs = tt::recordedVertices();
    ASSERT_EQ(vs.size(), 4u);
    for (std::size_t i = 0; i < vs.size(); ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        const auto &v = vs[i];
        // x, y and w come from the model matrix alone
        EXPECT_EQ(v.v[0], pts[i][0]);
        EXPECT_EQ(v.v[1], pts[i][1]);
        EXPECT_EQ(v.v[3], 1.0);
        // the grey passes, the coloured materials have no defined shift: white
        EXPECT_EQ(v.m[0].rgba, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.75f}));
        EXPECT_TRUE(tt::isWhite(v.m[1].rgba));
        EXPECT_TRUE(tt::isWhite(v.m[2].rgba));
        EXPECT_EQ(v.m[1].rgba[3], 0.5f);
        EXPECT_EQ(v.m[2].rgba[3], 0.25f);
        EXPECT_EQ(v.m[1].face, GL_BACK);
    }
    EXPECT_FALSE(std::isfinite(vs[0].v[2])) << "z has no defined value at |beta| >= 1";
    // the normal path is not affected by the speed
    auto n = tt::recordedNormals();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0], (std::array<double, 3>{0, 1, 0}));
    // the stored speed is what was set, and nothing else was harmed
    EXPECT_SAME_BITS(tarvGetSpeed(), p.beta);
    EXPECT_EQ(tarvGetLocalTime(), p.ct);
    expectStateIntact(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvSpeedOutOfRange, ::testing::ValuesIn(kBad),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ at the observer

struct OriginCase {
    const char *name;
    double beta, ct;
    double translate[3];
    double in[3];
};
const OriginCase kOrigin[] = {
    {"rest", 0.0, 0.0, {0, 0, 0}, {0, 0, 0}},
    {"moving", 0.5, 0.0, {0, 0, 0}, {0, 0, 0}},
    {"moving_negative", -0.9, 0.0, {0, 0, 0}, {0, 0, 0}},
    {"camera_on_the_vertex", 0.3, 0.0, {-1, 2, -3}, {1, -2, 3}},
    {"rest_later_time", 0.0, 42.0, {0, 0, 0}, {0, 0, 0}},
};
class TarvAtObserver : public Tarv, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(TarvAtObserver, StaysAtOriginColoursWhiteGreysKept)
{
    const auto &p = GetParam();
    setColours(*this);
    speed(p.beta);
    localTime(p.ct);
    translate(p.translate[0], p.translate[1], p.translate[2]);
    auto v = emit3(p.in[0], p.in[1], p.in[2]);
    EXPECT_EQ(v.v[0], 0.0);
    EXPECT_EQ(v.v[1], 0.0);
    EXPECT_EQ(v.v[2], 0.0);
    EXPECT_EQ(v.v[3], 1.0);
    // D = 0/0: no direction, no colour; the library draws it white
    EXPECT_EQ(v.m[0].rgba, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.75f}));
    EXPECT_TRUE(tt::isWhite(v.m[1].rgba));
    EXPECT_TRUE(tt::isWhite(v.m[2].rgba));
    EXPECT_EQ(v.m[1].rgba[3], 0.5f);
    EXPECT_EQ(v.m[2].rgba[3], 0.25f);
    // the next vertex elsewhere is shifted as usual
    auto w = emit3(p.in[0], p.in[1], p.in[2] - 5);
    tt::expectSameVertex(w, expected(p.in[0], p.in[1], p.in[2] - 5));
    EXPECT_FALSE(tt::isWhite(w.m[1].rgba) && p.beta == 0.0);
    expectStateIntact(*this);
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvAtObserver, ::testing::ValuesIn(kOrigin),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ zero axis

TEST_F(Tarv, RotationAboutTheZeroAxisLeavesBothMatrices)
{
    translate(1, 2, 3);
    rotate(0.4, 0, 1, 0);
    auto m0 = readModel();
    auto n0 = readNormalMatrix();
    for (double a : {0.0, 1.0, -2.5, 90.0}) {
        tarvRotated(a, 0, 0, 0);
        tarvRotatef(float(a), 0, 0, 0);
        tarvRotated(a, -0.0, 0.0, -0.0);
    }
    auto m1 = readModel();
    auto n1 = readNormalMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isfinite(m1[i])) << "model[" << i << "]";
        EXPECT_SAME_BITS(m1[i], m0[i]);
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(std::isfinite(n1[i])) << "nModel[" << i << "]";
        EXPECT_SAME_BITS(n1[i], n0[i]);
    }
}

// Later normal calls are still right after a zero-axis rotation, also once
// the matrices were reset and turned again.
TEST_F(Tarv, NormalsCorrectAfterZeroAxisRotation)
{
    tarvRotated(1.0, 0, 0, 0);
    glrec::start();
    tarvNormal3d(1, 2, 3);
    auto n = tt::recordedNormals();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0], (std::array<double, 3>{1, 2, 3}));

    rotate(tt::kPi / 2, 0, 0, 1);
    tarvRotated(0.7, 0, 0, 0);
    glrec::start();
    tarvNormal3d(1, 0, 0);
    n = tt::recordedNormals();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_NEAR(n[0][0], 0, 1e-15);
    EXPECT_NEAR(n[0][1], 1, 1e-15);
    EXPECT_NEAR(n[0][2], 0, 1e-15);
    auto want = expectedNormal(1, 0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_SAME_BITS(n[0][i], want[i]);

    identity();
    tarvRotatef(2.0f, 0, 0, 0);
    rotate(tt::kPi, 1, 0, 0);
    glrec::start();
    tarvNormal3d(0, 1, 0);
    n = tt::recordedNormals();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_NEAR(n[0][1], -1, 1e-15);
    // and the vertices, speed and time are as they were
    speed(0.5);
    localTime(2.0);
    tt::expectSameVertex(emit3(1, 2, -3), expected(1, 2, -3));
}

} // namespace
