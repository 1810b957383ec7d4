// The camera moved as a person moves, judged by what real OpenGL (Mesa
// through EGL) makes of the record: the modelview matrix of
// glRotated(angle, rotAxis) after the translation by pos must carry the
// scene point straight ahead of where the eye should be to (0, 0, -d) and
// the point above it to (0, d, 0). Where the eye should be and how it should
// look are worked out from the turns by spherical geometry (a look direction
// of azimuth and elevation), not by the code under test.
#include "headless_gl.h"
#include "navigate.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
double rad(double degrees) { return degrees * pi / 180.0; }

struct Vec {
    double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }

// An upright eye turned `yawLeft` to the left of -z and looking `pitchUp`
// above the horizon.
Vec lookOf(double yawLeft, double pitchUp)
{
    return {-std::sin(rad(yawLeft)) * std::cos(rad(pitchUp)), std::sin(rad(pitchUp)),
            -std::cos(rad(yawLeft)) * std::cos(rad(pitchUp))};
}
Vec upOf(double yawLeft, double pitchUp)
{
    return {std::sin(rad(yawLeft)) * std::sin(rad(pitchUp)), std::cos(rad(pitchUp)),
            std::cos(rad(yawLeft)) * std::sin(rad(pitchUp))};
}

class Navigate : public ::testing::Test {
protected:
    void SetUp() override
    {
        gl = std::make_unique<HeadlessGL>(8, 8);
        ASSERT_TRUE(gl->ok()) << "no OpenGL context through EGL: " << gl->error();
        viewSettingsInit(&view);
    }

    // Where OpenGL puts the scene point p for the record: the modelview
    // matrix of the rotation, then the camera translation (which tarv
    // applies at speed 0 as a plain translation).
    Vec eyeCoordinates(Vec p) const
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(view.angle, view.rotAxis[0], view.rotAxis[1], view.rotAxis[2]);
        glTranslated(view.pos[0], view.pos[1], view.pos[2]);
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }

    // The eye at `eye` looks along `look` with `up` up, as OpenGL sees it.
    void expectCamera(Vec eye, Vec look, Vec up) const
    {
        // Mesa builds rotations in single precision.
        const double tol = 2e-5;
        const double d = 10.0;
        const Vec ahead = eyeCoordinates(eye + d * look);
        EXPECT_NEAR(ahead.x, 0.0, tol * d);
        EXPECT_NEAR(ahead.y, 0.0, tol * d);
        EXPECT_NEAR(ahead.z, -d, tol * d);
        const Vec above = eyeCoordinates(eye + d * up);
        EXPECT_NEAR(above.x, 0.0, tol * d);
        EXPECT_NEAR(above.y, d, tol * d);
        EXPECT_NEAR(above.z, 0.0, tol * d);
        const Vec at = eyeCoordinates(eye);
        EXPECT_NEAR(at.x, 0.0, tol);
        EXPECT_NEAR(at.y, 0.0, tol);
        EXPECT_NEAR(at.z, 0.0, tol);
        // And the unit's own account agrees.
        double e[3], l[3], u[3];
        viewCamera(&view, e, l, u);
        EXPECT_NEAR(e[0], eye.x, 1e-12);
        EXPECT_NEAR(e[1], eye.y, 1e-12);
        EXPECT_NEAR(e[2], eye.z, 1e-12);
        EXPECT_NEAR(l[0], look.x, 1e-9);
        EXPECT_NEAR(l[1], look.y, 1e-9);
        EXPECT_NEAR(l[2], look.z, 1e-9);
        EXPECT_NEAR(u[0], up.x, 1e-9);
        EXPECT_NEAR(u[1], up.y, 1e-9);
        EXPECT_NEAR(u[2], up.z, 1e-9);
    }

    // The record as the Rotation Control must be able to show its main part.
    void expectWrittenForTheDialog() const
    {
        double largest = 0.0;
        for (double c : view.rotAxis) largest = std::fmax(largest, std::fabs(c));
        EXPECT_EQ(largest, 9.0);
        bool nine = false;
        for (double c : view.rotAxis) nine = nine || c == 9.0;
        EXPECT_TRUE(nine) << "the largest component is not +9";
        EXPECT_GE(view.angle, 0.0);
        EXPECT_LT(view.angle, 360.0);
    }

    std::unique_ptr<HeadlessGL> gl;
    viewSettings view;
};

const Vec startEye = {0.0, 12.5, 0.0};

TEST_F(Navigate, TheStartSettingsLookAlongMinusZFromInsideTheLattice)
{
    expectCamera(startEye, {0, 0, -1}, {0, 1, 0});
}

