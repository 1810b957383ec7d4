// The object's own motions where the picture puts the camera: an observer at
// rest, away from the moving frame's origin (10 units along the motion), so
// the frame's origin passes the rest frame's origin at ct = 0 with its
// clocks set there. On real Mesa, the accelerating rod's clocks and the
// rolling wheel's probe (by its record and by a pixel) against world lines
// worked out here on their own: the equations of motion integrated step by
// step (a proper acceleration, an angular speed) in the frame whose origin
// is that event, boosted explicitly, the emission event by bisection on the
// integrated line, the clock by integrating d(tau) and the Doppler factor by
// the clock's rate as seen. With the time origin at the camera the same
// lines with the frame's origin at the eye instead.
#include "clock_faces.h"

#include "headless_gl.h"
#include "model.h"
#include "picture.h"
#include "probe.h"
#include "tarv.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

struct Ev {
    double t, x[3], v[3], tau; // in the frame at rest; x from that frame's origin
};

// The moving frame: speed beta along z, its origin event at (Z0, t = 0) in
// the frame at rest, where its clocks read 0 (the frame at rest's origin,
// or with the time origin at the camera the eye). Rest-frame coordinates of
// the frame's (t'', z'').
struct Frame {
    double beta, Z0;
    double gamma() const { return 1 / std::sqrt(1 - beta * beta); }
    void toRest(double tpp, double zpp, double &t, double &Z) const
    {
        t = gamma() * (tpp + beta * zpp);
        Z = Z0 + gamma() * (zpp + beta * tpp);
    }
};

// A point of a Born-rigid body at the frame's z'' (from its origin): moving
// with the frame until the frame's own time at which the origin starts
// (observer's time ct1, so ct1/gamma), then its proper acceleration a/(1 +
// a z'') in its own proper time, integrated for (rapidity, t, Z) until the
// rapidity has grown by a dtau, then coasting. Its clock reads the frame's
// time until the start.
struct RigidPoint {
    Frame f;
    double a, ct1, dtau, zpp;

    struct State {
        double theta, t, Z;
    };
    State step(const State &y, double ds) const
    {
        const double alpha = a / (1 + a * zpp);
        auto d = [&](const State &s) { return State{alpha, std::cosh(s.theta), std::sinh(s.theta)}; };
        auto add = [](const State &s, const State &k, double h) {
            return State{s.theta + h * k.theta, s.t + h * k.t, s.Z + h * k.Z};
        };
        const State k1 = d(y), k2 = d(add(y, k1, ds / 2)), k3 = d(add(y, k2, ds / 2)), k4 = d(add(y, k3, ds));
        return {y.theta + ds / 6 * (k1.theta + 2 * k2.theta + 2 * k3.theta + k4.theta),
                y.t + ds / 6 * (k1.t + 2 * k2.t + 2 * k3.t + k4.t), y.Z + ds / 6 * (k1.Z + 2 * k2.Z + 2 * k3.Z + k4.Z)};
    }

    // The event at the observer's time t.
    Ev at(double t) const
    {
        const double tStart = ct1 / f.gamma();
        State y{std::atanh(f.beta), 0, 0};
        f.toRest(tStart, zpp, y.t, y.Z);
        double tau = tStart;
        if (t <= y.t) {
            const double dt = t - y.t;
            return {t, {0, 0, y.Z + f.beta * dt}, {0, 0, f.beta}, tau + dt / f.gamma()};
        }
        const double sEnd = (1 + a * zpp) * dtau;
        constexpr int kSteps = 4000;
        const double ds = sEnd / kSteps;
        for (int i = 0; i < kSteps; ++i) {
            const State next = step(y, ds);
            if (next.t >= t) {
                // Land on t inside the step: Newton on its length.
                double h = (t - y.t) / std::cosh(y.theta);
                for (int k = 0; k < 8; ++k) h += (t - step(y, h).t) / std::cosh(step(y, h).theta);
                const State s = step(y, h);
                return {t, {0, 0, s.Z}, {0, 0, std::tanh(s.theta)}, tau + h};
            }
            y = next;
            tau += ds;
        }
        const double dt = t - y.t;
        return {t, {0, 0, y.Z + std::tanh(y.theta) * dt}, {0, 0, std::tanh(y.theta)}, tau + dt / std::cosh(y.theta)};
    }
};

