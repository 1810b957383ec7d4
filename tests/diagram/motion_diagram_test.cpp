// The diagram under the object's own motion: the accelerating lattice's
// world lines drawn as hyperbolas about one pivot (Born-rigid), straight
// before and after; the rolling wheel's rim point at the bottom now at rest,
// the one at the top moving at 2 beta / (1 + beta^2); each seen event on
// the line drawn, and the lines reaching the SVG as curves.
#include "diagram.h"
#include "svg_reader.h"

#include "tarv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

viewSettings acceleratingLattice(double beta0, double a, double now)
{
    viewSettings v;
    viewSettingsInit(&v);
    v.motion = VIEW_MOTION_ACCELERATE;
    v.speed = beta0;
    v.acceleration = a;
    v.accelerateAt = 5.0;
    v.accelerateFor = 20.0;
    v.localTime = now;
    return v;
}

// The event on a sampled world line at ct, by linear interpolation.
double zOnPath(const diagramWorldLine &l, double ct)
{
    for (std::size_t i = 1; i < l.path.size(); ++i)
        if (l.path[i].ct >= ct) {
            const diagramEvent &p = l.path[i - 1], &q = l.path[i];
            return p.z + (q.z - p.z) * (ct - p.ct) / (q.ct - p.ct);
        }
    return NAN;
}

TEST(MotionDiagram, AcceleratingLinesAreHyperbolasAboutOnePivot)
{
    for (double beta0 : {0.0, 0.4}) {
        for (double a : {0.05, -0.05}) {
            SCOPED_TRACE(::testing::Message() << "beta " << beta0 << " a " << a);
            const viewSettings v = acceleratingLattice(beta0, a, 40.0);
            const diagramGeometry g = diagramCompute(v);
            ASSERT_GE(g.planes.size(), 2u);
            // Where the frame's origin starts: (ct1, beta0 ct1); the pivot
            // lies 1/a behind it, across the frame's own line of simultaneity.
            const double gamma0 = 1 / std::sqrt(1 - beta0 * beta0);
            const double pivotCt = v.accelerateAt - gamma0 * beta0 / a, pivotZ = beta0 * v.accelerateAt - gamma0 / a;
            int onHyperbola = 0;
            for (const diagramWorldLine &l : g.planes) {
                ASSERT_GT(l.path.size(), 100u);
                const double radius = 1 / a + l.restZ;
                for (const diagramEvent &e : l.path) {
                    // Before its start the point moves uniformly; after its
                    // end at its final speed; between, on its hyperbola.
                    const double interval = (e.z - pivotZ) * (e.z - pivotZ) - (e.ct - pivotCt) * (e.ct - pivotCt);
                    const double uniform = e.z - (l.restZ / gamma0 + beta0 * e.ct);
                    if (std::fabs(uniform) < 1e-9) continue;
                    // Inside the acceleration the event is spacelike from
                    // the pivot at the point's radius.
                    if (std::fabs(interval - radius * radius) < 1e-6 * radius * radius) ++onHyperbola;
                }
                // The seen event lies on the line drawn.
                EXPECT_NEAR(zOnPath(l, l.emission.ct), l.emission.z, 0.05);
            }
            EXPECT_GT(onHyperbola, 50);
        }
    }
}

TEST(MotionDiagram, RollingRimRestsAtTheBottomAndAddsTheSpeedsAtTheTop)
{
    // With the camera along the motion too: the wheel turns by its frame's
    // own time wherever the camera stands.
    for (double cameraZ : {0.0, 10.0})
    for (double beta : {0.5, 0.9}) {
        SCOPED_TRACE(::testing::Message() << "camera z " << cameraZ << " beta " << beta);
        viewSettings v;
        viewSettingsInit(&v);
        v.motion = VIEW_MOTION_ROLL;
        v.speed = beta;
        v.localTime = 20.0;
        v.pos[2] = -cameraZ;
        const diagramGeometry g = diagramCompute(v);
        ASSERT_NE(g.frontName, nullptr);
        EXPECT_NEAR(g.back.slope, 0.0, 1e-9);
        EXPECT_NEAR(g.front.slope, 2 * beta / (1 + beta * beta), 1e-9);
        for (const diagramWorldLine *l : {&g.front, &g.back}) {
            EXPECT_NEAR(zOnPath(*l, g.now), l->zAt(g.now), 1e-6);
            EXPECT_NEAR(zOnPath(*l, l->emission.ct), l->emission.z, 0.05);
        }
        // Drawn as curves: many points, not a straight line's two.
        const SvgDocument doc = readSvg(diagramSvg(diagramLayout(g)));
        ASSERT_TRUE(doc.ok);
        const SvgElement *back = doc.byId("back");
        ASSERT_NE(back, nullptr);
        EXPECT_GT(SvgDocument::points(*back).size(), 10u);
    }
}

TEST(MotionDiagram, UniformLinesStayStraight)
{
    viewSettings v;
    viewSettingsInit(&v);
    v.speed = 0.6;
    const diagramGeometry g = diagramCompute(v);
    EXPECT_TRUE(g.front.path.empty());
    EXPECT_EQ(g.frontName, nullptr);
}

} // namespace
