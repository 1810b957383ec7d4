// The object's motion beyond uniform: what tarv needs of it (the axis, the
// rim, the body's extent along the motion) from the object drawn, and the
// object's drawing function with that motion set around it.
#include "motion.h"

#include "model.h"
#include "mubo.h"
#include "tarv.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The motion the wrapped object is drawn with, and the object itself.
tarvMotion objectMotion;
muboDrawProc objectInMotion = nullptr;

void drawObjectInMotion()
{
    tarvMotion kept;
    tarvGetMotion(&kept);
    tarvSetMotion(&objectMotion);
    objectInMotion();
    tarvSetMotion(&kept);
}

} // namespace

void viewObjectBounds(const viewSettings &view, double lo[3], double hi[3])
{
    if (view.object == VIEW_MODEL && view.model && modelIsOpen()) {
        float l[3], h[3];
        modelGetBounds(l, h);
        for (int i = 0; i < 3; ++i) {
            lo[i] = l[i];
            hi[i] = h[i];
        }
        return;
    }
    // The sphere of radius 10 about the origin; the lattice's 6 x 6 x 6
    // nodes 5 apart, standing on the grass.
    const bool sphere = view.object == VIEW_SPHERE;
    for (int i = 0; i < 3; ++i) {
        lo[i] = sphere ? -10.0 : -12.5;
        hi[i] = sphere ? 10.0 : 12.5;
    }
    if (!sphere) {
        lo[1] = 0.0;
        hi[1] = 25.0;
    }
}

// The farthest any point of the object lies from the axis through `centre`
// (its own coordinates) along x (axis 0) or y (axis 1): the lattice's rods
// 0.1 outside its lines of nodes, the sphere's radius, a model's every
// vertex (kept for the split drawn).
double objectReach(const viewSettings &view, const double centre[3], int axis)
{
    const int a = axis == 0 ? 1 : 0, b = 2;
    if (view.object == VIEW_MODEL && view.model && modelIsOpen()) {
        static unsigned long serial = 0;
        static int keptAxis = -1;
        static double keptCentre[3], reach = 0.0;
        if (serial != modelMeshSerial() || keptAxis != axis || keptCentre[a] != centre[a] ||
            keptCentre[b] != centre[b]) {
            double most = 0.0;
            modelMeshGroup g;
            for (int i = 0; modelGetMeshGroup(i, &g); ++i)
                for (long v = 0; v < g.vertexCount; ++v) {
                    const double da = g.positions[3 * v + a] - centre[a], db = g.positions[3 * v + b] - centre[b];
                    most = std::fmax(most, da * da + db * db);
                }
            serial = modelMeshSerial();
            keptAxis = axis;
            for (int i = 0; i < 3; ++i) keptCentre[i] = centre[i];
            reach = std::sqrt(most);
        }
        return reach;
    }
    if (view.object == VIEW_SPHERE) return 10.0;
    double lo[3], hi[3];
    viewObjectBounds(view, lo, hi);
    const double ea = std::fmax(hi[a] - centre[a], centre[a] - lo[a]) + 0.1;
    const double eb = std::fmax(hi[b] - centre[b], centre[b] - lo[b]) + 0.1;
    return std::sqrt(ea * ea + eb * eb);
}

muboDrawProc pictureInMotion(const viewSettings &view, muboDrawProc object)
{
    if (view.motion == VIEW_MOTION_UNIFORM) return object;
    viewObjectMotion(&view, &objectMotion);
    objectInMotion = object;
    return drawObjectInMotion;
}

// tarv's state for one query of the object's world line, put back after.
struct MotionQuery {
    tarvMotion kept;
    double keptSpeed, keptTime;
    GLbitfield keptEffects;
    MotionQuery(const viewSettings &view, double beta)
    {
        tarvGetMotion(&kept);
        keptSpeed = tarvGetSpeed();
        keptTime = tarvGetLocalTime();
        keptEffects = tarvGetEffects();
        tarvMotion m;
        viewObjectMotion(&view, &m);
        tarvSetMotion(&m);
        tarvSetSpeed(beta);
        tarvSetLocalTime(view.localTime);
        tarvSetEffects(view.effects);
    }
    ~MotionQuery()
    {
        tarvSetMotion(&kept);
        tarvSetSpeed(keptSpeed);
        tarvSetLocalTime(keptTime);
        tarvSetEffects(keptEffects);
    }
};

