// The speed's factors against a light clock carried along and the crests
// of its light counted by an eye ahead of it and one behind it.
#include "picture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One tick of a light clock one unit long across the motion, at speed
// beta, in the frame it moves in (c = 1): the pulse's path there is the
// hypotenuse over the clock's length and half the distance moved, found
// by halving. At rest the tick lasts 2.
double tickSeen(double beta)
{
    double lo = 2.0, hi = 1e6;
    for (int i = 0; i < 200; ++i) {
        const double t = 0.5 * (lo + hi);
        const double half = 0.5 * t, moved = 0.5 * beta * t;
        (half * half < 1.0 + moved * moved ? lo : hi) = t;
    }
    return lo;
}

// The clock sends a crest at every tick; the eye at `eyeX` (far ahead when
// positive, far behind when negative) receives them. The Doppler factor is
// the clock's own period over the period the eye counts, from many crests.
double countedFactor(double beta, double eyeX)
{
    const double tick = tickSeen(beta);
    const int crests = 1000;
    auto arrival = [&](int k) {
        const double t = k * tick, x = beta * t;
        return t + std::fabs(eyeX - x);
    };
    return crests * 2.0 / (arrival(crests) - arrival(0));
}

class SpeedFactors : public ::testing::TestWithParam<double> {};

TEST_P(SpeedFactors, AreTheLightClocksAndTheCrestsCounted)
{
    const double beta = GetParam();
    const speedFactors f = viewSpeedFactors(beta);
    const double b = std::fabs(beta);
    EXPECT_NEAR(f.gamma, tickSeen(b) / 2.0, 1e-9);
    EXPECT_NEAR(f.ahead, countedFactor(b, 1e7), 1e-9);
    EXPECT_NEAR(f.behind, countedFactor(b, -1e7), 1e-9);
    // Either sign of the speed: ahead is along the motion.
    const speedFactors back = viewSpeedFactors(-beta);
    EXPECT_EQ(back.gamma, f.gamma);
    EXPECT_EQ(back.ahead, f.ahead);
    EXPECT_EQ(back.behind, f.behind);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedFactors, ::testing::Values(0.0, 0.3, 0.6, 0.8, -0.5, 0.98));

} // namespace
