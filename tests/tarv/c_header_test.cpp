// tarv.h used from C: the C translation unit c_header_check.c makes a few
// calls; here we check they reached the library and OpenGL as from C++.
#include "c_header_check.h"
#include "tarv_test_support.h"

namespace {

TEST(TarvCHeader, CallsFromCReachTheLibrary)
{
    glrec::start();
    const double r = tarv_c_header_check();
    // VertexTime(3, 4, 0) = 0 + 2*invGamma - 5, plus speed 0.5 and time 2
    EXPECT_NEAR(r, 2 * std::sqrt(0.75) - 5 + 0.5 + 2.0, 1e-12);
    EXPECT_EQ(glrec::names(), (std::vector<std::string>{"glNormal3dv", "glMaterialfv", "glMaterialfv",
                                                        "glMaterialfv", "glVertex4dv", "glMaterialfv",
                                                        "glMaterialfv", "glMaterialfv", "glVertex4dv"}));
    auto v = glrec::named("glVertex4dv");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_NEAR(v[0].args[2], -15.320508, 1e-6);
    EXPECT_NEAR(v[1].args[2], 5.822781, 1e-6);
}

} // namespace
