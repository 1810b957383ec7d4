// Spectral colours (TARV_SPECTRAL), against colour science worked out here
// from the CIE 1931 observer's own table: the black body a grey surface
// shows, the rest colours at D = 1, the dominant wavelength moving with D,
// and gamut mapping that keeps the hue. The library's basis spectra are not
// used: a grey surface needs none, and the other checks are properties.
#include "tarv_test_support.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tt::Tarv;

constexpr GLbitfield kSpectral = TARV_DEFAULT_EFFECTS | TARV_EXACT_DOPPLER | TARV_SPECTRAL;

// The observer as the CMF file gives it: xbar, ybar, zbar from 360 nm in 5 nm steps.
struct Observer {
    double startNm = 0, stepNm = 0;
    std::vector<double> xyz[3];
};

const Observer &observer()
{
    static const Observer o = [] {
        Observer r;
        std::ifstream in(TARV_CIE_OBSERVER);
        std::string line;
        double endNm = 0;
        int row = -1;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            if (key == "SPECTRAL_START_NM") s >> r.startNm;
            else if (key == "SPECTRAL_END_NM") s >> endNm;
            else if (key == "BEGIN_DATA") row = 0;
            else if (key == "END_DATA") row = -1;
            else if (row >= 0 && row < 3) {
                std::istringstream all(line);
                for (double v; all >> v;) r.xyz[row].push_back(v);
                ++row;
            }
        }
        r.stepNm = (endNm - r.startNm) / double(r.xyz[1].size() - 1);
        return r;
    }();
    return o;
}

struct Rgb {
    double c[3];
};

// Linear sRGB of a black body at T (Planck's law per unit wavelength, summed
// over the observer's samples), up to a constant factor common to all T.
Rgb blackBody(double kelvin)
{
    const Observer &o = observer();
    const double h = 6.62607015e-34, c = 299792458.0, k = 1.380649e-23;
    double X = 0, Y = 0, Z = 0;
    for (size_t i = 0; i < o.xyz[1].size(); ++i) {
        const double lambda = (o.startNm + i * o.stepNm) * 1e-9;
        const double B = 2 * h * c * c / std::pow(lambda, 5) / (std::exp(h * c / (lambda * k * kelvin)) - 1);
        X += o.xyz[0][i] * B;
        Y += o.xyz[1][i] * B;
        Z += o.xyz[2][i] * B;
    }
    // IEC 61966-2-1
    return {{3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
             0.0557 * X - 0.2040 * Y + 1.0570 * Z}};
}

// ... divided channel by channel by the rest illuminant: white is (1, 1, 1).
Rgb balancedBlackBody(double kelvin)
{
    static const Rgb white = blackBody(6500);
    Rgb b = blackBody(kelvin);
    for (int i = 0; i < 3; ++i) b.c[i] /= white.c[i];
    return b;
}

double luminance(const double *c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

// The sRGB transfer curve (IEC 61966-2-1): material colours and what goes to
// OpenGL are display values; the light they stand for is linear.
double decode(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double encode(double v) { return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055; }
Rgb decoded(const Rgb &c) { return {{decode(c.c[0]), decode(c.c[1]), decode(c.c[2])}}; }
Rgb decoded(const double *c) { return {{decode(c[0]), decode(c[1]), decode(c[2])}}; }

// The direction of a colour away from the grey of its luminance: what a
// hue-keeping gamut mapping may scale but not turn.
std::array<double, 3> hueDirection(const double *c)
{
    const double Y = luminance(c);
    std::array<double, 3> d{c[0] - Y, c[1] - Y, c[2] - Y};
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double &x : d) x /= n;
    return d;
}

// Dominant wavelength of a white-balanced linear sRGB colour: where the ray
// from the white point through its chromaticity meets the spectral locus;
// NaN for a purple (the ray meets the line of purples) or a grey.
double dominantNm(const double *balanced)
{
    static const Rgb white = blackBody(6500);
    auto chromaticity = [](const double *rgb, double &x, double &y) {
        // linear sRGB -> XYZ, IEC 61966-2-1
        const double X = 0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2];
        const double Y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
        const double Z = 0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2];
        x = X / (X + Y + Z);
        y = Y / (X + Y + Z);
    };
    double raw[3], xw, yw, x, y;
    chromaticity(white.c, xw, yw);
    for (int i = 0; i < 3; ++i) raw[i] = balanced[i] * white.c[i];
    chromaticity(raw, x, y);
    if (std::hypot(x - xw, y - yw) < 1e-4) return NAN;
    const Observer &o = observer();
    // The locus's angle about the white point falls with the wavelength;
    // unwrapped, 360 nm is the largest.
    std::vector<double> angle;
    for (size_t i = 0; i < o.xyz[1].size(); ++i) {
        const double s = o.xyz[0][i] + o.xyz[1][i] + o.xyz[2][i];
        double a = std::atan2(o.xyz[1][i] / s - yw, o.xyz[0][i] / s - xw);
        while (!angle.empty() && a > angle.back() + tt::kPi) a -= 2 * tt::kPi;
        angle.push_back(a);
    }
    double a = std::atan2(y - yw, x - xw);
    while (a > angle.front()) a -= 2 * tt::kPi;
    if (a < angle.back()) return NAN;
    for (size_t i = 1; i < angle.size(); ++i)
        if (a >= angle[i]) return o.startNm + o.stepNm * (i - (a - angle[i]) / (angle[i - 1] - angle[i]));
    return NAN;
}

