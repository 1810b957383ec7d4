// The lattice: vertex and strip counts per detail, the first strips' corners,
// normals and texture coordinates, the single-precision row steps, and the
// order of the calls for each vertex. Drawn at speed 0 with the identity
// model matrix, where tarv passes every position through unchanged.
#include "scene_log.h"

#include <cmath>

using scene::f;
using scene::SceneTest;

namespace {

struct CountCase {
    const char *name;
    int detail;
    muboDrawProc draw;
    std::size_t vertices, primitives;
    GLenum mode;
};

class VertexCounts : public SceneTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(VertexCounts, PerDetail)
{
    const CountCase &c = GetParam();
    muboSetDetail(c.detail);
    tarvSetSpeed(0.0);
    c.draw();
    EXPECT_EQ(glrec::count("glVertex4dv"), c.vertices);
    EXPECT_EQ(glrec::count("glNormal3dv"), c.draw == muboDrawWorld ? 2u : c.vertices);
    EXPECT_EQ(glrec::count("glMaterialfv"), 3 * c.vertices); // every vertex carries all three
    EXPECT_EQ(glrec::count("glBegin"), c.primitives);
    EXPECT_EQ(glrec::count("glEnd"), c.primitives);
    for (const auto &p : scene::primitives()) ASSERT_EQ(p.mode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Details, VertexCounts,
    ::testing::Values(CountCase{"Lattice1", 1, muboDrawLattice, 1728, 432, GL_TRIANGLE_STRIP},
                      CountCase{"Lattice10VeryLow", 10, muboDrawLattice, 9504, 432, GL_TRIANGLE_STRIP},
                      CountCase{"Lattice25Low", 25, muboDrawLattice, 22464, 432, GL_TRIANGLE_STRIP},
                      CountCase{"Lattice50Medium", 50, muboDrawLattice, 44064, 432, GL_TRIANGLE_STRIP},
                      CountCase{"Lattice75High", 75, muboDrawLattice, 65664, 432, GL_TRIANGLE_STRIP},
                      CountCase{"Lattice100VeryHigh", 100, muboDrawLattice, 87264, 432, GL_TRIANGLE_STRIP},
                      CountCase{"LatticeZeroClampedTo1", 0, muboDrawLattice, 1728, 432, GL_TRIANGLE_STRIP},
                      CountCase{"LatticeNegativeClampedTo1", -5, muboDrawLattice, 1728, 432, GL_TRIANGLE_STRIP},
                      CountCase{"SphereAtDetail10", 10, muboDrawSphere, 15360, 5120, GL_POLYGON},
                      CountCase{"SphereAtDetail100", 100, muboDrawSphere, 15360, 5120, GL_POLYGON},
                      CountCase{"GroundAtDetail10", 10, muboDrawWorld, 22, 2, GL_TRIANGLE_STRIP},
                      CountCase{"GroundAtDetail100", 100, muboDrawWorld, 22, 2, GL_TRIANGLE_STRIP}),
    [](const ::testing::TestParamInfo<CountCase> &i) { return std::string(i.param.name); });

std::vector<scene::Primitive> latticeAt(int detail)
{
    muboSetDetail(detail);
    tarvSetSpeed(0.0);
    glrec::clear();
    muboDrawLattice();
    return scene::primitives();
}

using P3 = std::array<double, 3>;
P3 xyz(const scene::Vertex &v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

const float h = 0.70710677f;

TEST_F(SceneTest, Detail50FirstStripIsPlusZFaceOfFirstVerticalRod)
{
    const auto strips = latticeAt(50);
    ASSERT_EQ(strips.size(), 432u);
    const auto &s = strips[0].v;
    ASSERT_EQ(s.size(), 102u);
    EXPECT_EQ(xyz(s[0]), (P3{f(-12.6f), 0, f(12.6f)}));
    EXPECT_EQ(s[0].normal, (P3{f(-h), 0, f(h)})); // norm_mzp
    EXPECT_EQ(s[0].tex, (std::array<double, 2>{0, 0}));
    EXPECT_EQ(xyz(s[1]), (P3{f(-12.4f), 0, f(12.6f)}));
    EXPECT_EQ(s[1].normal, (P3{f(h), 0, f(h)})); // norm_pzp
    EXPECT_EQ(s[1].tex, (std::array<double, 2>{1, 0}));
    EXPECT_EQ(xyz(s[2]), (P3{f(-12.6f), 0.5, f(12.6f)}));
    EXPECT_EQ(s[2].tex, (std::array<double, 2>{0, 0.5}));
    EXPECT_EQ(xyz(s[3]), (P3{f(-12.4f), 0.5, f(12.6f)}));
    EXPECT_EQ(s[3].tex, (std::array<double, 2>{1, 0.5}));
    EXPECT_EQ(s.back().pos[1], 25.0); // 0.5 is exact: the last row is the top
}

// The four faces of each family go round the rod: every corner sits 0.1 off
// the rod's line in both coordinates across it, its normal points from the
// line to the corner, and corner B of each face is corner A of the next.
struct FamilyCase {
    const char *name;
    int firstStrip; // within the first triple of rods
    int along;      // coordinate along the rod
    int across0, across1;
    double fixed0, fixed1; // the rod's line
};

class RodFaces : public SceneTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(RodFaces, GoRoundTheRod)
{
    const FamilyCase &c = GetParam();
    const auto strips = latticeAt(10);
    const scene::Vertex *prevB = nullptr;
    for (int face = 0; face < 4; ++face) {
        SCOPED_TRACE(face);
        const auto &s = strips[c.firstStrip + face].v;
        for (int corner = 0; corner < 2; ++corner) {
            const scene::Vertex &v = s[corner];
            const double d0 = v.pos[c.across0] - c.fixed0, d1 = v.pos[c.across1] - c.fixed1;
            EXPECT_NEAR(std::fabs(d0), 0.1, 1e-6);
            EXPECT_NEAR(std::fabs(d1), 0.1, 1e-6);
            EXPECT_EQ(v.normal[c.along], 0.0);
            EXPECT_EQ(v.normal[c.across0], f(d0 > 0 ? h : -h));
            EXPECT_EQ(v.normal[c.across1], f(d1 > 0 ? h : -h));
        }
        if (prevB) {
            EXPECT_EQ(xyz(s[0]), xyz(*prevB));
            EXPECT_EQ(s[0].normal, prevB->normal);
        }
        prevB = &s[1];
    }
    // Round the square: back to the first corner.
    EXPECT_EQ(xyz(*prevB), xyz(strips[c.firstStrip].v[0]));
}

INSTANTIATE_TEST_SUITE_P(Families, RodFaces,
                         ::testing::Values(FamilyCase{"VerticalRod", 0, 1, 0, 2, -12.5, 12.5},
                                           FamilyCase{"XRod", 4, 0, 1, 2, 0.0, 12.5},
                                           FamilyCase{"ZRod", 8, 2, 0, 1, -12.5, 0.0}),
                         [](const ::testing::TestParamInfo<FamilyCase> &i) { return std::string(i.param.name); });

TEST_F(SceneTest, Detail10FirstXRodRowsAndS)
{
    const auto strips = latticeAt(10);
    const auto &s = strips[4].v; // after the vertical rod's four strips
    ASSERT_EQ(s.size(), 22u);
    for (int r = 0; r <= 10; ++r) {
        SCOPED_TRACE(r);
        const double x = -12.5 + 2.5 * r; // 2.5 sums exactly in float
        for (int corner = 0; corner < 2; ++corner) {
            const auto &v = s[2 * r + corner];
            EXPECT_EQ(v.pos[0], x);
            EXPECT_EQ(v.tex[0], x);
            EXPECT_EQ(v.tex[1], double(corner));
        }
    }
    // +z face: corner A at (y, z) = (-0.1, 12.6), B at (0.1, 12.6).
    EXPECT_EQ(xyz(s[0]), (P3{-12.5, f(-0.1f), f(12.6f)}));
    EXPECT_EQ(s[0].normal, (P3{0, f(-h), f(h)})); // norm_zmp
    EXPECT_EQ(xyz(s[1]), (P3{-12.5, f(0.1f), f(12.6f)}));
    EXPECT_EQ(s[1].normal, (P3{0, f(h), f(h)})); // norm_zpp
}

TEST_F(SceneTest, Detail10FirstZRodRowsAndT)
{
    const auto strips = latticeAt(10);
    const auto &s = strips[8].v;
    ASSERT_EQ(s.size(), 22u);
    for (int r = 0; r <= 10; ++r) {
        SCOPED_TRACE(r);
        const double z = 12.5 - 2.5 * r;
        for (int corner = 0; corner < 2; ++corner) {
            const auto &v = s[2 * r + corner];
            EXPECT_EQ(v.pos[2], z);
            EXPECT_EQ(v.tex[1], z);
            EXPECT_EQ(v.tex[0], double(corner));
        }
    }
    // +y face: corner A at (x, y) = (-12.6, 0.1), B at (-12.4, 0.1).
    EXPECT_EQ(xyz(s[0]), (P3{f(-12.6f), f(0.1f), 12.5}));
    EXPECT_EQ(s[0].normal, (P3{f(-h), f(h), 0})); // norm_mpz
    EXPECT_EQ(xyz(s[1]), (P3{f(-12.4f), f(0.1f), 12.5}));
    EXPECT_EQ(s[1].normal, (P3{f(h), f(h), 0})); // norm_ppz
}

// Row positions come from repeated single-precision additions, not r * step.
TEST_F(SceneTest, Detail75StepsAccumulateInFloat)
{
    const auto strips = latticeAt(75);
    const auto &s = strips[0].v;
    ASSERT_EQ(s.size(), 152u);
    EXPECT_EQ(s[2].pos[1], f(0.33333334f));
    float u = 0.0f;
    for (int r = 0; r <= 75; ++r, u += 0.33333334f) ASSERT_EQ(s[2 * r].pos[1], f(u)) << "row " << r;
    const double top = s.back().pos[1];
    EXPECT_GT(top, 25.0);
    EXPECT_NEAR(top, 25.00001, 5e-6);
}

TEST_F(SceneTest, LatticeCoversTheCube)
{
    const auto strips = latticeAt(25);
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (const auto &s : strips)
        for (const auto &v : s.v)
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], v.pos[i]);
                hi[i] = std::max(hi[i], v.pos[i]);
            }
    EXPECT_NEAR(lo[0], -12.6, 1e-6);
    EXPECT_NEAR(hi[0], 12.6, 1e-6);
    EXPECT_NEAR(lo[1], -0.1, 1e-6); // the bottom rods reach below the ground
    EXPECT_NEAR(hi[1], 25.1, 1e-6);
    EXPECT_NEAR(lo[2], -12.6, 1e-6);
    EXPECT_NEAR(hi[2], 12.6, 1e-6);
}

