// tarv's world-line searches as they were before they were made cheaper
// (the interleaved lanes, the series without divisions): built into a
// module of its own beside the library, so that bench/tarv times the
// spinning and rolling vertex before and after side by side in one run.
// Not part of any program.
// Per-vertex world lines of the accelerating, spinning and rolling motions,
// and the event of each on the eye's past light cone. Every function here is
// monotone along a timelike world line (T - t - |X(t) - eye| falls at least
// as fast as 1 - |v|), so each root is unique: closed forms where the world
// line allows one (straight pieces, the hyperbola), else a Newton step kept
// inside a bracket that the geometry gives without evaluating anything.
#include "worldline.h"

#include <cmath>
#include <cstdio>

namespace {

// Newton steps stop when the step is below this, relative to the time scale.
constexpr double kTolerance = 1e-12;
constexpr int kMaxSteps = 100;
// Beyond this rapidity gained, e^(rapidity) squared would lose its digits.
constexpr double kMaxRapidityGain = 10.0;

inline double sq(double x) { return x * x; }

// A root of f between a and b, f(a) >= 0 >= f(b) (a may lie above b): Newton
// from x, a bisection instead of any step that would leave the bracket,
// which every value found narrows. f(x, slope) returns f and writes f'.
template <class F> double solveBracketed(const F &f, double a, double b, double x, double tolerance)
{
    for (int i = 0; i < kMaxSteps; ++i) {
        double slope = 0.0;
        const double value = f(x, slope);
        if (value == 0.0) return x;
        (value > 0.0 ? a : b) = x;
        double next = x - value / slope;
        const double lo = a < b ? a : b, hi = a < b ? b : a;
        if (!(next > lo && next < hi)) next = 0.5 * (a + b);
        if (std::fabs(next - x) <= tolerance) return next;
        x = next;
    }
    return x;
}

// A point moving at beta along z, at (rx, ry, relZ) from the eye at time T:
// where it sent the light that reaches the eye at T (tarv's closed form, in
// its operand order), and when.
inline void uniformSeen(double beta, double bbM1, double rx, double ry, double relZ, double T, double &te,
                        double &relZe)
{
    relZe = (beta * std::sqrt(relZ * relZ - (rx * rx + ry * ry) * bbM1) - relZ) / bbM1;
    te = T - std::sqrt((rx * rx + ry * ry) + relZe * relZe);
}

// Positions stay relative to the eye throughout, so that with the eye at 0
// every operand is tarv's own, to the sign of a zero.
void setUniformEvent(const tarvMotionTerms &m, double beta, double bbM1, const double p[3], double zAtT, double T,
                     int lightCone, tarvWorldEvent &e)
{
    e.x[0] = p[0] - m.eye[0];
    e.x[1] = p[1] - m.eye[1];
    e.v[0] = e.v[1] = 0.0;
    e.v[2] = beta;
    const double relZ = zAtT - m.eye[2];
    if (lightCone) {
        uniformSeen(beta, bbM1, e.x[0], e.x[1], relZ, T, e.t, e.x[2]);
    } else {
        e.t = T;
        e.x[2] = relZ;
    }
}

// ------------------------------------------------------------ Born-rigid acceleration

// The hyperbola of one point, from its start event (ts, zs): with w = e^(a
// tau) - 1 for the origin's proper time tau since the start, the point is at
//   t = ts + q w (1 + s/(1 + w)),  z = zs + q w (1 - s/(1 + w)),
// q = R u0/2, s = 1/u0^2, R = 1/a + z' its radius about the pivot and u0 =
// e^(rapidity before): R (sinh, cosh) of the rapidity, less their start
// values, written so that nothing cancels when a is small.
struct Hyperbola {
    double ts, zs, R, q, s, rate; // rate: clock gain per unit of the origin's proper time
    double dt(double w) const { return q * w * (1.0 + s / (1.0 + w)); }
    double dz(double w) const { return q * w * (1.0 - s / (1.0 + w)); }
    double dtdw(double w) const { return q * (1.0 + s / sq(1.0 + w)); }
    double dzdw(double w) const { return q * (1.0 - s / sq(1.0 + w)); }
};

Hyperbola hyperbolaOf(const tarvMotionTerms &m, double zRest)
{
    Hyperbola h;
    if (m.contraction) {
        // Every point starts in the same moment of the frame's own time.
        h.ts = m.ct1 + m.gamma0 * m.beta0 * zRest;
        h.zs = m.beta0 * m.ct1 + m.gamma0 * zRest;
        h.R = (1.0 + m.a * zRest) / m.a;
        h.rate = 1.0 + m.a * zRest;
    } else {
        // Galileo's rigid body: every point on the origin's path, shifted.
        h.ts = m.ct1;
        h.zs = m.beta0 * m.ct1 + zRest;
        h.R = 1.0 / m.a;
        h.rate = 1.0;
    }
    h.q = 0.5 * h.R * m.u0;
    h.s = 1.0 / (m.u0 * m.u0);
    return h;
}

void findAccelerating(const tarvMotionTerms &m, const double p[3], double T, int lightCone, tarvWorldEvent &e)
{
    const double zRest = p[2];
    const double rx = p[0] - m.eye[0], ry = p[1] - m.eye[1], rho2 = rx * rx + ry * ry;
    const double L = lightCone ? 1.0 : 0.0;
    auto excess = [&](double t, double z) { return T - t - L * std::sqrt(rho2 + sq(z - m.eye[2])); };
    const Hyperbola h = hyperbolaOf(m, zRest);
    const double clockAtStart = m.contraction ? m.ct1 * m.invGamma0 : 0.0;
    if (excess(h.ts, h.zs) <= 0.0) {
        // Before the start: the uniform motion's own closed form.
        const double zAtT = m.contraction ? zRest * m.invGamma0 + m.beta0 * T : zRest + m.beta0 * T;
        setUniformEvent(m, m.beta0, m.bbM10, p, zAtT, T, lightCone, e);
        e.tau = m.contraction ? e.t * m.invGamma0 - m.beta0 * zRest : e.t;
        return;
    }
    const double te = h.ts + h.dt(m.w1), ze = h.zs + h.dz(m.w1);
    const double dtau = std::log1p(m.w1) / m.a;
    if (excess(te, ze) >= 0.0) {
        // Coasting after the end.
        setUniformEvent(m, m.beta1, m.bbM11, p, ze + m.beta1 * (T - te), T, lightCone, e);
        e.tau = m.contraction ? clockAtStart + h.rate * dtau + (e.t - te) * m.invGamma1 : e.t;
        return;
    }
    // On the hyperbola: the light cone (or the line ct = T) meets it where a
    // quadratic in w vanishes; its root in the bracket, polished by Newton.
    const double D = T - h.ts, zeta = h.zs - m.eye[2];
    double A2, B1, C0;
    if (lightCone) {
        const double F = D * D - rho2 - zeta * zeta;
        A2 = 2.0 * h.q * (D + zeta) - h.R * h.R;
        B1 = 2.0 * h.q * (D + zeta) + 2.0 * h.q * h.s * (D - zeta) - F;
        C0 = -F;
    } else {
        A2 = h.q;
        B1 = h.q * (1.0 + h.s) - D;
        C0 = -D;
    }
    const double lo = m.w1 < 0.0 ? m.w1 : 0.0, hi = m.w1 < 0.0 ? 0.0 : m.w1;
    double disc = B1 * B1 - 4.0 * A2 * C0;
    if (disc < 0.0) disc = 0.0;
    const double r = -0.5 * (B1 + std::copysign(std::sqrt(disc), B1));
    double w = 0.5 * (lo + hi);
    const double roots[2] = {r / A2, C0 / r};
    for (double root : roots)
        if (root >= lo && root <= hi) {
            w = root;
            break;
        }
    auto f = [&](double wv, double &slope) {
        const double dzv = zeta + h.dz(wv);
        const double dist = std::sqrt(rho2 + dzv * dzv);
        slope = -h.dtdw(wv) - (dist > 0.0 ? L * dzv / dist * h.dzdw(wv) : 0.0);
        return D - h.dt(wv) - L * dist;
    };
    // The tolerance on w for the observer's time of the event.
    w = solveBracketed(f, 0.0, m.w1, w, 0.25 * kTolerance * (1.0 + std::fabs(T)) / std::fabs(h.dtdw(w)));
    e.t = lightCone ? h.ts + h.dt(w) : T;
    e.x[0] = rx;
    e.x[1] = ry;
    e.x[2] = zeta + h.dz(w);
    const double u = m.u0 * (1.0 + w);
    e.v[0] = e.v[1] = 0.0;
    e.v[2] = (u - 1.0 / u) / (u + 1.0 / u);
    e.tau = m.contraction ? clockAtStart + h.rate * std::log1p(w) / m.a : e.t;
}

// ------------------------------------------------------------ spinning and rolling

// The point turns on a circle about c0 (the foot of its perpendicular on the
// axis) in its centre's frame: X'(t') = c0 + e1 cos(omega t') + e2 sin(omega
// t'), t' that frame's time, which moves at beta along z with its origin on
// the eye's at ct = 0. Boosted: t = gamma (t' + beta z'), z = gamma (z' +
// beta t'); without the contraction t = t', z = z' + beta t'.
struct Circle {
    double c0[3], e1[3], e2[3], radius;
};

Circle circleOf(const tarvMotionTerms &m, const double p[3])
{
    Circle c;
    double d[3], along = 0.0;
    for (int i = 0; i < 3; ++i) {
        d[i] = p[i] - m.centre[i];
        along += d[i] * m.k[i];
    }
    double r2 = 0.0;
    for (int i = 0; i < 3; ++i) {
        c.c0[i] = m.centre[i] + along * m.k[i];
        c.e1[i] = d[i] - along * m.k[i];
        r2 += c.e1[i] * c.e1[i];
    }
    c.e2[0] = m.k[1] * d[2] - m.k[2] * d[1];
    c.e2[1] = m.k[2] * d[0] - m.k[0] * d[2];
    c.e2[2] = m.k[0] * d[1] - m.k[1] * d[0];
    c.radius = std::sqrt(r2);
    return c;
}

struct CircleState {
    double t, dt, x[3], dx[3], ddx[3], vRest[3];
};

// cos and sin of a small angle (|phi| <= 0.25) by their series, to well
// below a unit of the last place.
inline void smallCosSin(double phi, double &c, double &s)
{
    const double p2 = phi * phi;
    s = phi * (1.0 - p2 / 6.0 * (1.0 - p2 / 20.0 * (1.0 - p2 / 42.0 * (1.0 - p2 / 72.0 * (1.0 - p2 / 110.0)))));
    c = 1.0 - p2 / 2.0 * (1.0 - p2 / 12.0 * (1.0 - p2 / 30.0 * (1.0 - p2 / 56.0 * (1.0 - p2 / 90.0 * (1.0 - p2 / 132.0)))));
}

// The turn at the frame's time tRest: from the last angle worked out in full
// by a small turn where it is near, so that the Newton steps after the first
// cost no call of sin and cos.
struct Turn {
    double omega, base = 0.0, cb = 1.0, sb = 0.0;
    bool any = false;
    void at(double tRest, double &c, double &s)
    {
        const double phi = omega * (tRest - base);
        if (any && std::fabs(phi) <= 2.0) {
            // An eighth of the turn by the series, doubled three times.
            double cp, sp;
            smallCosSin(0.125 * phi, cp, sp);
            for (int i = 0; i < 3; ++i) {
                const double c2 = cp * cp - sp * sp;
                sp = 2.0 * sp * cp;
                cp = c2;
            }
            c = cb * cp - sb * sp;
            s = sb * cp + cb * sp;
            return;
        }
        base = tRest;
        cb = std::cos(omega * tRest);
        sb = std::sin(omega * tRest);
        any = true;
        c = cb;
        s = sb;
    }
};

inline void circleAt(const tarvMotionTerms &m, const Circle &c, double cs, double sn, double tRest, CircleState &s)
{
    double xr[3], ar[3];
    const double w2 = m.omega * m.omega;
    for (int i = 0; i < 3; ++i) {
        const double turned = c.e1[i] * cs + c.e2[i] * sn;
        xr[i] = c.c0[i] + turned;
        s.vRest[i] = m.omega * (c.e2[i] * cs - c.e1[i] * sn);
        ar[i] = -w2 * turned;
    }
    for (int i = 0; i < 2; ++i) {
        s.x[i] = xr[i];
        s.dx[i] = s.vRest[i];
        s.ddx[i] = ar[i];
    }
    if (m.contraction) {
        s.t = m.gamma0 * (tRest + m.beta0 * xr[2]);
        s.dt = m.gamma0 * (1.0 + m.beta0 * s.vRest[2]);
        s.x[2] = m.gamma0 * (xr[2] + m.beta0 * tRest);
        s.dx[2] = m.gamma0 * (s.vRest[2] + m.beta0);
        s.ddx[2] = m.gamma0 * ar[2];
    } else {
        s.t = tRest;
        s.dt = 1.0;
        s.x[2] = xr[2] + m.beta0 * tRest;
        s.dx[2] = s.vRest[2] + m.beta0;
        s.ddx[2] = ar[2];
    }
}

// The search of one point, in steps, so that several points can go through
// it side by side: their arithmetic is independent, and the processor
// overlaps one point's long chains of square roots and divisions with the
// others'. Each point's numbers are the same however many go together.
struct SpinSearch {
    const tarvMotionTerms *m;
    Circle c;
    double T, L, cz0, crx, cry, shift, spread, scale;
    double a, b, x, tolerance;
    bool lightCone, bracketed, done, beyondLight;
    Turn turn;
    CircleState s;

