// The diagram's physics: world lines, the eye's past light cone, the lines
// of simultaneity and the events the eye sees now, in the frame at rest.
#include "diagram.h"
#include "nice_step.h"

#include "probe.h"

#include "clocks.h"
#include "motion.h"
#include "model.h"
#include "mubo.h"
#include "tarv.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

diagramExtent planesOf(int part, std::vector<diagramAcross> across)
{
    float z[MUBO_MAX_PLANES];
    const int n = muboGetPartPlanes(part, z);
    return {std::vector<double>(z, z + n), std::move(across)};
}

// The point of the cross section nearest the eye's line along the motion,
// in the part's own x and y; the eye stands at -pos.
void nearestAcross(const diagramExtent &part, const viewSettings &view, double out[2])
{
    const double eye[2] = {-view.pos[0], -view.pos[1]};
    out[0] = eye[0];
    out[1] = eye[1];
    double best = INFINITY;
    for (const diagramAcross &a : part.across) {
        const double p[2] = {std::clamp(eye[0], a.lo[0], a.hi[0]), std::clamp(eye[1], a.lo[1], a.hi[1])};
        const double d = std::hypot(p[0] - eye[0], p[1] - eye[1]);
        if (d < best) {
            best = d;
            out[0] = p[0];
            out[1] = p[1];
        }
    }
}

// The world line of the point (across, ownZ) of a frame at speed `beta`,
// where the picture puts it.
diagramWorldLine worldLine(const viewSettings &view, double beta, double ownZ, const double across[2], bool contract,
                           double now, bool lightDelay)
{
    viewPlacement placed;
    viewFramePlacement(&view, beta, &placed);
    diagramWorldLine line;
    line.restZ = ownZ + view.pos[2];
    line.across[0] = across[0];
    line.across[1] = across[1];
    line.rho = std::hypot(across[0] + placed.translation[0], across[1] + placed.translation[1]);
    line.z0 = contract ? (ownZ + placed.translation[2]) * std::sqrt(1.0 - beta * beta) : ownZ + placed.translation[2];
    line.slope = beta;
    line.emission = diagramEmission(line.z0, beta, line.rho, now, lightDelay);
    return line;
}

// The own clock of the plane: its reading at the seen event, and the events
// of its ticks (multiples of `step` of proper time) within [ctMin, ctMax].
// Along the line tau = ct/gamma - beta z'' + offset, z'' the point's z in
// tarv's coordinates of the placed frame, so a tick of tau is at
// ct = gamma (tau - offset + beta z''); without contraction tau = ct.
void clockOf(diagramWorldLine &line, const diagramGeometry &g, const viewSettings &view)
{
    clockEvent e;
    const double own[3] = {line.across[0], line.across[1], line.restZ - view.pos[2]};
    viewSettings at = view;
    at.localTime = g.now;
    pictureEventOfOwn(&at, g.beta, own, &e);
    line.emissionTau = e.properTime;
    line.ticks.clear();
    if (!g.clocks) return;
    const double zTarv = line.z0 * g.gamma;
    auto ctOf = [&](double tau) { return g.contraction ? g.gamma * (tau - g.clockOffset + g.beta * zTarv) : tau; };
    auto tauOf = [&](double ct) { return g.contraction ? ct / g.gamma - g.beta * zTarv + g.clockOffset : ct; };
    // A few dozen at most; the bound also ends the loop where a time is so
    // large that adding one step no longer changes it.
    double k = std::ceil(tauOf(g.ctMin) / g.tickStep);
    for (int n = 0; n < 100 && ctOf(k * g.tickStep) <= g.ctMax; ++n, k += 1.0) {
        const double ct = ctOf(k * g.tickStep);
        line.ticks.push_back({line.zAt(ct), ct});
    }
}

// A margin around [lo, hi], which is first made at least `least` wide.
void widen(double &lo, double &hi, double fraction, double least)
{
    double span = hi - lo;
    if (span < least) {
        const double mid = 0.5 * (lo + hi);
        lo = mid - 0.5 * least;
        hi = mid + 0.5 * least;
        span = least;
    }
    lo -= fraction * span;
    hi += fraction * span;
}

} // namespace

diagramEvent diagramEmission(double z0, double slope, double rho, double now, bool lightDelay)
{
    // Where the point is at now; the light that reaches the eye at now left
    // it r = sqrt(rho^2 + z_e^2) earlier, when it was at z_e = zNow - slope r:
    // the root of (zNow - z_e)^2 = slope^2 (rho^2 + z_e^2) behind zNow.
    const double zNow = z0 + slope * now;
    if (!lightDelay) return {zNow, now};
    const double k = 1.0 - slope * slope;
    const double ze = rho == 0.0 ? (zNow >= 0.0 ? zNow / (1.0 + slope) : zNow / (1.0 - slope))
                                 : (zNow - slope * std::sqrt(zNow * zNow + k * rho * rho)) / k;
    return {ze, now - std::hypot(rho, ze)};
}

