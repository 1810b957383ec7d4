// The readout's numbers against values worked out by hand: gamma, the
// camera at -pos, the look direction of a view rotation, and signs.
#include "overlay.h"

#include <gtest/gtest.h>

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