    // The centre's event seen at `when`, as the centre frame's time.
    double centreSeen(double when) const
    {
        if (!lightCone) return when * scale - shift;
        double te, relZ;
        uniformSeen(m->beta0, m->bbM10, crx, cry, cz0 + m->beta0 * when - m->eye[2], when, te, relZ);
        return te * scale - shift;
    }

    // The circle's centre moves uniformly, and the point keeps within the
    // circle's radius of it at every time of the frame at rest (the circle
    // is only contracted there): so the event lies between the centre's
    // events for T - radius and T + radius (and before T). The search starts
    // at the centre's event.
    void start(const tarvMotionTerms &motion, const double p[3], double when, int seen)
    {
        m = &motion;
        c = circleOf(motion, p);
        T = when;
        lightCone = seen != 0;
        L = lightCone ? 1.0 : 0.0;
        cz0 = motion.contraction ? c.c0[2] * motion.invGamma0 : c.c0[2];
        crx = c.c0[0] - motion.eye[0];
        cry = c.c0[1] - motion.eye[1];
        shift = motion.contraction ? motion.beta0 * c.c0[2] : 0.0;
        spread = motion.contraction ? std::fabs(motion.beta0) * c.radius : 0.0;
        scale = motion.contraction ? motion.invGamma0 : 1.0;
        x = centreSeen(T);
        a = -HUGE_VAL;
        b = HUGE_VAL;
        bracketed = false;
        done = false;
        // The tolerance on the centre frame's time, so that the observer's
        // time of the event, up to gamma (1 + |beta|) times as fast, keeps it.
        const double stretch = motion.contraction ? motion.gamma0 * (1.0 + std::fabs(motion.beta0)) : 1.0;
        // (A quarter of it: the error left after the last step is an estimate.)
        tolerance = 0.25 * kTolerance * (std::fabs(x) > 1.0 ? std::fabs(x) : 1.0) / stretch;
        turn = Turn{motion.omega};
        // A point so far out that it would turn at c or faster has no world
        // line: nothing to search for.
        beyondLight = !(std::fabs(motion.omega) * c.radius < 1.0);
        done = beyondLight;
    }

