// muboInit: the thirteen steps in order, the two texture lists' contents
// (an image only for a buffer that was set), and tarv's start state.
#include "scene_log.h"

#include <GL/glu.h>

#include <cstdlib>

using scene::f;

namespace {

struct Expected {
    std::string name;
    std::vector<double> args;
    const void *ptr = nullptr;
};

std::vector<Expected> expectedInit(const void *object, const void *ground)
{
    std::vector<Expected> e;
    e.push_back({"glGetString", {GL_VERSION}}); // the context guard
    e.push_back({"glGenLists", {2}});
    const void *images[2] = {object, ground};
    const double shininess[2] = {50.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        e.push_back({"glNewList", {double(1 + i), GL_COMPILE}});
        if (images[i])
            e.push_back({"gluBuild2DMipmaps",
                         {GL_TEXTURE_2D, 3, 128, 128, GL_RGB, GL_UNSIGNED_BYTE}, images[i]});
        e.push_back({"glMaterialfv", {GL_FRONT_AND_BACK, GL_SHININESS, shininess[i]}});
        e.push_back({"glEndList", {}});
    }
    e.push_back({"glLightfv", {GL_LIGHT0, GL_POSITION, 0, 0, 0, 1}});
    e.push_back({"glLightModeli", {GL_LIGHT_MODEL_LOCAL_VIEWER, 1}});
    e.push_back({"glLightModelfv", {GL_LIGHT_MODEL_AMBIENT, f(0.6f), f(0.6f), f(0.6f), 1}});
    e.push_back({"glHint", {GL_FOG_HINT, GL_FASTEST}});
    e.push_back({"glFogf", {GL_FOG_MODE, GL_EXP}});
    e.push_back({"glFogf", {GL_FOG_DENSITY, f(0.04f)}});
    e.push_back({"glFogfv", {GL_FOG_COLOR, f(0.6f), f(0.6f), f(0.6f), 1}});
    e.push_back({"glEnable", {GL_LIGHTING}});
    e.push_back({"glEnable", {GL_LIGHT0}});
    e.push_back({"glTexParameterf", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}});
    e.push_back({"glTexParameterf", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST}});
    e.push_back({"glTexParameterf", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT}});
    e.push_back({"glTexParameterf", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT}});
    e.push_back({"glTexEnvf", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE}});
    e.push_back({"glEnable", {GL_DEPTH_TEST}});
    return e;
}

unsigned char imageA[128 * 128 * 3], imageB[128 * 128 * 3];

struct InitCase {
    const char *name;
    void *object;
    void *ground;
};

class MuboInit : public ::testing::TestWithParam<InitCase> {
protected:
    void TearDown() override { glrec::stop(); }
};