// A point of a wheel turning about the axis +x through c'' at omega in the
// frame (its coordinates x'' from the frame's origin): as given at the
// frame's time 0, where its clock reads 0; position and clock integrated in
// the frame's time, then boosted.
struct WheelPoint {
    Frame f;
    double omega, c[3], p[3];

    void velocity(const double x[3], double v[3]) const
    {
        v[0] = 0;
        v[1] = -omega * (x[2] - c[2]);
        v[2] = omega * (x[1] - c[1]);
    }
    Ev atFrameTime(double tpp) const
    {
        double x[4] = {p[0], p[1], p[2], 0}; // position and clock
        const int n = 50 + int(std::fabs(omega * tpp) / 0.005);
        const double h = tpp / n;
        auto d = [&](const double *y, double *dy) {
            velocity(y, dy);
            dy[3] = std::sqrt(1 - (dy[1] * dy[1] + dy[2] * dy[2]));
        };
        for (int i = 0; i < n; ++i) {
            double k1[4], k2[4], k3[4], k4[4], y[4];
            d(x, k1);
            for (int j = 0; j < 4; ++j) y[j] = x[j] + h / 2 * k1[j];
            d(y, k2);
            for (int j = 0; j < 4; ++j) y[j] = x[j] + h / 2 * k2[j];
            d(y, k3);
            for (int j = 0; j < 4; ++j) y[j] = x[j] + h * k3[j];
            d(y, k4);
            for (int j = 0; j < 4; ++j) x[j] += h / 6 * (k1[j] + 2 * k2[j] + 2 * k3[j] + k4[j]);
        }
        double v[3];
        velocity(x, v);
        Ev e;
        f.toRest(tpp, x[2], e.t, e.x[2]);
        e.x[0] = x[0];
        e.x[1] = x[1];
        // dX/dt = (dX/dt'') / (dt/dt'').
        const double g = f.gamma(), dtdtpp = g * (1 + f.beta * v[2]);
        e.v[0] = v[0] / dtdtpp;
        e.v[1] = v[1] / dtdtpp;
        e.v[2] = g * (v[2] + f.beta) / dtdtpp;
        e.tau = x[3];
        return e;
    }
};

