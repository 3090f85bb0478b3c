// The ship through its updates: movement and bounds, slowing while firing, the laser's start delay,
// the loss of a ship and the flight in of the next with its protection (also across the wrap of
// the 16-bit update count), bombs with their blasts and flash, hyper mode and the level-up banner.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player_fixture.h"

namespace {

struct MoveCase {
  const char* name;
  float startX, startY;
  int pad;
  int updates;
  float endX, endY;
};

class ShipMoveTest : public PlayerTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ShipMoveTest, MovesWithinTheScreen) {
  const MoveCase& c = GetParam();
  player.Ship().x = c.startX;
  player.Ship().y = c.startY;
  Updates(c.updates, c.pad);
  EXPECT_NEAR(player.Ship().x, c.endX, 1e-3) << c.name;
  EXPECT_NEAR(player.Ship().y, c.endY, 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShipMoveTest,
    ::testing::Values(
        MoveCase{"right edge reached exactly", 603, 200, kPadRight, 1, 608, 200},
        MoveCase{"right edge clamps", 607, 200, kPadRight, 1, 608, 200},
        MoveCase{"long push right stops at 608", 0, 200, kPadRight, 200, 608, 200},
        MoveCase{"bottom edge clamps", 0, 445, kPadDown, 1, 0, 448},
        MoveCase{"long push down stops at 448", 0, 200, kPadDown, 100, 0, 448},
        MoveCase{"left edge clamps", 3, 200, kPadLeft, 1, 0, 200},
        MoveCase{"top edge clamps", 0, 2, kPadUp, 1, 0, 0},
        MoveCase{"opposites cancel", 100, 100, kPadUp | kPadDown | kPadLeft | kPadRight, 3, 100,
                 100},
        MoveCase{"diagonal not slowed", 100, 100, kPadRight | kPadDown, 2, 110, 110},
        MoveCase{"laser held slows to 4", 100, 100, kPadRight | 0x10, 2, 108, 100},
        MoveCase{"ripple held slows to 4", 100, 100, kPadLeft | 0x20, 2, 92, 100},
        MoveCase{"both held slow to 4", 100, 100, kPadUp | 0x30, 2, 100, 92}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(PlayerTest, ResetStartsAtTheLeftEdgeUnderControlAndUnprotected) {
  const MoverRecord& ship = player.Ship();
  EXPECT_EQ(player.shipParts.size(), 3u);
  EXPECT_EQ(ship.x, 0);
  EXPECT_EQ(ship.y, 200);
  EXPECT_EQ(ship.hitClass, 1);
  EXPECT_EQ(player.lives, 5);
  EXPECT_EQ(player.bombs, 3);
  EXPECT_EQ(player.pickupLabel, 2);
  EXPECT_FALSE(player.invincible);
  EXPECT_FALSE(player.entering);
  // The sight and the zone are placed in front of the ship at the end of the first update.
  Update();
  auto part = player.shipParts.begin();
  ++part;
  EXPECT_EQ(part->lockState, kRoleLockSight);
  EXPECT_EQ(part->x, 320);
  EXPECT_EQ(part->y, 184);
  ++part;
  EXPECT_EQ(part->lockState, kRoleMadRayZone);
  EXPECT_EQ(part->x, 152);
  EXPECT_EQ(part->y, 130);
}

TEST_F(PlayerTest, BothButtonsFireOnlyLasersEveryFourthUpdate) {
  Updates(12, kLaser | kRipple);
  EXPECT_EQ(player.shots.size(), 3u);
  for (const MoverRecord& shot : player.shots) EXPECT_EQ(shot.width + shot.height, 64);
  EXPECT_EQ(TimesPlayed(11), 3);
  EXPECT_EQ(TimesPlayed(12), 0);
}

TEST_F(PlayerTest, LaserWaitsOutTheFirstHundredMillisecondsRippleDoesNot) {
  session.millis = 100;  // exactly 100 ms after the scene began: not yet
  Update(kLaser);
  EXPECT_TRUE(player.shots.empty());
  Update(kRipple);
  EXPECT_EQ(player.shots.size(), 1u);
  EXPECT_EQ(TimesPlayed(12), 1);

  player.shots.clear();
  player.shotCooldown = 0;
  session.millis = 101;
  Update(kLaser);
  EXPECT_EQ(player.shots.size(), 1u);
}

// After a loss in the update whose count is lossCount, the next ship flies in for 78 updates and is
// protected until 250 updates after the loss, whatever the wrap of the 16-bit count.
class ShipLossTest : public PlayerTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(ShipLossTest, NextShipFliesInAndStaysProtectedFor250Updates) {
  player.updateCount = GetParam();
  player.Ship().x = 300;
  player.Ship().y = 100;
  player.Ship().life = 0;
  Update(kRight | kLaser | kBomb);
  EXPECT_EQ(player.lives, 4);
  ASSERT_EQ(EffectsOfKind(1), 1);
  EXPECT_EQ(effects.effects.back().x, 228);
  EXPECT_EQ(effects.effects.back().y, 20);
  const MoverRecord& ship = player.Ship();
  EXPECT_EQ(ship.life, 1);
  EXPECT_EQ(ship.x, -108);
  EXPECT_EQ(ship.y, 200);
  EXPECT_TRUE(player.entering);
  EXPECT_EQ(ship.hitClass, 3) << "protected from the update of the loss on";

  // Flying in: the pad is ignored, nothing fires, no bomb is set off.
  Updates(78, kRight | kDown | kLaser | kBomb);
  EXPECT_NEAR(ship.x, 48, 1e-3);
  EXPECT_EQ(ship.y, 200);
  EXPECT_TRUE(player.shots.empty());
  EXPECT_EQ(player.bombs, 3);
  EXPECT_TRUE(player.entering);
  Update(kRight);
  EXPECT_FALSE(player.entering);
  EXPECT_NEAR(ship.x, 48, 1e-3) << "the update that returns control does not move";
  Update(kRight);
  EXPECT_NEAR(ship.x, 53, 1e-3);

  Updates(249 - 80);
  EXPECT_TRUE(player.invincible);
  EXPECT_EQ(ship.hitClass, 3);
  Update();
  EXPECT_FALSE(player.invincible) << "250 updates after the loss";
  EXPECT_EQ(ship.hitClass, 1);
}

INSTANTIATE_TEST_SUITE_P(UpdateCounts, ShipLossTest,
                         ::testing::Values(int16_t{0}, int16_t{32700}, int16_t{32767},
                                           int16_t{-32768}, int16_t{32767 - 249}));

TEST_F(PlayerTest, ProtectionOverlayDrawnAtTheNewPositionInAlpha) {
  player.Ship().life = 0;
  Update();
  session.Clear();
  Update();
  const auto overlay = DrawsOf(player.shipImages, 1);
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0].args[0], -106);  // moved by 2 before it is drawn
  EXPECT_EQ(overlay[0].blendMode, 1);
  EXPECT_EQ(overlay[0].blendParam, 128);
  const auto ship = DrawsOf(player.shipImages, 0);
  ASSERT_EQ(ship.size(), 1u);
  EXPECT_EQ(ship[0].args[0], -108);  // the ship at the previous update's position
}

TEST_F(PlayerTest, LastShipLostEndsWithTheShipDestroyed) {
  player.lives = 0;
  player.Ship().life = 0;
  Update(kRight);
  EXPECT_EQ(player.lives, -1);
  EXPECT_EQ(player.Ship().life, 0);
  EXPECT_EQ(EffectsOfKind(1), 1);
  EXPECT_TRUE(DrawsOf(player.shipImages, 0).empty());
}

TEST_F(PlayerTest, GodModeShipIsNeverHarmed) {
  player.godMode = true;
  player.ResetPlayer();
  EXPECT_EQ(player.Ship().hitClass, 3);
  Update(kBomb);
  Updates(300);
  EXPECT_EQ(player.Ship().hitClass, 3);
  EXPECT_EQ(player.lives, 5);
}

TEST_F(PlayerTest, BombRuns201UpdatesWithItsFlashAndBlasts) {
  Update(kBomb);
  EXPECT_TRUE(player.bombActive);
  EXPECT_EQ(player.bombs, 2);
  EXPECT_TRUE(player.invincible);
  std::vector<int16_t> flash{player.bombFlash};
  for (int i = 1; i < 201; ++i) {
    EXPECT_TRUE(player.bombActive) << i;
    Update(kBomb);  // held: no second bomb while one runs
    flash.push_back(player.bombFlash);
  }
  EXPECT_FALSE(player.bombActive);
  EXPECT_EQ(player.bombs, 2);
  for (int t = 0; t <= 200; ++t) {
    const int expected = t < 16 ? 6 * (t + 1) : (t < 184 ? 96 : std::max(0, 96 - 6 * (t - 183)));
    EXPECT_EQ(flash[static_cast<size_t>(t)], expected) << "bombTimer " << t;
  }
  // A blast every second frame (frames 0 to 199), on a 40-pixel grid.
  EXPECT_EQ(EffectsOfKind(6), 100);
  for (const MoverRecord& blast : effects.effects) {
    if (blast.timer != 6) continue;
    EXPECT_EQ(std::fmod(blast.x, 40.0f), 0);
    EXPECT_EQ(std::fmod(blast.y, 40.0f), 0);
    EXPECT_LE(blast.x, 480);
    EXPECT_LE(blast.y, 360);
  }
  // Held on, the button sets off the next bomb once this one is over.
  Update(kBomb);
  EXPECT_TRUE(player.bombActive);
  EXPECT_EQ(player.bombs, 1);
}

TEST_F(PlayerTest, BombTakesBothDrawsEveryUpdateXBeforeY) {
  SeedRandom(77);
  std::array<std::array<int, 2>, 3> draws{};
  for (auto& pair : draws) {
    pair[0] = RandomUpTo(12) * 40;
    pair[1] = RandomUpTo(9) * 40;
  }
  SeedRandom(77);
  Updates(3, kBomb);  // frames 0 and 2 spawn blasts; frame 1 draws too, but spawns none
  ASSERT_EQ(EffectsOfKind(6), 2);
  EXPECT_EQ(effects.effects.front().x, draws[0][0]);
  EXPECT_EQ(effects.effects.front().y, draws[0][1]);
  EXPECT_EQ(effects.effects.back().x, draws[2][0]);
  EXPECT_EQ(effects.effects.back().y, draws[2][1]);
}

TEST_F(PlayerTest, BombDuringProtectionRestartsIt) {
  player.Ship().life = 0;
  Update();
  Updates(200);
  EXPECT_TRUE(player.invincible);
  Update(kBomb);  // 201 updates after the loss: the protection starts again from here
  Updates(249);
  EXPECT_TRUE(player.invincible);
  EXPECT_EQ(player.Ship().hitClass, 3);
  Update();
  EXPECT_FALSE(player.invincible);
}

TEST_F(PlayerTest, FullGaugeStartsHyperModeNotABomb) {
  player.gauge = 1000;
  Update(kBomb);
  EXPECT_TRUE(player.hyperActive);
  EXPECT_FALSE(player.bombActive);
  EXPECT_EQ(player.bombs, 3);
  EXPECT_EQ(player.gauge, 996);
  EXPECT_TRUE(player.invincible);
  EXPECT_EQ(player.Ship().hitClass, 3);
  EXPECT_EQ(TimesPlayed(18), 1);
  ASSERT_EQ(player.shots.size(), 1u);
  EXPECT_EQ(player.shots.front().width, 192);  // a mad ray, fired at once
  EXPECT_EQ(TimesPlayed(11), 1);
}

TEST_F(PlayerTest, HyperModeDrainsTheGaugeThenFadesItsGlow) {
  player.gauge = 1000;
  Update(kBomb);
  Update(kBomb | kRight);
  EXPECT_NEAR(player.moveSpeed, 3, 1e-3);
  for (int i = 2; i < 250; ++i) Update(kBomb);  // every update fires a mad ray; never a bomb
  EXPECT_EQ(player.gauge, 0);
  EXPECT_EQ(player.hyperGlow, 240);
  EXPECT_EQ(player.bombs, 3);
  EXPECT_EQ(TimesPlayed(11), 250);
  Updates(15);
  EXPECT_TRUE(player.hyperActive) << "the mad ray stays while the glow fades";
  EXPECT_EQ(player.hyperGlow, 15);
  Update(kBomb);
  EXPECT_EQ(player.hyperGlow, 0);
  EXPECT_FALSE(player.hyperActive);
  EXPECT_EQ(TimesPlayed(11), 250) << "hyper mode ended before the mad-ray step";
  EXPECT_FALSE(player.bombActive) << "the update that ends hyper mode sets off no bomb";
  Update(kBomb);
  EXPECT_TRUE(player.bombActive);
}

TEST_F(PlayerTest, HyperGlowRisesBy15To255) {
  player.gauge = 1000;
  Update(kBomb);
  EXPECT_EQ(player.hyperGlow, 15);
  Updates(16);
  EXPECT_EQ(player.hyperGlow, 255);
  Update();
  EXPECT_EQ(player.hyperGlow, 255);
}

TEST_F(PlayerTest, LevelUpBannersShowOnceEachAndChainUp) {
  player.power = 3000;  // reached before the first banner is over: the second follows it
  std::vector<int> bannerShown;
  for (int i = 0; i < 130; ++i) {
    session.Clear();
    Update();
    bannerShown.push_back(DrawsOf(player.shipImages, 2).size() ? 2
                          : DrawsOf(player.shipImages, 3).size() ? 3
                                                                  : 0);
  }
  EXPECT_EQ(bannerShown[0], 2);
  EXPECT_EQ(bannerShown[40], 2);
  EXPECT_EQ(bannerShown[41], 3);
  EXPECT_EQ(bannerShown[80], 3);
  EXPECT_EQ(bannerShown[81], 0);
  EXPECT_EQ(player.levelUpTimer, 81) << "rests until power reaches 5000";
  player.power = 5000;
  session.Clear();
  Update();
  const auto third = DrawsOf(player.shipImages, 4);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].args[0], -66);
  EXPECT_EQ(third[0].args[1], 200 - (2 + 20));  // the third banner's clock starts at 81
  EXPECT_EQ(third[0].blendMode, 3) << "timer 81 is a multiple of 3: subtractive";
  EXPECT_EQ(TimesPlayed(8), 1);
}

TEST_F(PlayerTest, PickupLabelRisesFor40UpdatesAndAPickupDuringItOnlySwitchesIt) {
  player.pickupLabel = 1;
  Update();
  auto bombLabel = DrawsOf(player.shipImages, 5);
  ASSERT_EQ(bombLabel.size(), 1u);
  EXPECT_EQ(bombLabel[0].args[0], -6);
  EXPECT_EQ(bombLabel[0].args[1], 200);  // 2 x 40 - 80 above the ship's top
  EXPECT_EQ(TimesPlayed(8), 1);
  Updates(9);
  player.pickupLabel = 0;
  session.Clear();
  Update();
  EXPECT_EQ(DrawsOf(player.shipImages, 6).size(), 1u);
  EXPECT_EQ(TimesPlayed(8), 0) << "not restarted";
  Updates(29);
  EXPECT_EQ(player.labelTimer, 0);
  EXPECT_EQ(player.pickupLabel, 2);
}

}  // namespace