class TarvSpectral : public Tarv {
public:
    void SetUp() override
    {
        Tarv::SetUp();
        tarvSetEffects(kSpectral);
    }
    void TearDown() override
    {
        tarvSetEffects(TARV_DEFAULT_EFFECTS);
        Tarv::TearDown();
    }
    static Rgb shifted(const double *rest, double D, GLbitfield effects)
    {
        tarvSetEffects(effects);
        const GLfloat in[4] = {GLfloat(rest[0]), GLfloat(rest[1]), GLfloat(rest[2]), 1.0f};
        GLfloat out[4];
        tarvShiftRGBA(in, D, out);
        return {{out[0], out[1], out[2]}};
    }
};

// ------------------------------------------------------------ a grey surface is the black body

struct GreyCase {
    const char *name;
    double grey, D;
    bool searchlight;
};

const GreyCase kGreyCases[] = {
    {"Rest", 0.5, 1.0, false},           {"CoolSideways", 0.5, 0.866, false},
    {"WarmBehind", 0.8, 0.577, false},   {"RedHotFarBehind", 0.3, 0.3, false},
    {"BlueAhead", 0.5, 1.732, false},    {"DeepBlueAhead", 0.7, 4.36, false},
    {"DimmerBehind", 0.8, 0.577, true},  {"BrighterAhead", 0.05, 1.732, true},
    {"FarBrighter", 0.002, 4.36, true},  {"AlmostDark", 0.9, 0.2, true},
};

class GreyIsBlackBody : public TarvSpectral, public ::testing::WithParamInterface<GreyCase> {};

// A flat reflectance under a black body at 6500 K, seen at D, is a black body
// at D x 6500 K: with the rest luminance kept (a grey is as bright against
// white as at rest, and the exposure keeps white's), or as bright as it
// arrives with the searchlight (D^5 I(lambda D) with I the rest light).
// Compared as light (decoded) where the black body lies inside sRGB;
// outside, only its hue must survive.
TEST_P(GreyIsBlackBody, ColourOfTheBlackBodyAtDTimes6500K)
{
    const GreyCase &k = GetParam();
    const double rest[3] = {k.grey, k.grey, k.grey}, light = decode(k.grey);
    Rgb want = balancedBlackBody(k.D * 6500);
    const double scale = k.searchlight ? light : light / luminance(want.c);
    for (double &c : want.c) c *= scale;
    const Rgb got = decoded(shifted(rest, k.D, kSpectral | (k.searchlight ? TARV_SEARCHLIGHT : 0)));
    const bool inGamut = std::min({want.c[0], want.c[1], want.c[2]}) >= 0 &&
                         std::max({want.c[0], want.c[1], want.c[2]}) <= 1;
    if (inGamut) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.c[i], want.c[i], 1e-3 + 1e-3 * want.c[i]) << "channel " << i;
    } else if (luminance(want.c) > 1e-6) {
        const auto w = hueDirection(want.c), g = hueDirection(got.c);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(g[i], w[i], 2e-3) << "hue, channel " << i;
    }
    if (!k.searchlight && inGamut) {
        EXPECT_NEAR(luminance(got.c), light, 1e-4) << "the rest luminance";
    }
}

