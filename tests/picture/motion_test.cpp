// The object's own motion in the picture module, without OpenGL: which
// settings the object can take (its horizon from its own extent, the rim),
// the probe and the clocks following the world line (the contact point of
// the rolling lattice at rest, the seen place turned back into the point),
// and the readout naming the motion.
#include "motion.h"
#include "overlay.h"
#include "probe.h"

#include "tarv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace {

struct Setting {
    const char *name;
    void (*set)(viewSettings &);
    const char *refusal; // "" when taken
};

const Setting kSettings[] = {
    {"uniform", [](viewSettings &) {}, ""},
    {"accelerating_at_start", [](viewSettings &v) { v.motion = VIEW_MOTION_ACCELERATE; }, ""},
    // The lattice reaches 12.5 behind the frame's origin: its horizon is a = 0.08.
    {"lattice_past_its_horizon",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ACCELERATE;
         v.acceleration = 0.09;
     },
     "must stay below 0.08"},
    {"braking_lattice_past_its_horizon",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ACCELERATE;
         v.acceleration = -0.09;
     },
     "must stay above -0.08"},
    // The sphere reaches 10 only: a = 0.09 is still inside.
    {"sphere_inside_its_horizon",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ACCELERATE;
         v.object = VIEW_SPHERE;
         v.acceleration = 0.09;
     },
     ""},
    // The camera is an observer at rest: moving it moves only the
    // viewpoint, and the horizon stays where the body's extent puts it.
    {"camera_moved_along_the_motion",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ACCELERATE;
         v.pos[2] = -20.0;
     },
     ""},
    {"camera_moved_past_the_horizon",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ACCELERATE;
         v.acceleration = 0.09;
         v.pos[2] = -20.0;
     },
     "must stay below 0.08"},
    // With the time origin at the camera the frame's origin is the point at
    // the camera, and the translation moves the body against it.
    {"camera_moved_with_the_time_origin_at_the_camera",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ACCELERATE;
         v.pos[2] = -20.0;
         v.timeOrigin = VIEW_TIME_ORIGIN_CAMERA;
     },
     "must stay below 0.0307692"},
    {"spinning_rim_098", [](viewSettings &v) { v.motion = VIEW_MOTION_SPIN; v.rimSpeed = 0.98; }, ""},
    // The lattice's corner clocks are at its rim; its rods' outer faces
    // stand 0.1 beyond them, and those must stay below c too.
    {"spinning_rim_at_c", [](viewSettings &v) { v.motion = VIEW_MOTION_SPIN; v.rimSpeed = 1.0; },
     "the rim speed must stay below 0.992 c"},
    {"spinning_sphere_rim_at_c",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_SPIN;
         v.object = VIEW_SPHERE;
         v.rimSpeed = 1.0;
     },
     "must stay below 1 c"},
    {"rolling", [](viewSettings &v) { v.motion = VIEW_MOTION_ROLL; v.speed = 0.7; }, ""},
    // The lattice's corners stand out beyond its rolling radius, 12.5: at
    // 12.6 sqrt 2 from its axle they would reach c at 0.70 c.
    {"rolling_lattice_too_fast",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ROLL;
         v.speed = 0.75;
     },
     "the speed must stay below 0.701 c"},
    // The sphere is as round as its rim.
    {"rolling_sphere_fast",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ROLL;
         v.object = VIEW_SPHERE;
         v.speed = 0.98;
     },
     ""},
};

class PictureMotion : public ::testing::TestWithParam<Setting> {};

