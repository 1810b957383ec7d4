// Model transforms and normals. The model matrix is read back
// through the vertex path at speed 0, the normal matrix through tarvNormal3d.
#include "tarv_test_support.h"

#include <functional>

namespace {

using tt::PrintTo;
using tt::kPi;
using tt::Tarv;

// Reads column c out of a column-major array, so row r is m[4 * c + r]; column 1 is m[4] to m[7].
// The default tol of 0 selects an exact comparison, which suits entries that come from whole
// numbers; entries built from a sine or cosine need a tolerance.
void expectColumn(const std::array<double, 16> &m, int c, std::array<double, 4> want, double tol = 0)
{
    for (int r = 0; r < 4; ++r) {
        if (tol == 0)
            EXPECT_EQ(m[4 * c + r], want[r]) << "row " << r << " column " << c;
        else
            EXPECT_NEAR(m[4 * c + r], want[r], tol) << "row " << r << " column " << c;
    }
}

// ------------------------------------------------------------ the worked cases

struct ComposeCase {
    const char *name;
    // Must use the fixture's own methods, not the library calls, because those note each transform
    // in ops_ and expected() looks up the golden values by that list.
    std::function<void(Tarv &)> ops; // after tarvLoadIdentity
    // The translation therefore stands in elements 12 to 14.
    std::array<double, 16> model;    // expected, column-major
};

// Each new matrix is multiplied on the right, so the order shows in the translation column: scale
// by 2 then translate by 1 gives 2 * 1 = 2 in element 12, while the reverse leaves it at 1. All
// factors are exactly representable, which is why the test can compare without a tolerance.
const ComposeCase kCompose[] = {
    {"translate_then_translate",
     [](Tarv &t) { t.translate(1, 2, 3); t.translate(1, 0, 0); },
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 2, 3, 1}},
    {"scale_then_translate_scales_the_translation",
     [](Tarv &t) { t.scale(2, 2, 2); t.translate(1, 0, 0); },
     {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 1}},
    {"translate_then_scale",
     [](Tarv &t) { t.translate(1, 0, 0); t.scale(2, 2, 2); },
     {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 0, 0, 1}},
    {"non_uniform_scale",
     [](Tarv &t) { t.scale(1, 2, 3); },
     {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1}},
    {"scale_columns_of_a_translation",
     [](Tarv &t) { t.translate(4, 5, 6); t.scale(-1, 0.5, 3); },
     {-1, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1}},
};
// Takes WithParamInterface rather than TestWithParam, since Tarv already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class TarvCompose : public Tarv, public ::testing::WithParamInterface<ComposeCase> {};

TEST_P(TarvCompose, ModelMatrixComposesOnTheRight)
{
    GetParam().ops(*this);
    auto m = readModel();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], GetParam().model[i]) << "model[" << i << "]";
    // scaling and translation leave the normal matrix alone
    auto n = readNormalMatrix();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(n[i], i % 4 == 0 ? 1.0 : 0.0) << "nModel[" << i << "]";
    // and a vertex goes through it to the golden values
    speed(0.5);
    // Speed and time, like the noted transforms and the point, are part of the golden key.
    // Changing any of these numbers needs a matching entry in the golden file, or expected()
    // reports it missing and returns NaN.
    localTime(2.0);
    // The two arguments may be evaluated in either order: emit3 touches none of the fixture fields
    // that expected() reads.
    tt::expectSameVertex(emit3(1, -2, 3), expected(1, -2, 3));
}

