// The Doppler colour shift of the three materials of each vertex.
#include "tarv_test_support.h"

#include <algorithm>

namespace {

using tt::PrintTo;
using tt::Tarv;

constexpr int kNarrow = 1; // tarvSetDoppler(1): visible band
constexpr int kWide = 0;   // tarvSetDoppler(0): false-colour band

// Where the vertex is seen from the observer. The input vertex and ct are
// chosen so that after step 4 the vertex lies straight ahead (z < 0),
// straight behind (z > 0) or at right angles (z = 0).
enum class Where { Ahead, Behind, Side, Oblique };

struct Placement {
    double x, y, z, ct;
};
Placement place(Where w)
{
    switch (w) {
    case Where::Ahead: return {0, 0, -5, 0};
    case Where::Behind: return {0, 0, 5, 0};
    // step 3 gives z = beta*ct = beta, and step 4 then lands on z = 0
    case Where::Side: return {1, 0, 0, 1};
    case Where::Oblique: return {3, -4, 2, 0};
    }
    return {};
}
const char *whereName(Where w)
{
    switch (w) {
    case Where::Ahead: return "ahead";
    case Where::Behind: return "behind";
    case Where::Side: return "side";
    case Where::Oblique: return "oblique";
    }
    return "?";
}

constexpr float W = -1.0f; // "white" marker in an expected colour

struct ColourCase {
    const char *name;
    double beta;
    int band;
    Where where;
    float in[4];
    float out[3]; // out[0] == W: the colour turns white
    double tol;   // 0: exactly the input
};

const ColourCase kColours[] = {
    // greys, black and white pass unchanged for any beta and position
    {"grey_point3_ahead_narrow", 0.3, kNarrow, Where::Ahead, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f}, 0},
    {"grey_point9_behind_wide", 0.9, kWide, Where::Behind, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f}, 0},
    {"grey_minus_point7_side_narrow", -0.7, kNarrow, Where::Side, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f}, 0},
    {"black_point98_ahead_narrow", 0.98, kNarrow, Where::Ahead, {0, 0, 0, 1}, {0, 0, 0}, 0},
    {"white_point98_behind_wide", 0.98, kWide, Where::Behind, {1, 1, 1, 1}, {1, 1, 1}, 0},
    {"grey_oblique_wide", 0.6, kWide, Where::Oblique, {0.25f, 0.25f, 0.25f, 0.5f}, {0.25f, 0.25f, 0.25f}, 0},

    // beta = 0 (D = 1): hue <= 4.5 comes back, hue above 4.5 is white
    {"beta0_orange_brown_narrow", 0.0, kNarrow, Where::Oblique, {0.8f, 0.5f, 0.3f, 1}, {0.8f, 0.5f, 0.3f}, 1e-6},
    {"beta0_orange_brown_wide", 0.0, kWide, Where::Oblique, {0.8f, 0.5f, 0.3f, 1}, {0.8f, 0.5f, 0.3f}, 1e-6},
    {"beta0_green_narrow", 0.0, kNarrow, Where::Ahead, {0.1f, 0.6f, 0.1f, 1}, {0.1f, 0.6f, 0.1f}, 1e-6},
    {"beta0_green_wide", 0.0, kWide, Where::Ahead, {0.1f, 0.6f, 0.1f, 1}, {0.1f, 0.6f, 0.1f}, 1e-6},
    {"beta0_alpha_half_kept", 0.0, kNarrow, Where::Behind, {0.8f, 0.5f, 0.3f, 0.5f}, {0.8f, 0.5f, 0.3f}, 1e-6},
    {"beta0_pinkish_hue6_white_narrow", 0.0, kNarrow, Where::Ahead, {0.9f, 0.6f, 0.6f, 1}, {W}, 0},
    {"beta0_pinkish_hue6_white_wide", 0.0, kWide, Where::Ahead, {0.9f, 0.6f, 0.6f, 1}, {W}, 0},
    {"beta0_red_hue6_white_narrow", 0.0, kNarrow, Where::Side, {1, 0, 0, 1}, {W}, 0},
    {"beta0_red_hue6_white_wide", 0.0, kWide, Where::Side, {1, 0, 0, 1}, {W}, 0},
    {"beta0_pink_hue5_5_white_narrow", 0.0, kNarrow, Where::Behind, {1, 0, 0.5f, 1}, {W}, 0},
    {"beta0_pink_hue5_5_white_wide", 0.0, kWide, Where::Behind, {1, 0, 0.5f, 1}, {W}, 0},
    {"beta0_orange_hue0_5_kept_narrow", 0.0, kNarrow, Where::Ahead, {1, 0.5f, 0, 1}, {1, 0.5f, 0}, 1e-6},
    // hue 4.5 lands exactly on the upper band end at D = 1: ends belong to the band
    {"beta0_violet_hue4_5_band_end_narrow", 0.0, kNarrow, Where::Ahead, {0.5f, 0, 1, 1}, {0.5f, 0, 1}, 1e-6},
    {"beta0_violet_hue4_5_band_end_wide", 0.0, kWide, Where::Ahead, {0.5f, 0, 1, 1}, {0.5f, 0, 1}, 1e-6},
    {"beta0_orange_hue0_5_kept_wide", 0.0, kWide, Where::Ahead, {1, 0.5f, 0, 1}, {1, 0.5f, 0}, 1e-6},

    // beta 0.3 straight ahead: D = 1.3627703
    {"point3_ahead_orange_brown_narrow", 0.3, kNarrow, Where::Ahead, {0.8f, 0.5f, 0.3f, 1}, {0.3f, 0.8f, 0.6609f}, 1e-4},
    {"point3_ahead_green_narrow_white", 0.3, kNarrow, Where::Ahead, {0.1f, 0.6f, 0.1f, 1}, {W}, 0},
    {"point3_ahead_orange_brown_wide", 0.3, kWide, Where::Ahead, {0.8f, 0.5f, 0.3f, 1}, {0.8f, 0.5726f, 0.3f}, 1e-4},
    {"point3_ahead_green_wide", 0.3, kWide, Where::Ahead, {0.1f, 0.6f, 0.1f, 1}, {0.1f, 0.6f, 0.4628f}, 1e-4},
    // beta 0.3 straight behind: D = 0.7337994
    {"point3_behind_red_narrow", 0.3, kNarrow, Where::Behind, {1, 0, 0, 1}, {0, 1, 0.8056f}, 1e-4},
    {"point3_behind_orange_brown_narrow_white", 0.3, kNarrow, Where::Behind, {0.8f, 0.5f, 0.3f, 1}, {W}, 0},
    {"point3_behind_red_wide", 0.3, kWide, Where::Behind, {1, 0, 0, 1}, {0.4028f, 0, 1}, 1e-4},
    // beta 0.3 at right angles: D = gamma = 1.0482848
    {"point3_side_blue_narrow", 0.3, kNarrow, Where::Side, {0, 0, 1, 1}, {0.4828f, 0, 1}, 1e-4},

    // negative beta mirrors: -0.3 behind is +0.3 ahead and vice versa
    {"minus_point3_behind_orange_brown_narrow", -0.3, kNarrow, Where::Behind, {0.8f, 0.5f, 0.3f, 1}, {0.3f, 0.8f, 0.6609f}, 1e-4},
    {"minus_point3_behind_green_narrow_white", -0.3, kNarrow, Where::Behind, {0.1f, 0.6f, 0.1f, 1}, {W}, 0},
    {"minus_point3_behind_green_wide", -0.3, kWide, Where::Behind, {0.1f, 0.6f, 0.1f, 1}, {0.1f, 0.6f, 0.4628f}, 1e-4},
    {"minus_point3_ahead_red_narrow", -0.3, kNarrow, Where::Ahead, {1, 0, 0, 1}, {0, 1, 0.8056f}, 1e-4},
    {"minus_point3_ahead_red_wide", -0.3, kWide, Where::Ahead, {1, 0, 0, 1}, {0.4028f, 0, 1}, 1e-4},
    {"minus_point3_side_blue_narrow", -0.3, kNarrow, Where::Side, {0, 0, 1, 1}, {0.4828f, 0, 1}, 1e-4},

    // alpha never changes, also when the colour turns white
    {"alpha_kept_when_white", 0.3, kNarrow, Where::Ahead, {0.1f, 0.6f, 0.1f, 0.25f}, {W}, 0},
    {"alpha_kept_when_shifted", 0.3, kWide, Where::Ahead, {0.8f, 0.5f, 0.3f, 0.125f}, {0.8f, 0.5726f, 0.3f}, 1e-4},
};

