// Clocks of the moving frame, judged by independent constructions: the
// emission event found by bisection on the eye's past light cone, the clock
// by the Lorentz transformation of that event, the rate at which the eye
// sees it tick by differencing its readings, and the seen position against
// the vertex tarv itself sends to OpenGL.
#include "clocks.h"

#include "gl_recorder.h"
#include "tarv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr unsigned kAll = TARV_CONTRACTION | TARV_LIGHT_DELAY | TARV_EXACT_DOPPLER;

struct Case {
    const char *name;
    double beta, ct;
    double rest[3];
};
const Case kCases[] = {
    {"ahead_approaching", 0.5, 0.0, {0.0, 0.0, -30.0}},
    {"behind_receding", 0.5, 0.0, {0.0, 0.0, 30.0}},
    {"lattice_corner", 0.8, 37.0, {-12.5, 12.5, -12.5}},
    {"lattice_far_corner", 0.8, 37.0, {12.5, -12.5, 12.5}},
    {"beside_the_track", 0.9, -20.0, {45.0, -12.5, 3.0}},
    {"fast_and_late", 0.98, 80.0, {-45.0, 0.0, -12.5}},
    {"backwards", -0.6, 15.0, {3.0, 4.0, -7.0}},
    {"backwards_behind", -0.98, 3.0, {0.0, 1.0, 25.0}},
    {"at_rest", 0.0, 12.0, {3.0, 4.0, 12.0}},
};

class ClockCase : public ::testing::TestWithParam<Case> {};

// The observer's time ct_e at which the point, at z'/gamma + beta t on its
// world line, sent light that covers the distance to the eye by ct: the
// root of ct - t - r(t), which falls as t grows, found by halving.
double emissionByBisection(const Case &c)
{
    const double invGamma = std::sqrt(1.0 - c.beta * c.beta);
    auto gap = [&](double t) {
        const double z = c.rest[2] * invGamma + c.beta * t;
        return c.ct - t - std::sqrt(c.rest[0] * c.rest[0] + c.rest[1] * c.rest[1] + z * z);
    };
    double lo = c.ct - 1e6, hi = c.ct;
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (gap(mid) > 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

TEST_P(ClockCase, EmissionLiesOnTheWorldLineAndThePastLightCone)
{
    const Case &c = GetParam();
    clockEvent e;
    clockEventOfRest(c.beta, c.ct, kAll, c.rest, &e);
    const double te = emissionByBisection(c);
    const double invGamma = std::sqrt(1.0 - c.beta * c.beta);
    EXPECT_NEAR(e.emissionCt, te, 1e-9);
    EXPECT_NEAR(e.seen[2], c.rest[2] * invGamma + c.beta * te, 1e-9) << "on its world line";
    EXPECT_NEAR(e.lightTime, std::hypot(e.seen[0], e.seen[1], e.seen[2]), 1e-12) << "the light's path is |seen|";
    EXPECT_NEAR(e.lightTime, c.ct - e.emissionCt, 1e-12);
    EXPECT_NEAR(e.now[2], c.rest[2] * invGamma + c.beta * c.ct, 1e-12) << "now: on the observer's simultaneity";
    EXPECT_EQ(e.seen[0], c.rest[0]);
    EXPECT_EQ(e.seen[1], c.rest[1]);
}

TEST_P(ClockCase, ClockIsTheLorentzTransformedEmissionTime)
{
    const Case &c = GetParam();
    clockEvent e;
    clockEventOfRest(c.beta, c.ct, kAll, c.rest, &e);
    const double gamma = 1.0 / std::sqrt(1.0 - c.beta * c.beta);
    // The event (ct_e, z_e) in the frame that moves at beta.
    const double tPrime = gamma * (e.emissionCt - c.beta * e.seen[2]);
    const double zPrime = gamma * (e.seen[2] - c.beta * e.emissionCt);
    EXPECT_NEAR(e.properTime, tPrime, 1e-9);
    EXPECT_NEAR(zPrime, c.rest[2], 1e-9) << "the event belongs to this point";
}

TEST_P(ClockCase, IsSeenToTickAtTheDopplerFactor)
{
    const Case &c = GetParam();
    const double h = 1e-4;
    clockEvent before, at, after;
    clockEventOfRest(c.beta, c.ct - h, kAll, c.rest, &before);
    clockEventOfRest(c.beta, c.ct, kAll, c.rest, &at);
    clockEventOfRest(c.beta, c.ct + h, kAll, c.rest, &after);
    EXPECT_NEAR((after.properTime - before.properTime) / (2 * h), at.D, 1e-7);
}

TEST_P(ClockCase, SeenIsTheVertexTarvDraws)
{
    const Case &c = GetParam();
    const GLfloat grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (unsigned effects : {kAll, unsigned(TARV_CONTRACTION), unsigned(TARV_LIGHT_DELAY), 0u}) {
        tarvSetSpeed(c.beta);
        tarvSetLocalTime(c.ct);
        tarvSetEffects(effects);
        tarvLoadIdentity();
        tarvMaterialfv(GL_FRONT, GL_SPECULAR, grey);
        tarvMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, grey);
        glrec::start();
        tarvVertex3d(c.rest[0], c.rest[1], c.rest[2]);
        glrec::stop();
        const auto vertices = glrec::named("glVertex4dv");
        ASSERT_EQ(vertices.size(), 1u);
        clockEvent e;
        clockEventOfRest(c.beta, c.ct, effects, c.rest, &e);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::memcmp(&vertices[0].args[i], &e.seen[i], sizeof(double)), 0)
                << "axis " << i << " effects " << effects << ": " << vertices[0].args[i] << " vs " << e.seen[i];
    }
    tarvSetEffects(TARV_DEFAULT_EFFECTS);
}