INSTANTIATE_TEST_SUITE_P(Tarv, GreyIsBlackBody, ::testing::ValuesIn(kGreyCases),
                         [](const auto &i) { return std::string(i.param.name); });

// ------------------------------------------------------------ every colour, at rest and moving

struct ColourCase {
    const char *name;
    double rgb[3];
};

const ColourCase kColours[] = {
    {"PureRed", {1, 0, 0}},       {"Green", {0, 1, 0}},          {"Blue", {0, 0, 1}},
    {"Magenta", {1, 0, 1}},       {"Pink", {1, 0, 0.5}},         {"Yellow", {1, 1, 0}},
    {"Cyan", {0, 1, 1}},          {"Orange", {0.8, 0.5, 0.3}},   {"DarkGreen", {0.1, 0.6, 0.1}},
    {"PaleRed", {0.9, 0.6, 0.6}}, {"Violet", {0.5, 0.1, 0.9}},   {"LatticeBlue", {0.1, 0.4, 0.9}},
    {"White", {1, 1, 1}},         {"Black", {0, 0, 0}},          {"Grey", {0.3, 0.3, 0.3}},
};

class EveryColour : public TarvSpectral, public ::testing::WithParamInterface<ColourCase> {};

// At D = 1 the light is the rest light, so every colour of the cube comes
// back, hues above the visible band's top (magenta, pink, pure red) too;
// with and without the searchlight, through a vertex at speed 0 as well.
TEST_P(EveryColour, ComesBackAtRest)
{
    const ColourCase &k = GetParam();
    for (GLbitfield extra : {0u, unsigned(TARV_SEARCHLIGHT)}) {
        const Rgb got = shifted(k.rgb, 1.0, kSpectral | extra);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got.c[i], k.rgb[i], 1.0 / 255) << "channel " << i;
    }
    tarvSetEffects(kSpectral);
    allMaterials(float(k.rgb[0]), float(k.rgb[1]), float(k.rgb[2]), 0.5f);
    speed(0.0);
    glrec::start();
    tarvVertex3d(3, -1, -10);
    const auto vs = tt::recordedVertices();
    ASSERT_EQ(vs.size(), 1u);
    for (const auto &m : vs[0].m) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.rgba[i], k.rgb[i], 1.0 / 255) << "channel " << i;
        EXPECT_EQ(m.rgba[3], 0.5f) << "alpha as set";
    }
}

