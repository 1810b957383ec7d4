// The readout's numbers against values worked out by hand: gamma, the
// camera at -pos, the look direction of a view rotation, and signs.
#include "effects.h"
#include "overlay.h"

#include "mubo.h"
#include "tarv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace {

struct Case {
    const char *name;
    void (*set)(viewSettings &);
    int line;
    const char *expected;
};

const Case cases[] = {
    {"StartSpeed", [](viewSettings &) {}, 0, "Object moving at v = 0.000 c along z"},
    {"HalfC", [](viewSettings &v) { v.speed = 0.5; }, 0, "Object moving at v = +0.500 c along z"},
    // gamma(0.5) = 2/sqrt(3) = 1.154700...; gamma(0.98) = 5.025189...
    {"GammaHalfC", [](viewSettings &v) { v.speed = 0.5; }, 1, "\xCE\xB3 = 1.1547    local time ct = 0.00"},
    {"GammaFast", [](viewSettings &v) { v.speed = -0.98; v.localTime = -3.5; }, 1,
     "\xCE\xB3 = 5.0252    local time ct = \xE2\x88\x92" "3.50"},
    {"ObjectAtRest", [](viewSettings &v) { v.restFrame = VIEW_OBJECT_AT_REST; v.speed = -0.3; }, 0,
     "World moving at v = \xE2\x88\x92" "0.300 c along z"},
    {"ObjectAtRestNegatedZero", [](viewSettings &v) { v.restFrame = VIEW_OBJECT_AT_REST; v.speed = -0.0; }, 2,
     "Frame at rest: Object"},
    {"CameraIsMinusPos", [](viewSettings &) {}, 3, "Camera at (0.00, 12.50, 0.00)"},
    {"CameraMoved", [](viewSettings &v) { v.pos[0] = 3.0; v.pos[2] = -40.0; }, 3, "Camera at (\xE2\x88\x92" "3.00, 12.50, 40.00)"},
    {"LookingAhead", [](viewSettings &) {}, 4, "Looking towards (0.000, 0.000, \xE2\x88\x92" "1.000)"},
    // glRotated(90, y) takes the scene's +x to the eye's -z: the eye looks along +x.
    {"TurnedLeftNinety", [](viewSettings &v) { v.angle = 90.0; }, 4, "Looking towards (1.000, 0.000, 0.000)"},
    {"TurnedHalfRound", [](viewSettings &v) { v.angle = 180.0; }, 4, "Looking towards (0.000, 0.000, 1.000)"},
    // About x by +90: the scene's -y comes to the eye's -z, so the eye looks down.
    {"LookingDown", [](viewSettings &v) { v.angle = 90.0; v.rotAxis[0] = 5; v.rotAxis[1] = 0; }, 4,
     "Looking towards (0.000, \xE2\x88\x92" "1.000, 0.000)"},
    {"NoAxisNoTurn", [](viewSettings &v) { v.angle = 45.0; v.rotAxis[1] = 0; }, 4,
     "Looking towards (0.000, 0.000, \xE2\x88\x92" "1.000)"},
};

class Readout : public ::testing::TestWithParam<Case> {};