// The case name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Compositions, TarvCompose, ::testing::ValuesIn(kCompose),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Tarv, QuarterTurnAboutZ)
{
    rotate(kPi / 2, 0, 0, 1);
    auto m = readModel();
    // The cosine of the double nearest pi/2 is about 6e-17, not 0, hence the small tolerance.
    expectColumn(m, 0, {0, 1, 0, 0}, 1e-15); // (1, 0, 0) -> (0, 1, 0)
    expectColumn(m, 1, {-1, 0, 0, 0}, 1e-15); // (0, 1, 0) -> (-1, 0, 0)
    expectColumn(m, 2, {0, 0, 1, 0}, 1e-15);
    expectColumn(m, 3, {0, 0, 0, 1}); // the translation column is untouched
    auto n = readNormalMatrix();
    // Column-major 3 by 3: the first three values are the image of x, the next three the image of
    // y.
    const double want[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(n[i], want[i], 1e-15) << "nModel[" << i << "]";
    // Starts afresh so that the check of call names below sees this one call alone.
    glrec::start();
    tarvNormal3d(1, 0, 0);
    auto got = tt::recordedNormals();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NEAR(got[0][0], 0, 1e-15);
    EXPECT_NEAR(got[0][1], 1, 1e-15);
    EXPECT_NEAR(got[0][2], 0, 1e-15);
    EXPECT_EQ(glrec::names(), std::vector<std::string>{"glNormal3dv"});
}

TEST_F(Tarv, AngleIsInRadians)
{
    rotate(90, 0, 0, 1); // 90 radians, not degrees
    auto m = readModel();
    // cos(90) is about -0.448 and sin(90) about 0.894, so the bound of 0.4 below separates radians
    // from degrees clearly.
    expectColumn(m, 0, {std::cos(90.0), std::sin(90.0), 0, 0}, 1e-15);
    EXPECT_GT(std::fabs(m[0]), 0.4) << "90 degrees would give cos = 0";
}

// Right-handed: the glRotate matrix (Rodrigues), with the angle in radians.
struct RotationCase {
    const char *name;
    // The axis need not have unit length, but it must not be zero: the test divides by its length
    // and would expect NaN.
    double angle, x, y, z;
};
// The third_diagonal case cycles the axes, x to y to z to x: with cos = -0.5 each diagonal entry
// is 1.5 / 3 - 0.5 = 0.
const RotationCase kRotations[] = {
    {"quarter_x", kPi / 2, 1, 0, 0},        {"quarter_y", kPi / 2, 0, 1, 0},
    {"third_diagonal", 2 * kPi / 3, 1, 1, 1}, {"small_oblique", 0.1, 0.3, -0.4, 1.2},
    {"negative_angle", -1.25, 2, 0, -1},    {"long_axis", 0.7, 0, 0, 5},
    {"full_turn_and_a_bit", 2 * kPi + 0.5, -1, 2, 3},
};
class TarvRotation : public Tarv, public ::testing::WithParamInterface<RotationCase> {};

// Judges the rotation twice: against a formula worked out here, within 1e-14 because its
// operations round in another order, and then bit for bit against the golden file.
TEST_P(TarvRotation, IsTheRightHandedRotationAboutTheUnitAxis)
{
    const auto &p = GetParam();
    rotate(p.angle, p.x, p.y, p.z);
    const double n = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    const double u[3] = {p.x / n, p.y / n, p.z / n};
    const double c = std::cos(p.angle), s = std::sin(p.angle), t = 1 - c;
    // Rodrigues, row r column c
    const double R[3][3] = {
        {t * u[0] * u[0] + c, t * u[0] * u[1] - s * u[2], t * u[0] * u[2] + s * u[1]},
        {t * u[0] * u[1] + s * u[2], t * u[1] * u[1] + c, t * u[1] * u[2] - s * u[0]},
        {t * u[0] * u[2] - s * u[1], t * u[1] * u[2] + s * u[0], t * u[2] * u[2] + c},
    };
    auto m = readModel();
    auto nm = readNormalMatrix();
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            // R is indexed row first, the matrices read back column first, with strides of 4 and
            // 3.
            EXPECT_NEAR(m[4 * col + r], R[r][col], 1e-14) << "model row " << r << " col " << col;
            EXPECT_NEAR(nm[3 * col + r], R[r][col], 1e-14) << "nModel row " << r << " col " << col;
        }
    expectColumn(m, 3, {0, 0, 0, 1});
    // A zero bottom row keeps w free of x, y and z.
    for (int col = 0; col < 3; ++col) EXPECT_EQ(m[4 * col + 3], 0.0);
    // bit for bit with the golden values (tarv's operand order)
    speed(0.5);
    localTime(2.0);
    tt::expectSameVertex(emit3(1, -2, 3), expected(1, -2, 3));
    glrec::start();
    tarvNormal3d(0.5, -1, 2);
    auto got = tt::recordedNormals();
    ASSERT_EQ(got.size(), 1u);
    auto want = expectedNormal(0.5, -1, 2);
    for (int i = 0; i < 3; ++i) EXPECT_SAME_BITS(got[0][i], want[i]);
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvRotation, ::testing::ValuesIn(kRotations),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Tarv, AxisIsNormalised)
{
    for (double a : {0.3, kPi / 2, -2.0}) {
        // Transforms accumulate, so without this reset each rotation would be multiplied onto the
        // one before.
        identity();
        rotate(a, 0, 0, 5);
        auto m5 = readModel();
        auto n5 = readNormalMatrix();
        identity();
        rotate(a, 0, 0, 1);
        auto m1 = readModel();
        auto n1 = readNormalMatrix();
        // The length of (0, 0, 5) is exactly 5 and 5 / 5 is exactly 1, so even the last bit must
        // agree.
        for (int i = 0; i < 16; ++i) EXPECT_SAME_BITS(m5[i], m1[i]);
        for (int i = 0; i < 9; ++i) EXPECT_SAME_BITS(n5[i], n1[i]);
        identity();
        rotate(a, 3, -4, 12);
        auto ml = readModel();
        identity();
        rotate(a, 3.0 / 13, -4.0 / 13, 12.0 / 13);
        auto mu = readModel();
        // The axis (3, -4, 12) has length 13, but 3.0 / 13 is already rounded before it is
        // normalised again, so only closeness can be asked.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(ml[i], mu[i], 1e-15);
    }
}

