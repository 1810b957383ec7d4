// The observer state and the operations that set and query it.
// invGamma and bbM1 are not exported; they are seen through what the vertex
// path and the emission-time query compute from them.
#include "tarv_test_support.h"

#include <climits>
#include <functional>

namespace {

using tt::PrintTo;
using tt::Tarv;

// ------------------------------------------------------------ speed and time

struct SpeedCase {
    const char *name;
    double beta;
};
const SpeedCase kSpeeds[] = {
    {"zero", 0.0},         {"half", 0.5},      {"point6", 0.6},        {"minus_point6", -0.6},
    {"point98", 0.98},     {"minus_point98", -0.98}, {"tiny", 1e-9},   {"minus_zero", -0.0},
    {"point3", 0.3},       {"minus_point9", -0.9},
};

class TarvSpeed : public Tarv, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(TarvSpeed, GetReturnsWhatWasSet)
{
    tarvSetSpeed(GetParam().beta);
    EXPECT_SAME_BITS(tarvGetSpeed(), GetParam().beta);
    EXPECT_EQ(glrec::calls().size(), 0u) << "tarvSetSpeed/tarvGetSpeed call no OpenGL";
}

// invGamma through the emission-time query: at the origin with ct = 1 it is
// beta*0 + 1*invGamma - 0 = invGamma, computed as sqrt(1 - beta*beta).
TEST_P(TarvSpeed, InvGammaIsSqrtOfOneMinusBetaSquared)
{
    const double b = GetParam().beta;
    speed(b);
    localTime(1.0);
    const double invGamma = tarvVertexTime3d(0, 0, 0);
    EXPECT_SAME_BITS(invGamma, std::sqrt(1.0 - b * b));
    EXPECT_NEAR(invGamma, std::sqrt(1.0 - b * b), 1e-15);
}

// bbM1 through step 4 with x = 1 on a vertex that step 3 leaves at z = 0:
// z' = (beta*sqrt(0 - 1*bbM1) - 0) / bbM1.
TEST_P(TarvSpeed, BbM1IsBetaSquaredMinusOne)
{
    const double b = GetParam().beta;
    speed(b);
    localTime(0.0);
    auto v = emit3(1, 0, 0);
    const double bbM1 = b * b - 1.0;
    EXPECT_SAME_BITS(v.v[2], (b * std::sqrt(0.0 - 1.0 * bbM1) - 0.0) / bbM1);
    // the same vertex in closed form: -beta / sqrt(1 - beta^2)
    EXPECT_NEAR(v.v[2], -b / std::sqrt(1.0 - b * b), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Speeds, TarvSpeed, ::testing::ValuesIn(kSpeeds),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Tarv, SpeedZeroGivesInvGammaOneAndBbM1MinusOne)
{
    speed(0.0);
    localTime(1.0);
    EXPECT_EQ(tarvVertexTime3d(0, 0, 0), 1.0); // invGamma
    localTime(0.0);
    // (0*sqrt(...) - 5) / bbM1 = 5 exactly when bbM1 = -1
    auto v = emit3(3, 4, 5);
    EXPECT_EQ(v.v[2], 5.0);
}

TEST_F(Tarv, SpeedPoint6GivesInvGammaPoint8AndBbM1MinusPoint64)
{
    for (double b : {0.6, -0.6}) {
        SCOPED_TRACE("beta " + std::to_string(b));
        speed(b);
        EXPECT_EQ(tarvGetSpeed(), b);
        localTime(1.0);
        EXPECT_NEAR(tarvVertexTime3d(0, 0, 0), 0.8, 1e-15);
        localTime(0.0);
        // (beta*sqrt(0 + 1*0.64)) / -0.64 = -beta/0.8
        auto v = emit3(1, 0, 0);
        EXPECT_NEAR(v.v[2], -b / 0.8, 1e-15);
    }
    // the same invGamma and bbM1 for both signs, bit for bit
    speed(0.6);
    localTime(1.0);
    const double pos = tarvVertexTime3d(0, 0, 0);
    auto vp = emit3(0, 2, 0);
    speed(-0.6);
    const double neg = tarvVertexTime3d(0, 0, 0);
    auto vn = emit3(0, 2, 0);
    EXPECT_SAME_BITS(pos, neg);
    // step 3 gives z = beta*ct = +-0.6 and step 4 is odd in (beta, z)
    EXPECT_SAME_BITS(vp.v[2], -vn.v[2]);
}

struct TimeCase {
    const char *name;
    double ct;
};
const TimeCase kTimes[] = {
    {"zero", 0.0}, {"minus_3_5", -3.5}, {"two", 2.0}, {"hundred_and_a_bit", 100.25},
    {"large", 1e12}, {"minus_zero", -0.0}, {"third", 1.0 / 3.0}, {"minus_tiny", -1e-300},
};
class TarvLocalTime : public Tarv, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TarvLocalTime, GetReturnsWhatWasSetUnchanged)
{
    tarvSetLocalTime(GetParam().ct);
    EXPECT_SAME_BITS(tarvGetLocalTime(), GetParam().ct);
    EXPECT_EQ(glrec::calls().size(), 0u);
}

// Nothing is derived at set time: the vertex path uses ct as stored.
TEST_P(TarvLocalTime, VertexUsesTheStoredTime)
{
    speed(0.5);
    localTime(GetParam().ct);
    auto got = emit3(1, 2, -3);
    tt::expectSameVertex(got, expected(1, 2, -3));
}

INSTANTIATE_TEST_SUITE_P(Times, TarvLocalTime, ::testing::ValuesIn(kTimes),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ Doppler band

// Which band is in force shows in one colour: (0.8, 0.5, 0.3) seen straight
// ahead at beta 0.3 becomes (0.3, 0.8, 0.6609) in the narrow band and
// (0.8, 0.5726, 0.3) in the wide one.
enum class Band { Narrow, Wide };

Band bandInForce()
{
    tarvSetSpeed(0.3);
    tarvSetLocalTime(0.0);
    const GLfloat c[4] = {0.8f, 0.5f, 0.3f, 1.0f};
    tarvMaterialfv(GL_FRONT, GL_SPECULAR, c);
    tarvMaterialfv(GL_FRONT, GL_AMBIENT, c);
    tarvMaterialfv(GL_FRONT, GL_DIFFUSE, c);
    glrec::start();
    tarvVertex3d(0, 0, -5);
    auto v = tt::onlyVertex();
    const auto &rgb = v.m[2].rgba;
    if (std::fabs(rgb[0] - 0.3f) < 1e-4 && std::fabs(rgb[1] - 0.8f) < 1e-4 &&
        std::fabs(rgb[2] - 0.6609f) < 1e-4)
        return Band::Narrow;
    EXPECT_NEAR(rgb[0], 0.8, 1e-4);
    EXPECT_NEAR(rgb[1], 0.5726, 1e-4);
    EXPECT_NEAR(rgb[2], 0.3, 1e-4);
    return Band::Wide;
}

struct DopplerFlagCase {
    const char *name;
    std::vector<GLint> flags; // set in this order; the last one counts
    Band band;
};
const DopplerFlagCase kDopplerFlags[] = {
    {"one_is_narrow", {1}, Band::Narrow},
    {"zero_is_wide", {0}, Band::Wide},
    {"five_is_narrow", {5}, Band::Narrow},
    {"minus_one_is_narrow", {-1}, Band::Narrow},
    {"int_min_is_narrow", {INT_MIN}, Band::Narrow},
    {"int_max_is_narrow", {INT_MAX}, Band::Narrow},
    {"zero_then_five_is_narrow", {0, 5}, Band::Narrow},
    {"five_then_zero_is_wide", {5, 0}, Band::Wide},
    {"zero_twice_is_wide_not_toggled", {0, 0}, Band::Wide},
    {"one_twice_is_narrow_not_toggled", {1, 1}, Band::Narrow},
};
class TarvSetDoppler : public Tarv, public ::testing::WithParamInterface<DopplerFlagCase> {};

TEST_P(TarvSetDoppler, FlagSelectsBand)
{
    glrec::start();
    for (GLint f : GetParam().flags) tarvSetDoppler(f);
    EXPECT_EQ(glrec::calls().size(), 0u) << "tarvSetDoppler calls no OpenGL";
    Band b = bandInForce();
    EXPECT_EQ(b, GetParam().band);
}

INSTANTIATE_TEST_SUITE_P(Flags, TarvSetDoppler, ::testing::ValuesIn(kDopplerFlags),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ materials

// Each case: one tarvMaterialfv call on top of known grey materials, then a
// vertex shows which records took the new face and colour. Greys pass the
// colour shift unchanged, so the values are exact.
struct MaterialCase {
    const char *name;
    int pname;
    bool specular, amb, diff; // which records must change
};
const MaterialCase kMaterialRouting[] = {
    {"specular", GL_SPECULAR, true, false, false},
    {"ambient", GL_AMBIENT, false, true, false},
    {"diffuse", GL_DIFFUSE, false, false, true},
    {"ambient_and_diffuse", GL_AMBIENT_AND_DIFFUSE, false, true, true},
    {"shininess_ignored", GL_SHININESS, false, false, false},
    {"emission_ignored", GL_EMISSION, false, false, false},
    {"color_indexes_ignored", GL_COLOR_INDEXES, false, false, false},
    {"position_ignored", GL_POSITION, false, false, false},
    {"zero_ignored", 0, false, false, false},
    {"minus_one_ignored", -1, false, false, false},
};
class TarvMaterialfv : public Tarv, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(TarvMaterialfv, RoutesByPname)
{
    const auto &p = GetParam();
    const GLfloat before[3][4] = {{0.1f, 0.1f, 0.1f, 1.0f}, {0.2f, 0.2f, 0.2f, 0.9f},
                                  {0.3f, 0.3f, 0.3f, 0.8f}};
    material(tt::kSpecFace, GL_SPECULAR, before[0]);
    material(tt::kAmbFace, GL_AMBIENT, before[1]);
    material(tt::kDiffFace, GL_DIFFUSE, before[2]);
    speed(0.7); // any speed: greys are not shifted
    localTime(3.0);

    const int newFace = 0x1234; // never interpreted, handed back as given
    const GLfloat c[4] = {0.75f, 0.75f, 0.75f, 0.25f};
    glrec::start();
    material(newFace, p.pname, c);
    EXPECT_EQ(glrec::calls().size(), 0u) << "tarvMaterialfv calls no OpenGL";

    auto v = emit3(1, 2, -3);
    const bool changed[3] = {p.specular, p.amb, p.diff};
    const int oldFaces[3] = {tt::kSpecFace, tt::kAmbFace, tt::kDiffFace};
    const int pnames[3] = {GL_SPECULAR, GL_AMBIENT, GL_DIFFUSE};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("material " + std::to_string(k));
        EXPECT_EQ(v.m[k].pname, pnames[k]);
        EXPECT_EQ(v.m[k].face, changed[k] ? newFace : oldFaces[k]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(v.m[k].rgba[i], changed[k] ? c[i] : before[k][i]);
    }
    tt::expectSameVertex(v, expected(1, 2, -3));
}

INSTANTIATE_TEST_SUITE_P(Pnames, TarvMaterialfv, ::testing::ValuesIn(kMaterialRouting),
                         [](const auto &info) { return std::string(info.param.name); });

// Colours are stored as given: no clamping, no conversion, and the shift of
// one vertex does not write back into the record.
TEST_F(Tarv, MaterialStoredUnclampedAndUnshifted)
{
    const GLfloat odd[4] = {2.5f, 2.5f, 2.5f, -1.0f}; // grey outside 0..1
    material(GL_FRONT, GL_SPECULAR, odd);
    const GLfloat col[4] = {0.8f, 0.5f, 0.3f, 0.5f};
    material(GL_BACK, GL_AMBIENT_AND_DIFFUSE, col);
    speed(0.3);
    auto shifted = emit3(0, 0, -5);
    EXPECT_FALSE(shifted.m[2].rgba[1] == 0.5f) << "the colour is shifted at beta 0.3";
    speed(0.0);
    auto v = emit3(0, 0, -5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.m[0].rgba[i], odd[i]);
    EXPECT_NEAR(v.m[1].rgba[0], 0.8, 1e-6);
    EXPECT_NEAR(v.m[1].rgba[1], 0.5, 1e-6);
    EXPECT_NEAR(v.m[1].rgba[2], 0.3, 1e-6);
    EXPECT_EQ(v.m[1].rgba[3], 0.5f);
    EXPECT_EQ(v.m[1].face, GL_BACK);
    EXPECT_EQ(v.m[2].face, GL_BACK);
    tt::expectSameVertex(v, expected(0, 0, -5));
}

// AMBIENT_AND_DIFFUSE: amb and diff both get face and colour, the specular record keeps its.
TEST_F(Tarv, AmbientAndDiffuseSetsBothLeavesSpecular)
{
    const GLfloat s[4] = {0.9f, 0.1f, 0.4f, 1.0f};
    material(GL_FRONT, GL_SPECULAR, s);
    const GLfloat c[4] = {0.1f, 0.6f, 0.1f, 0.75f};
    material(GL_BACK, GL_AMBIENT_AND_DIFFUSE, c);
    for (double b : {0.0, 0.3, -0.5}) {
        speed(b);
        auto v = emit3(2, -1, -4);
        EXPECT_EQ(v.m[0].face, GL_FRONT);
        EXPECT_EQ(v.m[1].face, GL_BACK);
        EXPECT_EQ(v.m[2].face, GL_BACK);
        for (int i = 0; i < 4; ++i) EXPECT_SAME_BITS(v.m[1].rgba[i], v.m[2].rgba[i]);
        tt::expectSameVertex(v, expected(2, -1, -4));
    }
}

// ------------------------------------------------------------ tarvLoadIdentity

TEST_F(Tarv, LoadIdentityResetsOnlyTheMatrices)
{
    speed(0.4);
    localTime(-7.25);
    doppler(0);
    const GLfloat s[4] = {0.9f, 0.1f, 0.4f, 1.0f};
    const GLfloat a[4] = {0.1f, 0.6f, 0.1f, 0.5f};
    const GLfloat d[4] = {0.2f, 0.3f, 0.9f, 0.25f};
    material(GL_FRONT, GL_SPECULAR, s);
    material(GL_BACK, GL_AMBIENT, a);
    material(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
    translate(1, 2, 3);
    rotate(0.7, 1, 1, 0);
    scale(2, 3, 4);

    glrec::start();
    identity();
    EXPECT_EQ(glrec::calls().size(), 0u) << "tarvLoadIdentity calls no OpenGL";

    EXPECT_EQ(tarvGetSpeed(), 0.4);
    EXPECT_EQ(tarvGetLocalTime(), -7.25);
    // materials, band, speed and time as before; matrices the identity
    auto v = emit3(1, -2, -6);
    tt::expectSameVertex(v, expected(1, -2, -6));
    glrec::start();
    tarvNormal3d(1, 2, 3);
    auto n = tt::recordedNormals();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0], (std::array<double, 3>{1, 2, 3}));
    auto m = readModel();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << "model[" << i << "]";
}

// ------------------------------------------------------------ no OpenGL calls

struct SilentCase {
    const char *name;
    std::function<void()> op;
};
const GLfloat kRed[4] = {1, 0, 0, 1};
const SilentCase kSilent[] = {
    {"LoadIdentity", [] { tarvLoadIdentity(); }},
    {"SetSpeed", [] { tarvSetSpeed(0.5); }},
    {"GetSpeed", [] { (void)tarvGetSpeed(); }},
    {"SetLocalTime", [] { tarvSetLocalTime(4); }},
    {"GetLocalTime", [] { (void)tarvGetLocalTime(); }},
    {"SetDoppler", [] { tarvSetDoppler(0); }},
    {"Materialfv_specular", [] { tarvMaterialfv(GL_FRONT, GL_SPECULAR, kRed); }},
    {"Materialfv_ambient_and_diffuse", [] { tarvMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kRed); }},
    {"Materialfv_shininess", [] { const GLfloat s[4] = {50, 0, 0, 0}; tarvMaterialfv(GL_FRONT, GL_SHININESS, s); }},
    {"Materialfv_emission", [] { tarvMaterialfv(GL_FRONT, GL_EMISSION, kRed); }},
    {"Scaled", [] { tarvScaled(1, 2, 3); }},
    {"Scalef", [] { tarvScalef(1, 2, 3); }},
    {"Translated", [] { tarvTranslated(1, 2, 3); }},
    {"Translatef", [] { tarvTranslatef(1, 2, 3); }},
    {"Rotated", [] { tarvRotated(1, 0, 1, 0); }},
    {"Rotatef", [] { tarvRotatef(1, 0, 1, 0); }},
    {"VertexTime3d", [] { (void)tarvVertexTime3d(1, 2, 3); }},
    {"VertexTime3f", [] { (void)tarvVertexTime3f(1, 2, 3); }},
    {"VertexTime3dv", [] { const GLdouble v[3] = {1, 2, 3}; (void)tarvVertexTime3dv(v); }},
    {"VertexTime3fv", [] { const GLfloat v[3] = {1, 2, 3}; (void)tarvVertexTime3fv(v); }},
};
class TarvSilent : public Tarv, public ::testing::WithParamInterface<SilentCase> {};

TEST_P(TarvSilent, MakesNoOpenGLCall)
{
    glrec::start();
    GetParam().op();
    EXPECT_EQ(glrec::calls().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Operations, TarvSilent, ::testing::ValuesIn(kSilent),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
