// The angles of play, pinned to the bit: atan2, sine and cosine for headings and aims of the
// kind play computes. Each float result here is the correctly rounded one; many are where a C
// library's own function gives another (glibc 2.36's atan2f, sinf or cosf), so a switch back to
// the C library, or any change to the game's functions, fails here rather than in a replay.
#include "movers/play_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
uint64_t Bits(double v) { return std::bit_cast<uint64_t>(v); }

TEST(PlayMath, Atan2OfFloatsIsPinned) {
  struct Case {
    float y, x;
    uint32_t bits;
  };
  // Velocities in tenths, whole-pixel differences and positions in tenths of a pixel.
  const Case cases[] = {
      {-25.0f, 40.0f, 0xbf0f005du},  {30.0f, -7.0f, 0x3fe66753u},
      {7.0f, 0.0f, 0x3fc90fdbu},     {-3.0f, -3.0f, 0xc016cbe4u},
      {12.0f, 5.0f, 0x3f968757u},    {-320.0f, -314.0f, 0xc01630d7u},
      {-236.0f, 95.0f, 0xbf9813abu}, {-151.0f, 142.0f, 0xbf50ec46u},
      {-63.0f, 241.0f, 0xbe82e9adu}, {45.0f, 114.0f, 0x3ec07df4u},
      {136.0f, 192.0f, 0x3f1dc5a3u}, {221.0f, -14.0f, 0x3fd128e3u},
      {306.0f, -59.0f, 0x3fe17147u}, {-150.0f, -149.7f, 0xc016bb7du},
      {-96.9f, 128.1f, 0xbf25c9c7u}, {77.4f, -136.8f, 0x40281bfbu},
      {0.1f, -72.3f, 0x4048f931u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(playmath::Atan2(c.y, c.x)), c.bits) << "atan2(" << c.y << ", " << c.x << ")";
  }
}

TEST(PlayMath, SinAndCosOfFloatsArePinned) {
  struct Case {
    float x;
    uint32_t bits;
  };
  // Headings, headings plus or minus the quarter turn of 1.57, and one far out.
  const Case sines[] = {
      {0.0008061348f, 0x3a5352c8u}, {0.1754997f, 0x3e32ca63u},   {0.24744724f, 0x3e7aceddu},
      {2.9135866f, 0x3e6775e1u},    {-0.20805728f, 0xbe538453u}, {1.57f, 0x3f7ffffbu},
      {-1.57f, 0xbf7ffffbu},        {3.1415927f, 0xb3bbbd2eu},   {4.71f, 0xbf7fffd0u},
      {-4.71f, 0x3f7fffd0u},        {0.0003f, 0x399d4952u},      {1e6f, 0xbeb33259u},
  };
  const Case cosines[] = {
      {0.007071669f, 0x3f7ffe5cu}, {1.0184745f, 0x3f065077u}, {1.446713f, 0x3dfd789au},
      {2.1242378f, 0xbf068ee8u},   {5.400162f, 0x3f228372u},  {1.57f, 0x3a50bd10u},
      {-1.57f, 0x3a50bd10u},       {3.1415927f, 0xbf800000u}, {4.71f, 0xbb1c8fc3u},
      {-4.71f, 0xbb1c8fc3u},       {1e6f, 0x3f6fcefdu},
  };
  for (const Case& c : sines) EXPECT_EQ(Bits(playmath::Sin(c.x)), c.bits) << "sin(" << c.x << ")";
  for (const Case& c : cosines) {
    EXPECT_EQ(Bits(playmath::Cos(c.x)), c.bits) << "cos(" << c.x << ")";
  }
}

// The laser's heading, 1000 atan2(vy, vx) in double for velocities in tenths: within two units in
// the last place of the exact angle, and pinned as they are.
TEST(PlayMath, Atan2OfDoublesIsPinned) {
  struct Case {
    double y, x;
    uint64_t bits;
  };
  const Case cases[] = {
      {0, 100, 0x0000000000000000u},  {-8, 56, 0xbfc229aec47638dbu},
      {-16, 88, 0xbfc7057081d704e5u}, {-20, 128, 0xbfc3d6eee8c6626du},
      {8, 48, 0x3fc52397843c9addu},   {16, 80, 0x3fc94441f8f7260bu},
      {20, 108, 0x3fc7702cddd7d573u}, {-3, -3, 0xc002d97c7f3321d2u},
      {250, -7, 0x3ff994a3c9b9df1bu}, {-1, -1000, 0xc0091fef0a9542eau},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(playmath::Atan2(c.y, c.x)), c.bits) << "atan2(" << c.y << ", " << c.x << ")";
  }
}

TEST(PlayMath, ZerosInfinitiesAndNanFollowTheCStandard) {
  const float inf = std::numeric_limits<float>::infinity();
  const float pi = 3.14159265f, halfPi = 1.57079633f, quarterPi = 0.785398163f;
  struct Case {
    float y, x, expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f},    {-0.0f, 0.0f, -0.0f},       {0.0f, -0.0f, pi},
      {-0.0f, -0.0f, -pi},   {0.0f, -5.0f, pi},          {-0.0f, -5.0f, -pi},
      {1.0f, 0.0f, halfPi},  {1.0f, -0.0f, halfPi},      {-1.0f, -0.0f, -halfPi},
      {inf, inf, quarterPi}, {inf, -inf, 2.35619449f}, {-inf, 2.0f, -halfPi},
      {2.0f, inf, 0.0f},     {-2.0f, -inf, -pi},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bits(playmath::Atan2(c.y, c.x)), Bits(c.expected))
        << "atan2(" << c.y << ", " << c.x << ")";
  }
  EXPECT_TRUE(std::isnan(playmath::Atan2(std::nanf(""), 1.0f)));
  EXPECT_TRUE(std::isnan(playmath::Atan2(1.0f, std::nanf(""))));
  EXPECT_EQ(Bits(playmath::Sin(-0.0f)), Bits(-0.0f));
  EXPECT_EQ(Bits(playmath::Cos(-0.0f)), Bits(1.0f));
  EXPECT_TRUE(std::isnan(playmath::Sin(inf)));
  EXPECT_TRUE(std::isnan(playmath::Cos(-inf)));
}

}  // namespace