template <class F> double bisect(const F &falling, double lo, double hi)
{
    for (int i = 0; i < 100; ++i) {
        const double mid = 0.5 * (lo + hi);
        (falling(mid) > 0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

double excess(const Ev &e, double T, const double eye[3])
{
    return T - e.t - std::hypot(e.x[0] - eye[0], e.x[1] - eye[1], e.x[2] - eye[2]);
}

// What the eye sees of a point at T, and the factor by which its clock is
// seen to run there (crests counted: the clock's change over the eye's).
struct Seen {
    Ev e;
    double D;
};

template <class Line> Seen seenOf(const Line &at, double lo, double hi, double T, const double eye[3])
{
    auto emission = [&](double when) { return at(bisect([&](double s) { return excess(at(s), when, eye); }, lo, hi)); };
    const double h = 1e-3;
    return {emission(T), (emission(T + h).tau - emission(T - h).tau) / (2 * h)};
}

// The object, its motion and the camera of a case; the reference's frame
// from the record's time origin.
struct Case {
    const char *name;
    const char *model;
    int motion;
    double acceleration, speed, ct;
    double pos[3];
    double angle;
    int timeOrigin;
};

const Case kCases[] = {
    {"rod_accelerating", "rod.obj", VIEW_MOTION_ACCELERATE, 0.04, 0.3, 60.0, {45.0, -3.0, -10.0}, 90.0,
     VIEW_TIME_ORIGIN_REST},
    // The frame's origin at the camera puts the rod's end 30 behind it: a
    // = 0.04 would reach its horizon there.
    {"rod_accelerating_origin_at_camera", "rod.obj", VIEW_MOTION_ACCELERATE, 0.03, 0.3, 60.0, {45.0, -3.0, -10.0},
     90.0, VIEW_TIME_ORIGIN_CAMERA},
    {"wheel_rolling", "wheel.obj", VIEW_MOTION_ROLL, 0.0, 0.5, 45.0, {-45.0, -12.5, -10.0}, -90.0,
     VIEW_TIME_ORIGIN_REST},
    {"wheel_rolling_origin_at_camera", "wheel.obj", VIEW_MOTION_ROLL, 0.0, 0.5, 45.0, {-45.0, -12.5, -10.0}, -90.0,
     VIEW_TIME_ORIGIN_CAMERA},
};

class MotionPlacement : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        pictureInit(nullptr, nullptr, W, H);
        const Case &c = GetParam();
        const std::string path = std::string(QUARVEL_SOURCE_DATA_DIR) + "/models/" + c.model;
        ASSERT_TRUE(modelOpen(path.c_str())) << modelLastError();
        viewSettingsInit(&view);
        view.object = VIEW_MODEL;
        view.model = 1;
        view.modelRealSize = 1;
        view.detail = 10;
        view.readout = 0;
        view.motion = c.motion;
        view.acceleration = c.acceleration;
        view.accelerateAt = 5.0;
        view.accelerateFor = 25.0;
        view.speed = c.speed;
        view.localTime = c.ct;
        view.angle = c.angle;
        view.timeOrigin = c.timeOrigin;
        for (int i = 0; i < 3; ++i) view.pos[i] = c.pos[i];
        ASSERT_STREQ(viewMotionWhyNot(&view), "");
        float lo[3], hi[3];
        modelSetPlacement(MODEL_PLACE_REAL_SIZE);
        modelGetBounds(lo, hi);
        for (int i = 0; i < 3; ++i) {
            boxLo[i] = lo[i];
            boxHi[i] = hi[i];
        }
        for (int i = 0; i < 3; ++i) eye[i] = -c.pos[i];
    }
    void TearDown() override
    {
        modelClose();
        pictureFree();
    }

    // The reference event of the object's point `own` (its own coordinates)
    // seen at the record's time.
    Seen reference(const double own[3]) const
    {
        const Case &c = GetParam();
        // The frame's origin event: the rest frame's origin, or the eye.
        const Frame f{c.speed, c.timeOrigin == VIEW_TIME_ORIGIN_CAMERA ? eye[2] : 0.0};
        const double T = c.ct;
        if (c.motion == VIEW_MOTION_ACCELERATE) {
            const RigidPoint p{f, view.acceleration, view.accelerateAt, view.accelerateFor, own[2] - f.Z0};
            auto at = [&](double t) {
                Ev e = p.at(t);
                e.x[0] = own[0];
                e.x[1] = own[1];
                return e;
            };
            return seenOf(at, T - 400, T, T, eye);
        }
        // Rolling on its lowest point: the axle through the box's middle,
        // the rim half its height; turning about +x carries the bottom
        // backwards at the frame's speed, so that it rests.
        const double radius = 0.5 * (boxHi[1] - boxLo[1]);
        WheelPoint w{f, c.speed / radius, {}, {}};
        for (int i = 0; i < 3; ++i) {
            w.c[i] = 0.5 * (boxLo[i] + boxHi[i]);
            w.p[i] = own[i];
        }
        w.c[2] -= f.Z0;
        w.p[2] -= f.Z0;
        auto at = [&](double tpp) { return w.atFrameTime(tpp); };
        return seenOf(at, -200, T + 50, T, eye);
    }

    // The event against the reference: seen where the light left the
    // integrated line, then, with the clock and the factor as seen.
    void expectReference(const clockEvent &e, double tolerance) const
    {
        double own[3];
        for (int i = 0; i < 3; ++i) own[i] = e.rest[i] - view.pos[i];
        SCOPED_TRACE(::testing::Message() << "own (" << own[0] << ", " << own[1] << ", " << own[2] << ")");
        const Seen s = reference(own);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(e.seen[i], s.e.x[i] - eye[i], tolerance) << "seen " << i;
            EXPECT_NEAR(e.velocity[i], s.e.v[i], tolerance) << "velocity " << i;
        }
        EXPECT_NEAR(e.emissionCt, s.e.t, tolerance);
        EXPECT_NEAR(e.properTime, s.e.tau, tolerance);
        EXPECT_NEAR(e.D, s.D, 1e-5);
    }

    HeadlessGL gl{W, H};
    viewSettings view;
    double boxLo[3], boxHi[3], eye[3];
};

// The clocks drawn over the picture read what the reference's clocks show
// where their light left them, and stand where it left them.
TEST_P(MotionPlacement, ClocksShowTheReferenceEvents)
{
    viewSettings shown = view;
    shown.clocks = 1;
    picturePaint(&shown);
    const std::vector<clockFace> faces = clockFaces(view);
    ASSERT_GE(faces.size(), 3u) << "clocks in front of the eye";
    for (const clockFace &f : faces) expectReference(f.event, 1e-6);
}