// Rod order: within layer i, for k = 0..5, vertical rod (x_k, z_i), x rod
// (y_k, z_i), z rod (x_k, y_i).
TEST_F(SceneTest, RodOrder)
{
    const auto strips = latticeAt(1);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) {
            const int rod = 3 * (6 * i + k);
            const double xk = -12.5 + 5 * k, yk = 5 * k, yi = 5 * i, zi = 12.5 - 5 * i;
            auto centre = [&](int r, int a) { // mean of the rod's first corner of face 1 and of face 3
                return (strips[4 * r].v[0].pos[a] + strips[4 * r + 2].v[0].pos[a]) / 2;
            };
            EXPECT_NEAR(centre(rod, 0), xk, 1e-6);
            EXPECT_NEAR(centre(rod, 2), zi, 1e-6);
            EXPECT_NEAR(centre(rod + 1, 1), yk, 1e-6);
            EXPECT_NEAR(centre(rod + 1, 2), zi, 1e-6);
            EXPECT_NEAR(centre(rod + 2, 0), xk, 1e-6);
            EXPECT_NEAR(centre(rod + 2, 1), yi, 1e-6);
        }
}

// Per vertex: tarvNormal3fv -> glNormal3dv, glTexCoord2f, then tarvVertex3f
// -> glMaterialfv x3 + glVertex4dv; per strip glBegin ... glEnd.
TEST_F(SceneTest, PerVertexCallOrder)
{
    muboSetDetail(10);
    tarvSetSpeed(0.0);
    muboDrawLattice();
    const auto names = glrec::names();
    const std::vector<std::string> vertex = {"glNormal3dv", "glTexCoord2f", "glMaterialfv",
                                             "glMaterialfv", "glMaterialfv", "glVertex4dv"};
    ASSERT_EQ(names.size(), 432u * (2 + 22 * vertex.size()));
    std::size_t at = 0;
    for (int strip = 0; strip < 432; ++strip) {
        ASSERT_EQ(names[at++], "glBegin");
        for (int v = 0; v < 22; ++v)
            for (const auto &n : vertex) ASSERT_EQ(names[at++], n) << "strip " << strip << " vertex " << v;
        ASSERT_EQ(names[at++], "glEnd");
    }
    const auto mats = glrec::named("glMaterialfv");
    EXPECT_EQ(mats[0].args[1], GL_SPECULAR);
    EXPECT_EQ(mats[1].args[1], GL_AMBIENT);
    EXPECT_EQ(mats[2].args[1], GL_DIFFUSE);
}

TEST_F(SceneTest, DetailChangeShowsInNextFrameOnly)
{
    EXPECT_EQ(latticeAt(25).size(), 432u);
    EXPECT_EQ(glrec::count("glVertex4dv"), 22464u);
    muboSetDetail(10);
    EXPECT_EQ(glrec::count("glVertex4dv"), 22464u); // the setter draws nothing
    glrec::clear();
    muboDrawLattice();
    EXPECT_EQ(glrec::count("glVertex4dv"), 9504u);
}

} // namespace
