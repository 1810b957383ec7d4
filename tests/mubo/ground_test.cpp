// The ground: two strips of eleven points, one upward normal each, the
// texture once across and four times along, (0, 4) left current.
#include "scene_log.h"

#include <cmath>

using scene::SceneTest;

namespace {

using P3 = std::array<double, 3>;
using T2 = std::array<double, 2>;
P3 xyz(const scene::Vertex &v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

class Ground : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        tarvSetSpeed(0.0);
        muboDrawWorld();
        strips = scene::primitives();
    }
    std::vector<scene::Primitive> strips;
};

TEST_F(Ground, CallOrder)
{
    std::vector<std::string> want = {"glCallList"};
    for (int s = 0; s < 2; ++s) {
        want.insert(want.end(), {"glBegin", "glNormal3dv"});
        for (int k = 0; k < 11; ++k)
            want.insert(want.end(), {"glTexCoord2fv", "glMaterialfv", "glMaterialfv", "glMaterialfv", "glVertex4dv"});
        want.push_back("glEnd");
    }
    EXPECT_EQ(glrec::names(), want);
    EXPECT_EQ(glrec::named("glCallList").at(0).args[0], 2.0); // grass_mat
    for (const auto &n : glrec::named("glNormal3dv")) EXPECT_EQ(n.args, (std::vector<double>{0, 1, 0}));
}

TEST_F(Ground, FirstTriangleOfStripA)
{
    ASSERT_EQ(strips.size(), 2u);
    const auto &a = strips[0].v;
    EXPECT_EQ(xyz(a[0]), (P3{-25, 0, 100}));
    EXPECT_EQ(xyz(a[1]), (P3{-12.5, 0, 100}));
    EXPECT_EQ(xyz(a[2]), (P3{-25, 0, 75}));
    EXPECT_EQ(a[0].tex, (T2{0, 0}));
    EXPECT_EQ(a[1].tex, (T2{1, 0}));
    EXPECT_EQ(a[2].tex, (T2{0, 0.5}));
}

TEST_F(Ground, LastTexCoordIsZeroFour)
{
    const auto tc = glrec::named("glTexCoord2fv");
    ASSERT_EQ(tc.size(), 22u);
    EXPECT_EQ(tc.back().args, (std::vector<double>{0, 4}));
}

// Both strips: y = 0, 12.5 <= |x| <= 25, on their own side, s = (25 - |x|)
// / 12.5 and t = (100 - z) / 50, strip B the mirror image of strip A.
TEST_F(Ground, StripsAndTheirTextureMapping)
{
    ASSERT_EQ(strips.size(), 2u);
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(strips[s].v.size(), 11u);
        for (const auto &v : strips[s].v) {
            EXPECT_EQ(v.pos[1], 0.0);
            EXPECT_EQ(v.pos[0] < 0, s == 0);
            const double ax = std::fabs(v.pos[0]);
            EXPECT_TRUE(ax == 12.5 || ax == 25.0);
            EXPECT_EQ(v.tex[0], (25 - ax) / 12.5);
            EXPECT_EQ(v.tex[1], (100 - v.pos[2]) / 50);
            EXPECT_EQ(v.normal, (P3{0, 1, 0}));
        }
    }
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(strips[1].v[k].pos[0], -strips[0].v[k].pos[0]);
        EXPECT_EQ(strips[1].v[k].pos[2], strips[0].v[k].pos[2]);
        EXPECT_EQ(strips[1].v[k].tex, strips[0].v[k].tex);
    }
}

// Nine triangles of a strip tile the 12.5 x 200 rectangle: their areas add up.
TEST_F(Ground, NineTrianglesTileTheStrip)
{
    for (const auto &s : strips) {
        double area = 0;
        for (int i = 0; i + 2 < 11; ++i) {
            const P3 a = xyz(s.v[i]), b = xyz(s.v[i + 1]), c = xyz(s.v[i + 2]);
            area += std::fabs((b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2])) / 2;
        }
        EXPECT_DOUBLE_EQ(area, 12.5 * 200);
    }
}

// The ground's own material reaches every vertex (unshifted at speed 0).
TEST_F(Ground, GrassMaterial)
{
    for (const auto &s : strips)
        for (const auto &v : s.v) {
            EXPECT_NEAR(v.mat[0][0], 0.0, 1e-7);
            EXPECT_NEAR(v.mat[0][3], 1.0, 1e-7);
            EXPECT_NEAR(v.mat[1][0], 0.1, 1e-6);
            EXPECT_NEAR(v.mat[1][1], 0.6, 1e-6);
            EXPECT_NEAR(v.mat[2][2], 0.1, 1e-6);
        }
}

} // namespace
