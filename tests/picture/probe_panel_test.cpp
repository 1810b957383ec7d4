// The probed point over a real Mesa picture: its numbers are those of the
// event worked out for the record's time (they follow the clock), its mark
// sits where the point is seen, and the panel keeps to the picture.
#include "probe_panel.h"

#include "clocks.h"
#include "headless_gl.h"
#include "picture.h"
#include "probe.h"
#include "tarv.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

class ProbePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        pictureInit(nullptr, nullptr, W, H);
        viewSettingsInit(&view);
        view.readout = 0;
        view.speed = 0.6;
        view.localTime = 10.0;
        view.effects = TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER;
        view.probe = PROBE_MOVING;
        // A lattice node ahead of the eye, in the lattice's own frame.
        view.probePoint[0] = -2.5;
        view.probePoint[1] = 15.0;
        view.probePoint[2] = -12.5;
        view.probeColour[0] = 0.8f;
        view.probeColour[1] = 0.5f;
        view.probeColour[2] = 0.3f;
    }
    void TearDown() override { pictureFree(); }
    HeadlessGL gl{W, H};
    viewSettings view;
};

TEST_F(ProbePanel, NumbersAreThoseOfTheEventAtTheRecordsTime)
{
    for (double ct : {0.0, 10.0, 25.0}) {
        view.localTime = ct;
        const double rest[3] = {-2.5, 15.0 - 12.5, -12.5};
        clockEvent e;
        clockEventOfRest(0.6, ct, view.effects, rest, &e);
        pictureProbe p;
        pictureProbeFollow(&view, &p);
        EXPECT_EQ(p.what, PROBE_MOVING);
        EXPECT_EQ(p.event.emissionCt, e.emissionCt);
        EXPECT_EQ(p.event.properTime, e.properTime);
        char clock[32];
        std::snprintf(clock, sizeof clock, "%.2f", std::fabs(e.properTime));
        const std::vector<std::string> lines = probeLines(view);
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_NE(lines[6].find(clock), std::string::npos) << lines[6] << " at ct = " << ct;
    }
}

TEST_F(ProbePanel, FollowsTheFrameAndTheCamera)
{
    view.restFrame = VIEW_OBJECT_AT_REST;
    view.speed = -0.6;
    pictureProbe p;
    pictureProbeFollow(&view, &p);
    EXPECT_EQ(p.what, PROBE_REST) << "the object rests now";
    EXPECT_EQ(p.event.D, 1.0);
    view.pos[2] = 5.0;
    pictureProbeFollow(&view, &p);
    EXPECT_EQ(p.event.rest[2], -12.5 + 5.0) << "the same point, seen from the moved camera";
    EXPECT_EQ(p.restColour[0], 0.8f);
    EXPECT_EQ(p.seenColour[0], 0.8f) << "at rest the colour is seen as set";
}

TEST_F(ProbePanel, MarksThePointWhereItIsSeenAndKeepsThePanelInThePicture)
{
    viewSettings plain = view;
    plain.probe = 0;
    picturePaint(&plain);
    const std::vector<std::uint8_t> before = gl.readPixels();
    viewSettings probed = view;
    picturePaint(&probed);
    const std::vector<std::uint8_t> after = gl.readPixels();
    pictureProbe p;
    pictureProbeFollow(&view, &p);
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, vp);
    ASSERT_TRUE(gluProject(p.event.seen[0], p.event.seen[1], p.event.seen[2], model, projection, vp, &wx, &wy, &wz));
    const int x = int(wx), top = H - 1 - int(wy);
    // Where the ring runs: around the point, changed; the point itself not hidden.
    int changedNear = 0, changedFar = 0;
    for (int y = 0; y < H; ++y)
        for (int xx = 0; xx < W; ++xx) {
            const std::size_t at = 4 * (std::size_t(y) * W + xx);
            if (before[at] == after[at] && before[at + 1] == after[at + 1] && before[at + 2] == after[at + 2]) continue;
            const bool near = std::abs(xx - x) <= 20 && std::abs(y - top) <= 20;
            (near ? changedNear : changedFar)++;
            // Everything else drawn lies in the panel at the top right.
            if (!near) {
                EXPECT_GT(xx, W / 3) << "at " << xx << "," << y;
                EXPECT_LT(y, H / 2) << "at " << xx << "," << y;
            }
        }
    EXPECT_GT(changedNear, 20) << "a ring round the point";
    EXPECT_GT(changedFar, 500) << "the panel";
}

} // namespace
