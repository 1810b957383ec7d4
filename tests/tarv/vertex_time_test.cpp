// Emission-time values. (The values directly after load are in
// at_load_test.cpp, which runs in a process of its own.)
#include "tarv_test_support.h"

namespace {

using tt::PrintTo;
using tt::Tarv;

struct TimeCase {
    const char *name;
    double beta, ct;
    // Moves the point before the time is worked out: in the last row the origin goes to (3, 4, 0),
    // so its distance is 5 and its z is 0.
    double translate[3]; // applied after tarvLoadIdentity
    double in[3];
    double want;
};
// Each value is beta * z + ct * sqrt(1 - beta^2) - r, with r the distance after the model matrix.
// Time zero and negative times are ordinary results, as in -3.5 - 2 = -5.5.
const TimeCase kTimes[] = {
    {"rest_3_4_0", 0.0, 10.0, {0, 0, 0}, {3, 4, 0}, 5.0},                 // 10 - 5
    {"point6_behind", 0.6, 10.0, {0, 0, 0}, {0, 0, 5}, 6.0},              // 3 + 8 - 5
    {"point6_ahead", 0.6, 10.0, {0, 0, 0}, {0, 0, -5}, 0.0},              // -3 + 8 - 5
    {"minus_point6_ahead", -0.6, 10.0, {0, 0, 0}, {0, 0, -5}, 6.0},       // 3 + 8 - 5
    {"rest_negative_time", 0.0, -3.5, {0, 0, 0}, {0, 0, 2}, -5.5},
    {"rest_origin", 0.0, 7.0, {0, 0, 0}, {0, 0, 0}, 7.0},
    {"translated_camera", 0.0, 10.0, {0, 0, -5}, {0, 0, 0}, 5.0},
    {"point6_translated", 0.6, 10.0, {3, 4, 0}, {0, 0, 0}, 3.0},           // 0 + 8 - 5
};
class TarvVertexTime : public Tarv, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TarvVertexTime, IsBetaZPlusCtInvGammaMinusR)
{
    const auto &p = GetParam();
    speed(p.beta);
    localTime(p.ct);
    translate(p.translate[0], p.translate[1], p.translate[2]);
    // Starting the recording right before the query lets the last check prove that the query
    // itself makes no recorded call.
    glrec::start();
    const double t = tarvVertexTime3d(p.in[0], p.in[1], p.in[2]);
    EXPECT_NEAR(t, p.want, 1e-12);
    EXPECT_SAME_BITS(t, expectedTime(p.in[0], p.in[1], p.in[2]));
    EXPECT_EQ(glrec::calls().size(), 0u) << "emits nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvVertexTime, ::testing::ValuesIn(kTimes),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Tarv, VertexTimeUsesTheModelMatrix)
{
    speed(0.3);
    localTime(4.0);
    translate(0, 0, -5);
    // Both ways of reaching z = -5 give -1.5 + 3.815757 - 5 = -2.684243, and must do so to the
    // last bit.
    const double a = tarvVertexTime3d(0, 0, 0);
    identity();
    const double b = tarvVertexTime3d(0, 0, -5);
    EXPECT_SAME_BITS(a, b);
    // Rotation and uneven scaling fill more of the matrix than a translation does; there is no
    // hand-made number for this, so the reference computes it.
    rotate(0.5, 1, 2, 3);
    scale(2, 1, 0.5);
    EXPECT_SAME_BITS(tarvVertexTime3d(1, -2, 3), expectedTime(1, -2, 3));
}

// Changes one piece of state at a time for the same point: 10 - 5 = 5, then 20 - 5 = 15, then 16 -
// 5 = 11. A value kept from an earlier query would fail at the next step.
TEST_F(Tarv, VertexTimeFollowsTheStateOfTheMoment)
{
    speed(0.0);
    localTime(10.0);
    EXPECT_EQ(tarvVertexTime3d(3, 4, 0), 5.0);
    localTime(20.0);
    EXPECT_EQ(tarvVertexTime3d(3, 4, 0), 15.0);
    speed(0.6);
    EXPECT_NEAR(tarvVertexTime3d(3, 4, 0), 20 * 0.8 - 5, 1e-12);
    // The point becomes (3, 4, 1), so beta * z adds 0.6 and the distance grows to sqrt(26), about
    // 11.50098 in all.
    translate(0, 0, 1);
    EXPECT_NEAR(tarvVertexTime3d(3, 4, 0), 0.6 + 16 - std::sqrt(26.0), 1e-12);
}

// A query between two vertices changes neither the state nor the next vertex.
TEST_F(Tarv, QueryBetweenVerticesChangesNothing)
{
    speed(0.5);
    localTime(2.0);
    rotate(0.3, 0, 1, 0);
    const GLfloat c[4] = {0.8f, 0.5f, 0.3f, 1.0f};
    // With a material set, the logs compared below cover the colours sent with the vertices and
    // not just the positions.
    material(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, c);
    glrec::start();
    tarvVertex3d(1, 2, -3);
    tarvVertex3d(-1, 0.5, 4);
    // Plain auto makes a copy, which the second recording cannot overwrite.
    const auto without = glrec::calls();
    glrec::start();
    tarvVertex3d(1, 2, -3);
    (void)tarvVertexTime3d(7, 8, 9);
    (void)tarvVertexTime3fv(std::array<GLfloat, 3>{1, 1, 1}.data());
    tarvVertex3d(-1, 0.5, 4);
    tt::expectSameLogs(glrec::calls(), without);
    EXPECT_EQ(tarvGetSpeed(), 0.5);
    EXPECT_EQ(tarvGetLocalTime(), 2.0);
}

// The f and v forms give exactly what the 3d form gives for representable values.
TEST_F(Tarv, AllFormsAgreeExactly)
{
    // Widening a float to double is exact, so even 0.1f reaches the d form as the very value the f
    // form receives.
    const float pts[][3] = {{3, 4, 0}, {0.5f, -0.25f, 7.75f}, {-1e-3f, 1e3f, 0.1f}, {0, 0, 0}};
    for (double b : {0.0, 0.6, -0.9})
        for (const auto &p : pts) {
            speed(b);
            localTime(3.25);
            // State and matrix are set before the first query of a pass and left alone until its
            // end, so every form sees the same ones.
            translate(0.1, 0.2, 0.3);
            const double d = tarvVertexTime3d(p[0], p[1], p[2]);
            const GLdouble dv[3] = {p[0], p[1], p[2]};
            EXPECT_SAME_BITS(tarvVertexTime3f(p[0], p[1], p[2]), d);
            EXPECT_SAME_BITS(tarvVertexTime3dv(dv), d);
            EXPECT_SAME_BITS(tarvVertexTime3fv(p), d);
            EXPECT_SAME_BITS(d, expectedTime(p[0], p[1], p[2]));
        }
}

} // namespace