TEST_F(Tarv, RotationsAccumulateInBothMatrices)
{
    rotate(kPi / 2, 0, 0, 1);
    rotate(kPi / 2, 1, 0, 0);
    // x -> (about x) x -> (about z) y; y -> z -> z; z -> -y -> x
    auto m = readModel();
    expectColumn(m, 0, {0, 1, 0, 0}, 1e-15);
    expectColumn(m, 1, {0, 0, 1, 0}, 1e-15);
    expectColumn(m, 2, {1, 0, 0, 0}, 1e-15);
    auto n = readNormalMatrix();
    // The normal matrix must equal the upper left 3 by 3 block of the model matrix while only
    // rotations have been applied.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(n[3 * c + r], m[4 * c + r], 1e-15);
    // then a translation is turned by the rotation before it
    translate(1, 0, 0);
    m = readModel();
    // The step along x lands on y, because column 0 of the matrix, the image of x, is (0, 1, 0).
    expectColumn(m, 3, {0, 1, 0, 1}, 1e-15);
    // but not the normal matrix
    auto n2 = readNormalMatrix();
    for (int i = 0; i < 9; ++i) EXPECT_SAME_BITS(n2[i], n[i]);
}

// ------------------------------------------------------------ normals

TEST_F(Tarv, NormalNotCorrectedForScaling)
{
    // Applying the model matrix would give (0, 2, 0) and its inverse transpose (0, 0.5, 0); the
    // unchanged (0, 1, 0) excludes both.
    scale(1, 2, 3);
    glrec::start();
    tarvNormal3d(0, 1, 0);
    auto n = tt::recordedNormals();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(n[0], (std::array<double, 3>{0, 1, 0}));
}

struct NormalCase {
    const char *name;
    double in[3];
};
// None of these has unit length. For the zero vector a division by the length would give NaN.
const NormalCase kNormals[] = {
    {"long_y", {0, 3, 0}}, {"short_oblique", {0.1, -0.2, 0.05}}, {"zero", {0, 0, 0}},
    {"long_oblique", {7, -8, 9}}, {"negative", {-1, -1, -1}},
};
class TarvNormal : public Tarv, public ::testing::WithParamInterface<NormalCase> {};