diagramEvent diagramEmission(double z0, double slope, double now, bool lightDelay)
{
    return diagramEmission(z0, slope, 0.0, now, lightDelay);
}

void diagramAddProbe(diagramGeometry &g, const clockEvent &event, double slope)
{
    diagramWorldLine line;
    line.restZ = event.rest[2];
    line.slope = slope;
    line.across[0] = event.rest[0];
    line.across[1] = event.rest[1];
    line.rho = std::hypot(event.seen[0], event.seen[1]);
    line.z0 = event.now[2] - slope * g.now;
    line.emission = {event.seen[2], event.emissionCt};
    line.emissionTau = event.properTime;
    g.probes.push_back(line);
}

diagramExtent diagramObjectExtent(const viewSettings &view)
{
    // The sphere's planes are its poles, on its axis; the lattice's rods
    // fill 25 x 25 across, standing on the ground.
    if (view.object == VIEW_SPHERE) return planesOf(MUBO_PART_SPHERE, {{{0.0, 0.0}, {0.0, 0.0}}});
    if (view.object == VIEW_MODEL && modelIsOpen()) {
        float lo[3], hi[3];
        modelGetBounds(lo, hi);
        return {{double(hi[2]), double(lo[2])}, {{{lo[0], lo[1]}, {hi[0], hi[1]}}}};
    }
    return planesOf(MUBO_PART_LATTICE, {{{-12.5, 0.0}, {12.5, 25.0}}});
}

// The two grass strips, 12.5 to 25 either side of the middle, on the ground.
diagramExtent diagramWorldExtent(void)
{
    return planesOf(MUBO_PART_WORLD, {{{-25.0, 0.0}, {-12.5, 0.0}}, {{12.5, 0.0}, {25.0, 0.0}}});
}

diagramGeometry diagramCompute(const viewSettings &view)
{
    return diagramCompute(view, diagramObjectExtent(view), diagramWorldExtent());
}

namespace {

// A point of the object on its own world line (tarv's, under the motion of
// `view`), at rest coordinates `rest` in tarv's coordinates of the placed
// frame (viewFramePlacement): its seen event and clock, and its event at now
// as the tangent z0 + slope ct.
diagramWorldLine motionLine(const viewSettings &view, const double rest[3])
{
    diagramWorldLine line;
    viewPlacement placed;
    viewFramePlacement(&view, view.speed, &placed);
    line.restZ = rest[2] - placed.translation[2] + view.pos[2];
    clockEvent seen;
    motionEventOfRest(view, view.speed, rest, &seen);
    line.emission = {seen.seen[2], seen.emissionCt};
    line.emissionTau = seen.properTime;
    tarvMotion m;
    viewObjectMotion(&view, &m);
    tarvMotion kept;
    tarvGetMotion(&kept);
    const double keptSpeed = tarvGetSpeed(), keptTime = tarvGetLocalTime();
    const GLbitfield keptEffects = tarvGetEffects();
    tarvSetMotion(&m);
    tarvSetSpeed(view.speed);
    tarvSetEffects(view.effects);
    tarvSetLocalTime(view.localTime);
    tarvEvent now;
    tarvMotionEvent(rest, 0, &now);
    line.slope = now.velocity[2];
    line.z0 = now.position[2] - line.slope * view.localTime;
    tarvSetMotion(&kept);
    tarvSetSpeed(keptSpeed);
    tarvSetEffects(keptEffects);
    tarvSetLocalTime(keptTime);
    return line;
}

// The world line as it is across the window, with its clock's ticks.
void tracePath(diagramWorldLine &line, const viewSettings &view, const double rest[3], const diagramGeometry &g)
{
    tarvMotion m, kept;
    viewObjectMotion(&view, &m);
    tarvGetMotion(&kept);
    const double keptSpeed = tarvGetSpeed(), keptTime = tarvGetLocalTime();
    const GLbitfield keptEffects = tarvGetEffects();
    tarvSetMotion(&m);
    tarvSetSpeed(view.speed);
    tarvSetEffects(view.effects);
    constexpr int kSamples = 240;
    double lastTau = 0.0;
    line.path.clear();
    line.ticks.clear();
    for (int i = 0; i <= kSamples; ++i) {
        const double ct = g.ctMin + (g.ctMax - g.ctMin) * i / kSamples;
        tarvSetLocalTime(ct);
        tarvEvent e;
        tarvMotionEvent(rest, 0, &e);
        const diagramEvent here{e.position[2], ct};
        // A tick where the clock passes a multiple of the step.
        if (g.clocks && i > 0 && std::floor(e.properTime / g.tickStep) != std::floor(lastTau / g.tickStep)) {
            const double tick = std::floor(e.properTime / g.tickStep) * g.tickStep;
            const double f = (tick - lastTau) / (e.properTime - lastTau);
            const diagramEvent &prev = line.path.back();
            line.ticks.push_back({prev.z + f * (here.z - prev.z), prev.ct + f * (here.ct - prev.ct)});
        }
        line.path.push_back(here);
        lastTau = e.properTime;
    }
    tarvSetMotion(&kept);
    tarvSetSpeed(keptSpeed);
    tarvSetEffects(keptEffects);
    tarvSetLocalTime(keptTime);
}

// The points whose world lines the diagram draws for a spinning or rolling
// object: the rim's two points at its top and bottom now (rolling), or at
// its front and back along z (spinning), as rest coordinates of the body as
// given (its shape at its centre's time 0).
void rimPoints(const viewSettings &view, double first[3], double second[3])
{
    tarvMotion m;
    viewObjectMotion(&view, &m);
    const double gamma = 1.0 / std::sqrt(1.0 - view.speed * view.speed);
    const bool contraction = (view.effects & TARV_CONTRACTION) != 0;
    // The centre frame's own time at the centre at now (tarv's and the
    // placement's offset), and the turn since.
    const double tRest = (contraction ? view.localTime / gamma - view.speed * m.centre[2] : view.localTime) + m.clockOffset;
    const double rim = view.motion == VIEW_MOTION_ROLL ? view.speed : m.rimSpeed;
    const double angle = -(rim / m.radius) * tRest;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; ++i) first[i] = second[i] = m.centre[i];
    if (view.motion == VIEW_MOTION_ROLL) {
        // Turned back about +x from the top (0, r, 0) and the bottom.
        first[1] += m.radius * c;
        first[2] += m.radius * s;
        second[1] -= m.radius * c;
        second[2] -= m.radius * s;
    } else {
        // Turned back about +y from the front (0, 0, r) and the back.
        first[0] += m.radius * s;
        first[2] += m.radius * c;
        second[0] -= m.radius * s;
        second[2] -= m.radius * c;
    }
}