    // The bracket, worked out only when a step would leave what is known:
    // the centre frame's time along the point's world line is t' = t/gamma
    // - beta z', with z' within the radius of the circle's centre.
    void bracket()
    {
        const double lo = centreSeen(T - c.radius) - spread;
        const double hi = (lightCone ? std::fmin(centreSeen(T + c.radius), T * scale - shift) : T * scale - shift) +
                          spread;
        if (lo > a) a = lo;
        if (hi < b) b = hi;
        bracketed = true;
    }

    // One of Chebyshev's steps on g(t') = T - t - L |X - eye| (falling),
    // kept inside the bracket [a, b] that every value narrows. They converge
    // cubically, so a step of h leaves an error near A h^3 with A about
    // (g''/2g')^2 + omega^2; the search is done once that is below the
    // tolerance.
    void step()
    {
        double cs, sn;
        turn.at(x, cs, sn);
        circleAt(*m, c, cs, sn, x, s);
        const double rx = s.x[0] - m->eye[0], ry = s.x[1] - m->eye[1], rz = s.x[2] - m->eye[2];
        const double dist = std::sqrt((rx * rx + ry * ry) + rz * rz);
        double g1 = -s.dt, g2 = m->contraction ? -m->beta0 * s.ddx[2] : 0.0;
        if (L != 0.0 && dist > 0.0) {
            const double inverse = 1.0 / dist;
            const double along = (rx * s.dx[0] + ry * s.dx[1] + rz * s.dx[2]) * inverse;
            const double speed2 = s.dx[0] * s.dx[0] + s.dx[1] * s.dx[1] + s.dx[2] * s.dx[2];
            const double curve = rx * s.ddx[0] + ry * s.ddx[1] + rz * s.ddx[2];
            g1 -= along;
            g2 -= (speed2 + curve - along * along) * inverse;
        }
        const double g = T - s.t - L * dist;
        if (g == 0.0) {
            done = true;
            return;
        }
        (g > 0.0 ? a : b) = x;
        const double K = 0.5 * g2 / g1;
        const double newton = -g / g1;
        const double h = newton * (1.0 - K * newton);
        // A step below the tolerance is the last, even where it rounds to
        // nothing at the bracket's end.
        if (std::fabs(h) <= tolerance) {
            x += h;
            done = true;
            return;
        }
        const double next = x + h;
        if (!(next > a && next < b) && !bracketed) bracket();
        if (!(next > a && next < b)) {
            // Halving the bracket says nothing of how near the root is.
            x = 0.5 * (a + b);
            return;
        }
        x = next;
        const double omega = m->omega;
        done = (K * K + omega * omega) * std::fabs(h * h * h) <= tolerance;
    }

