// muboDrawGeometry: the rest frame at speed 0, the moving frame at
// muboSpeed, the same local time for both, then the time loop; and the role
// setters.
#include "scene_log.h"

using scene::SceneTest;

namespace {

// What a drawing function passed to the role setters saw of the library.
struct Seen {
    const char *who;
    double speed, time;
};
std::vector<Seen> seen;
void restProbe() { seen.push_back({"rest", tarvGetSpeed(), tarvGetLocalTime()}); }
void movingProbe() { seen.push_back({"moving", tarvGetSpeed(), tarvGetLocalTime()}); }

struct SpeedCase {
    const char *name;
    double speed;
};

class FrameSpeeds : public SceneTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(FrameSpeeds, RestAtZeroMovingAtMuboSpeed)
{
    seen.clear();
    muboSetRestFrame(restProbe);
    muboSetMovingFrame(movingProbe);
    muboSpeed = GetParam().speed;
    tarvSetLocalTime(7.5);
    muboDrawGeometry();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_STREQ(seen[0].who, "rest");
    EXPECT_EQ(seen[0].speed, 0.0);
    EXPECT_STREQ(seen[1].who, "moving");
    EXPECT_EQ(seen[1].speed, GetParam().speed);
    EXPECT_EQ(seen[0].time, 7.5);
    EXPECT_EQ(seen[1].time, 7.5);
    EXPECT_EQ(tarvGetSpeed(), GetParam().speed); // left at muboSpeed
}

INSTANTIATE_TEST_SUITE_P(Speeds, FrameSpeeds,
                         ::testing::Values(SpeedCase{"Zero", 0.0}, SpeedCase{"Half", 0.5},
                                           SpeedCase{"Backwards", -0.3}, SpeedCase{"Fastest", 0.98}),
                         [](const ::testing::TestParamInfo<SpeedCase> &i) { return std::string(i.param.name); });

struct LoopCase {
    const char *name;
    int loop;
    double before, after;
};

class TimeLoop : public SceneTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TimeLoop, WindsBackOnlyBeyond100)
{
    const LoopCase &c = GetParam();
    seen.clear();
    muboSetRestFrame(restProbe);
    muboSetMovingFrame(movingProbe);
    muboLoop = c.loop;
    tarvSetLocalTime(c.before);
    muboDrawGeometry();
    // The frame itself is still drawn at the old time.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].time, c.before);
    EXPECT_EQ(seen[1].time, c.before);
    EXPECT_EQ(tarvGetLocalTime(), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Times, TimeLoop,
    ::testing::Values(LoopCase{"Exactly100Stays", 1, 100.0, 100.0}, LoopCase{"Beyond100Resets", 1, 100.04, 0.0},
                      LoopCase{"FarBeyondResets", 1, 1e6, 0.0}, LoopCase{"Below100Stays", 1, 99.9, 99.9},
                      LoopCase{"LoopOffNeverResets", 0, 100.04, 100.04}, LoopCase{"LoopOffFarBeyond", 0, 1e6, 1e6},
                      LoopCase{"NegativeNeverReset", 1, -250.0, -250.0}, LoopCase{"AnyNonZeroIsOn", -7, 101.0, 0.0}),
    [](const ::testing::TestParamInfo<LoopCase> &i) { return std::string(i.param.name); });

TEST_F(SceneTest, TimeLoopDoesNotAdvanceTime)
{
    muboLoop = 1;
    tarvSetLocalTime(3.0);
    muboDrawGeometry();
    muboDrawGeometry();
    EXPECT_EQ(tarvGetLocalTime(), 3.0);
}

void expectColour(const std::array<double, 4> &got, const std::array<double, 4> &want)
{
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "component " << i;
}

// The vertices a drawing function sends at a given speed, straight from tarv.
std::vector<scene::Vertex> drawnAt(muboDrawProc draw, double speed)
{
    glrec::clear();
    tarvSetSpeed(speed);
    draw();
    auto v = scene::vertices();
    glrec::clear();
    return v;
}

void expectSamePositions(const std::vector<scene::Vertex> &a, const std::vector<scene::Vertex> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i].pos, b[i].pos) << "vertex " << i;
}

