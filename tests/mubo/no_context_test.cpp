// Every entry point called while no OpenGL context is current, through the
// real libGL (whose calls then do nothing): none may crash or corrupt the
// state, including muboInit with both images set, where GLU alone would
// crash. Runs without the recorder.
#include "mubo.h"
#include "tarv.h"

#include <gtest/gtest.h>

#include <cstdlib>

extern "C" int muboCClientDraws(void);

namespace {

TEST(NoContext, ResizeAndDrawBeforeInit)
{
    muboResize(640, 480);
    muboResize(640, 0);
    muboResize(0, 0);
    tarvLoadIdentity();
    muboSpeed = 0.5;
    muboDrawGeometry();
    muboDrawObject();
    muboDrawWorld();
    muboDrawSphere();
    EXPECT_EQ(tarvGetSpeed(), 0.5);
}

TEST(NoContext, InitWithImagesThenDrawAndFree)
{
    muboSetTexture(0, std::calloc(128 * 128 * 3, 1));
    muboSetTexture(1, std::calloc(128 * 128 * 3, 1));
    tarvSetSpeed(0.3);
    muboInit();
    EXPECT_EQ(tarvGetSpeed(), 0.0);
    EXPECT_EQ(tarvGetLocalTime(), 0.0);
    muboResize(800, 600);
    tarvLoadIdentity();
    muboLoop = 1;
    tarvSetLocalTime(150.0);
    muboDrawGeometry();
    EXPECT_EQ(tarvGetLocalTime(), 0.0);
    muboFreeTextures();
}

TEST(NoContext, HeaderWorksFromC) { EXPECT_TRUE(muboCClientDraws()); }

} // namespace
