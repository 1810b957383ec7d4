// The relativistic vertex transformation, as it reaches OpenGL.
#include "tarv_test_support.h"

#include <functional>

namespace {

using tt::PrintTo;
using tt::Tarv;

// ------------------------------------------------------------ worked examples

struct WorkedCase {
    const char *name;
    // Set before the vertex is sent, since z first becomes z3 = z * sqrt(1 - beta^2) + beta * ct
    // and is then moved along the light's path.
    double beta, ct;
    double in[3];
    double out[4];
};
// The oblique row checks by hand: z3 = 10 * 0.8660254 + 0.5 * 2 = 9.660254, and 9.660254 -
// 5.822781 = 3.837473 is half of sqrt(3^2 + 4^2 + 5.822781^2) = 7.674946. On the axis the same
// equation reduces to a division, -7.660254 / 0.5 = -15.320508.
const WorkedCase kWorked[] = {
    // model identity, beta 0.5, ct 2
    {"ahead_0_0_m10", 0.5, 2.0, {0, 0, -10}, {0, 0, -15.320508, 1}},
    {"oblique_3_4_10", 0.5, 2.0, {3, 4, 10}, {3, 4, 5.822781, 1}},
    // beta 0.6, ct 0: z' = -10*0.8 = -8, then
    // (0.6*8 + 8) / -0.64 = -20
    {"point6_ahead", 0.6, 0.0, {0, 0, -10}, {0, 0, -20, 1}},
    // behind at 0.6: 8 -> (0.6*8 - 8) / -0.64 = 5
    {"point6_behind", 0.6, 0.0, {0, 0, 10}, {0, 0, 5, 1}},
};
class TarvWorkedExample : public Tarv, public ::testing::WithParamInterface<WorkedCase> {};

// Checks each row twice: against the printed decimals, which do not depend on the reference
// computation, and then against expected(), which takes the same coordinates.
TEST_P(TarvWorkedExample, MatchesTheWorkedExample)
{
    const auto &p = GetParam();
    speed(p.beta);
    localTime(p.ct);
    auto v = emit3(p.in[0], p.in[1], p.in[2]);
    // The table holds six decimals, so 1e-6 is as tight as these literals allow; the closer
    // comparison is the one after the loop.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(v.v[i], p.out[i], 1e-6) << "component " << i;
    tt::expectSameVertex(v, expected(p.in[0], p.in[1], p.in[2]));
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores only; googletest rejects others.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, TarvWorkedExample, ::testing::ValuesIn(kWorked),
                         [](const auto &info) { return std::string(info.param.name); });

// The intermediate value of step 3 in the worked example, seen through the
// closed form of step 4 on the axis: z_e = z3 / (1 - beta) for z3 < 0.
TEST_F(Tarv, WorkedExampleIntermediateSteps)
{
    speed(0.5);
    localTime(2.0);
    auto a = emit3(0, 0, -10);
    // Multiplying by 1 - beta undoes the division of step 4: -15.320508 * 0.5 gives back -10 *
    // 0.8660254 + 1.
    EXPECT_NEAR(a.v[2] * (1 - 0.5), -7.660254, 1e-6); // after step 3
    auto b = emit3(3, 4, 10);
    // after step 3: 10*0.8660254 + 1 = 9.660254; step 4 solves
    // z3 - z_e = beta*sqrt(25 + z_e^2)
    EXPECT_NEAR(9.660254 - b.v[2], 0.5 * std::sqrt(25 + b.v[2] * b.v[2]), 1e-6);
}

// ------------------------------------------------------------ beta = 0

struct IdentityCase {
    const char *name;
    double ct;
    double in[3];
};
// The times run from -3 to 1e6 because ct enters z only as beta * ct; at beta 0 even the largest
// must leave no trace in the vertex.
const IdentityCase kBetaZero[] = {
    {"origin_shifted_time", 5.0, {1, 2, 3}},     {"ahead", 0.0, {0, 0, -10}},
    {"behind", -3.0, {0, 0, 10}},                {"oblique", 100.0, {-3.5, 4.25, 7.125}},
    {"sideways", 1e6, {9, 0, 0}},                {"small", 0.5, {1e-7, -2e-7, 3e-7}},
};
class TarvBetaZero : public Tarv, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(TarvBetaZero, VertexComesOutAsTheModelMatrixMadeIt)
{
    const auto &p = GetParam();
    speed(0.0);
    localTime(p.ct);
    // A translation without zero components shows that the model matrix still acts at beta 0; the
    // row "ahead" must end at z = -10 + 2 = -8.
    translate(0.5, -1.5, 2.0);
    auto v = emit3(p.in[0], p.in[1], p.in[2]);
    // Exact equality is fair here: the contraction factor is 1 and beta * ct is 0, so the one
    // rounding left is that of the addition, which the test repeats in double.
    EXPECT_EQ(v.v[0], p.in[0] + 0.5);
    EXPECT_EQ(v.v[1], p.in[1] + -1.5);
    EXPECT_EQ(v.v[2], p.in[2] + 2.0);
    EXPECT_EQ(v.v[3], 1.0);
    tt::expectSameVertex(v, expected(p.in[0], p.in[1], p.in[2]));
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvBetaZero, ::testing::ValuesIn(kBetaZero),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ on the axis, signs

struct AxisCase {
    const char *name;
    double beta;
    double z; // input, ct = 0, model identity
};
// Both signs of beta on both sides of the origin, at a middling speed and close to 1, where the
// divisor 1 - |beta| shrinks to 0.02 and errors grow most.
const AxisCase kAxis[] = {
    {"ahead_pos_beta", 0.5, -10},  {"behind_pos_beta", 0.5, 10},  {"ahead_neg_beta", -0.5, -10},
    {"behind_neg_beta", -0.5, 10}, {"ahead_point98", 0.98, -3},   {"behind_point98", 0.98, 3},
    {"ahead_minus_point98", -0.98, -3}, {"behind_minus_point98", -0.98, 3},
};
class TarvAxis : public Tarv, public ::testing::WithParamInterface<AxisCase> {};

// In front (z3 < 0) the vertex ends at z3/(1 - beta), behind at z3/(1 + beta).
TEST_P(TarvAxis, EndsAtContractedZOverOneMinusBetaCosTheta)
{
    const auto &p = GetParam();
    speed(p.beta);
    localTime(0.0);
    auto v = emit3(0, 0, p.z);
    // With ct = 0 only the contraction is left: for beta 0.98 and z = -3, z3 = -3 * 0.198997 =
    // -0.596992.
    const double z3 = p.z * std::sqrt(1 - p.beta * p.beta);
    // The side decides the divisor because the light's path on the axis is |z_e|. For beta 0.98,
    // z3 = -0.596992 in front gives -0.596992 / 0.02 = -29.8496, while the mirrored point behind
    // gives 0.596992 / 1.98 = 0.301511.
    const double want = z3 < 0 ? z3 / (1 - p.beta) : z3 / (1 + p.beta);
    // The tolerance is relative since the results in this table differ in size by a factor of
    // about 100.
    EXPECT_NEAR(v.v[2], want, 1e-12 * std::fabs(want));
    EXPECT_EQ(v.v[0], 0.0);
    EXPECT_EQ(v.v[1], 0.0);
    tt::expectSameVertex(v, expected(0, 0, p.z));
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvAxis, ::testing::ValuesIn(kAxis),
                         [](const auto &info) { return std::string(info.param.name); });

// The emission always lies in the past: z3 - z_e has the sign of beta and
// equals beta times the light's path sqrt(x^2 + y^2 + z_e^2).
TEST_F(Tarv, EmissionOnThePastLightConeForBothSigns)
{
    // Zero is left out on purpose of the sign check below, which sorts each beta into positive or
    // negative.
    const double betas[] = {0.5, -0.5, 0.9, -0.9, 0.02, -0.02};
    const double pts[][3] = {{0, 0, -10}, {3, 4, 10}, {-2, 1, 0}, {5, -5, -1}, {0.1, 0, 20}};
    for (double b : betas)
        for (double ct : {0.0, 2.0, -4.0})
            for (const auto &p : pts) {
                // All 90 combinations run inside one test, so without this trace a failure would
                // not tell which speed, time and point caused it.
                SCOPED_TRACE("beta " + std::to_string(b) + " ct " + std::to_string(ct) + " p " +
                             std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                             std::to_string(p[2]));
                speed(b);
                localTime(ct);
                auto v = emit3(p[0], p[1], p[2]);
                // No model matrix is set in this test, so the input z goes straight into the
                // contraction and the shift by beta * ct.
                const double z3 = p[2] * std::sqrt(1 - b * b) + b * ct;
                const double ze = v.v[2];
                const double path = std::sqrt(p[0] * p[0] + p[1] * p[1] + ze * ze);
                // For beta 0.5, ct 0 and (0, 0, -10): z3 = -8.660254, z_e = -17.320508, and the
                // difference 8.660254 is half the path. The 1 + path keeps the tolerance in step
                // with the size of the numbers without letting it fall to zero.
                EXPECT_NEAR(z3 - ze, b * path, 1e-9 * (1 + path));
                // Solving for z_e means squaring the light-path equation, which brings in a second
                // root on the wrong side of z3. The comparison has no tolerance, so that root
                // fails here whatever its size.
                if (b > 0) {
                    EXPECT_LE(ze, z3);
                } else {
                    EXPECT_GE(ze, z3);
                }
                // The motion is along z, so x and y must come through untouched, not merely close.
                EXPECT_EQ(v.v[0], p[0]);
                EXPECT_EQ(v.v[1], p[1]);
                tt::expectSameVertex(v, expected(p[0], p[1], p[2]));
            }
}

// Swapping the sign of beta mirrors the picture in z, bit for bit.
TEST_F(Tarv, NegativeBetaMirrorsPositive)
{
    const double pts[][3] = {{0, 0, -10}, {3, 4, 10}, {-2, 1, 0.5}, {5, -5, -1}};
    for (const auto &p : pts) {
        speed(0.5);
        // Stays in force for the second vertex too, so beta * ct is 1 for the first and -1 for its
        // mirror image.
        localTime(2.0);
        auto a = emit3(p[0], p[1], p[2]);
        speed(-0.5); // beta*ct changes sign with beta
        auto b = emit3(p[0], p[1], -p[2]);
        // For (3, 4, 10) the steps give z3 = 9.660254 and z = 5.822781; the mirror image goes
        // through -9.660254 to -5.822781. Any step that treats the signs differently in rounding
        // would show up here.
        EXPECT_SAME_BITS(a.v[2], -b.v[2]);
        EXPECT_EQ(a.v[0], b.v[0]);
        EXPECT_EQ(a.v[1], b.v[1]);
    }
    // the worked example mirrored: beta -0.5, ct 2, (0, 0, -10)
    speed(-0.5);
    localTime(2.0);
    auto v = emit3(0, 0, -10);
    // z3 = -8.660254 - 1 = -9.660254; z_e = z3 / (1 + 0.5)
    EXPECT_NEAR(v.v[2], -6.440169, 1e-6);
    tt::expectSameVertex(v, expected(0, 0, -10));
}

// ------------------------------------------------------------ 2 and 4 components

TEST_F(Tarv, TwoComponentFormsLieInThePlaneZZero)
{
    speed(0.5);
    localTime(2.0);
    rotate(0.3, 1, 0, 0); // so the model matrix moves z = 0 off the plane
    translate(0, 0, -4);
    // The recorder is restarted before each call, so that onlyVertex() finds a single vertex in
    // each recording.
    glrec::start();
    tarvVertex2d(1.5, -2.5);
    auto a = tt::onlyVertex();
    glrec::start();
    tarvVertex3d(1.5, -2.5, 0.0);
    auto b = tt::onlyVertex();
    tt::expectSameVertex(a, b);
    tt::expectSameVertex(a, expected(1.5, -2.5, 0.0));
    EXPECT_EQ(a.v[3], 1.0);
}

// The three-component call must equal the four-component one with w = 1; the non-zero translation
// makes a different w visible, since w scales the translation column.
TEST_F(Tarv, ThreeComponentFormsUseWOne)
{
    speed(0.5);
    localTime(2.0);
    translate(1, 2, 3);
    glrec::start();
    tarvVertex3d(1.5, -2.5, 4);
    auto a = tt::onlyVertex();
    glrec::start();
    tarvVertex4d(1.5, -2.5, 4, 1.0);
    auto b = tt::onlyVertex();
    tt::expectSameVertex(a, b);
    EXPECT_EQ(a.v[3], 1.0);
}

struct FourCase {
    const char *name;
    double beta, ct;
    double in[4];
    double zOverW; // expected z / w of what reaches OpenGL
};
const FourCase kFour[] = {
    {"unit_w", 0.5, 2.0, {1, 0, -2, 1}, -1.732051},
    {"w_two_not_divided", 0.5, 2.0, {2, 0, -4, 2}, -2.646715},
    // only with beta = 0 or ct = 0 are the two the same point
    {"w_two_beta_zero", 0.0, 2.0, {2, 0, -4, 2}, -2.0},
    {"w_one_beta_zero", 0.0, 2.0, {1, 0, -2, 1}, -2.0},
};
class TarvFourComponents : public Tarv, public ::testing::WithParamInterface<FourCase> {};

TEST_P(TarvFourComponents, WIsPassedOnNotDividedBy)
{
    const auto &p = GetParam();
    speed(p.beta);
    localTime(p.ct);
    auto v = emit4(p.in[0], p.in[1], p.in[2], p.in[3]);
    EXPECT_EQ(v.v[3], p.in[3]);
    EXPECT_EQ(v.v[0], p.in[0]);
    // The division by w is done here only to compare with the table; the vertex itself must still
    // carry the w that went in, as the check on v.v[3] demands.
    EXPECT_NEAR(v.v[2] / v.v[3], p.zOverW, 1e-6);
    tt::expectSameVertex(v, expected(p.in[0], p.in[1], p.in[2], p.in[3]));
}

INSTANTIATE_TEST_SUITE_P(Cases, TarvFourComponents, ::testing::ValuesIn(kFour),
                         [](const auto &info) { return std::string(info.param.name); });

// Without the beta * ct term each step scales with the vector, so doubling all four components
// doubles the result: z is -3.600396 for the first vertex and -7.200792 for the second, the same
// point after dividing by w.
TEST_F(Tarv, FourComponentsSameAsUnitWWhenCtIsZero)
{
    speed(0.5);
    localTime(0.0);
    auto a = emit4(1, 0, -2, 1);
    auto b = emit4(2, 0, -4, 2);
    EXPECT_NEAR(b.v[2] / b.v[3], a.v[2], 1e-12);
    EXPECT_NEAR(b.v[0] / b.v[3], a.v[0], 1e-12);
}

// With w = 0 the translation column has no effect: a direction.
TEST_F(Tarv, WZeroIgnoresTheTranslation)
{
    speed(0.5);
    localTime(2.0);
    translate(5, 6, 7);
    auto v = emit4(1, 2, 3, 0);
    EXPECT_EQ(v.v[0], 1.0);
    EXPECT_EQ(v.v[1], 2.0);
    EXPECT_EQ(v.v[3], 0.0);
    tt::expectSameVertex(v, expected(1, 2, 3, 0));
    // Drops the translation, so that the same direction is sent under a different matrix; both
    // vertices have to agree.
    identity();
    auto u = emit4(1, 2, 3, 0);
    tt::expectSameVertex(u, v);
}

// Moving the origin to z = -10 must equal sending z = -10 directly. If the translation came last,
// the origin would give 1 / 1.5 = 0.666667 and end at -9.333333 instead of -15.320508.
TEST_F(Tarv, ModelMatrixIsAppliedFirst)
{
    speed(0.5);
    localTime(2.0);
    translate(0, 0, -10);
    auto a = emit3(0, 0, 0);
    identity();
    auto b = emit3(0, 0, -10);
    tt::expectSameVertex(a, b);
    EXPECT_NEAR(a.v[2], -15.320508, 1e-6);
}

// ------------------------------------------------------------ call order

struct FormCase {
    const char *name;
    std::function<void()> call;
};
// At namespace scope the captureless lambdas below can use these arrays. The values are small
// whole numbers, exact in float as in double, so the f forms can be held to the same bits as the d
// forms.
const GLdouble kD2[2] = {1, -2}, kD3[3] = {1, -2, -3}, kD4[4] = {1, -2, -3, 1};
const GLfloat kF2[2] = {1, -2}, kF3[3] = {1, -2, -3}, kF4[4] = {1, -2, -3, 1};
const FormCase kForms[] = {
    {"Vertex2d", [] { tarvVertex2d(1, -2); }},
    {"Vertex2f", [] { tarvVertex2f(1, -2); }},
    {"Vertex2dv", [] { tarvVertex2dv(kD2); }},
    {"Vertex2fv", [] { tarvVertex2fv(kF2); }},
    {"Vertex3d", [] { tarvVertex3d(1, -2, -3); }},
    {"Vertex3f", [] { tarvVertex3f(1, -2, -3); }},
    {"Vertex3dv", [] { tarvVertex3dv(kD3); }},
    {"Vertex3fv", [] { tarvVertex3fv(kF3); }},
    {"Vertex4d", [] { tarvVertex4d(1, -2, -3, 1); }},
    {"Vertex4f", [] { tarvVertex4f(1, -2, -3, 1); }},
    {"Vertex4dv", [] { tarvVertex4dv(kD4); }},
    {"Vertex4fv", [] { tarvVertex4fv(kF4); }},
};
class TarvCallOrder : public Tarv, public ::testing::WithParamInterface<FormCase> {};

// Per vertex: glMaterialfv(specular face, GL_SPECULAR), (amb.face, GL_AMBIENT),
// (diff.face, GL_DIFFUSE), then glVertex4dv; for every vertex, every form.
TEST_P(TarvCallOrder, ThreeMaterialsThenTheVertex)
{
    speed(0.3);
    localTime(1.0);
    const GLfloat s[4] = {0.9f, 0.9f, 0.9f, 1}, a[4] = {0.1f, 0.6f, 0.1f, 1}, d[4] = {0.8f, 0.5f, 0.3f, 1};
    material(GL_FRONT, GL_SPECULAR, s);
    // Each material gets a face of its own, so a swapped order or a mixed-up face shows in the
    // recorded calls.
    material(GL_BACK, GL_AMBIENT, a);
    material(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
    // Starts after the materials are set, so the log holds only what the vertices send.
    glrec::start();
    for (int i = 0; i < 3; ++i) GetParam().call();
    const std::vector<std::string> one = {"glMaterialfv", "glMaterialfv", "glMaterialfv", "glVertex4dv"};
    std::vector<std::string> want;
    for (int i = 0; i < 3; ++i) want.insert(want.end(), one.begin(), one.end());
    EXPECT_EQ(glrec::names(), want);
    auto vs = tt::recordedVertices();
    // Has to stop the test on failure, because vs[0] is read below.
    ASSERT_EQ(vs.size(), 3u);
    for (const auto &v : vs) {
        EXPECT_EQ(v.m[0].face, GL_FRONT);
        EXPECT_EQ(v.m[0].pname, GL_SPECULAR);
        EXPECT_EQ(v.m[1].face, GL_BACK);
        EXPECT_EQ(v.m[1].pname, GL_AMBIENT);
        EXPECT_EQ(v.m[2].face, GL_FRONT_AND_BACK);
        EXPECT_EQ(v.m[2].pname, GL_DIFFUSE);
        // the three colours are each the shift of their own material
        tt::expectSameVertex(v, vs[0]);
    }
    // The two-component forms carry no z, so their reference vertex lies at z = 0; the others
    // share z = -3.
    const bool twoD = std::string(GetParam().name).starts_with("Vertex2");
    tt::expectSameVertex(vs[0], expected(1, -2, twoD ? 0.0 : -3.0, 1.0));
}

INSTANTIATE_TEST_SUITE_P(AllTwelveForms, TarvCallOrder, ::testing::ValuesIn(kForms),
                         [](const auto &info) { return std::string(info.param.name); });

// ------------------------------------------------------------ sweep against the golden values

// Many vertices under several states, bit for bit against the golden
// values (operand order included).
TEST_F(Tarv, SweepMatchesTheGoldenValuesBitForBit)
{
    const double betas[] = {0.0, 0.3, -0.3, 0.5, 0.9, -0.98, 0.02};
    const double times[] = {0.0, 2.0, -17.5, 60.0};
    // A fixed seed gives the same points on every run. It is not reset between states, so each
    // state gets new points.
    std::uint32_t seed = 12345;
    auto rnd = [&seed] {
        // Unsigned arithmetic wraps at 2^32, which is the generator's modulus.
        seed = seed * 1664525u + 1013904223u;
        // The low eight bits are dropped, being the least random in such a generator; the other 24
        // give a fraction in [0, 1), stretched to [-20, 20). The first draw is 342300 / 2^24 * 40
        // - 20, about -19.1839.
        return double(seed >> 8) / double(1u << 24) * 40.0 - 20.0;
    };
    const GLfloat s[4] = {0.9f, 0.9f, 0.9f, 1}, a[4] = {0.1f, 0.6f, 0.1f, 1}, d[4] = {0.8f, 0.5f, 0.3f, 0.5f};
    for (int band : {1, 0})
        for (double b : betas)
            for (double ct : times) {
                // Clears the matrix left by the previous state before the next three calls build
                // it anew.
                identity();
                translate(0.25, -1.0, 3.0);
                rotate(0.4, 0.0, 1.0, 0.2);
                scale(1.0, 2.0, 0.5);
                speed(b);
                localTime(ct);
                doppler(band);
                material(GL_FRONT, GL_SPECULAR, s);
                material(GL_BACK, GL_AMBIENT, a);
                material(GL_FRONT_AND_BACK, GL_DIFFUSE, d);
                for (int i = 0; i < 25; ++i) {
                    // Declarators are evaluated from left to right, so x, y and z take their draws
                    // in a fixed order; drawing inside a call's arguments would leave the order to
                    // the compiler.
                    const double x = rnd(), y = rnd(), z = rnd();
                    SCOPED_TRACE("band " + std::to_string(band) + " beta " + std::to_string(b) +
                                 " ct " + std::to_string(ct) + " vertex " + std::to_string(i));
                    tt::expectSameVertex(emit3(x, y, z), expected(x, y, z));
                }
            }
}

} // namespace