TEST_F(SceneTest, DefaultRolesGroundRestsLatticeMoves)
{
    tarvSetLocalTime(4.0);
    muboSpeed = 0.5;
    muboDrawGeometry();
    const auto prims = scene::primitives();
    ASSERT_EQ(prims.size(), 2u + 432u);
    // Ground first: at rest, so its positions are its own table's.
    EXPECT_EQ(prims[0].v[0].pos, (std::array<double, 4>{-25, 0, 100, 1}));
    std::vector<scene::Vertex> all = scene::vertices();
    std::vector<scene::Vertex> ground(all.begin(), all.begin() + 22), lattice(all.begin() + 22, all.end());

    tarvLoadIdentity();
    tarvSetLocalTime(4.0);
    muboDrawObject(); // sets the object's material for the direct draws below
    expectSamePositions(ground, drawnAt(muboDrawWorld, 0.0));
    expectSamePositions(lattice, drawnAt(muboDrawLattice, 0.5));
    // And the lattice really moved: its first corner is not where it rests.
    EXPECT_NE(lattice[0].pos, drawnAt(muboDrawLattice, 0.0)[0].pos);
}

TEST_F(SceneTest, CallOrderOfOnePicture)
{
    muboDrawGeometry();
    const auto names = glrec::names();
    // Ground list and the ground's first strip, then the object list and lattice.
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "glCallList");
    EXPECT_EQ(names[1], "glBegin");
    const auto lists = glrec::named("glCallList");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].args[0], 2.0); // grass_mat = object_mat + 1
    EXPECT_EQ(lists[1].args[0], 1.0); // object_mat
    EXPECT_EQ(glrec::count("glBegin"), 434u);
    EXPECT_EQ(glrec::count("glEnd"), 434u);
    EXPECT_EQ(glrec::count("glVertex4dv"), 22u + 44064u);
}

// The program's switch of the frame at rest: object at speed 0, ground at
// the negated speed.
TEST_F(SceneTest, SwitchedRolesObjectRestsWorldMoves)
{
    muboSetRestFrame(muboDrawObject);
    muboSetMovingFrame(muboDrawWorld);
    muboSpeed = -0.5;
    tarvSetLocalTime(4.0);
    muboDrawGeometry();
    const auto lists = glrec::named("glCallList");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].args[0], 1.0); // object first now
    EXPECT_EQ(lists[1].args[0], 2.0);
    std::vector<scene::Vertex> all = scene::vertices();
    ASSERT_EQ(all.size(), 44064u + 22u);
    std::vector<scene::Vertex> lattice(all.begin(), all.begin() + 44064), ground(all.begin() + 44064, all.end());
    // The lattice at rest: its first corner where the table puts it.
    EXPECT_EQ(lattice[0].pos, (std::array<double, 4>{scene::f(-12.6f), 0, scene::f(12.6f), 1}));

    tarvLoadIdentity();
    tarvSetLocalTime(4.0);
    muboDrawWorld();
    expectSamePositions(ground, drawnAt(muboDrawWorld, -0.5));
    EXPECT_NE(ground[0].pos, (std::array<double, 4>{-25, 0, 100, 1}));
    // The object still carries the object's material: at rest its
    // (0.8, 0.5, 0.3) comes back as it is, and the specular (0.9, 0.6, 0.6),
    // hue 6, lies above the visible band and shows white.
    expectColour(lattice[0].mat[2], {0.8, 0.5, 0.3, 1.0});
    expectColour(lattice[0].mat[0], {1.0, 1.0, 1.0, 1.0});
}

TEST_F(SceneTest, SwitchingBackRestoresDefaultOrder)
{
    muboSetRestFrame(muboDrawObject);
    muboSetMovingFrame(muboDrawWorld);
    muboSetRestFrame(muboDrawWorld);
    muboSetMovingFrame(muboDrawObject);
    muboDrawGeometry();
    EXPECT_EQ(glrec::named("glCallList").at(0).args[0], 2.0);
}

TEST_F(SceneTest, SphereAsObjectTakesEffectNextFrame)
{
    muboDrawGeometry();
    EXPECT_EQ(glrec::count("glVertex4dv"), 22u + 44064u);
    glrec::clear();
    muboSetObject(muboDrawSphere);
    muboDrawGeometry();
    EXPECT_EQ(glrec::count("glVertex4dv"), 22u + 15360u);
    // Same object list and material as the lattice had.
    const auto lists = glrec::named("glCallList");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[1].args[0], 1.0);
    const auto v = scene::vertices();
    expectColour(v[22].mat[1], {0.8, 0.5, 0.3, 1.0}); // object_amb_diff at speed 0
    expectColour(v[22].mat[2], {0.8, 0.5, 0.3, 1.0});
    EXPECT_EQ(scene::primitives()[2].mode, GLenum(GL_POLYGON));
    // The sphere sends no texture coordinates: it carries the ground's last.
    for (std::size_t i = 22; i < v.size(); ++i) ASSERT_EQ(v[i].tex, (std::array<double, 2>{0, 4}));
}

