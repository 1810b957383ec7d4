// The sphere: the first corner, radial unit normals, every point on the
// sphere of radius 10, the subdivision's order, no texture coordinates.
#include "scene_log.h"

#include <cmath>

using scene::f;
using scene::SceneTest;

namespace {

using P3 = std::array<double, 3>;

const float A = 5.257311f, B = 8.506508f;

double length(const P3 &p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }
P3 xyz(const scene::Vertex &v) { return {v.pos[0], v.pos[1], v.pos[2]}; }
P3 cross(const P3 &a, const P3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const P3 &a, const P3 &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P3 sub(const P3 &a, const P3 &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

class Sphere : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        tarvSetSpeed(0.0);
        muboDrawSphere();
        tris = scene::primitives();
    }
    std::vector<scene::Primitive> tris;
};

TEST_F(Sphere, FiveThousandTrianglesOfThreeVertices)
{
    ASSERT_EQ(tris.size(), 5120u);
    for (const auto &t : tris) {
        ASSERT_EQ(t.mode, GLenum(GL_POLYGON));
        ASSERT_EQ(t.v.size(), 3u);
    }
    EXPECT_EQ(glrec::count("glTexCoord2f") + glrec::count("glTexCoord2fv"), 0u);
}

TEST_F(Sphere, FirstVertexIsCornerZeroOfFaceZero)
{
    const auto &v = tris[0].v[0];
    EXPECT_EQ(xyz(v), (P3{f(-A), 0, f(B)}));
    EXPECT_EQ(v.normal, (P3{f(-A / 10.0f), 0, f(B / 10.0f)}));
}

TEST_F(Sphere, PerVertexCallOrder)
{
    const auto names = glrec::names();
    const std::vector<std::string> one = {"glBegin",      "glNormal3dv",  "glMaterialfv", "glMaterialfv",
                                          "glMaterialfv", "glVertex4dv",  "glNormal3dv",  "glMaterialfv",
                                          "glMaterialfv", "glMaterialfv", "glVertex4dv",  "glNormal3dv",
                                          "glMaterialfv", "glMaterialfv", "glMaterialfv", "glVertex4dv",
                                          "glEnd"};
    ASSERT_EQ(names.size(), 5120u * one.size());
    for (std::size_t i = 0; i < names.size(); ++i) ASSERT_EQ(names[i], one[i % one.size()]) << "call " << i;
}

// Every point lies on the sphere to single precision, the icosahedron's
// corners (the float table values themselves) a hair inside.
TEST_F(Sphere, EveryPointOnTheSphere)
{
    const P3 corners[12] = {{-A, 0, B}, {A, 0, B}, {-A, 0, -B}, {A, 0, -B}, {0, B, A},  {0, B, -A},
                            {0, -B, A}, {0, -B, -A}, {B, A, 0}, {-B, A, 0}, {B, -A, 0}, {-B, -A, 0}};
    int cornerVertices = 0;
    for (const auto &t : tris)
        for (const auto &v : t.v) {
            const double r = length(xyz(v));
            ASSERT_NEAR(r, 10.0, 4e-6);
            for (const P3 &c : corners)
                if (xyz(v) == c) {
                    ++cornerVertices;
                    EXPECT_NEAR(r, 9.9999997, 1e-7);
                }
        }
    // Each corner is shared by 5 faces and is a vertex of one triangle in each.
    EXPECT_EQ(cornerVertices, 60);
}

TEST_F(Sphere, NormalsAreRadialAndUnit)
{
    for (const auto &t : tris)
        for (const auto &v : t.v) {
            const P3 p = xyz(v);
            ASSERT_NEAR(length(v.normal), 1.0, 4e-7);
            ASSERT_NEAR(dot(v.normal, p) / length(p), 1.0, 4e-7);
        }
}

// The subdivision keeps the winding of the icosahedron's faces.
TEST_F(Sphere, AllTrianglesWoundAlike)
{
    for (const auto &t : tris) {
        const P3 a = xyz(t.v[0]), b = xyz(t.v[1]), c = xyz(t.v[2]);
        const P3 centroid = {a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
        ASSERT_LT(dot(cross(sub(b, a), sub(c, a)), centroid), 0.0); // (0, 4, 1) faces inwards
    }
}

// Face 0 (0, 4, 1) gives the first 256 triangles; its four depth-1 parts
// come in the order (v1, v12, v31), (v2, v23, v12), (v3, v31, v23), middle.
TEST_F(Sphere, SubdivisionOrder)
{
    EXPECT_EQ(xyz(tris[0].v[0]), (P3{f(-A), 0, f(B)}));  // v1 = vdata[0]
    EXPECT_EQ(xyz(tris[64].v[0]), (P3{0, f(B), f(A)}));  // v2 = vdata[4]
    EXPECT_EQ(xyz(tris[128].v[0]), (P3{f(A), 0, f(B)})); // v3 = vdata[1]
    // The middle part's first point is v12, the midpoint direction of v1 and v2.
    const P3 v12 = xyz(tris[192].v[0]);
    const P3 mid = {f(-A) + 0, f(B) + 0, f(B) + f(A)};
    EXPECT_NEAR(dot(v12, mid) / (length(v12) * length(mid)), 1.0, 1e-7);
    // Face 1 (0, 9, 4) starts at triangle 256, face 19 (7, 2, 11) at 4864.
    EXPECT_EQ(xyz(tris[256].v[0]), (P3{f(-A), 0, f(B)}));
    EXPECT_EQ(xyz(tris[4864].v[0]), (P3{0, f(-B), f(-A)}));
    // Every triangle of face 0 lies inside its spherical triangle.
    const P3 c0 = {f(-A), 0, f(B)}, c4 = {0, f(B), f(A)}, c1 = {f(A), 0, f(B)};
    const P3 n01 = cross(c0, c4), n12 = cross(c4, c1), n20 = cross(c1, c0);
    // Cosine of p against the plane normal, signed towards the opposite corner;
    // points on an edge may stray by rounding only.
    auto side = [](const P3 &n, const P3 &p, const P3 &opposite) {
        return dot(n, p) / (length(n) * length(p)) * (dot(n, opposite) > 0 ? 1 : -1);
    };
    for (int i = 0; i < 256; ++i)
        for (const auto &v : tris[i].v) {
            const P3 p = xyz(v);
            ASSERT_GE(side(n01, p, c1), -1e-6) << "triangle " << i;
            ASSERT_GE(side(n12, p, c0), -1e-6) << "triangle " << i;
            ASSERT_GE(side(n20, p, c4), -1e-6) << "triangle " << i;
        }
}

// Nothing is cached: the same stream on every call.
TEST_F(Sphere, SameOnEveryCall)
{
    const auto first = glrec::calls();
    glrec::clear();
    muboDrawSphere();
    const auto &second = glrec::calls();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i].args, second[i].args);
}

} // namespace