// The probed point by its record, and by a pixel of the picture: the
// record's point follows the reference, and the point found under the
// pixel is one whose reference event is seen there.
TEST_P(MotionPlacement, ProbeGivesTheReferenceEvents)
{
    const double middle[3] = {0.5 * (boxLo[0] + boxHi[0]), 0.5 * (boxLo[1] + boxHi[1]), 0.5 * (boxLo[2] + boxHi[2])};
    // On the faces towards the camera: the rod's near side halfway up, a
    // quarter from either end; the wheel's rim (1 wide, 9 to 10 from the
    // axle, so a point of it stays on it as it turns), above the axle and
    // ahead of it.
    const std::vector<std::vector<double>> points =
        GetParam().motion == VIEW_MOTION_ACCELERATE
            ? std::vector<std::vector<double>>{{boxLo[0], middle[1], middle[2] - 10.0}, {boxLo[0], middle[1], middle[2] + 10.0}}
            : std::vector<std::vector<double>>{{middle[0] + 0.5, middle[1] + 9.5, middle[2]},
                                               {middle[0] + 0.5, middle[1], middle[2] + 9.5}};
    view.probe = PROBE_MOVING;
    for (const auto &own : points) {
        for (int i = 0; i < 3; ++i) view.probePoint[i] = own[i];
        pictureProbe p;
        pictureProbeFollow(&view, &p);
        ASSERT_EQ(p.what, PROBE_MOVING);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.event.rest[i], own[i] + view.pos[i], 1e-9);
        expectReference(p.event, 1e-6);

        // The pixel where the picture shows it, nudged onto the object.
        viewSettings shown = view;
        picturePaint(&shown);
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        double wx, wy, wz;
        ASSERT_TRUE(gluProject(p.event.seen[0], p.event.seen[1], p.event.seen[2], model, projection, viewport, &wx,
                               &wy, &wz));
        const int x = int(wx), y = H - 1 - int(wy);
        pictureProbe atPixel;
        pictureProbeAt(&view, view.localTime, W, H, x, y, &atPixel);
        ASSERT_EQ(atPixel.what, PROBE_MOVING) << "pixel " << x << "," << y;
        const double miss = std::hypot(atPixel.event.seen[0] - p.event.seen[0], atPixel.event.seen[1] - p.event.seen[1],
                                       atPixel.event.seen[2] - p.event.seen[2]);
        EXPECT_LT(miss, 1.5) << "the pixel shows the point's neighbourhood";
        expectReference(atPixel.event, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionPlacement, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Measured (no light time), the camera-at-rest placement makes every
// reading independent of where the camera stands along the motion; with
// the time origin at the camera the readings move with it.
TEST(MotionPlacementCamera, MeasuredClocksDoNotDependOnTheCamerasPlace)
{
    for (int motion : {VIEW_MOTION_ACCELERATE, VIEW_MOTION_ROLL, VIEW_MOTION_SPIN}) {
        SCOPED_TRACE(motion);
        viewSettings v;
        viewSettingsInit(&v);
        v.motion = motion;
        v.speed = 0.5;
        v.localTime = 30.0;
        v.accelerateAt = 5.0;
        v.effects &= ~TARV_LIGHT_DELAY;
        const double own[3] = {12.5, 25.0, -12.5};
        clockEvent at0, at10, camera0, camera10;
        v.pos[2] = 0.0;
        pictureEventOfPart(&v, PROBE_MOVING, own, &at0);
        v.timeOrigin = VIEW_TIME_ORIGIN_CAMERA;
        pictureEventOfPart(&v, PROBE_MOVING, own, &camera0);
        v.pos[2] = -10.0;
        pictureEventOfPart(&v, PROBE_MOVING, own, &camera10);
        v.timeOrigin = VIEW_TIME_ORIGIN_REST;
        pictureEventOfPart(&v, PROBE_MOVING, own, &at10);
        EXPECT_NEAR(at10.properTime, at0.properTime, 1e-9);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(at10.velocity[i], at0.velocity[i], 1e-9);
        EXPECT_NEAR(at10.now[2], at0.now[2] - 10.0, 1e-9) << "only the viewpoint moved";
        EXPECT_EQ(camera0.properTime, at0.properTime) << "the two agree with the camera at the origin";
        EXPECT_GT(std::fabs(camera10.properTime - at10.properTime), 0.5);
    }
}

} // namespace
