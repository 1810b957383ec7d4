#include "gl_recorder.h"
#include "tarv.h"
#include <gtest/gtest.h>
TEST(Smoke, WorkedExample) {
  glrec::start();
  tarvSetSpeed(0.5); tarvSetLocalTime(2); tarvLoadIdentity();
  tarvVertex3d(0,0,-10);
  auto v = glrec::named("glVertex4dv");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NEAR(v[0].args[2], -15.320508, 1e-6);
  EXPECT_EQ(glrec::count("glMaterialfv"), 3u);
}