diagramGeometry diagramComputeUniform(const viewSettings &view, const diagramExtent &object, const diagramExtent &world)
{
    diagramGeometry g{};
    g.now = view.localTime;
    g.beta = view.speed;
    g.gamma = 1.0 / std::sqrt(1.0 - g.beta * g.beta);
    g.contraction = (view.effects & TARV_CONTRACTION) != 0;
    g.lightDelay = (view.effects & TARV_LIGHT_DELAY) != 0;
    g.objectMoves = view.restFrame != VIEW_OBJECT_AT_REST;
    const diagramExtent &moving = g.objectMoves ? object : world;
    const diagramExtent &resting = g.objectMoves ? world : object;
    // Every plane's point where the picture puts it (viewFramePlacement).
    viewPlacement placed;
    viewFramePlacement(&view, g.beta, &placed);
    g.clockOffset = placed.clockOffset;
    double movingAcross[2], restingAcross[2];
    nearestAcross(moving, view, movingAcross);
    nearestAcross(resting, view, restingAcross);
    for (double z : moving.planes)
        g.planes.push_back(worldLine(view, g.beta, z, movingAcross, g.contraction, g.now, g.lightDelay));
    if (g.planes.empty()) g.planes.push_back(worldLine(view, g.beta, 0.0, movingAcross, g.contraction, g.now, g.lightDelay));
    auto byZ = [](const diagramWorldLine &a, const diagramWorldLine &b) { return a.restZ > b.restZ; };
    std::sort(g.planes.begin(), g.planes.end(), byZ);
    // Ahead of the motion is +z for beta >= 0.
    g.front = g.beta >= 0.0 ? g.planes.front() : g.planes.back();
    g.back = g.beta >= 0.0 ? g.planes.back() : g.planes.front();
    if (g.beta < 0.0) std::reverse(g.planes.begin(), g.planes.end());
    std::vector<double> rest = resting.planes;
    if (rest.empty()) rest.push_back(0.0);
    const auto [lo, hi] = std::minmax_element(rest.begin(), rest.end());
    g.restFront = worldLine(view, 0.0, *hi, restingAcross, false, g.now, g.lightDelay);
    g.restBack = worldLine(view, 0.0, *lo, restingAcross, false, g.now, g.lightDelay);
    // Galileo's motion (no contraction) keeps one time for both frames.
    g.simultaneitySlope = g.contraction ? g.beta : 0.0;

    // The window: the eye, the moving frame now and where it was seen, a
    // little time after now; light at 45 degrees needs one scale on both
    // axes, so neither side is let fall far below the other.
    g.zMin = std::min({0.0, g.front.zAt(g.now), g.back.zAt(g.now), g.front.emission.z, g.back.emission.z});
    g.zMax = std::max({0.0, g.front.zAt(g.now), g.back.zAt(g.now), g.front.emission.z, g.back.emission.z});
    widen(g.zMin, g.zMax, 0.12, 10.0);
    const double earliest = std::min(g.front.emission.ct, g.back.emission.ct);
    const double width = g.zMax - g.zMin;
    g.ctMax = g.now + 0.12 * std::max(width, g.now - earliest);
    g.ctMin = std::min(earliest - 0.08 * width, g.ctMax - 0.6 * width);
    const double height = g.ctMax - g.ctMin;
    if (width < 0.6 * height) widen(g.zMin, g.zMax, 0.0, 0.6 * height);

    g.clocks = view.clocks != 0;
    g.tickStep = diagramNiceStep(g.ctMax - g.ctMin, 8);
    clockOf(g.front, g, view);
    clockOf(g.back, g, view);
    return g;
}