TEST_P(PictureMotion, RefusesWhatTheObjectCannotDo)
{
    viewSettings v;
    viewSettingsInit(&v);
    GetParam().set(v);
    const std::string why = viewMotionWhyNot(&v);
    if (GetParam().refusal[0] == 0)
        EXPECT_EQ(why, "");
    else
        EXPECT_NE(why.find(GetParam().refusal), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(Settings, PictureMotion, ::testing::ValuesIn(kSettings),
                         [](const auto &info) { return std::string(info.param.name); });

// A speed set after the motion was chosen is held to what the motion can
// take, with the line the motion's choice gives: the rolling lattice's
// corners, 12.6 out along y and z from its axle where its rim is at 12.5,
// reach c at 12.5 / (12.6 sqrt 2) = 0.7015 c, so it keeps to 0.70 c.
struct SpeedRow {
    const char *name;
    void (*set)(viewSettings &);
    double asked, kept;
    const char *refusal; // "" when taken
};

const SpeedRow kSpeedRows[] = {
    {"rolling_lattice_slower", [](viewSettings &v) { v.motion = VIEW_MOTION_ROLL; }, 0.6, 0.6, ""},
    {"rolling_lattice_past_its_corners", [](viewSettings &v) { v.motion = VIEW_MOTION_ROLL; }, 0.9, 0.70,
     "the speed must stay below 0.701 c"},
    {"rolling_lattice_backwards", [](viewSettings &v) { v.motion = VIEW_MOTION_ROLL; }, -0.98, -0.70,
     "the speed must stay below 0.701 c"},
    {"rolling_sphere", [](viewSettings &v) { v.motion = VIEW_MOTION_ROLL; v.object = VIEW_SPHERE; }, 0.98, 0.98, ""},
    {"spinning_lattice", [](viewSettings &v) { v.motion = VIEW_MOTION_SPIN; }, 0.98, 0.98, ""},
    {"uniform", [](viewSettings &) {}, 0.98, 0.98, ""},
    // Refused whatever the speed: not the speed's doing.
    {"accelerating_past_its_horizon",
     [](viewSettings &v) {
         v.motion = VIEW_MOTION_ACCELERATE;
         v.acceleration = 0.09;
     },
     0.5, 0.5, ""},
};

class PictureMotionSpeed : public ::testing::TestWithParam<SpeedRow> {};

TEST_P(PictureMotionSpeed, IsHeldToWhatTheMotionCanTake)
{
    const SpeedRow &r = GetParam();
    viewSettings v;
    viewSettingsInit(&v);
    v.speed = 0.3;
    r.set(v);
    const std::string why = viewSetSpeed(&v, r.asked);
    EXPECT_DOUBLE_EQ(v.speed, r.kept);
    if (r.refusal[0] == 0) {
        EXPECT_EQ(why, "");
        return;
    }
    EXPECT_NE(why.find(r.refusal), std::string::npos) << why;
    viewSettings chosen = v;
    chosen.speed = r.asked;
    EXPECT_EQ(why, viewMotionWhyNot(&chosen)) << "the line of the motion's choice";
    EXPECT_STREQ(viewMotionWhyNot(&v), "") << "the speed kept can be drawn";
}

INSTANTIATE_TEST_SUITE_P(Speeds, PictureMotionSpeed, ::testing::ValuesIn(kSpeedRows),
                         [](const auto &info) { return std::string(info.param.name); });

viewSettings rollingLattice(double speed, int timeOrigin = VIEW_TIME_ORIGIN_REST)
{
    viewSettings v;
    viewSettingsInit(&v);
    v.motion = VIEW_MOTION_ROLL;
    v.speed = speed;
    v.pos[2] = -40.0;
    v.timeOrigin = timeOrigin;
    return v;
}

// Measured (no light time), the lattice's lowest point at the moment it is
// lowest rests on the grass: the probe says velocity 0 and D = 1, and its
// JSON carries the velocity. Its top moves at 2 beta / (1 + beta^2).
TEST(PictureMotionProbe, RollingLatticeRestsOnItsLowestPoint)
{
    for (int origin : {VIEW_TIME_ORIGIN_REST, VIEW_TIME_ORIGIN_CAMERA})
    for (double beta : {0.5, 0.9}) {
        SCOPED_TRACE(::testing::Message() << "time origin " << origin << " beta " << beta);
        viewSettings v = rollingLattice(beta, origin);
        v.effects &= ~TARV_LIGHT_DELAY;
        // The wheel is as given when its centre's frame's own time is 0
        // there: at ct = 0 with the frame's clocks set at the rest frame's
        // origin (the wheel's centre passes it then), and with them set at
        // the camera where ct/gamma - beta z' = 0 at the centre's z' (pos z).
        const double gamma = 1 / std::sqrt(1 - beta * beta);
        v.localTime = origin == VIEW_TIME_ORIGIN_CAMERA ? gamma * beta * v.pos[2] : 0.0;
        v.probe = PROBE_MOVING;
        v.probePoint[0] = 0.0;
        v.probePoint[1] = 0.0;
        v.probePoint[2] = 0.0;
        pictureProbe p;
        pictureProbeFollow(&v, &p);
        for (double c : p.event.velocity) EXPECT_NEAR(c, 0.0, 1e-12);
        EXPECT_NEAR(p.event.D, 1.0, 1e-12);
        char json[1024];
        pictureProbeJson(&p, json, sizeof json);
        EXPECT_NE(std::string(json).find("\"velocity\": [0, "), std::string::npos) << json;
        v.probePoint[1] = 25.0;
        pictureProbeFollow(&v, &p);
        EXPECT_NEAR(p.event.velocity[2], 2 * beta / (1 + beta * beta), 1e-12);
    }
}

// The pixel probe's inverse: from where a point is seen back to the point
// (its own coordinates plus pos, from the eye at speed 0).
TEST(PictureMotionProbe, SeenPlaceLeadsBackToThePoint)
{
    for (int origin : {VIEW_TIME_ORIGIN_REST, VIEW_TIME_ORIGIN_CAMERA}) {
        SCOPED_TRACE(origin);
        viewSettings v = rollingLattice(0.7, origin);
        v.localTime = 12.0;
        for (const auto &own : {std::array<double, 3>{2.5, 0.0, -12.5}, std::array<double, 3>{-12.5, 22.5, 10.0}}) {
            clockEvent e, back;
            pictureEventOfPart(&v, PROBE_MOVING, own.data(), &e);
            ASSERT_TRUE(std::isfinite(e.seen[0]));
            pictureEventOfPartSeen(&v, PROBE_MOVING, e.seen, &back);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(e.rest[i], own[i] + v.pos[i], 1e-12);
                EXPECT_NEAR(back.rest[i], own[i] + v.pos[i], 1e-6);
                EXPECT_NEAR(back.seen[i], e.seen[i], 1e-8);
            }
            EXPECT_NEAR(back.properTime, e.properTime, 1e-6);
        }
    }
}

TEST(PictureMotionReadout, NamesTheMotionAndItsNumbers)
{
    const struct {
        int motion;
        const char *line;
    } rows[] = {
        {VIEW_MOTION_ACCELERATE, "Motion: accelerating at a = 0.040 from ct = 0.00 for \xCF\x84 = 20.00"},
        {VIEW_MOTION_SPIN, "Motion: spinning, rim at 0.500 c"},
        {VIEW_MOTION_ROLL, "Motion: rolling, rim at 0.000 c"},
    };
    for (const auto &r : rows) {
        viewSettings v;
        viewSettingsInit(&v);
        v.motion = r.motion;
        const auto lines = readoutLines(v);
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(r.line)), lines.end()) << r.line;
    }
    viewSettings v;
    viewSettingsInit(&v);
    for (const std::string &l : readoutLines(v)) EXPECT_EQ(l.find("Motion"), std::string::npos) << l;
}

} // namespace