TEST_F(SceneTest, ObjectSetsListAndMaterialBeforeGeometry)
{
    seen.clear();
    muboSetObject(restProbe);
    muboDrawObject();
    EXPECT_EQ(glrec::names(), (std::vector<std::string>{"glCallList"}));
    ASSERT_EQ(seen.size(), 1u);
    // tarvMaterialfv only stores: the colours show on the next vertex.
    glBegin(GL_POINTS);
    tarvVertex3f(0.0f, 0.0f, -5.0f);
    glEnd();
    const auto mats = glrec::named("glMaterialfv");
    ASSERT_EQ(mats.size(), 3u);
    for (const auto &m : mats) EXPECT_EQ(m.args[0], GL_FRONT_AND_BACK);
    const auto v = scene::vertices();
    expectColour(v[0].mat[0], {1.0, 1.0, 1.0, 1.0}); // (0.9, 0.6, 0.6): above the band at rest
    expectColour(v[0].mat[1], {0.8, 0.5, 0.3, 1.0});
    expectColour(v[0].mat[2], {0.8, 0.5, 0.3, 1.0});
}

// The detail reaches the lattice only.
TEST_F(SceneTest, DetailChangesOnlyTheLattice)
{
    muboSetDetail(10);
    muboDrawGeometry();
    const auto low = scene::vertices();
    glrec::clear();
    muboSetDetail(100);
    muboDrawGeometry();
    const auto high = scene::vertices();
    ASSERT_EQ(low.size(), 22u + 9504u);
    ASSERT_EQ(high.size(), 22u + 87264u);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(low[i].pos, high[i].pos);

    muboSetObject(muboDrawSphere);
    glrec::clear();
    muboSetDetail(10);
    muboDrawGeometry();
    const auto sphereLow = glrec::calls();
    glrec::clear();
    muboSetDetail(100);
    muboDrawGeometry();
    const auto &sphereHigh = glrec::calls();
    ASSERT_EQ(sphereLow.size(), sphereHigh.size());
    for (std::size_t i = 0; i < sphereLow.size(); ++i) {
        ASSERT_EQ(sphereLow[i].name, sphereHigh[i].name);
        ASSERT_EQ(sphereLow[i].args, sphereHigh[i].args);
    }
}

TEST_F(SceneTest, FreeTexturesReleasesBothAndIgnoresNull)
{
    muboSetTexture(0, std::calloc(128 * 128 * 3, 1));
    muboSetTexture(1, std::calloc(128 * 128 * 3, 1));
    muboFreeTextures(); // AddressSanitizer would report a wrong release
    muboSetTexture(0, nullptr);
    muboSetTexture(1, std::calloc(128 * 128 * 3, 1));
    muboFreeTextures();
    muboSetTexture(1, nullptr);
    muboFreeTextures();
    EXPECT_TRUE(glrec::calls().empty());
}

// An object function that emits one vertex off the observer, so that the
// colours the renderer set before calling it reach OpenGL.
void oneVertex()
{
    glBegin(GL_POINTS);
    tarvVertex3f(0.0f, 0.0f, -10.0f);
    glEnd();
}

TEST_F(SceneTest, ObjectMaterialIsWhatTheObjectIsDrawnIn)
{
    float specular[4], ambDiff[4];
    muboGetObjectMaterial(specular, ambDiff);
    // At speed 0 the three colours of tarv pass their own values: those of
    // a drawing in muboGetObjectMaterial's colours must equal the object's.
    const GLfloat black[4] = {0, 0, 0, 1};
    tarvSetSpeed(0.0);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, black);
    muboSetObject(oneVertex);
    glrec::clear();
    muboDrawObject();
    const auto objectColours = scene::vertices().at(0).mat;
    glrec::clear();
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ambDiff);
    oneVertex();
    EXPECT_EQ(scene::vertices().at(0).mat, objectColours);
    muboSetObject(muboDrawLattice);
}

} // namespace
