// Speed scaling: a speed per sixtieth of a second as a distance per measured frame, in steps of 0.1.
#include <gtest/gtest.h>

#include "frame/game_frame.h"

namespace {

struct ScaleCase {
  float frameMillis;
  float speed;
  float expected;
};

class ScaleSpeedTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleSpeedTest, TruncatesToTenthsAndScalesByFramePeriod) {
  const ScaleCase c = GetParam();
  BuildSpeedScaleTable(c.frameMillis);
  EXPECT_NEAR(ScaleSpeed(c.speed), c.expected, 1e-4) << "speed " << c.speed;
}

INSTANTIATE_TEST_SUITE_P(
    Displays, ScaleSpeedTest,
    testing::Values(ScaleCase{16.67f, 2.37f, 2.3f}, ScaleCase{16.67f, -2.37f, -2.3f},
                    ScaleCase{16.67f, 0.05f, 0.0f}, ScaleCase{16.67f, 12.0f, 12.0f},
                    ScaleCase{16.67f, 99.9f, 99.9f},
                    // A 120 Hz display halves every distance.
                    ScaleCase{8.335f, 2.37f, 1.15f}, ScaleCase{8.335f, -12.0f, -6.0f},
                    ScaleCase{8.335f, 0.05f, 0.0f}));

TEST(ScaleSpeed, EntryZeroStaysZeroAndOutOfRangeNeverReadsPastTheTable) {
  BuildSpeedScaleTable(16.67f);
  EXPECT_EQ(ScaleSpeed(0), 0);
  // Callers stay below 100; anything beyond must still be a table value, not a stray read.
  EXPECT_NEAR(ScaleSpeed(150.0f), 99.9f, 1e-3);
  EXPECT_NEAR(ScaleSpeed(-150.0f), -99.9f, 1e-3);
}

}  // namespace
