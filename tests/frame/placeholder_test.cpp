/*
 * Checks that the test program links and that frameCounter starts at zero.
 */
#include <gtest/gtest.h>

#include "frame/game_frame.h"

TEST(Skeleton, Links) { EXPECT_EQ(frameCounter, 0u); }
