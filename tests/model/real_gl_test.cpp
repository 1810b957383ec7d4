// The model on a real driver (Mesa through EGL, no recorder): the fitted
// cube 40 units ahead, drawn as the program draws its object. At rest it
// covers exactly the square that its front face projects to. At half the
// speed of light, coming towards the observer, the top edge of its front
// face is an arch: each point of the edge is seen where it was when its
// light left, and the light of the edge's ends, farther off the axis, left
// earlier. The arch's height is found here by a root search on the past
// light cone, independently of the library. Split at detail 1 the same edge
// is one straight segment, and the arch is gone: the split is what lets the
// curvature show.
#include "headless_gl.h"
#include "model.h"
#include "mubo.h"
#include "tarv.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 640, kH = 480;
constexpr double kDistance = 40.0; // from the eye to the cube's centre
const double kTan = std::tan(25.0 * M_PI / 180.0); // gluPerspective(50, ...)

struct Picture {
    std::vector<std::uint8_t> rgba;
    bool lit(int x, int y) const
    {
        const std::uint8_t *p = &rgba[(std::size_t(y) * kW + x) * 4];
        return p[0] | p[1] | p[2];
    }
    // First lit row from the top in column x, or -1.
    int top(int x) const
    {
        for (int y = 0; y < kH; ++y)
            if (lit(x, y)) return y;
        return -1;
    }
};

// Pixel coordinates (column, row from the top, both continuous) of a point
// in observer coordinates.
void project(double x, double y, double z, double &col, double &row)
{
    const double ndcX = x / (-z) / (kTan * double(kW) / kH), ndcY = y / (-z) / kTan;
    col = (ndcX + 1) / 2 * kW;
    row = (1 - ndcY) / 2 * kH;
}

// Where the observer sees the point (x, y, z) of a frame moving at beta
// along +z, at local time 0: its place z' = z / gamma at time 0, and the
// point z_e on its path whose light arrives now, z' - z_e = beta r(z_e),
// found by bisection (the left side falls as z_e grows).
double seenZ(double x, double y, double z, double beta)
{
    const double zNow = z * std::sqrt(1 - beta * beta);
    auto f = [&](double ze) { return zNow - ze - beta * std::sqrt(x * x + y * y + ze * ze); };
    double lo = -1e6, hi = zNow;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (f(mid) > 0 ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

class ModelRealGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        gl = std::make_unique<HeadlessGL>(kW, kH);
        ASSERT_TRUE(gl->ok()) << "no OpenGL context through EGL: " << gl->error();
        muboInit();
        muboResize(kW, kH);
        glClearColor(0, 0, 0, 1);
        dir = std::filesystem::temp_directory_path() / ("quarvel-model-gl-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string path = (dir / "cube.obj").string();
        std::ofstream(path) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\n"
                               "f 1 5 7 3\nf 2 4 8 6\nf 1 2 6 5\nf 3 7 8 4\nf 1 3 4 2\nf 5 6 8 7\n";
        ASSERT_TRUE(modelSetDetail(50));
        ASSERT_TRUE(modelOpen(path.c_str())) << modelLastError();
        muboSetObject(modelDraw);
    }
    void TearDown() override
    {
        muboSetObject(muboDrawLattice);
        modelClose();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The object alone, as the program draws the moving frame: the camera
    // puts the cube's centre (0, 12.5, 0) at (0, 0, -40).
    Picture draw(double beta)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        tarvLoadIdentity();
        tarvTranslated(0.0, -12.5, -kDistance);
        tarvSetLocalTime(0.0);
        tarvSetSpeed(beta);
        muboDrawObject();
        glFinish();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return Picture{gl->readPixels()};
    }
    std::unique_ptr<HeadlessGL> gl;
    std::filesystem::path dir;
};

TEST_F(ModelRealGL, AtRestTheCubeCoversItsFrontFacesSquare)
{
    const Picture p = draw(0.0);
    // The front face, z = 12.5 in the object, lies 27.5 ahead and hides the
    // rest of the cube.
    double left, top, right, bottom;
    project(-12.5, 12.5, -(kDistance - 12.5), left, top);
    project(12.5, -12.5, -(kDistance - 12.5), right, bottom);
    int wrong = 0, inside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double margin = std::min({cx - left, right - cx, cy - top, bottom - cy});
            if (margin > 1.0) {
                ++inside;
                wrong += !p.lit(x, y);
            } else if (margin < -1.0) {
                wrong += p.lit(x, y);
            }
        }
    EXPECT_GT(inside, 100000); // about 349 x 349 pixels
    EXPECT_EQ(wrong, 0);
}

double worldXOfEnd() { return 10.0; } // a little inside the corners

TEST_F(ModelRealGL, AtSpeedTheTopEdgeIsTheArchThatTheLightConeGives)
{
    const double beta = 0.5;
    const Picture rest = draw(0.0), moving = draw(beta);
    const double zFront = -(kDistance - 12.5), yTop = 12.5;
    // At rest the top edge is one row across.
    double c0, r0, c1, r1;
    project(-worldXOfEnd(), yTop, zFront, c0, r0);
    project(worldXOfEnd(), yTop, zFront, c1, r1);
    for (int x = int(c0); x <= int(c1); ++x) EXPECT_NEAR(rest.top(x), r0, 1.0) << "column " << x;

    // At speed: the predicted row at several points of the edge, and the
    // measured first lit row in each one's column.
    for (double xw : {-worldXOfEnd(), -5.0, 0.0, 5.0, worldXOfEnd()}) {
        double col, row;
        project(xw, yTop, seenZ(xw, yTop, zFront, beta), col, row);
        EXPECT_NEAR(moving.top(int(col)), row, 1.0) << "edge point x = " << xw;
    }
    // The centre stands clearly above the ends (rows grow downwards), so
    // the agreement above is the arch and not a straight edge.
    double cc, rc, ce, re;
    project(0, yTop, seenZ(0, yTop, zFront, beta), cc, rc);
    project(worldXOfEnd(), yTop, seenZ(worldXOfEnd(), yTop, zFront, beta), ce, re);
    EXPECT_GT(re - rc, 2.0);
}

TEST_F(ModelRealGL, WithoutTheSplitTheEdgeStaysStraight)
{
    ASSERT_TRUE(modelSetDetail(1)); // the 25-unit sides stay whole
    const double beta = 0.5;
    const Picture moving = draw(beta);
    const double zFront = -(kDistance - 12.5), yTop = 12.5;
    // Only the two corners are displaced; between them the edge is the
    // straight chord, whose middle lies where the corners' mean projects.
    double cl, rl, cr, rr;
    project(-12.5, yTop, seenZ(-12.5, yTop, zFront, beta), cl, rl);
    project(12.5, yTop, seenZ(12.5, yTop, zFront, beta), cr, rr);
    const double zc = seenZ(0, yTop, zFront, beta);
    double cc, rc;
    project(0, yTop, zc, cc, rc);
    EXPECT_NEAR(moving.top(kW / 2), (rl + rr) / 2, 1.0);
    EXPECT_GT(std::fabs(moving.top(kW / 2) - rc), 1.5); // and not on the arch
}

} // namespace