void motionEventOfRest(const viewSettings &view, double beta, const double rest[3], clockEvent *out)
{
    const MotionQuery query(view, beta);
    tarvEvent seen, now;
    tarvMotionEvent(rest, 1, &seen);
    tarvMotionEvent(rest, 0, &now);
    for (int i = 0; i < 3; ++i) {
        out->rest[i] = rest[i];
        out->now[i] = now.position[i];
        out->seen[i] = seen.position[i];
        out->velocity[i] = seen.velocity[i];
    }
    out->emissionCt = seen.ct;
    out->lightTime = view.localTime - seen.ct;
    out->D = seen.D;
    out->properTime = seen.properTime;
    // The angle between the point's motion and the light's way to the eye
    // (along -seen); 0 for a point at rest.
    const double *v = seen.velocity, *x = seen.position;
    const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double r = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    const double along = speed > 0.0 && r > 0.0 ? -(v[0] * x[0] + v[1] * x[1] + v[2] * x[2]) / (speed * r) : 1.0;
    out->thetaDeg = std::acos(std::fmax(-1.0, std::fmin(1.0, along))) * 57.29577951308232;
}

// The rest point whose seen position is `seen`: Newton's steps from the
// uniform motion's answer, the derivatives by differences over a small
// displacement (the seen place moves smoothly with the rest point).
void motionEventOfSeen(const viewSettings &view, double beta, const double seen[3], clockEvent *out)
{
    clockEvent guess;
    clockEventOfSeen(beta, view.localTime, view.effects, seen, &guess);
    double p[3] = {guess.rest[0], guess.rest[1], guess.rest[2]};
    // The uniform answer may lie beyond a turning body's reach: towards its
    // axis until it has a world line.
    tarvMotion m;
    viewObjectMotion(&view, &m);
    for (int halving = 0; halving < 30; ++halving) {
        clockEvent e;
        motionEventOfRest(view, beta, p, &e);
        if (std::isfinite(e.seen[0])) break;
        for (int i = 0; i < 3; ++i) p[i] = 0.5 * (p[i] + m.centre[i]);
    }
    for (int step = 0; step < 12; ++step) {
        motionEventOfRest(view, beta, p, out);
        double miss[3], J[3][3];
        for (int i = 0; i < 3; ++i) miss[i] = seen[i] - out->seen[i];
        if (std::fabs(miss[0]) + std::fabs(miss[1]) + std::fabs(miss[2]) < 1e-9) break;
        const double h = 1e-4;
        for (int k = 0; k < 3; ++k) {
            double q[3] = {p[0], p[1], p[2]};
            q[k] += h;
            clockEvent e;
            motionEventOfRest(view, beta, q, &e);
            for (int i = 0; i < 3; ++i) J[i][k] = (e.seen[i] - out->seen[i]) / h;
        }
        // Cramer's rule for J d = miss.
        auto det3 = [](const double a[3][3]) {
            return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                   a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        };
        const double det = det3(J);
        if (!(std::fabs(det) > 1e-12)) break;
        double d[3];
        for (int k = 0; k < 3; ++k) {
            double Jk[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) Jk[i][j] = j == k ? miss[i] : J[i][j];
            d[k] = det3(Jk) / det;
        }
        // A step onto a point that has no world line (beyond the light's
        // reach of a turning body) is halved until it lands on one.
        for (int halving = 0; halving < 30; ++halving) {
            const double q[3] = {p[0] + d[0], p[1] + d[1], p[2] + d[2]};
            clockEvent e;
            motionEventOfRest(view, beta, q, &e);
            if (std::isfinite(e.seen[0])) break;
            for (double &c : d) c *= 0.5;
        }
        for (int k = 0; k < 3; ++k) p[k] += d[k];
    }
    motionEventOfRest(view, beta, p, out);
}