TEST_P(MuboInit, CallSequence)
{
    const InitCase &c = GetParam();
    glrec::setGetString("1.1 glrec");
    glrec::start();
    muboSetTexture(0, c.object);
    muboSetTexture(1, c.ground);
    muboInit();
    const std::vector<Expected> want = expectedInit(c.object, c.ground);
    const std::vector<glrec::Call> &got = glrec::calls();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i) + ": " + want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].args, want[i].args);
        EXPECT_EQ(got[i].ptr, want[i].ptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Textures, MuboInit,
    ::testing::Values(InitCase{"BothImages", imageA, imageB}, InitCase{"ObjectImageNull", nullptr, imageB},
                      InitCase{"GroundImageNull", imageA, nullptr}, InitCase{"BothNull", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<InitCase> &i) { return std::string(i.param.name); });

// Without a current context GLU's mipmap builder would crash, so no image is
// compiled; the lists still get their shininess.
TEST(MuboInitWithoutContext, CompilesNoImage)
{
    glrec::setGetString(nullptr); // the real libGL: no context is current here
    glrec::start();
    muboSetTexture(0, imageA);
    muboSetTexture(1, imageB);
    muboInit();
    EXPECT_EQ(glrec::count("gluBuild2DMipmaps"), 0u);
    EXPECT_EQ(glrec::count("glNewList"), 2u);
    EXPECT_EQ(glrec::named("glMaterialfv").size(), 2u);
    glrec::stop();
    glrec::setGetString("1.1 glrec");
}

TEST(MuboInitState, LibraryStartState)
{
    glrec::setGetString("1.1 glrec");
    glrec::start();
    tarvSetSpeed(0.7);
    tarvSetLocalTime(42.0);
    tarvSetDoppler(0); // wide band
    muboInit();
    EXPECT_EQ(tarvGetSpeed(), 0.0);
    EXPECT_EQ(tarvGetLocalTime(), 0.0);

    // The band is seen in the colours: muboInit's band gives the same colours
    // as tarvSetDoppler(1), and they differ from the wide band's.
    auto colours = [] {
        glrec::clear();
        static const GLfloat red[4] = {0.9f, 0.2f, 0.1f, 1.0f};
        tarvLoadIdentity();
        tarvSetSpeed(0.3);
        tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, red);
        tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, red);
        tarvVertex3f(0.0f, 0.0f, -10.0f);
        return glrec::named("glMaterialfv");
    };
    const auto afterInit = colours();
    tarvSetDoppler(0);
    const auto wide = colours();
    tarvSetDoppler(1);
    const auto narrow = colours();
    ASSERT_EQ(afterInit.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(afterInit[i].args, narrow[i].args);
        EXPECT_NE(afterInit[i].args, wide[i].args);
    }
    glrec::stop();
}

// The lists hold the images: a buffer handed over afterwards is never read.
TEST(MuboInitState, TextureAfterInitChangesNothing)
{
    scene::initScene(imageA, imageB);
    muboSetTexture(0, imageB);
    muboDrawGeometry();
    EXPECT_EQ(glrec::count("gluBuild2DMipmaps"), 0u);
    const auto lists = glrec::named("glCallList");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].args[0], 2.0); // ground, then object
    EXPECT_EQ(lists[1].args[0], 1.0);
    glrec::stop();
}

// A second start-up starts clean: whatever roles, detail, speed and loop a
// previous run left, muboInit brings back the lattice at detail 50 moving at
// speed 0 past the ground at rest.
TEST(MuboInitState, SecondInitRestoresTheStartState)
{
    scene::initScene(imageA, imageB);
    muboSetObject(muboDrawSphere);
    muboSetDetail(10);
    muboSetRestFrame(muboDrawObject);
    muboSetMovingFrame(muboDrawWorld);
    muboSpeed = 0.6;
    muboLoop = 1;
    glrec::stop();

    glrec::setGetString("1.1 glrec");
    glrec::start();
    muboInit();
    EXPECT_EQ(muboSpeed, 0.0);
    EXPECT_EQ(muboLoop, 0);
    glrec::clear();
    tarvSetLocalTime(150.0);
    muboDrawGeometry();
    EXPECT_EQ(tarvGetLocalTime(), 150.0) << "the time loop is still on";
    // Ground (22 vertices) first, then the lattice at detail 50.
    EXPECT_EQ(glrec::count("glVertex4dv"), 22u + 864u * 51u);
    const auto lists = glrec::named("glCallList");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].args[0], lists[1].args[0] + 1.0) << "the ground is no longer the rest frame";
    glrec::stop();
}

// Released buffers leave nothing behind: a second release frees nothing
// twice (AddressSanitizer stops a double free), and a later start-up
// compiles no image from freed memory.
TEST(MuboFreeTextures, LeavesNothingDangling)
{
    muboSetTexture(0, std::calloc(128 * 128 * 3, 1));
    muboSetTexture(1, std::calloc(128 * 128 * 3, 1));
    muboFreeTextures();
    muboFreeTextures();
    glrec::setGetString("1.1 glrec");
    glrec::start();
    muboInit();
    EXPECT_EQ(glrec::count("gluBuild2DMipmaps"), 0u);
    EXPECT_EQ(glrec::count("glNewList"), 2u);
    glrec::stop();
}

} // namespace