    void finish(tarvWorldEvent &e)
    {
        if (beyondLight) {
            e.t = e.tau = NAN;
            for (int i = 0; i < 3; ++i) e.x[i] = e.v[i] = NAN;
            return;
        }
        const double tRest = x;
        double cs, sn;
        turn.at(tRest, cs, sn);
        circleAt(*m, c, cs, sn, tRest, s);
        e.t = lightCone ? s.t : T;
        for (int i = 0; i < 3; ++i) e.x[i] = s.x[i] - m->eye[i];
        // The velocity in the frame at rest, by the addition of velocities
        // (also for the Newtonian positions: a speed never reaches c).
        const double denom = 1.0 + m->beta0 * s.vRest[2];
        e.v[0] = s.vRest[0] * m->invGamma0 / denom;
        e.v[1] = s.vRest[1] * m->invGamma0 / denom;
        e.v[2] = (s.vRest[2] + m->beta0) / denom;
        e.tau = m->contraction ? tRest * std::sqrt(1.0 - sq(m->omega * c.radius)) : e.t;
    }
};

void findSpinning(const tarvMotionTerms &m, const double *const *p, double T, int lightCone, tarvWorldEvent *out,
                  int n)
{
    SpinSearch search[TARV_MOTION_LANES];
    for (int k = 0; k < n; ++k) search[k].start(m, p[k], T, lightCone);
    for (int i = 0; i < kMaxSteps; ++i) {
        bool any = false;
        for (int k = 0; k < n; ++k)
            if (!search[k].done) {
                search[k].step();
                any = any || !search[k].done;
            }
        if (!any) break;
    }
    for (int k = 0; k < n; ++k) search[k].finish(out[k]);
}

thread_local char refusal[256];

} // namespace

