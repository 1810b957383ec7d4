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
    e.invGamma = 0.0;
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
        // Every point starts in the same moment of the frame's own time;
        // the hyperbolas' common pivot lies 1/a behind the frame's origin.
        const double zOwn = zRest - m.origin;
        h.ts = m.ct1 + m.gamma0 * m.beta0 * zRest;
        h.zs = m.beta0 * m.ct1 + m.gamma0 * zRest;
        h.R = (1.0 + m.a * zOwn) / m.a;
        h.rate = 1.0 + m.a * zOwn;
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
    const double clockAtStart = m.contraction ? m.ct1 * m.invGamma0 + m.clockOffset : 0.0;
    if (excess(h.ts, h.zs) <= 0.0) {
        // Before the start: the uniform motion's own closed form.
        const double zAtT = m.contraction ? zRest * m.invGamma0 + m.beta0 * T : zRest + m.beta0 * T;
        setUniformEvent(m, m.beta0, m.bbM10, p, zAtT, T, lightCone, e);
        e.tau = (m.contraction ? e.t * m.invGamma0 - m.beta0 * zRest : e.t) + m.clockOffset;
        return;
    }
    const double te = h.ts + h.dt(m.w1), ze = h.zs + h.dz(m.w1);
    const double dtau = std::log1p(m.w1) / m.a;
    if (excess(te, ze) >= 0.0) {
        // Coasting after the end.
        setUniformEvent(m, m.beta1, m.bbM11, p, ze + m.beta1 * (T - te), T, lightCone, e);
        e.tau = m.contraction ? clockAtStart + h.rate * dtau + (e.t - te) * m.invGamma1 : e.t + m.clockOffset;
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
    e.invGamma = 0.0;
    e.tau = m.contraction ? clockAtStart + h.rate * std::log1p(w) / m.a : e.t + m.clockOffset;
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

inline Circle circleOf(const tarvMotionTerms &m, const double p[3])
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

// cos and sin of a small angle (|phi| <= 0.5) by their series to phi^17,
// to well below a unit of the last place; the coefficients are products,
// not quotients, which the processor would otherwise divide out one by one.
template <class V> inline void smallCosSin(V phi, V &c, V &s)
{
    const V p2 = phi * phi;
    s = phi + phi * p2 *
                  (-1.0 / 6.0 +
                   p2 * (1.0 / 120.0 +
                         p2 * (-1.0 / 5040.0 +
                               p2 * (1.0 / 362880.0 +
                                     p2 * (-1.0 / 39916800.0 + p2 * (1.0 / 6227020800.0 + p2 * (-1.0 / 1307674368000.0)))))));
    c = 1.0 + p2 * (-0.5 +
                    p2 * (1.0 / 24.0 +
                          p2 * (-1.0 / 720.0 +
                                p2 * (1.0 / 40320.0 +
                                      p2 * (-1.0 / 3628800.0 + p2 * (1.0 / 479001600.0 + p2 * (-1.0 / 87178291200.0)))))));
}

// The turn at the frame's time tRest (tarv's; the angle goes by the frame's
// own, offset from it): the first worked out in full, each after it as a
// small turn from the one before (the steps after the first are small), so
// that a search calls sin and cos once.
struct Turn {
    double omega, offset, base = 0.0, cb = 1.0, sb = 0.0;
    bool any = false;
    __attribute__((always_inline)) inline void at(double tRest, double &c, double &s)
    {
        const double phi = omega * (tRest - base);
        if (any && std::fabs(phi) <= 0.5) {
            double cp, sp;
            if (std::fabs(phi) <= 0.015625) {
                // The last steps' turns: three terms leave less than a
                // hundredth of a unit of the last place.
                const double p2 = phi * phi;
                sp = phi * (1.0 - p2 * (1.0 / 6.0 - p2 * (1.0 / 120.0)));
                cp = 1.0 - p2 * (0.5 - p2 * (1.0 / 24.0 - p2 * (1.0 / 720.0)));
            } else {
                smallCosSin(phi, cp, sp);
            }
            c = cb * cp - sb * sp;
            s = sb * cp + cb * sp;
        } else {
            far(tRest, phi, c, s);
        }
        base = tRest;
        cb = c;
        sb = s;
        any = true;
    }
    // A larger turn: an eighth of it by the series, doubled three times,
    // or (the first, or beyond two radians) in full.
    __attribute__((noinline)) void far(double tRest, double phi, double &c, double &s) const
    {
        if (any && std::fabs(phi) <= 2.0) {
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
        sincos(omega * (tRest + offset), &s, &c);
    }
};

// The turn at times of the frame an eighth of a radian apart, the last few
// worked out kept per thread: a picture's points start their searches near a
// handful of them, and each starts from the nearest by the series. The value
// kept for a time is the one worked out afresh, so what a point gets does not
// depend on which points went before.
struct TurnGridEntry {
    double omega, offset, at, c, s;
    bool valid;
};
thread_local TurnGridEntry turnGrid[64];

inline void startTurnNear(Turn &turn, double t, double spacing)
{
    const double omega = turn.omega;
    const double steps = std::nearbyint(t / spacing);
    if (!(std::fabs(steps) < 1e15)) return; // no spin, or times beyond any grid: in full
    const double at = steps * spacing;
    TurnGridEntry &e = turnGrid[static_cast<long long>(steps) & 63];
    if (!(e.valid && e.omega == omega && e.offset == turn.offset && e.at == at)) {
        e = {omega, turn.offset, at, 0.0, 0.0, true};
        sincos(omega * (at + turn.offset), &e.s, &e.c);
    }
    turn.base = at;
    turn.cb = e.c;
    turn.sb = e.s;
    turn.any = true;
}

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
    void start(const tarvMotionTerms &motion, const Circle &circle, double when, int seen)
    {
        m = &motion;
        c = circle;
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
        turn = Turn{motion.omega, motion.clockOffset};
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
    // tolerance. In three parts around its square root and its divisions,
    // so that the points going together take each part side by side and
    // their long latencies overlap.
    double rx, ry, rz, dist2, g, g1, g2;

    // Where the point is at x, and its squared distance from the eye.
    void locate()
    {
        double cs, sn;
        turn.at(x, cs, sn);
        circleAt(*m, c, cs, sn, x, s);
        rx = s.x[0] - m->eye[0];
        ry = s.x[1] - m->eye[1];
        rz = s.x[2] - m->eye[2];
        dist2 = (rx * rx + ry * ry) + rz * rz;
    }

    // g and its first two derivatives there.
    void slopes(double dist)
    {
        g1 = -s.dt;
        g2 = m->contraction ? -m->beta0 * s.ddx[2] : 0.0;
        if (L != 0.0 && dist > 0.0) {
            const double inverse = 1.0 / dist;
            const double along = (rx * s.dx[0] + ry * s.dx[1] + rz * s.dx[2]) * inverse;
            const double speed2 = s.dx[0] * s.dx[0] + s.dx[1] * s.dx[1] + s.dx[2] * s.dx[2];
            const double curve = rx * s.ddx[0] + ry * s.ddx[1] + rz * s.ddx[2];
            g1 -= along;
            g2 -= (speed2 + curve - along * along) * inverse;
        }
        g = T - s.t - L * dist;
    }

    // The step itself, and whether it was the last.
    void advance()
    {
        if (g == 0.0) {
            done = true;
            return;
        }
        // Both ends chosen without a branch: which one moves is a coin's toss.
        const bool below = g > 0.0;
        a = below ? x : a;
        b = below ? b : x;
        const double inverseSlope = 1.0 / g1;
        const double K = 0.5 * g2 * inverseSlope;
        const double newton = -g * inverseSlope;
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
            e.invGamma = 0.0;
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
        const double inverse = 1.0 / (1.0 + m->beta0 * s.vRest[2]);
        e.v[0] = s.vRest[0] * m->invGamma0 * inverse;
        e.v[1] = s.vRest[1] * m->invGamma0 * inverse;
        e.v[2] = (s.vRest[2] + m->beta0) * inverse;
        e.invGamma = 0.0;
        e.tau = m->contraction ? (tRest + m->clockOffset) * std::sqrt(1.0 - sq(m->omega * c.radius))
                               : e.t + m->clockOffset;
    }
};

void findSpinningAsGiven(const tarvMotionTerms &m, const Circle *c, double T, int lightCone, tarvWorldEvent *out,
                         int n);

// The common case, the light's delay with the contraction, searched in the
// centre's own frame: the light cone is the same in every frame, and there
// the point turns on its circle at rest while the eye's event is one fixed
// event, so no step boosts anything. The point keeps within its circle's
// radius r of the circle's centre, which rests, so the root lies within r
// of the centre's emission time, t'_R - |c0 - E'|: the bracket and the
// start cost one square root. Each step takes one square root and one
// division; only the event found is boosted into the frame at rest. The
// points go together field by field, each part of a step for all of them
// at once, so that their long latencies overlap; a point's numbers are its
// own however many go together.
// A lane of doubles per point, one operation for all (as many instructions
// as the processor needs for them); every lane's arithmetic is what it would
// be alone.
typedef double Lanes __attribute__((vector_size(TARV_MOTION_LANES * sizeof(double))));


struct CentreFrameLanes {
    static constexpr int L = TARV_MOTION_LANES;
    const tarvMotionTerms *m;
    int n;
    double tR, E[3];                   // the eye's event in the centre's frame
    Lanes c0[3], e1[3], e2[3];         // the circles
    Lanes w2r2, a, b, x, tolerance;
    Lanes base, cb, sb;                // the turn last worked out, at base
    bool done[L];
    // R = (c0 - E) + d from the eye to the point, d = e1 cos + e2 sin its
    // turn, |d| = r, d.V' = 0: so R.R = S + 2 (A cos + B sin) with A, B =
    // (c0 - E).e1, e2 and S = |c0 - E|^2 + r^2, R.V' = omega (B cos - A sin),
    // R.A' = -omega^2 (A cos + B sin + r^2).
    Lanes A, B, S, r2;
    Lanes dist2, P, Q;                 // at x: R.R, R.V', R.A'


    // The lanes of the points p (n of them; the rest repeat the first),
    // their circles worked out side by side as circleOf does one. A lane
    // beyond the light's reach is done from the start (outside[k] set):
    // it has no world line to search.
    void start(const tarvMotionTerms &motion, const double *const *p, double T, int count, bool outside[L])
    {
        m = &motion;
        n = count;
        const double g = motion.gamma0, beta = motion.beta0, omega = motion.omega;
        // The eye (at rest in the frame at rest) at T, boosted.
        tR = g * (T - beta * motion.eye[2]);
        E[0] = motion.eye[0];
        E[1] = motion.eye[1];
        E[2] = g * (motion.eye[2] - beta * T);
        Lanes d[3];
        for (int k = 0; k < L; ++k)
            for (int i = 0; i < 3; ++i) d[i][k] = p[k < n ? k : 0][i] - motion.centre[i];
        Lanes alongAxis = Lanes{};
        for (int i = 0; i < 3; ++i) alongAxis += d[i] * motion.k[i];
        r2 = Lanes{};
        for (int i = 0; i < 3; ++i) {
            c0[i] = motion.centre[i] + alongAxis * motion.k[i];
            e1[i] = d[i] - alongAxis * motion.k[i];
            r2 += e1[i] * e1[i];
        }
        const double *k3 = motion.k;
        e2[0] = k3[1] * d[2] - k3[2] * d[1];
        e2[1] = k3[2] * d[0] - k3[0] * d[2];
        e2[2] = k3[0] * d[1] - k3[1] * d[0];
        Lanes radius, centre2 = Lanes{};
        A = B = Lanes{};
        for (int i = 0; i < 3; ++i) {
            const Lanes toCentre = c0[i] - E[i];
            centre2 += toCentre * toCentre;
            A += toCentre * e1[i];
            B += toCentre * e2[i];
        }
        Lanes centreDistance;
        for (int k = 0; k < L; ++k) {
            radius[k] = std::sqrt(r2[k]);
            centreDistance[k] = std::sqrt(centre2[k]);
        }
        S = centre2 + r2;
        x = tR - centreDistance;
        a = x - radius;
        b = x + radius < tR ? x + radius : tR;
        w2r2 = (omega * radius) * (omega * radius);
        // The tolerance on the centre frame's time, so that the observer's
        // time of the event, up to gamma (1 + |beta|) times as fast, keeps it
        // (a quarter of it: the error left after the last step is an
        // estimate).
        const double tolerancePerTime = 0.25 * kTolerance / (g * (1.0 + std::fabs(beta)));
        tolerance = tolerancePerTime * (x > 1.0 ? x : x < -1.0 ? -x : 1.0);
        const double spacing = 0.125 / std::fabs(omega);
        for (int k = 0; k < L; ++k) {
            Turn turn{omega, motion.clockOffset};
            startTurnNear(turn, x[k], spacing);
            double ck0 = turn.cb, sk0 = turn.sb;
            if (!turn.any) turn.far(x[k], 0.0, ck0, sk0);
            base[k] = turn.any ? turn.base : x[k];
            cb[k] = ck0;
            sb[k] = sk0;
            outside[k] = !(std::fabs(omega) * radius[k] < 1.0);
            done[k] = k >= n || outside[k];
        }
    }

    // The turn of every lane at its x, from the last one worked out.
    void turnTo(Lanes &cs, Lanes &sn)
    {
        const double omega = m->omega;
        const Lanes phi = omega * (x - base);
        Lanes cp, sp;
        smallCosSin(phi, cp, sp);
        cs = cb * cp - sb * sp;
        sn = sb * cp + cb * sp;
        // A turn too large for the series alone (after a halving of the
        // bracket, or a fast turn).
        for (int k = 0; k < L; ++k)
            if (!(std::fabs(phi[k]) <= 0.5)) {
                const Turn turn{omega, m->clockOffset, base[k], cb[k], sb[k], true};
                double c, s;
                turn.far(x[k], phi[k], c, s);
                cs[k] = c;
                sn[k] = s;
            }
        base = x;
        cb = cs;
        sb = sn;
    }

    void locate()
    {
        const double omega = m->omega;
        Lanes cs, sn;
        turnTo(cs, sn);
        const Lanes along = A * cs + B * sn;
        dist2 = S + 2.0 * along;
        P = omega * (B * cs - A * sn);
        Q = -(omega * omega) * (along + r2);
    }

    // Chebyshev's step on g(t') = t'_R - t' - D, D = |R|: g' = -(D + P)/D and
    // g'' = -(w2r2 + Q - P^2/D^2)/D, so that -g/g' = g D/(D + P) and g''/2g'
    // = (w2r2 D^2 + Q D^2 - P^2)/(2 D^2 (D + P)): one division for both.
    // Whether any lane goes on.
    bool advance()
    {
        Lanes D;
        for (int k = 0; k < L; ++k) D[k] = std::sqrt(dist2[k]);
        const Lanes g = tR - x - D;
        const Lanes inverse = 1.0 / (dist2 * (D + P));
        const Lanes newton = g * D * dist2 * inverse;
        const Lanes K = 0.5 * ((w2r2 + Q) * dist2 - P * P) * inverse;
        const Lanes h = newton * (1.0 - K * newton);
        const double omega2 = m->omega * m->omega;
        const Lanes h3 = h * h * h;
        const Lanes last = (K * K + omega2) * (h3 < 0.0 ? -h3 : h3);
        bool any = false;
        for (int k = 0; k < L; ++k) {
            if (done[k]) continue;
            if (g[k] == 0.0) {
                done[k] = true;
                continue;
            }
            const bool below = g[k] > 0.0;
            a[k] = below ? x[k] : a[k];
            b[k] = below ? b[k] : x[k];
            // A step below the tolerance is the last, even where it rounds
            // to nothing at the bracket's end.
            if (std::fabs(h[k]) <= tolerance[k]) {
                x[k] += h[k];
                done[k] = true;
                continue;
            }
            const double next = x[k] + h[k];
            if (!(next > a[k] && next < b[k])) {
                x[k] = 0.5 * (a[k] + b[k]);
                any = true;
                continue;
            }
            x[k] = next;
            done[k] = last[k] <= tolerance[k];
            any = any || !done[k];
        }
        return any;
    }

    void finish(tarvWorldEvent *out)
    {
        Lanes cs, sn;
        turnTo(cs, sn);
        const double omega = m->omega, g = m->gamma0, beta = m->beta0;
        Lanes xr[3], v[3];
        for (int i = 0; i < 3; ++i) {
            xr[i] = c0[i] + (e1[i] * cs + e2[i] * sn);
            v[i] = omega * (e2[i] * cs - e1[i] * sn);
        }
        const Lanes t = g * (x + beta * xr[2]), z = g * (xr[2] + beta * x) - m->eye[2];
        // The velocity in the frame at rest, by the addition of velocities;
        // the clock runs at sqrt(1 - (omega r)^2) of the centre's frame's
        // time, which runs at 1/gamma (1 + beta v'z) of the observer's.
        const Lanes inverse = 1.0 / (1.0 + beta * v[2]);
        Lanes clockRate;
        for (int k = 0; k < L; ++k) clockRate[k] = std::sqrt(1.0 - w2r2[k]);
        const Lanes vx = v[0] * m->invGamma0 * inverse, vy = v[1] * m->invGamma0 * inverse,
                    vz = (v[2] + beta) * inverse, tau = (x + m->clockOffset) * clockRate,
                    invGamma = m->invGamma0 * clockRate * inverse;
        // The Doppler factors of tarvMotionDoppler, for all four at once.
        const Lanes rx = xr[0] - m->eye[0], ry = xr[1] - m->eye[1];
        const Lanes r2 = (rx * rx + ry * ry) + z * z;
        Lanes r;
        for (int k = 0; k < L; ++k) r[k] = std::sqrt(r2[k]);
        const Lanes vn = -(vx * rx + vy * ry + vz * z) / r;
        const Lanes exact = invGamma / (1.0 - vn), stated = (1.0 + vn) / invGamma;
        for (int k = 0; k < n; ++k) {
            tarvWorldEvent &e = out[k];
            e.t = t[k];
            e.x[0] = xr[0][k] - m->eye[0];
            e.x[1] = xr[1][k] - m->eye[1];
            e.x[2] = z[k];
            e.v[0] = vx[k];
            e.v[1] = vy[k];
            e.v[2] = vz[k];
            e.tau = tau[k];
            e.invGamma = invGamma[k];
            e.D[0] = r[k] == 0.0 ? 1.0 : exact[k];
            e.D[1] = r[k] == 0.0 ? 1.0 : stated[k];
        }
    }
};

void findSpinning(const tarvMotionTerms &m, const double *const *p, double T, int lightCone, tarvWorldEvent *out,
                  int n)
{
    Circle slow[TARV_MOTION_LANES];
    int which[TARV_MOTION_LANES], nSlow = 0;
    if (lightCone && m.contraction) {
        // Searched in the centre's frame, all together; a point beyond the
        // light's reach as given (which says it has no world line).
        CentreFrameLanes lanes;
        bool outside[TARV_MOTION_LANES];
        lanes.start(m, p, T, n, outside);
        for (int i = 0; i < kMaxSteps; ++i) {
            lanes.locate();
            if (!lanes.advance()) break;
        }
        lanes.finish(out);
        for (int k = 0; k < n; ++k)
            if (outside[k]) which[nSlow++] = k;
    } else {
        for (int k = 0; k < n; ++k) which[nSlow++] = k;
    }
    if (!nSlow) return;
    for (int j = 0; j < nSlow; ++j) slow[j] = circleOf(m, p[which[j]]);
    tarvWorldEvent slowOut[TARV_MOTION_LANES];
    findSpinningAsGiven(m, slow, T, lightCone, slowOut, nSlow);
    for (int j = 0; j < nSlow; ++j) out[which[j]] = slowOut[j];
}

void findSpinningAsGiven(const tarvMotionTerms &m, const Circle *c, double T, int lightCone, tarvWorldEvent *out,
                         int n)
{
    SpinSearch search[TARV_MOTION_LANES];
    for (int k = 0; k < n; ++k) search[k].start(m, c[k], T, lightCone);
    for (int i = 0; i < kMaxSteps; ++i) {
        bool active[TARV_MOTION_LANES], any = false;
        for (int k = 0; k < n; ++k) {
            active[k] = !search[k].done;
            if (active[k]) search[k].locate();
        }
        for (int k = 0; k < n; ++k)
            if (active[k]) search[k].slopes(std::sqrt(search[k].dist2));
        for (int k = 0; k < n; ++k)
            if (active[k]) {
                search[k].advance();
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
    m.origin = motion->originZ;
    m.clockOffset = motion->clockOffset;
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
            // tarv's origin starts with the frame's, in the same moment of
            // the frame's time: gamma beta originZ earlier (Galileo: at once).
            m.ct1 = m.contraction ? motion->accelerateAt - m.gamma0 * m.beta0 * motion->originZ : motion->accelerateAt;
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
        out->tau = (m->contraction ? out->t * m->invGamma0 - m->beta0 * p[2] : out->t) + m->clockOffset;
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
    if (e->invGamma > 0.0) return e->D[exact ? 0 : 1];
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
        // The extent from the frame's origin, whose acceleration is a.
        const double a = motion->acceleration, lo = motion->extent[0] - motion->originZ,
                     hi = motion->extent[1] - motion->originZ;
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