extern "C" {

void viewObjectMotion(const viewSettings *view, tarvMotion *out)
{
    *out = tarvMotion{};
    double lo[3], hi[3];
    viewObjectBounds(*view, lo, hi);
    // The object's frame where the picture puts it: its own coordinates
    // to tarv's, its origin and its clocks.
    viewPlacement placed;
    viewFramePlacement(view, view->restFrame == VIEW_OBJECT_AT_REST ? 0.0 : view->speed, &placed);
    out->originZ = placed.originZ;
    out->clockOffset = placed.clockOffset;
    const double *shift = placed.translation;
    double centre[3];
    for (int i = 0; i < 3; ++i) centre[i] = 0.5 * (lo[i] + hi[i]) + shift[i];
    switch (view->motion) {
    case VIEW_MOTION_ACCELERATE:
        out->kind = TARV_MOTION_ACCELERATE;
        out->acceleration = view->acceleration;
        out->accelerateAt = view->accelerateAt;
        out->accelerateFor = view->accelerateFor;
        out->extent[0] = lo[2] + shift[2];
        out->extent[1] = hi[2] + shift[2];
        break;
    case VIEW_MOTION_SPIN: {
        out->kind = TARV_MOTION_SPIN;
        out->axis[1] = 1.0;
        // The rim: the lattice's outer lines of nodes (where its corner
        // clocks are; its rods' outer faces a little beyond), the sphere's
        // equator, a model's farthest point.
        const double hx = 0.5 * (hi[0] - lo[0]), hz = 0.5 * (hi[2] - lo[2]);
        double mid[3];
        for (int i = 0; i < 3; ++i) mid[i] = 0.5 * (lo[i] + hi[i]);
        out->radius = view->object == VIEW_LATTICE || (view->object == VIEW_MODEL && !(view->model && modelIsOpen()))
                          ? std::sqrt(hx * hx + hz * hz)
                          : objectReach(*view, mid, 1);
        out->rimSpeed = view->rimSpeed;
        break;
    }
    case VIEW_MOTION_ROLL:
        out->kind = TARV_MOTION_ROLL;
        out->radius = 0.5 * (hi[1] - lo[1]);
        break;
    default: break;
    }
    for (int i = 0; i < 3; ++i) out->centre[i] = centre[i];
}

const char *viewMotionWhyNot(const viewSettings *view)
{
    tarvMotion wanted, kept;
    viewObjectMotion(view, &wanted);
    static std::string why;
    // Every point of the object must turn slower than light: its farthest
    // one from the axle (or axis) too.
    if (view->motion == VIEW_MOTION_ROLL || view->motion == VIEW_MOTION_SPIN) {
        double lo[3], hi[3], mid[3];
        viewObjectBounds(*view, lo, hi);
        for (int i = 0; i < 3; ++i) mid[i] = 0.5 * (lo[i] + hi[i]);
        const bool roll = view->motion == VIEW_MOTION_ROLL;
        const double reach = objectReach(*view, mid, roll ? 0 : 1);
        const double rim = roll ? view->speed : view->rimSpeed;
        if (wanted.radius > 0.0 && std::fabs(rim) * reach / wanted.radius >= 1.0) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "At %g c the object's farthest point from its %s, %.3g out where the rim is at %.3g, "
                          "would move at c or faster: the %s must stay below %.3g c",
                          std::fabs(rim), roll ? "axle" : "axis", reach, wanted.radius,
                          roll ? "speed" : "rim speed", wanted.radius / reach);
            why = text;
            return why.c_str();
        }
    }
    tarvGetMotion(&kept);
    // tarv's answer lasts until its next call, which puts the motion back.
    why = tarvSetMotion(&wanted);
    tarvSetMotion(&kept);
    return why.c_str();
}

const char *viewSetSpeed(viewSettings *view, double speed)
{
    viewSettings wanted = *view;
    wanted.speed = speed;
    static std::string why;
    why = viewMotionWhyNot(&wanted);
    // Taken as it is, or where the motion is refused whatever the speed
    // (the speed is not the reason).
    auto drawableAt = [&](double beta) {
        wanted.speed = beta;
        return viewMotionWhyNot(&wanted)[0] == 0;
    };
    if (why.empty() || !drawableAt(0.0)) {
        view->speed = speed;
        return "";
    }
    // The fastest speed the motion can take towards the one asked for, by
    // halving, in whole hundredths of c (the Speed Control's steps are two).
    const double sign = speed < 0.0 ? -1.0 : 1.0;
    double lo = 0.0, hi = std::fabs(speed);
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        (drawableAt(sign * mid) ? lo : hi) = mid;
    }
    const double clipped = sign * std::floor(lo * 100.0) / 100.0;
    if (drawableAt(clipped)) view->speed = clipped;
    return why.c_str();
}

const char *viewMotionName(int motion)
{
    switch (motion) {
    case VIEW_MOTION_ACCELERATE: return "Accelerating";
    case VIEW_MOTION_SPIN: return "Spinning";
    case VIEW_MOTION_ROLL: return "Rolling";
    default: return "Uniform";
    }
}

} // extern "C"
