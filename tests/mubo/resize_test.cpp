// muboResize: viewport, then a 50-degree perspective with the window's
// aspect ratio; a height of 0 keeps the last projection.
#include "scene_log.h"

namespace {

// The length of calls also picks the branch in the test: a list of one means viewport only, and
// aspect is then never read.
struct ResizeCase {
    const char *name;
    int width, height;
    std::vector<std::string> calls;
    double aspect; // ignored without gluPerspective
};

const std::vector<std::string> full = {"glViewport", "glMatrixMode", "glLoadIdentity", "gluPerspective",
                                       "glMatrixMode"};

class MuboResize : public ::testing::TestWithParam<ResizeCase> {
protected:
    void SetUp() override { glrec::start(); }
    // Also runs when an ASSERT has left the test body early, so recording does not carry on into
    // the next test.
    void TearDown() override { glrec::stop(); }
};

TEST_P(MuboResize, ViewportAndProjection)
{
    const ResizeCase &c = GetParam();
    muboResize(c.width, c.height);
    // Compares the whole log in order, so an extra, missing or swapped GL call fails even if its
    // arguments are never looked at.
    EXPECT_EQ(glrec::names(), c.calls);
    const auto viewport = glrec::named("glViewport");
    ASSERT_EQ(viewport.size(), 1u);
    EXPECT_EQ(viewport[0].args, (std::vector<double>{0, 0, double(c.width), double(c.height)}));
    const auto persp = glrec::named("gluPerspective");
    if (c.calls.size() == 1) {
        EXPECT_TRUE(persp.empty());
        return;
    }
    const auto modes = glrec::named("glMatrixMode");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].args[0], GL_PROJECTION);
    EXPECT_EQ(modes[1].args[0], GL_MODELVIEW); // left for the program's camera
    ASSERT_EQ(persp.size(), 1u);
    EXPECT_EQ(persp[0].args[0], 50.0);
    // Exact on purpose: 640 / 480 rounded to float would miss the double 640.0 / 480.0, and
    // integer division would give 1. The portrait's 0.75 is exact in both types, so it catches
    // only the integer case.
    EXPECT_EQ(persp[0].args[1], c.aspect);
    EXPECT_EQ(persp[0].args[2], 1.0);
    EXPECT_EQ(persp[0].args[3], 1000.0);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sizes, MuboResize,
    ::testing::Values(ResizeCase{"Landscape640x480", 640, 480, full, 640.0 / 480.0},
                      ResizeCase{"Portrait480x640", 480, 640, full, 0.75},
                      ResizeCase{"Square1x1", 1, 1, full, 1.0},
                      ResizeCase{"MinimisedHeight0", 640, 0, {"glViewport"}, 0.0}),
    [](const ::testing::TestParamInfo<ResizeCase> &i) { return std::string(i.param.name); });

TEST(MuboResizeAspect, LandscapeIsFourThirds)
{
    glrec::start();
    muboResize(640, 480);
    // 4/3 lies about 0.00003 from 1.3333, inside the tolerance.
    EXPECT_NEAR(glrec::named("gluPerspective").at(0).args[1], 1.3333, 1e-4);
    glrec::stop();
}

} // namespace