TEST_P(Readout, SaysWhatTheSettingsAre)
{
    viewSettings v;
    viewSettingsInit(&v);
    GetParam().set(v);
    const std::vector<std::string> lines = readoutLines(v);
    ASSERT_GT(lines.size(), std::size_t(GetParam().line));
    EXPECT_EQ(lines[GetParam().line], GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Readout, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

} // namespace

// ---- Which effects the readout names ----------------------------------------

namespace {

// The readout's last lines for a set of switches: five lines of numbers,
// then the effects only when they differ from the start (the whole vertex
// path with the spectral colours and the exact factor).
struct EffectsCase {
    const char *name;
    unsigned effects;
    std::vector<std::string> extraLines;
};

const EffectsCase effectsCases[] = {
    {"Defaults", effectsAtStart(), {}},
    {"NoContraction", effectsAtStart() & ~TARV_CONTRACTION, {"Effects off: length contraction"}},
    {"SynchronisedClocksWithoutColour", TARV_CONTRACTION | TARV_EXACT_DOPPLER | TARV_SPECTRAL,
     {"Effects off: light travel time, colour shift"}},
    {"EverythingOff", 0u,
     {"Effects off: length contraction, light travel time, colour shift, spectral colours, exact Doppler factor"}},
    {"StatedFactor", effectsAtStart() & ~TARV_EXACT_DOPPLER, {"Effects off: exact Doppler factor"}},
    {"HueShift", effectsAtStart() & ~TARV_SPECTRAL, {"Effects off: spectral colours"}},
    {"OldDefaults", TARV_DEFAULT_EFFECTS, {"Effects off: spectral colours, exact Doppler factor"}},
    {"Searchlight", effectsAtStart() | TARV_SEARCHLIGHT, {"Extra effects on: searchlight brightness"}},
    {"OffAndAdded", TARV_CONTRACTION | TARV_DOPPLER | TARV_EXACT_DOPPLER | TARV_SPECTRAL | TARV_SEARCHLIGHT,
     {"Effects off: light travel time", "Extra effects on: searchlight brightness"}},
    // Bits tarv does not know are no effect of its own.
    {"UnknownBitsIgnored", effectsAtStart() | 0x100u, {}},
};

class ReadoutEffects : public ::testing::TestWithParam<EffectsCase> {};

TEST_P(ReadoutEffects, NamesOnlyWhatDiffersFromTheWholePath)
{
    viewSettings v;
    viewSettingsInit(&v);
    const std::vector<std::string> plain = readoutLines(v);
    ASSERT_EQ(plain.size(), 5u) << "the start settings need no effects line";
    v.effects = GetParam().effects;
    const std::vector<std::string> lines = readoutLines(v);
    ASSERT_EQ(lines.size(), plain.size() + GetParam().extraLines.size());
    // The numbers above do not depend on the switches.
    for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(lines[i], plain[i]) << "line " << i;
    for (std::size_t i = 0; i < GetParam().extraLines.size(); ++i)
        EXPECT_EQ(lines[plain.size() + i], GetParam().extraLines[i]);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadoutEffects, ::testing::ValuesIn(effectsCases),
                         [](const ::testing::TestParamInfo<EffectsCase> &i) { return std::string(i.param.name); });

} // namespace

// ---- The legend's factors and colours -------------------------------------

namespace {

// Hexcone hue (0..6) of a colour, for telling red shifts from blue shifts:
// orange lies between red (0) and yellow (1); a blue shift raises the hue.
double hue(const float c[4])
{
    const double mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
    if (mx == mn) return -1.0;
    if (mx == c[0]) return std::fmod((c[1] - c[2]) / (mx - mn) + 6.0, 6.0);
    if (mx == c[1]) return (c[2] - c[0]) / (mx - mn) + 2.0;
    return (c[0] - c[1]) / (mx - mn) + 4.0;
}

TEST(Legend, FactorsAreTheClosedFormsAtHalfC)
{
    viewSettings v;
    viewSettingsInit(&v);
    v.effects = TARV_DEFAULT_EFFECTS; // the stated factor first
    v.speed = -0.5; // the direction does not matter, only the speed
    tarvSetEffects(v.effects);
    auto e = legendEntries(v);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NEAR(e[0].factor, std::sqrt(3.0), 1e-12);       // approaching
    EXPECT_NEAR(e[1].factor, 2.0 / std::sqrt(3.0), 1e-12); // gamma, as stated
    EXPECT_NEAR(e[2].factor, 1.0 / std::sqrt(3.0), 1e-12); // receding
    v.effects |= TARV_EXACT_DOPPLER;
    e = legendEntries(v);
    EXPECT_NEAR(e[1].factor, std::sqrt(3.0) / 2.0, 1e-12) << "1/gamma at right angles";
    EXPECT_STREQ(legendFormula(v), "D = 1 / (\xCE\xB3 (1 \xE2\x88\x92 \xCE\xB2 cos \xCE\xB8))");
}

TEST(Legend, SidewaysTheExactFactorReddensWhereTheStatedOneBlues)
{
    viewSettings v;
    viewSettingsInit(&v);
    v.effects = TARV_DEFAULT_EFFECTS; // the hue shift with the stated factor first
    v.speed = 0.3;
    tarvSetDoppler(1);
    float own[4];
    float ownSpecular[4];
    muboGetObjectMaterial(ownSpecular, own);
    tarvSetEffects(v.effects);
    const float stated = hue(legendEntries(v)[1].rgba);
    v.effects |= TARV_EXACT_DOPPLER;
    tarvSetEffects(v.effects);
    const float exact = hue(legendEntries(v)[1].rgba);
    EXPECT_GT(stated, hue(own));
    EXPECT_LT(exact, hue(own));
    tarvSetEffects(TARV_DEFAULT_EFFECTS);
}

TEST(Legend, AtRestEveryPlaceShowsTheOwnColour)
{
    viewSettings v;
    viewSettingsInit(&v);
    tarvSetEffects(v.effects);
    tarvSetDoppler(1);
    float own[4];
    float ownSpecular[4];
    muboGetObjectMaterial(ownSpecular, own);
    for (const legendEntry &e : legendEntries(v)) {
        SCOPED_TRACE(e.where);
        EXPECT_EQ(e.factor, 1.0);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(e.rgba[i], own[i], 1e-6);
    }
}

} // namespace