struct Turns {
    const char *name;
    std::vector<std::pair<double, double>> steps; // (yaw left, pitch up) in order
    double yawLeft, pitchUp;                       // where the eye ends up looking
};
void PrintTo(const Turns &t, std::ostream *os) { *os << t.name; }

class TurnsOfTheHead : public Navigate, public ::testing::WithParamInterface<Turns> {};

TEST_P(TurnsOfTheHead, EndLookingWhereTheTurnsAddUpTo)
{
    const Turns &t = GetParam();
    for (const auto &[yaw, pitch] : t.steps) viewTurn(&view, yaw, pitch);
    expectCamera(startEye, lookOf(t.yawLeft, t.pitchUp), upOf(t.yawLeft, t.pitchUp));
    expectWrittenForTheDialog();
}

// Yaws are about the scene's vertical and pitches about the eye's own
// horizontal, so they add up separately in any order, and a pitch never
// carries an upright eye beyond straight up or down.
const Turns turns[] = {
    {"left", {{30, 0}}, 30, 0},
    {"right", {{-30, 0}}, -30, 0},
    {"up", {{0, 40}}, 0, 40},
    {"down", {{0, -25}}, 0, -25},
    {"left then up", {{90, 0}, {0, 30}}, 90, 30},
    {"up then left", {{0, 30}, {90, 0}}, 90, 30},
    {"both at once", {{90, 30}}, 90, 30},
    {"round and up and down", {{200, 20}, {100, -50}}, 300, -30},
    {"half a turn", {{180, 0}}, 180, 0},
    {"small steps", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, 5, 5},
    {"up past the top stops at the top", {{0, 120}}, 0, 90},
    {"down past the bottom stops there", {{45, -60}, {0, -60}}, 45, -90},
    {"the top holds against more", {{0, 90}, {0, 10}, {0, -30}}, 0, 60},
    {"turning while looking up", {{0, 60}, {-120, 0}}, -120, 60},
};
INSTANTIATE_TEST_SUITE_P(Cases, TurnsOfTheHead, ::testing::ValuesIn(turns),
                         [](const ::testing::TestParamInfo<Turns> &i) {
                             std::string n;
                             for (const char *c = i.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });

TEST_F(Navigate, WholeDegreeTurnsAboutTheVerticalStayWholeAndShowExactly)
{
    // Turning about the vertical alone keeps the axis on y: the Rotation
    // Control shows such a view exactly, the angle as whole degrees. Turning
    // left by a is the scene turned right, -a about +y.
    for (int step = 1; step <= 72; ++step) {
        SCOPED_TRACE("after " + std::to_string(step) + " steps of 5 degrees left");
        viewTurn(&view, 5.0, 0.0);
        EXPECT_EQ(view.rotAxis[0], 0.0);
        EXPECT_EQ(view.rotAxis[1], 9.0);
        EXPECT_EQ(view.rotAxis[2], 0.0);
        EXPECT_EQ(view.angle, std::fmod(360.0 - 5.0 * step, 360.0));
    }
    // Turning right is a positive angle about +y.
    viewTurn(&view, -7.0, 0.0);
    EXPECT_EQ(view.angle, 7.0);
    // Looking up alone turns about +x, down is the same axis the other way.
    viewSettingsInit(&view);
    viewTurn(&view, 0.0, 10.0);
    EXPECT_EQ(view.rotAxis[0], 9.0);
    EXPECT_EQ(view.rotAxis[1], 0.0);
    EXPECT_EQ(view.rotAxis[2], 0.0);
    EXPECT_EQ(view.angle, 350.0);
}

TEST_F(Navigate, TurningBackAndForthReturnsTheVeryRecord)
{
    struct Case {
        const char *name;
        double yaw, pitch;
    };
    for (const Case &c : {Case{"left and right", 5, 0}, Case{"up and down", 0, 5}, Case{"a little", 0.25, 0}}) {
        SCOPED_TRACE(c.name);
        viewSettingsInit(&view);
        const viewSettings start = view;
        for (int i = 0; i < 10; ++i) viewTurn(&view, c.yaw, c.pitch);
        for (int i = 0; i < 10; ++i) viewTurn(&view, -c.yaw, -c.pitch);
        EXPECT_EQ(view.angle, start.angle);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(view.rotAxis[i], start.rotAxis[i]);
    }
}

TEST_F(Navigate, AnAxisOfZeroLengthIsNoRotation)
{
    // All three sliders at 0: OpenGL draws no rotation whatever the angle.
    view.rotAxis[0] = view.rotAxis[1] = view.rotAxis[2] = 0.0;
    view.angle = 75.0;
    expectCamera(startEye, {0, 0, -1}, {0, 1, 0});
    viewTurn(&view, 20.0, 0.0);
    expectCamera(startEye, lookOf(20, 0), upOf(20, 0));
    expectWrittenForTheDialog();
}

TEST_F(Navigate, TurnsStartFromWhatTheDialogsSet)
{
    // A view the Rotation Control made: glRotated(90, 0, 9, 0) turns the
    // scene to the left, so the eye looks to the right, along +x.
    view.angle = 90.0;
    expectCamera(startEye, lookOf(-90, 0), upOf(-90, 0));
    viewTurn(&view, 30.0, 20.0);
    expectCamera(startEye, lookOf(-60, 20), upOf(-60, 20));
    expectWrittenForTheDialog();
}

TEST_F(Navigate, AnEyeTheDialogsTurnedOverMayPitchFreely)
{
    // Half a turn about the line of sight: upside down. Nothing stops a
    // pitch there, and the eye keeps its roll.
    view.rotAxis[0] = 0.0;
    view.rotAxis[1] = 0.0;
    view.rotAxis[2] = 9.0;
    view.angle = 180.0;
    viewTurn(&view, 0.0, 120.0);
    // Pitching "up" for an upside-down eye tips its look below the horizon,
    // 120 degrees round, through straight down.
    const double e = rad(120.0);
    expectCamera(startEye, {0, -std::sin(e), -std::cos(e)}, {0, -std::cos(e), std::sin(e)});
}

struct Move {
    const char *name;
    double yawLeft, pitchUp;        // the turn before the move
    double forward, right, up;      // the move
    Vec eye;                        // where the eye then is
};
void PrintTo(const Move &m, std::ostream *os) { *os << m.name; }

class Moves : public Navigate, public ::testing::WithParamInterface<Move> {};

TEST_P(Moves, GoAlongTheEyesOwnDirections)
{
    const Move &m = GetParam();
    viewTurn(&view, m.yawLeft, m.pitchUp);
    const double angle = view.angle;
    const double axis[3] = {view.rotAxis[0], view.rotAxis[1], view.rotAxis[2]};
    viewMove(&view, m.forward, m.right, m.up);
    expectCamera(m.eye, lookOf(m.yawLeft, m.pitchUp), upOf(m.yawLeft, m.pitchUp));
    EXPECT_EQ(view.angle, angle) << "a move turned the view";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.rotAxis[i], axis[i]);
}