extern "C" {

void tarvMotionPrepare(const tarvMotion *motion, double beta, GLbitfield effects, tarvMotionTerms *out)
{
    tarvMotionTerms m{};
    m.kind = motion->kind;
    m.contraction = (effects & TARV_CONTRACTION) != 0;
    m.delay = (effects & TARV_LIGHT_DELAY) != 0;
    for (int i = 0; i < 3; ++i) m.eye[i] = motion->eye[i];
    m.beta0 = beta;
    m.invGamma0 = std::sqrt(1.0 - beta * beta);
    m.gamma0 = 1.0 / m.invGamma0;
    m.bbM10 = beta * beta - 1.0;
    m.beta1 = m.beta0;
    m.gamma1 = m.gamma0;
    m.invGamma1 = m.invGamma0;
    m.bbM11 = m.bbM10;
    if (m.kind == TARV_MOTION_ACCELERATE) {
        if (motion->acceleration == 0.0 || motion->accelerateFor <= 0.0) {
            m.kind = TARV_MOTION_UNIFORM;
        } else {
            m.a = motion->acceleration;
            m.ct1 = motion->accelerateAt;
            const double rapidity0 = std::atanh(beta), gain = m.a * motion->accelerateFor;
            m.u0 = std::exp(rapidity0);
            m.w1 = std::expm1(gain);
            m.beta1 = std::tanh(rapidity0 + gain);
            m.gamma1 = std::cosh(rapidity0 + gain);
            m.invGamma1 = 1.0 / m.gamma1;
            m.bbM11 = -(m.invGamma1 * m.invGamma1);
        }
    } else if (m.kind == TARV_MOTION_SPIN || m.kind == TARV_MOTION_ROLL) {
        const bool roll = m.kind == TARV_MOTION_ROLL;
        double axis[3] = {1.0, 0.0, 0.0};
        if (!roll)
            for (int i = 0; i < 3; ++i) axis[i] = motion->axis[i];
        const double norm = std::sqrt(sq(axis[0]) + sq(axis[1]) + sq(axis[2]));
        for (int i = 0; i < 3; ++i) {
            m.k[i] = norm > 0.0 ? axis[i] / norm : 0.0;
            m.centre[i] = motion->centre[i];
        }
        // Rolling along +z: turning about +x carries the bottom backwards at
        // the rim speed, so it rests.
        const double rim = roll ? beta : motion->rimSpeed;
        m.omega = motion->radius > 0.0 ? rim / motion->radius : 0.0;
        m.kind = TARV_MOTION_SPIN;
    } else {
        m.kind = TARV_MOTION_UNIFORM;
    }
    *out = m;
}

void tarvMotionFind(const tarvMotionTerms *m, const double p[3], double ct, int lightCone, tarvWorldEvent *out)
{
    switch (m->kind) {
    case TARV_MOTION_ACCELERATE: findAccelerating(*m, p, ct, lightCone, *out); break;
    case TARV_MOTION_SPIN: findSpinning(*m, &p, ct, lightCone, out, 1); break;
    default: {
        const double zAtT = m->contraction ? p[2] * m->invGamma0 + m->beta0 * ct : p[2] + m->beta0 * ct;
        setUniformEvent(*m, m->beta0, m->bbM10, p, zAtT, ct, lightCone, *out);
        out->tau = m->contraction ? out->t * m->invGamma0 - m->beta0 * p[2] : out->t;
        break;
    }
    }
}

void tarvMotionFindLanes(const tarvMotionTerms *m, const double *const *p, int n, double ct, int lightCone,
                         tarvWorldEvent *out)
{
    if (m->kind != TARV_MOTION_SPIN) {
        for (int k = 0; k < n; ++k) tarvMotionFind(m, p[k], ct, lightCone, out + k);
        return;
    }
    findSpinning(*m, p, ct, lightCone, out, n);
}

double tarvMotionDoppler(const tarvWorldEvent *e, int exact)
{
    const double rx = e->x[0], ry = e->x[1], rz = e->x[2];
    const double r = std::sqrt((rx * rx + ry * ry) + rz * rz);
    if (r == 0.0) return 1.0;
    // v.n with n towards the eye, along -r.
    const double vn = -(e->v[0] * rx + e->v[1] * ry + e->v[2] * rz) / r;
    const double invGamma = std::sqrt(1.0 - (sq(e->v[0]) + sq(e->v[1]) + sq(e->v[2])));
    return exact ? invGamma / (1.0 - vn) : (1.0 + vn) / invGamma;
}

const char *tarvMotionRefusal(const tarvMotion *motion)
{
    refusal[0] = 0;
    switch (motion->kind) {
    case TARV_MOTION_UNIFORM: break;
    case TARV_MOTION_ACCELERATE: {
        const double a = motion->acceleration, lo = motion->extent[0], hi = motion->extent[1];
        if (!std::isfinite(a) || !std::isfinite(motion->accelerateAt) || !std::isfinite(motion->accelerateFor)) {
            std::snprintf(refusal, sizeof refusal, "The acceleration, its start and its duration must be numbers");
        } else if (motion->accelerateFor < 0.0) {
            std::snprintf(refusal, sizeof refusal, "The acceleration's proper duration must be 0 or more");
        } else if (std::fabs(a * motion->accelerateFor) > kMaxRapidityGain) {
            std::snprintf(refusal, sizeof refusal,
                          "The acceleration times its proper duration must stay within -%g and %g", kMaxRapidityGain,
                          kMaxRapidityGain);
        } else if (a != 0.0 && (1.0 + a * lo <= 0.0 || 1.0 + a * hi <= 0.0)) {
            // The end behind the acceleration meets the horizon first.
            const double end = a > 0.0 ? lo : hi;
            std::snprintf(refusal, sizeof refusal,
                          "An acceleration of %g puts the body's end at z' = %g on or beyond its horizon: 1 + a z' must "
                          "stay above 0, so the acceleration must stay %s %g",
                          a, end, a > 0.0 ? "below" : "above", -1.0 / end);
        }
        break;
    }
    case TARV_MOTION_SPIN:
    case TARV_MOTION_ROLL: {
        const bool roll = motion->kind == TARV_MOTION_ROLL;
        const double *k = motion->axis;
        if (!(motion->radius > 0.0) || !std::isfinite(motion->radius))
            std::snprintf(refusal, sizeof refusal, "The %s needs a rim radius above 0",
                          roll ? "rolling wheel" : "spinning body");
        else if (!roll && !(k[0] * k[0] + k[1] * k[1] + k[2] * k[2] > 0.0))
            std::snprintf(refusal, sizeof refusal, "The spinning body needs an axis");
        else if (!roll && !(std::fabs(motion->rimSpeed) < 1.0))
            std::snprintf(refusal, sizeof refusal,
                          "A rim speed of %g c is refused: the rim must move slower than light, below 1 c",
                          motion->rimSpeed);
        break;
    }
    default: std::snprintf(refusal, sizeof refusal, "There is no motion numbered %d", motion->kind); break;
    }
    return refusal;
}

} // extern "C"