diagramGeometry diagramComputeInMotion(const viewSettings &view, const diagramExtent &object, const diagramExtent &world)
{
    // The frames as for uniform motion (the frame at rest, the window's
    // shape, the simultaneity), then the object's lines replaced.
    diagramGeometry g = diagramComputeUniform(view, object, world);
    std::vector<std::array<double, 3>> rests;
    if (view.motion == VIEW_MOTION_ACCELERATE) {
        // The planes' own z where the picture puts the frame for tarv.
        viewPlacement placed;
        viewFramePlacement(&view, view.speed, &placed);
        for (const diagramWorldLine &p : g.planes)
            rests.push_back({0.0, 0.0, p.restZ - view.pos[2] + placed.translation[2]});
    } else {
        double a[3], b[3];
        rimPoints(view, a, b);
        rests.push_back({a[0], a[1], a[2]});
        rests.push_back({b[0], b[1], b[2]});
    }
    g.planes.clear();
    for (const auto &r : rests) g.planes.push_back(motionLine(view, r.data()));
    // Ahead of the motion first, as for the uniform lines: by z now.
    std::vector<std::size_t> order(g.planes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (view.motion == VIEW_MOTION_ACCELERATE) std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return g.planes[a].zAt(g.now) * (g.beta >= 0.0 ? 1.0 : -1.0) > g.planes[b].zAt(g.now) * (g.beta >= 0.0 ? 1.0 : -1.0);
    });
    std::vector<diagramWorldLine> sorted;
    std::vector<std::array<double, 3>> sortedRests;
    for (std::size_t i : order) {
        sorted.push_back(g.planes[i]);
        sortedRests.push_back(rests[i]);
    }
    g.planes = sorted;
    // The window again, from these lines.
    g.front = g.planes.front();
    g.back = g.planes.back();
    g.zMin = std::min({0.0, g.front.zAt(g.now), g.back.zAt(g.now), g.front.emission.z, g.back.emission.z});
    g.zMax = std::max({0.0, g.front.zAt(g.now), g.back.zAt(g.now), g.front.emission.z, g.back.emission.z});
    widen(g.zMin, g.zMax, 0.12, 10.0);
    const double earliest = std::min(g.front.emission.ct, g.back.emission.ct);
    const double width = g.zMax - g.zMin;
    g.ctMax = g.now + 0.12 * std::max(width, g.now - earliest);
    g.ctMin = std::min(earliest - 0.08 * width, g.ctMax - 0.6 * width);
    const double height = g.ctMax - g.ctMin;
    if (width < 0.6 * height) widen(g.zMin, g.zMax, 0.0, 0.6 * height);
    g.tickStep = diagramNiceStep(g.ctMax - g.ctMin, 8);
    for (std::size_t i = 0; i < g.planes.size(); ++i) tracePath(g.planes[i], view, sortedRests[i].data(), g);
    g.front = g.planes.front();
    g.back = g.planes.back();
    if (view.motion == VIEW_MOTION_ROLL) {
        g.frontName = "the rim's point at the top now";
        g.backName = "the rim's point at the bottom now";
    } else if (view.motion == VIEW_MOTION_SPIN) {
        g.frontName = "the rim's point in front now";
        g.backName = "the rim's point behind now";
    }
    return g;
}

} // namespace

diagramGeometry diagramCompute(const viewSettings &view, const diagramExtent &object, const diagramExtent &world)
{
    // The object on world lines of its own.
    if (view.motion != VIEW_MOTION_UNIFORM && view.restFrame != VIEW_OBJECT_AT_REST)
        return diagramComputeInMotion(view, object, world);
    return diagramComputeUniform(view, object, world);
}