TEST_P(ClockCase, SeenPositionGivesTheSameEventBack)
{
    const Case &c = GetParam();
    for (unsigned effects : {kAll, unsigned(TARV_CONTRACTION | TARV_LIGHT_DELAY), unsigned(TARV_LIGHT_DELAY),
                             unsigned(TARV_CONTRACTION), 0u}) {
        clockEvent fromRest, fromSeen;
        clockEventOfRest(c.beta, c.ct, effects, c.rest, &fromRest);
        clockEventOfSeen(c.beta, c.ct, effects, fromRest.seen, &fromSeen);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(fromSeen.rest[i], c.rest[i], 1e-9) << "effects " << effects;
            EXPECT_NEAR(fromSeen.now[i], fromRest.now[i], 1e-9) << "effects " << effects;
        }
        EXPECT_NEAR(fromSeen.emissionCt, fromRest.emissionCt, 1e-9);
        EXPECT_NEAR(fromSeen.properTime, fromRest.properTime, 1e-9);
        EXPECT_EQ(fromSeen.D, fromRest.D);
        EXPECT_EQ(fromSeen.thetaDeg, fromRest.thetaDeg);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, ClockCase, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The switches as the picture has them: without the light delay the clocks
// are read on the observer's line of simultaneity (what a grid of
// synchronised clocks records); without the contraction time is Newtonian.
TEST(Clocks, WithoutTheLightDelayTheyAreReadAtTheObserversNow)
{
    const double rest[3] = {-12.5, 12.5, -12.5}, beta = 0.8, ct = 37.0;
    clockEvent e;
    clockEventOfRest(beta, ct, TARV_CONTRACTION | TARV_EXACT_DOPPLER, rest, &e);
    EXPECT_EQ(e.emissionCt, ct);
    EXPECT_EQ(e.lightTime, 0.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.seen[i], e.now[i]);
    // Time dilation and the relativity of simultaneity: ct/gamma - beta z'.
    EXPECT_NEAR(e.properTime, ct * 0.6 - beta * rest[2], 1e-12);

    clockEventOfRest(beta, ct, TARV_LIGHT_DELAY, rest, &e);
    EXPECT_EQ(e.properTime, e.emissionCt) << "Newtonian time is the same for everyone";
    EXPECT_NEAR(e.seen[2], rest[2] + beta * e.emissionCt, 1e-9) << "carried at its rest length";
}

// Clocks along the motion disagree by beta times their distance, whatever the
// observer does: the relativity of simultaneity.
TEST(Clocks, ClocksAlongTheMotionDisagreeByBetaTimesTheirSeparation)
{
    const double front[3] = {0.0, 0.0, -12.5}, back[3] = {0.0, 0.0, 12.5};
    clockEvent f, b;
    clockEventOfRest(0.6, 10.0, TARV_CONTRACTION | TARV_EXACT_DOPPLER, front, &f);
    clockEventOfRest(0.6, 10.0, TARV_CONTRACTION | TARV_EXACT_DOPPLER, back, &b);
    EXPECT_NEAR(f.properTime - b.properTime, 0.6 * 25.0, 1e-12);
}

struct FactorCase {
    const char *name;
    double beta;
    double rest[3];
    double thetaDeg;  // angle between the motion and the light towards the eye
    double D;         // exact factor, from the textbook formula
};
// Straight ahead D = sqrt((1 + beta)/(1 - beta)), straight behind its
// inverse; light that reaches the eye at right angles is red-shifted by 1/gamma.
const FactorCase kFactors[] = {
    {"approaching", 0.6, {0.0, 0.0, -50.0}, 0.0, 2.0},
    {"receding", 0.6, {0.0, 0.0, 50.0}, 180.0, 0.5},
    {"approaching_backwards", -0.6, {0.0, 0.0, 50.0}, 0.0, 2.0},
    {"receding_backwards", -0.6, {0.0, 0.0, -50.0}, 180.0, 0.5},
};

class ClockFactor : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ClockFactor, AngleAndFactorAreThoseOfTheLightReachingTheEye)
{
    const FactorCase &c = GetParam();
    clockEvent e;
    clockEventOfRest(c.beta, 0.0, kAll, c.rest, &e);
    EXPECT_NEAR(e.thetaDeg, c.thetaDeg, 1e-9);
    EXPECT_NEAR(e.D, c.D, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Directions, ClockFactor, ::testing::ValuesIn(kFactors),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Clocks, SeenAtRightAnglesTheExactFactorIsOneOverGammaAndTheStatedOneGamma)
{
    // A point seen straight beside the eye (z_e = 0): its light left at right
    // angles to the motion in the observer's frame.
    const double seen[3] = {20.0, 0.0, 0.0};
    clockEvent exact, stated;
    clockEventOfSeen(0.6, 5.0, kAll, seen, &exact);
    clockEventOfSeen(0.6, 5.0, TARV_CONTRACTION | TARV_LIGHT_DELAY, seen, &stated);
    EXPECT_NEAR(exact.thetaDeg, 90.0, 1e-12);
    EXPECT_NEAR(exact.D, 0.8, 1e-15);
    EXPECT_NEAR(stated.D, 1.25, 1e-15);
}

TEST(Clocks, BoxCarriesClocksAtItsCornersAndCentre)
{
    const double lo[3] = {-12.5, 0.0, -12.5}, hi[3] = {12.5, 25.0, 12.5};
    double p[CLOCK_BOX_POINTS][3];
    clockBoxPoints(lo, hi, p);
    for (int corner = 0; corner < 8; ++corner)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(p[corner][axis], (corner >> axis) & 1 ? hi[axis] : lo[axis]);
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(p[8][axis], 0.5 * (lo[axis] + hi[axis]));
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            EXPECT_NE(std::memcmp(p[a], p[b], sizeof p[a]), 0) << "corners " << a << " and " << b << " differ";
}

} // namespace