const Move moves[] = {
    {"forward at the start", 0, 0, 2, 0, 0, {0, 12.5, -2}},
    {"back at the start", 0, 0, -3, 0, 0, {0, 12.5, 3}},
    {"right at the start", 0, 0, 0, 1.5, 0, {1.5, 12.5, 0}},
    {"up at the start", 0, 0, 0, 0, 4, {0, 16.5, 0}},
    {"forward turned left", 90, 0, 2, 0, 0, {-2, 12.5, 0}},
    {"right turned left", 90, 0, 0, 2, 0, {0, 12.5, -2}},
    {"forward looking straight up", 0, 90, 1, 0, 0, {0, 13.5, 0}},
    {"up looking straight up goes back", 0, 90, 0, 0, 1, {0, 12.5, 1}},
    {"forward looking down at 45", 0, -45, std::sqrt(2.0), 0, 0, {0, 11.5, -1}},
    {"all three turned right", -90, 0, 1, 1, 1, {1, 13.5, 1}},
};
INSTANTIATE_TEST_SUITE_P(Cases, Moves, ::testing::ValuesIn(moves), [](const ::testing::TestParamInfo<Move> &i) {
    std::string n;
    for (const char *c = i.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
    return n;
});

TEST_F(Navigate, ResetBringsBackTheStartCameraAndNothingElse)
{
    viewTurn(&view, 33.0, -12.0);
    viewMove(&view, 4.0, -2.0, 1.0);
    view.speed = 0.4;
    view.localTime = 17.0;
    view.fog = 1;
    viewResetCamera(&view);
    viewSettings start;
    viewSettingsInit(&start);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.pos[i], start.pos[i]);
        EXPECT_EQ(view.rotAxis[i], start.rotAxis[i]);
    }
    EXPECT_EQ(view.angle, start.angle);
    EXPECT_EQ(view.speed, 0.4);
    EXPECT_EQ(view.localTime, 17.0);
    EXPECT_EQ(view.fog, 1);
}

TEST_F(Navigate, TurnsLeaveEverythingButTheRotationAlone)
{
    view.speed = -0.3;
    view.localTime = 5.0;
    view.detail = 10;
    const viewSettings before = view;
    viewTurn(&view, 12.0, 34.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.pos[i], before.pos[i]);
    EXPECT_EQ(view.speed, before.speed);
    EXPECT_EQ(view.localTime, before.localTime);
    EXPECT_EQ(view.detail, before.detail);
}

} // namespace