class TarvDopplerColour : public Tarv, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(TarvDopplerColour, ShiftsAllThreeMaterials)
{
    const auto &p = GetParam();
    const Placement at = place(p.where);
    speed(p.beta);
    localTime(at.ct);
    doppler(p.band);
    allMaterials(p.in[0], p.in[1], p.in[2], p.in[3]);
    auto v = emit3(at.x, at.y, at.z);
    SCOPED_TRACE(std::string("seen ") + whereName(p.where));
    switch (p.where) { // the placement is what the case says
    case Where::Ahead: EXPECT_LT(v.v[2], 0); break;
    case Where::Behind: EXPECT_GT(v.v[2], 0); break;
    case Where::Side: EXPECT_NEAR(v.v[2], 0, 1e-12); break;
    case Where::Oblique: break;
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("material " + std::to_string(k));
        const auto &c = v.m[k].rgba;
        if (p.out[0] == W) {
            EXPECT_TRUE(tt::isWhite(c)) << c[0] << " " << c[1] << " " << c[2];
        } else if (p.tol == 0) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(c[i], p.out[i]) << "component " << i;
        } else {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], p.out[i], p.tol) << "component " << i;
        }
        EXPECT_EQ(c[3], p.in[3]) << "alpha";
    }
    tt::expectSameVertex(v, expected(at.x, at.y, at.z));
}