TEST_P(TarvNormal, PassedWithoutNormalisation)
{
    const auto &p = GetParam();
    speed(0.9); // the relativistic step does not touch normals
    localTime(5.0);
    glrec::start();
    tarvNormal3d(p.in[0], p.in[1], p.in[2]);
    auto n = tt::recordedNormals();
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(glrec::names(), std::vector<std::string>{"glNormal3dv"});
    // The normal matrix is still the identity, so the values come through exactly.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(n[0][i], p.in[i]);
    // turned by a rotation, its length is kept and nothing normalises it
    rotate(0.8, 1, 2, 2);
    glrec::start();
    tarvNormal3d(p.in[0], p.in[1], p.in[2]);
    n = tt::recordedNormals();
    ASSERT_EQ(n.size(), 1u);
    auto want = expectedNormal(p.in[0], p.in[1], p.in[2]);
    for (int i = 0; i < 3; ++i) EXPECT_SAME_BITS(n[0][i], want[i]);
    const double len = std::sqrt(p.in[0] * p.in[0] + p.in[1] * p.in[1] + p.in[2] * p.in[2]);
    // The tolerance grows with the length, about 1.5e-13 for (7, -8, 9), and stays at 1e-14 for
    // the zero vector.
    EXPECT_NEAR(std::sqrt(n[0][0] * n[0][0] + n[0][1] * n[0][1] + n[0][2] * n[0][2]), len, 1e-14 * (1 + len));
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvNormal, ::testing::ValuesIn(kNormals),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ other state untouched

struct TransformCase {
    const char *name;
    // Calls the library directly, so the fixture does not note the transform; expected() and
    // expectedNormal() do not match the library's state again until identity() has reset both.
    std::function<void()> op;
    bool rotation;
};
const TransformCase kTransforms[] = {
    {"Scaled", [] { tarvScaled(2, 3, 4); }, false},
    {"Scalef", [] { tarvScalef(2, 3, 4); }, false},
    {"Translated", [] { tarvTranslated(1, -2, 3); }, false},
    {"Translatef", [] { tarvTranslatef(1, -2, 3); }, false},
    {"Rotated", [] { tarvRotated(0.5, 1, 2, 3); }, true},
    {"Rotatef", [] { tarvRotatef(0.5f, 1, 2, 3); }, true},
};
class TarvTransformState : public Tarv, public ::testing::WithParamInterface<TransformCase> {};

// No transform changes ct, beta, invGamma, bbM1, the materials or the band;
// only a rotation changes nModel.
TEST_P(TarvTransformState, TouchesOnlyTheMatrices)
{
    speed(0.45);
    localTime(-3.0);
    doppler(0);
    // No colour is grey, since a grey one has no hue to shift and would hide a change of speed or
    // band. Differing alphas and faces show up a mix-up between materials.
    const GLfloat s[4] = {0.9f, 0.1f, 0.4f, 1.0f}, a[4] = {0.1f, 0.6f, 0.1f, 0.5f},
                  d[4] = {0.2f, 0.3f, 0.9f, 0.25f};
    material(GL_FRONT, GL_SPECULAR, s);
    material(GL_BACK, GL_AMBIENT, a);
    material(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
    auto nBefore = readNormalMatrix();
    // Taken before the transform, while the origin still maps to itself: about -3 * 0.893 =
    // -2.679.
    const double timeBefore = tarvVertexTime3d(0, 0, 0); // ct*invGamma

    glrec::start();
    GetParam().op();
    EXPECT_EQ(glrec::calls().size(), 0u) << "transforms call no OpenGL";

    EXPECT_EQ(tarvGetSpeed(), 0.45);
    EXPECT_EQ(tarvGetLocalTime(), -3.0);
    auto nAfter = readNormalMatrix();
    bool same = true;
    for (int i = 0; i < 9; ++i) same = same && tt::sameBits(nBefore[i], nAfter[i]);
    // Works both ways: a rotation must change the normal matrix, and the other transforms must
    // leave every bit of it.
    EXPECT_EQ(same, !GetParam().rotation);
    // With the model matrix back to the identity, everything else is as before.
    identity();
    // invGamma has no getter used here, so this product stands in for it, with ct already checked
    // above.
    EXPECT_SAME_BITS(tarvVertexTime3d(0, 0, 0), timeBefore);
    tt::expectSameVertex(emit3(1, 2, -5), expected(1, 2, -5));
}

INSTANTIATE_TEST_SUITE_P(Transforms, TarvTransformState, ::testing::ValuesIn(kTransforms),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
