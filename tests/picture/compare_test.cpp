// Side by side on real Mesa: each half of a comparison is, pixel for pixel,
// the picture of its own settings at the half's size, below the labels.
#include "headless_gl.h"
#include "picture.h"
#include "tarv.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480, Half = W / 2;
// Rows at the top that the labels may cover (a 24th of the height and its backing).
constexpr int kLabelRows = 40;

std::vector<std::uint8_t> paintAlone(const viewSettings &settings, int width)
{
    HeadlessGL gl(width, H);
    EXPECT_TRUE(gl.ok()) << gl.error();
    pictureInit(nullptr, nullptr, width, H);
    viewSettings v = settings;
    picturePaint(&v);
    std::vector<std::uint8_t> pixels = gl.readPixels();
    pictureFree();
    return pixels;
}

// Rows kLabelRows.. of columns [x0, x0 + Half) of a W-wide picture.
std::vector<std::uint8_t> halfBelowLabels(const std::vector<std::uint8_t> &rgba, int width, int x0)
{
    std::vector<std::uint8_t> out;
    for (int y = kLabelRows; y < H; ++y)
        out.insert(out.end(), rgba.begin() + 4 * (std::size_t(y) * width + x0),
                   rgba.begin() + 4 * (std::size_t(y) * width + x0 + Half));
    return out;
}

// The right half is drawn with its viewport at x = 320: llvmpipe forms a
// vertex's window x as ndc * w/2 + x0 in single precision, and with x0 = 320
// a triangle edge that passes within a rounding step of a pixel centre may
// take that pixel or leave it, where at x0 = 0 it did the other. Only such
// edge pixels may differ, and there are few (one in these views).
constexpr int kEdgePixels = 8;

int differingPixels(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return a.size() == b.size() ? n : int(a.size());
}

struct Case {
    const char *name;
    int compare;
    unsigned effectsLeft;  // what the right half keeps of the default effects
};
const Case kCases[] = {
    {"measured", VIEW_COMPARE_MEASURED, TARV_CONTRACTION | TARV_DOPPLER},
    {"newtonian", VIEW_COMPARE_NEWTONIAN, 0},
    {"rest", VIEW_COMPARE_REST, 0},
};

class Compare : public ::testing::TestWithParam<Case> {};

TEST_P(Compare, EachHalfIsThePictureOfItsSettingsAtThatSize)
{
    viewSettings view;
    viewSettingsInit(&view);
    view.speed = 0.7;
    view.localTime = 12.0;
    view.readout = 1;
    view.compare = GetParam().compare;
    viewSettings right;
    viewCompared(&view, &right);
    EXPECT_EQ(right.effects, GetParam().effectsLeft);
    EXPECT_EQ(right.compare, VIEW_COMPARE_OFF);
    viewSettings left = view;
    left.compare = VIEW_COMPARE_OFF;

    const std::vector<std::uint8_t> both = paintAlone(view, W);
    EXPECT_EQ(halfBelowLabels(both, W, 0), halfBelowLabels(paintAlone(left, Half), Half, 0)) << "left: as set";
    EXPECT_LE(differingPixels(halfBelowLabels(both, W, Half), halfBelowLabels(paintAlone(right, Half), Half, 0)),
              kEdgePixels)
        << "right: " << viewCompareLabel(GetParam().compare);
    EXPECT_NE(halfBelowLabels(both, W, 0), halfBelowLabels(both, W, Half)) << "the two halves show a difference";
}

INSTANTIATE_TEST_SUITE_P(Modes, Compare, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CompareTime, BothHalvesShowOneTimeAndTheViewGoesOnFromIt)
{
    HeadlessGL gl(W, H);
    ASSERT_TRUE(gl.ok());
    pictureInit(nullptr, nullptr, W, H);
    viewSettings view;
    viewSettingsInit(&view);
    view.loop = 1;
    view.localTime = 101.0;
    view.compare = VIEW_COMPARE_MEASURED;
    picturePaint(&view);
    EXPECT_EQ(view.localTime, 0.0) << "the loop winds the time back once, for both halves";
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], W) << "the whole viewport comes back";
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    pictureFree();
}

} // namespace