// Whatever the factor, what goes out is a colour of the screen: no part
// below 0 or above 1, with or without the searchlight.
TEST_P(EveryColour, StaysInsideTheGamut)
{
    const ColourCase &k = GetParam();
    for (GLbitfield extra : {0u, unsigned(TARV_SEARCHLIGHT)})
        for (double D = 0.04; D < 25; D *= 1.07) {
            const Rgb got = shifted(k.rgb, D, kSpectral | extra);
            for (double c : got.c) {
                EXPECT_GE(c, 0.0) << "D " << D;
                EXPECT_LE(c, 1.0) << "D " << D;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Tarv, EveryColour, ::testing::ValuesIn(kColours),
                         [](const auto &i) { return std::string(i.param.name); });

// Light from an approaching surface is blue-shifted, from a receding one
// red-shifted: the dominant wavelength gets shorter for D > 1 and longer for
// D < 1. That holds for a colour whose light lies in one part of the
// spectrum (a primary, a secondary, a grey's black body); a mixture such as
// orange (0.8, 0.5, 0.3) can turn yellower as its red part leaves the
// visible first, and a purple has no dominant wavelength.
const ColourCase kOnePartColours[] = {
    {"PureRed", {1, 0, 0}},  {"Green", {0, 1, 0}},          {"Blue", {0, 0, 1}},
    {"Yellow", {1, 1, 0}},   {"Cyan", {0, 1, 1}},           {"DarkGreen", {0.1, 0.6, 0.1}},
    {"Grey", {0.3, 0.3, 0.3}}, {"White", {1, 1, 1}},
};

class OnePartColour : public TarvSpectral, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(OnePartColour, DominantWavelengthShortensAheadLengthensBehind)
{
    const ColourCase &k = GetParam();
    const double rest = k.rgb[0] == k.rgb[2] && k.rgb[1] == k.rgb[2] ? dominantNm(balancedBlackBody(6500).c)
                                                                     : dominantNm(decoded(k.rgb).c);
    // Up to about 0.1 c: beyond, a red's light leaves the visible altogether
    // and what is left to see is the floor it reflects of all the shorter light.
    for (double D : {0.9, 0.95, 1.05, 1.1, 1.25}) {
        const Rgb got = decoded(shifted(k.rgb, D, kSpectral));
        const double seen = dominantNm(got.c);
        if (std::isnan(rest)) {
            // A grey at rest has none; moving, it has its black body's.
            ASSERT_FALSE(std::isnan(seen)) << "D " << D;
            if (D > 1) EXPECT_LT(seen, 500.0) << "D " << D << ": bluish";
            else EXPECT_GT(seen, 570.0) << "D " << D << ": reddish";
            continue;
        }
        ASSERT_FALSE(std::isnan(seen)) << "D " << D;
        if (D > 1) EXPECT_LT(seen, rest - 0.5) << "D " << D << ": towards blue";
        else EXPECT_GT(seen, rest + 0.5) << "D " << D << ": towards red";
    }
}

INSTANTIATE_TEST_SUITE_P(Tarv, OnePartColour, ::testing::ValuesIn(kOnePartColours),
                         [](const auto &i) { return std::string(i.param.name); });

// ------------------------------------------------------------ a published table of black bodies

// Mitchell Charity, "What color is a blackbody?" (vendian.org/mncharity/dir3/
// blackbody/): black bodies from Planck's law through CIE colour matching
// functions to sRGB with the D65 white, scaled so that the largest channel
// is 1, then encoded. A few of its rows.
struct PublishedBlackBody {
    double kelvin;
    unsigned rgb;
};
const PublishedBlackBody kCharity[] = {
    {2000, 0xff8912},  {2200, 0xff932c},  {2400, 0xff9d3f},  {3000, 0xffb46b},  {4000, 0xffd1a3},
    {5000, 0xffe4ce},  {6000, 0xfff3ef},  {7000, 0xf5f3ff},  {8000, 0xe3e9ff},  {10000, 0xccdbff},
    {13000, 0xbad0ff}, {16000, 0xb0caff}, {20000, 0xa8c5ff}, {23800, 0xa4c2ff},
};

// A grey seen at D = T / 6500 is drawn as the published black body at T:
// what goes to OpenGL is decoded, taken from the program's white (an eye
// adapted to its 6500 K daylight) to the table's D65 white by the 6500 K
// black body's own sRGB (integrated here), scaled to a largest channel of
// 1 and encoded as the table is. Within 4.5/255 per channel (the table is
// rounded to whole steps); the largest difference is printed.
TEST_F(TarvSpectral, GreyIsThePublishedBlackBodyColour)
{
    const Rgb daylight = blackBody(6500);
    double worst = 0;
    for (const PublishedBlackBody &row : kCharity) {
        SCOPED_TRACE(row.kelvin);
        const double grey[3] = {0.5, 0.5, 0.5};
        const Rgb seen = decoded(shifted(grey, row.kelvin / 6500, kSpectral));
        double d65[3], top = 0;
        for (int i = 0; i < 3; ++i) top = std::max(top, d65[i] = seen.c[i] * daylight.c[i]);
        const int published[3] = {int(row.rgb >> 16), int((row.rgb >> 8) & 0xff), int(row.rgb & 0xff)};
        for (int i = 0; i < 3; ++i) {
            const double drawn = 255 * encode(d65[i] / top);
            EXPECT_NEAR(drawn, published[i], 4.5) << "channel " << i;
            worst = std::max(worst, std::fabs(drawn - published[i]));
        }
    }
    std::printf("largest difference from the published black bodies: %.2f/255\n", worst);
}

// ------------------------------------------------------------ exposure

// Without the searchlight every colour at one factor is scaled by the one
// exposure that keeps a perfect white at its rest luminance: against the
// light as it arrives (the searchlight), each colour's luminance is divided
// by the luminance of a white black body at D x 6500 K, the same for all.
// Colours inside the gamut both ways; in linear light. At the tables' own
// factors (0.734375 and 1.203125 are two) to 0.2 %; between two of them,
// 1/64 of an octave apart, the display values are interpolated, to 2 %.
TEST_F(TarvSpectral, OneExposureForEveryColourAtAFactor)
{
    const ColourCase colours[] = {{"Orange", {0.8, 0.5, 0.3}}, {"DarkGreen", {0.1, 0.6, 0.1}},
                                  {"Grey", {0.3, 0.3, 0.3}},   {"LatticeBlue", {0.1, 0.4, 0.9}},
                                  {"PaleRed", {0.9, 0.6, 0.6}}};
    for (double D : {0.6, 0.734375, 0.85, 1.203125, 1.2}) {
        const double exposure = 1.0 / luminance(balancedBlackBody(D * 6500).c);
        for (const ColourCase &k : colours) {
            SCOPED_TRACE(std::string(k.name) + " at D " + std::to_string(D));
            const Rgb adapted = decoded(shifted(k.rgb, D, kSpectral));
            const Rgb arriving = decoded(shifted(k.rgb, D, kSpectral | TARV_SEARCHLIGHT));
            const bool inside = std::max({adapted.c[0], adapted.c[1], adapted.c[2], arriving.c[0], arriving.c[1],
                                          arriving.c[2]}) < 0.999 &&
                                std::min({adapted.c[0], adapted.c[1], adapted.c[2], arriving.c[0], arriving.c[1],
                                          arriving.c[2]}) > 1e-4;
            if (!inside) continue;
            const bool tabulated = D == 0.734375 || D == 1.203125;
            EXPECT_NEAR(luminance(adapted.c) / luminance(arriving.c), exposure, (tabulated ? 2e-3 : 2e-2) * exposure);
        }
    }
}

// A pure red surface receding at 0.16 c (D = 0.85): its light has left
// for the infrared but for the little it reflects of the shorter light; it
// is nearly black, not a bright colour of its own luminance. Against the
// lit white, in linear light, a few hundredths.
TEST_F(TarvSpectral, ARedWhoseLightLeavesTheVisibleGoesDark)
{
    const double red[3] = {1, 0, 0}, white[3] = {1, 1, 1};
    for (double D : {0.85, 0.8, 0.73}) {
        SCOPED_TRACE(D);
        const Rgb r = decoded(shifted(red, D, kSpectral)), w = decoded(shifted(white, D, kSpectral));
        EXPECT_LT(luminance(r.c), 0.05 * luminance(w.c));
        EXPECT_LT(std::max({r.c[0], r.c[1], r.c[2]}), 0.05) << "no bright false hue";
    }
}

// ------------------------------------------------------------ a red moving away stays red

// The red of the display as a surface whose reflectance never falls with
// the wavelength (a red that reflects no lobe of blue): a floor up to an
// edge, all the light after it. The floor and edge are found here, by
// bisection, so that at rest under the 6500 K black body, white-balanced,
// it has neither green nor blue; the observer is read at 0.1 nm, linearly
// between its 5 nm samples, so that the edge may lie anywhere.
struct StepRed {
    double floor, edgeNm;
    double at(double nm) const { return nm < edgeNm ? floor : 1.0; }
};

// Linear sRGB of reflectance R seen at factor D: the light D^5 I(lambda D)
// of the black body I at 6500 K, which is the black body at D x 6500 K, on
// the reflectance at lambda D; divided by the rest white's, channel by
// channel.
template <typename Reflectance>
Rgb seenAtD(const Reflectance &R, double D)
{
    const Observer &o = observer();
    const double h = 6.62607015e-34, c = 299792458.0, k = 1.380649e-23;
    auto integrate = [&](auto reflectance, double kelvin) {
        double X = 0, Y = 0, Z = 0;
        const size_t n = o.xyz[1].size();
        for (double nm = o.startNm; nm <= o.startNm + o.stepNm * double(n - 1); nm += 0.1) {
            const double x = (nm - o.startNm) / o.stepNm;
            const size_t i = std::min(size_t(x), n - 2);
            const double t = x - double(i), lambda = nm * 1e-9;
            const double B = 2 * h * c * c / std::pow(lambda, 5) / (std::exp(h * c / (lambda * k * kelvin)) - 1);
            const double r = reflectance(nm) * B;
            X += r * (o.xyz[0][i] + t * (o.xyz[0][i + 1] - o.xyz[0][i]));
            Y += r * (o.xyz[1][i] + t * (o.xyz[1][i + 1] - o.xyz[1][i]));
            Z += r * (o.xyz[2][i] + t * (o.xyz[2][i + 1] - o.xyz[2][i]));
        }
        return Rgb{{3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
                    0.0557 * X - 0.2040 * Y + 1.0570 * Z}};
    };
    static const Rgb white = integrate([](double) { return 1.0; }, 6500);
    Rgb seen = integrate([&](double nm) { return R.at(nm * D); }, D * 6500);
    for (int i = 0; i < 3; ++i) seen.c[i] /= white.c[i];
    return seen;
}

const StepRed &displayRedAsAStep()
{
    static const StepRed red = [] {
        // For an edge, the floor that takes the blue to zero (blue is
        // linear in it); then the edge that takes the green to zero: an
        // edge further out leaves a deeper red, whose green is negative.
        auto floorFor = [](double edgeNm) {
            const Rgb bare = seenAtD(StepRed{0.0, edgeNm}, 1.0);
            return -bare.c[2] / (1.0 - bare.c[2]);
        };
        double lo = 560, hi = 640;
        for (int i = 0; i < 50; ++i) {
            const double mid = 0.5 * (lo + hi);
            (seenAtD(StepRed{floorFor(mid), mid}, 1.0).c[1] > 0 ? lo : hi) = mid;
        }
        return StepRed{floorFor(lo), lo};
    }();
    return red;
}

// The hue of a display colour in degrees (0 red, 60 yellow, 120 green),
// with red the largest part, from -60 to 60.
double redSideHueDegrees(const double *c)
{
    const double top = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
    return 60.0 * (c[1] - c[2]) / (top - low);
}

// Red receding at up to 0.3 c: the edge goes into the infrared and what is
// left is the floor, under a warmer light, and the last of the edge, a deep
// red: a dark red or brown, never a green. The library's red, whatever its
// reflectance's shape, is drawn with red the largest part and a hue between
// crimson (-30 degrees) and orange (45), as the step red is, and about as
// dark: its luminance against the rest white within a fifth of the step
// red's, with and without the searchlight. The received luminance over
// red's at rest is printed.
TEST_F(TarvSpectral, ARedRecedingStaysARedAsDarkAsAMonotoneRedIs)
{
    const StepRed &step = displayRedAsAStep();
    const Rgb stepAtRest = seenAtD(step, 1.0);
    ASSERT_NEAR(stepAtRest.c[0], 1.0, 0.01) << "the display's red is the step red of floor " << step.floor
                                            << " and edge " << step.edgeNm << " nm";
    ASSERT_NEAR(stepAtRest.c[1], 0.0, 1e-3); // the edge found to 0.1 nm
    ASSERT_NEAR(stepAtRest.c[2], 0.0, 1e-3);
    const double red[3] = {1, 0, 0}, restY = luminance(decoded(red).c);
    std::printf("display red as a step: floor %.4f, edge %.2f nm\n", step.floor, step.edgeNm);
    for (double D : {0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 0.99}) {
        SCOPED_TRACE("D " + std::to_string(D));
        const Rgb arriving = seenAtD(step, D);
        const double exposure = 1.0 / luminance(seenAtD(StepRed{1.0, 0.0}, D).c);
        Rgb adapted = arriving;
        for (double &x : adapted.c) x *= exposure;
        for (bool searchlight : {false, true}) {
            const Rgb drawn = shifted(red, D, kSpectral | (searchlight ? TARV_SEARCHLIGHT : 0));
            const Rgb light = decoded(drawn);
            const Rgb &want = searchlight ? arriving : adapted;
            EXPECT_EQ(std::max({drawn.c[0], drawn.c[1], drawn.c[2]}), drawn.c[0]) << "red the largest part";
            const double hue = redSideHueDegrees(drawn.c);
            EXPECT_GE(hue, -30.0) << "not purple";
            EXPECT_LE(hue, 45.0) << "not yellow, never green";
            EXPECT_NEAR(luminance(light.c), luminance(want.c), 0.2 * luminance(want.c)) << "searchlight " << searchlight;
            std::printf("red at D %.2f%s: drawn (%.3f, %.3f, %.3f), hue %.0f, luminance %.3f of its rest (step red %.3f)\n", D,
                        searchlight ? " with the searchlight" : "", drawn.c[0], drawn.c[1], drawn.c[2], hue,
                        luminance(light.c) / restY, luminance(want.c) / restY);
        }
        // The step red itself, as physics has it: red the largest part.
        EXPECT_GT(adapted.c[0], std::max(adapted.c[1], adapted.c[2]));
    }
}

// At D = 1 every material colour goes out as it was set, to the bit: the
// rest light is the colour itself, whatever the reflectance behind it.
TEST_F(TarvSpectral, FactorOneGivesEveryColourBackToTheBit)
{
    std::vector<std::array<GLfloat, 4>> colours;
    for (const ColourCase &k : kColours)
        colours.push_back({GLfloat(k.rgb[0]), GLfloat(k.rgb[1]), GLfloat(k.rgb[2]), 1.0f});
    for (int i = 1; i < 200; ++i) // a spread of the cube, odd values included
        colours.push_back({GLfloat(std::fmod(i * 0.618034, 1.0)), GLfloat(std::fmod(i * 0.414214, 1.0)),
                           GLfloat(std::fmod(i * 0.732051, 1.0)), 0.25f});
    for (GLbitfield extra : {0u, unsigned(TARV_SEARCHLIGHT)}) {
        tarvSetEffects(kSpectral | extra);
        for (const auto &c : colours) {
            GLfloat out[4];
            tarvShiftRGBA(c.data(), 1.0, out);
            for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c[i]) << c[0] << " " << c[1] << " " << c[2] << " part " << i;
        }
    }
}

// ------------------------------------------------------------ the switches around it

// The band choice does not apply in spectral mode, the vertex's factor is
// the exact one, and without the colour shift the colours go out as set.
TEST_F(TarvSpectral, BandDoesNotApplyAndTheColourShiftSwitchStillDoes)
{
    const GLfloat orange[4] = {0.8f, 0.5f, 0.3f, 1.0f};
    allMaterials(orange[0], orange[1], orange[2]);
    speed(0.6);
    std::array<float, 4> seen[2];
    for (int band : {0, 1}) {
        doppler(band);
        glrec::start();
        tarvVertex3d(0, 0, -20); // straight ahead: D = sqrt(1.6 / 0.4) = 2
        const auto vs = tt::recordedVertices();
        ASSERT_EQ(vs.size(), 1u);
        seen[band] = vs[0].m[2].rgba;
    }
    EXPECT_EQ(seen[0], seen[1]);
    GLfloat atTwo[4];
    tarvShiftRGBA(orange, 2.0, atTwo);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(seen[0][i], atTwo[i], 1e-6);
    EXPECT_LT(dominantNm(decoded(std::array<double, 3>{seen[0][0], seen[0][1], seen[0][2]}.data()).c), 560.0);

    tarvSetEffects(kSpectral & ~TARV_DOPPLER);
    glrec::start();
    tarvVertex3d(0, 0, -20);
    const auto plain = tt::recordedVertices();
    ASSERT_EQ(plain.size(), 1u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plain[0].m[2].rgba[i], orange[i]);
}

// What the spectral mode shows is the observer's whole range: tarvGetBand
// gives the frequencies of its two ends, whatever the band.
TEST_F(TarvSpectral, BandIsTheObserversRange)
{
    const Observer &o = observer();
    const double c = 299792458.0, endNm = o.startNm + o.stepNm * double(o.xyz[1].size() - 1);
    for (int band : {0, 1}) {
        doppler(band);
        GLfloat red = 0, blue = 0;
        tarvGetBand(&red, &blue);
        EXPECT_NEAR(red, c / (endNm * 1e-9) / 1e13, 1e-3);
        EXPECT_NEAR(blue, c / (o.startNm * 1e-9) / 1e13, 1e-3);
    }
}

// A vertex at the observer has no direction and no factor: white, as in
// the hue shift.
TEST_F(TarvSpectral, NoFactorGivesWhite)
{
    const GLfloat red[4] = {1, 0, 0, 1};
    GLfloat out[4];
    for (double D : {double(NAN), 0.0, -1.0}) {
        tarvShiftRGBA(red, D, out);
        EXPECT_EQ(out[0], 1.0f);
        EXPECT_EQ(out[1], 1.0f);
        EXPECT_EQ(out[2], 1.0f);
    }
}

} // namespace
