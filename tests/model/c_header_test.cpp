// The header compiled from C (c_header.c) names every function.
#include <gtest/gtest.h>

extern "C" int modelCHeaderFunctionCount(void);

TEST(ModelCHeader, EveryFunctionIsReachableFromC) { EXPECT_EQ(modelCHeaderFunctionCount(), 13); }