INSTANTIATE_TEST_SUITE_P(Colours, TarvDopplerColour, ::testing::ValuesIn(kColours),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the factor D

// Yellow (1, 1, 0) has hue 1; in the wide band the new hue is D*1, and for
// 1 <= D < 2 the colour becomes (2 - D, 1, 0), for 0 < D < 1 (1, D, 0).
// So D can be read off the colour.
double dopplerFactorSeen(const tt::RecordedVertex &v)
{
    const auto &c = v.m[2].rgba;
    if (c[0] == 1.0f) return c[1];
    return 2.0 - c[0];
}

struct FactorCase {
    const char *name;
    double beta;
    Where where;
    double D;
};
const FactorCase kFactors[] = {
    {"point3_ahead", 0.3, Where::Ahead, 1.3627703},
    {"point3_behind", 0.3, Where::Behind, 0.7337994},
    {"point3_side", 0.3, Where::Side, 1.0482848},
    {"minus_point3_behind", -0.3, Where::Behind, 1.3627703},
    {"minus_point3_ahead", -0.3, Where::Ahead, 0.7337994},
    {"minus_point3_side", -0.3, Where::Side, 1.0482848},
    {"point5_ahead", 0.5, Where::Ahead, std::sqrt(3.0)},      // gamma (1 + beta)
    {"point5_behind", 0.5, Where::Behind, 1 / std::sqrt(3.0)}, // gamma (1 - beta)
    {"zero_anywhere", 0.0, Where::Oblique, 1.0},
};
class TarvDopplerFactor : public Tarv, public ::testing::WithParamInterface<FactorCase> {};

TEST_P(TarvDopplerFactor, IsGammaOneMinusBetaCosTheta)
{
    const auto &p = GetParam();
    const Placement at = place(p.where);
    speed(p.beta);
    localTime(at.ct);
    doppler(kWide);
    allMaterials(1, 1, 0);
    auto v = emit3(at.x, at.y, at.z);
    EXPECT_NEAR(dopplerFactorSeen(v), p.D, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvDopplerFactor, ::testing::ValuesIn(kFactors),
                         [](const auto &info) { return std::string(info.param.name); });

// D is taken at the apparent position (after step 4), not the model one.
TEST_F(Tarv, FactorUsesTheApparentPosition)
{
    speed(0.5);
    localTime(2.0);
    doppler(kWide);
    allMaterials(1, 1, 0);
    auto v = emit3(3, 4, 10);
    const double x = v.v[0], y = v.v[1], z = v.v[2];
    const double r = std::sqrt(x * x + y * y + z * z);
    const double D = (1 - 0.5 * z / r) / std::sqrt(0.75);
    EXPECT_NEAR(dopplerFactorSeen(v), D, 1e-6);
    const double rModel = std::sqrt(9 + 16 + 100.0);
    const double DModel = (1 - 0.5 * 10 / rModel) / std::sqrt(0.75);
    EXPECT_GT(std::fabs(D - DModel), 1e-2) << "the case must tell the two positions apart";
}

// ------------------------------------------------------------ the bands

// D computed here from the apparent position that reached OpenGL.
double factorAt(const tt::RecordedVertex &v, double beta)
{
    const double x = v.v[0], y = v.v[1], z = v.v[2];
    const double r = std::sqrt(x * x + y * y + z * z);
    return (1 - beta * z / r) / std::sqrt(1 - beta * beta);
}

// A fully saturated colour of hue h (0 <= h < 6), from the distance of h
// to each primary's place on the hue circle (red 0 or 6, green 2, blue 4).
std::array<float, 3> hueColour(float h)
{
    auto ramp = [](double t) { return float(std::clamp(t, 0.0, 1.0)); };
    return {ramp(std::fabs(h - 3.0) - 1.0), ramp(2.0 - std::fabs(h - 2.0)), ramp(2.0 - std::fabs(h - 4.0))};
}

// The hue of a colour, read off the hexagon: which component is largest and
// which smallest give the sector, the middle one the place in it. 0 <= h < 6.
double hueOf(const std::array<float, 4> &c)
{
    const double r = c[0], g = c[1], b = c[2];
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const double span = hi - lo;
    if (span == 0) return -1.0;
    if (r == hi && b == lo) return (g - b) / span;     // red to yellow
    if (g == hi && b == lo) return 2 - (r - b) / span; // yellow to green
    if (g == hi && r == lo) return 2 + (b - r) / span; // green to cyan
    if (b == hi && r == lo) return 4 - (g - r) / span; // cyan to blue
    if (b == hi && g == lo) return 4 + (r - g) / span; // blue to magenta
    return 6 - (b - g) / span;                         // magenta to red
}

// Wide band: the new hue is D*h; white only when D*h exceeds 4.5, never
// below the lower end.
TEST_F(Tarv, WideBandIsHueTimesD)
{
    doppler(kWide);
    for (Where w : {Where::Ahead, Where::Behind, Where::Side}) {
        for (double b : {0.3, 0.9, -0.9}) {
            const Placement at = place(w);
            speed(b);
            localTime(at.ct);
            const double D = factorAt(emit3(at.x, at.y, at.z), b);
            for (int k = 1; k < 60; ++k) {
                const float h = 0.1f * k;
                if (std::fabs(D * h - 4.5) < 1e-3) continue;
                auto c = hueColour(h);
                allMaterials(c[0], c[1], c[2]);
                auto v = emit3(at.x, at.y, at.z);
                SCOPED_TRACE(std::string(whereName(w)) + " beta " + std::to_string(b) +
                             " hue " + std::to_string(h));
                const bool white = tt::isWhite(v.m[0].rgba);
                const bool wantWhite = D * h > 4.5; // hue above 4.5 alone is not enough
                EXPECT_EQ(white, wantWhite) << "D " << D;
                if (!white && !wantWhite) {
                    EXPECT_NEAR(hueOf(v.m[0].rgba), D * h, 2e-5 * (1 + D * h));
                }
                tt::expectSameVertex(v, expected(at.x, at.y, at.z));
            }
        }
    }
}

// Narrow band: new hue = D*h + 6(D - 1) within rounding, white outside 0..4.5.
TEST_F(Tarv, NarrowBandIsAffineInHue)
{
    doppler(kNarrow);
    for (Where w : {Where::Ahead, Where::Behind, Where::Side}) {
        for (double b : {0.05, 0.3, -0.3}) {
            const Placement at = place(w);
            speed(b);
            localTime(at.ct);
            const double D = factorAt(emit3(at.x, at.y, at.z), b);
            for (int k = 1; k < 60; ++k) { // hue 0 is pure red, which reads as 6
                const float h = 0.1f * k;
                const double nh = D * h + (D - 1) * 4.5 * 42.857 / (75.0 - 42.857);
                if (std::fabs(nh - 4.5) < 1e-3 || std::fabs(nh) < 1e-3) continue;
                auto c = hueColour(h);
                allMaterials(c[0], c[1], c[2]);
                auto v = emit3(at.x, at.y, at.z);
                SCOPED_TRACE(std::string(whereName(w)) + " beta " + std::to_string(b) +
                             " hue " + std::to_string(h));
                const bool white = tt::isWhite(v.m[1].rgba);
                EXPECT_EQ(white, nh < 0 || nh > 4.5) << "D " << D << " new hue " << nh;
                if (!white) {
                    double got = hueOf(v.m[1].rgba);
                    if (got >= 6.0 - 1e-4) got -= 6.0; // a red just below 6 is just below 0
                    EXPECT_NEAR(got, nh, 1e-4);
                }
                tt::expectSameVertex(v, expected(at.x, at.y, at.z));
            }
        }
    }
}

// Each material is shifted from its own colour with the same D.
TEST_F(Tarv, ThreeDifferentMaterialsInOneVertex)
{
    speed(0.3);
    doppler(kNarrow);
    const GLfloat red[4] = {1, 0, 0, 1}, brown[4] = {0.8f, 0.5f, 0.3f, 0.75f}, grey[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    material(GL_FRONT, GL_SPECULAR, red);
    material(GL_BACK, GL_AMBIENT, brown);
    material(GL_FRONT_AND_BACK, GL_DIFFUSE, grey);
    auto v = emit3(0, 0, 5); // behind
    EXPECT_NEAR(v.m[0].rgba[0], 0, 1e-4);
    EXPECT_NEAR(v.m[0].rgba[1], 1, 1e-4);
    EXPECT_NEAR(v.m[0].rgba[2], 0.8056, 1e-4);
    EXPECT_TRUE(tt::isWhite(v.m[1].rgba));
    EXPECT_EQ(v.m[1].rgba[3], 0.75f);
    EXPECT_EQ(v.m[2].rgba, (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
    tt::expectSameVertex(v, expected(0, 0, 5));
}

// Many colours and positions against the golden values, bit for bit,
// in both bands: rgbToHsv's tie rules, band ends, hsvToRgb sectors.
TEST_F(Tarv, ColourSweepMatchesTheGoldenValuesBitForBit)
{
    const float levels[] = {0.0f, 0.1f, 0.3f, 0.5f, 0.6f, 0.8f, 0.9f, 1.0f};
    const double pos[][3] = {{0, 0, -5}, {0, 0, 5}, {1, 2, -3}, {-4, 0.5, 1}, {0.2, -0.1, 9}};
    for (int band : {kNarrow, kWide})
        for (double b : {0.0, 0.3, -0.6, 0.9}) {
            speed(b);
            localTime(1.5);
            doppler(band);
            for (float r : levels)
                for (float g : levels)
                    for (float bl : levels) {
                        allMaterials(r, g, bl, 0.5f);
                        for (const auto &p : pos) {
                            SCOPED_TRACE("band " + std::to_string(band) + " beta " +
                                         std::to_string(b) + " rgb " + std::to_string(r) + "," +
                                         std::to_string(g) + "," + std::to_string(bl));
                            tt::expectSameVertex(emit3(p[0], p[1], p[2]), expected(p[0], p[1], p[2]));
                        }
                    }
        }
}

} // namespace
