// The collision pass and its pairwise test: hitter and target classes, the homing shot's special
// cases, locked enemies, lock attempts by the sight, kills with score, gauge and debris, the ship
// against enemy shots, bodies and dasher blasts (and god mode), and item pick-ups.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "enemies/enemies_fixture.h"

namespace {

// Pins down what one overlap of hit boxes does to both sides, through two entry points: TestHit on
// two hand-built records, and CheckCollisions over the lists the game itself holds. SetUp rebuilds
// the player state for each test, and the helpers supply records whose last Box argument is the
// hit class that decides how they answer a hit. The table tests reuse one game object, so each
// loop resets whatever its expectations read. A hit box is centred on its sprite: a 32-pixel enemy
// at x 100 with a 24-pixel box covers 104 to 128.
class CollisionsTest : public EnemiesTest {
 protected:
  void SetUp() override {
    EnemiesTest::SetUp();
    // The ship, the lock-on sight 320 ahead of it, the mad-ray zone.
    MoverRecord ship = Box(40, 200, 48, 32, 32, 24, 1);
    // On the player's parts lockState carries a role, while on an enemy it tells whether the enemy
    // is locked.
    ship.lockState = kRoleShip;
    MoverRecord sight = Box(360, 184, 48, 48, 48, 48, 1);
    sight.lockState = kRoleLockSight;
    MoverRecord zone = Box(192, 130, 128, 160, 128, 160, 3);
    zone.lockState = kRoleMadRayZone;
    game.player.shipParts = {ship, sight, zone};
    game.player.lives = 3;
    game.player.bombs = 1;
    game.player.power = 0;
    game.player.gauge = 0;
    game.player.hyperActive = false;
    game.player.godMode = false;
    game.score = 0;
    Boss().x = 620;  // out of the way of everything below
  }

  MoverRecord& Ship() { return game.player.Ship(); }
  // Hands back the stored element, not the local copy, so that a test sees what the pass does to
  // it. Take the reference anew after another add or a resize, which may move or drop the element.
  MoverRecord& AddEnemy(float x, float y, int16_t kind = 1) {
    MoverRecord e = Box(x, y, 32, 32, 24, 24, 1);
    e.kind = kind;
    e.lockProtected = 1;
    manager().enemies.push_back(e);
    return manager().enemies.back();
  }
  // The hit box is two pixels in from the sprite at the sides and one at top and bottom:
  // Laser(100, 100) covers 102 to 146 by 101 to 115.
  static MoverRecord Laser(float x, float y) { return Box(x, y, 48, 16, 44, 14, 1); }
  // A hit takes one life from class 2 instead of ending it, so the life has to start above 1 for
  // that to show: one hit turns 3 into 2.
  static MoverRecord Ripple(float x, float y) {
    MoverRecord r = Box(x, y, 16, 12, 12, 8, 2);
    r.life = 3;
    return r;
  }
  static MoverRecord MadRay(float x, float y) { return Box(x, y, 192, 160, 192, 130, 3); }
  // With a hit box of no size the shot is tested as a point at the centre of its sprite:
  // Homing(110, 104) hits whatever covers 116, 110.
  static MoverRecord Homing(float x, float y) { return Box(x, y, 12, 12, 0, 0, 1); }
  // An effect of the given kind with the hit box its update gives it.
  MoverRecord& AddBlast(int16_t kind, float x, float y, int16_t side, int16_t hitSide) {
    MoverRecord f = Box(x, y, side, side, hitSide, hitSide, 3);
    // An effect keeps its kind in timer, as an item keeps its type there; the tests below read it
    // back from the same field.
    f.timer = kind;
    game.effectManager.effects.push_back(f);
    return game.effectManager.effects.back();
  }
};

TEST_F(CollisionsTest, HitterAndTargetRespondByTheirClasses) {
  struct Case {
    const char* name;
    MoverRecord hitter;
    bool targetIsBoss;
    int16_t lockState;
    int hitterMode;
    int16_t hitterLife, targetLife;
    uint32_t score;
    int sparks;
  };
  const MoverRecord bomb = Box(20, 20, 160, 160, 240, 240, 3);
  // The lives follow from the hit classes. Class 1 (laser, enemy) drops to 0 on a hit, class 2
  // (ripple, boss) loses one life, and class 3 (mad ray, bomb) is not used up. A kill scores 10
  // and a damaging hit on the boss 3. The lock turns this round: a locked enemy can be hit only by
  // the homing shot, and that shot is spent on the unlocked boss without harming it.
  const Case cases[] = {
      {"laser on enemy", Laser(100, 100), false, 0, 0, 0, 0, 10, 0},
      {"ripple on enemy", Ripple(100, 100), false, 0, 0, 2, 0, 10, 0},
      {"mad ray on enemy", MadRay(20, 20), false, 0, 0, 1, 0, 10, 0},
      {"laser on locked enemy", Laser(100, 100), false, 1, 0, 0, 1, 0, 0},
      {"homing shot on locked enemy", Homing(110, 104), false, 1, 0, 0, 0, 10, 0},
      {"bomb on enemy", bomb, false, 0, 2, 1, 0, 10, 0},
      {"bomb on locked enemy", bomb, false, 1, 2, 1, 1, 0, 0},
      {"laser on boss", Laser(100, 100), true, 0, 0, 0, 99, 3, 1},
      {"ripple on boss", Ripple(100, 100), true, 0, 0, 2, 99, 3, 0},
      {"homing shot on boss", Homing(110, 104), true, 0, 0, 0, 100, 0, 0},
      {"bomb on boss", bomb, true, 0, 2, 1, 99, 3, 0},
      {"laser beside enemy", Laser(58, 100), false, 0, 0, 1, 1, 0, 0},  // edges touch only
  };
  for (const Case& c : cases) {
    game.score = 0;
    game.effectManager.effects.clear();
    MoverRecord a = c.hitter;
    // One hitter position serves both targets: the enemy's box is 104 to 128 by 100 to 124, the
    // boss's 74 to 174 by 84 to 132. The laser at x 58 ends at 104, exactly where the enemy's box
    // begins, so the last row fails if touching edges ever count as a hit.
    MoverRecord b = c.targetIsBoss ? Box(60, 60, 128, 96, 100, 48, 2) : Box(100, 96, 32, 32, 24, 24, 1);
    b.kind = c.targetIsBoss ? 0 : 1;
    b.life = c.targetIsBoss ? 100 : 1;
    b.lockProtected = 1;
    b.lockState = c.lockState;
    game.TestHit(a, b, c.hitterMode, 0, 0);
    EXPECT_EQ(a.life, c.hitterLife) << c.name;
    EXPECT_EQ(b.life, c.targetLife) << c.name;
    EXPECT_EQ(game.score, c.score) << c.name;
    EXPECT_EQ(CountEffects(8), c.sparks) << c.name;
    // The spark is placed from the hitter, not from the boss: the laser at 100, 100 leaves it at
    // 132, 80. Ripple and bomb do the same damage without one.
    if (c.sparks == 1) {
      EXPECT_FLOAT_EQ(game.effectManager.effects.front().x, a.x + 32);
      EXPECT_FLOAT_EQ(game.effectManager.effects.front().y, a.y - 20);
    }
    if (c.targetIsBoss && c.targetLife == 99) {
      EXPECT_EQ(b.flashTimer, 6) << c.name;
    }
    // Only the ripple can end at 2, so this checks that a hitter which survives its own hit
    // flashes just as the boss does.
    if (c.hitterLife == 2) {
      EXPECT_EQ(a.flashTimer, 6) << c.name;
    }
  }
}

TEST_F(CollisionsTest, BoxesStickingOutPastTheTopLeftCollideLikeAnyOthers) {
  // All left and top edges are negative here: the laser covers -58 to -14 by -9 to 5, the enemy
  // -36 to -12 by -16 to 8. Overlap arithmetic that clamps at 0 or goes unsigned would miss the
  // hit.
  MoverRecord a = Laser(-60, -10);
  MoverRecord b = Box(-40, -20, 32, 32, 24, 24, 1);
  b.kind = 1;
  game.TestHit(a, b, 0, 0, 0);
  EXPECT_EQ(b.life, 0);
}

TEST_F(CollisionsTest, AnArrivedHomingShotIsTestedAtTheEndOfItsCurve) {
  MoverRecord& enemy = AddEnemy(300, 100);
  MoverRecord shot = Homing(76, 214);  // launch point, far from the enemy
  // The curve's end lies inside the enemy's box, 304 to 328 by 104 to 128, and the launch point
  // more than 200 pixels to its left. The same pair is tested twice with only the arrived flag
  // changed, so the kill can come from nothing else.
  shot.homing.Get().curveEndX = 306;
  shot.homing.Get().curveEndY = 106;
  game.TestHit(shot, enemy, 0, 0, 0);
  EXPECT_EQ(enemy.life, 1);  // not arrived: tested where it stands
  shot.homing.Get().arrived = 1;
  game.TestHit(shot, enemy, 0, 0, 0);
  EXPECT_EQ(enemy.life, 0);
  EXPECT_FLOAT_EQ(shot.x, 76);  // put back on a kill
  EXPECT_EQ(shot.life, 0);
}

TEST_F(CollisionsTest, ALockedEnemyIgnoresEverythingButAHomingShot) {
  MoverRecord& enemy = AddEnemy(300, 200);
  enemy.lockState = 1;
  Ship().x = 290;  // overlapping its body
  Ship().y = 200;
  // Each of these, like the ship and the blast, really overlaps the enemy's box of 304 to 328 by
  // 204 to 228; the ripple, for one, covers 302 to 314 by 212 to 220. The unchanged lives
  // therefore prove the lock and not a miss. Keep the overlap when moving anything here.
  game.player.shots = {Laser(290, 210), Ripple(300, 210), MadRay(250, 150)};
  AddBlast(6, 240, 140, 160, 240);
  game.CheckCollisions();
  EXPECT_EQ(enemy.life, 1);
  EXPECT_EQ(Ship().life, 1);
  // Every shot keeps its full starting life, 3 for the ripple and 1 for the others, so a locked
  // enemy does not use up what flies through it.
  for (const MoverRecord& shot : game.player.shots) EXPECT_EQ(shot.life, shot.hitClass == 2 ? 3 : 1);
  EXPECT_EQ(game.score, 0u);
  Ship().x = 40;  // away from the items the kill releases
  // (A blast still overlapping the dead enemy later in the pass would count the kill again.)
  game.effectManager.effects.clear();
  game.player.homingShots = {Homing(310, 210)};
  game.CheckCollisions();
  EXPECT_EQ(enemy.life, 0);
  EXPECT_EQ(game.player.homingShots.front().life, 0);
  EXPECT_EQ(game.score, 10u);
}

TEST_F(CollisionsTest, TwoShotsOnOneEnemyInOneUpdateBothScore) {
  MoverRecord& enemy = AddEnemy(300, 200);
  // Both lasers cover the enemy, and the first kill does not take it out of the pass. The second
  // one is spent too and counts as a kill of its own: 10 + 10 points, one gauge step each, and at
  // least three pieces of debris each, hence 6 or more.
  game.player.shots = {Laser(290, 208), Laser(295, 210)};
  game.CheckCollisions();
  EXPECT_EQ(enemy.life, 0);
  for (const MoverRecord& shot : game.player.shots) EXPECT_EQ(shot.life, 0);
  EXPECT_EQ(game.score, 20u);
  EXPECT_EQ(game.player.gauge, 2);
  EXPECT_GE(CountEffects(0) + CountEffects(5), 6);
}

TEST_F(CollisionsTest, KillsFillTheGaugeOnlyOutsideHyperModeAndBelowFull) {
  struct Case {
    int16_t gauge;
    bool hyper;
    int16_t after;
  };
  // The gauge stops at 1000: 999 takes the last step and 1000 stays. In hyper mode a kill leaves
  // it alone even at 500, far from full.
  for (const Case& c : {Case{0, false, 1}, Case{999, false, 1000}, Case{1000, false, 1000},
                        Case{500, true, 500}}) {
    game.player.gauge = c.gauge;
    game.player.hyperActive = c.hyper;
    MoverRecord a = Laser(100, 100);
    MoverRecord b = Box(100, 96, 32, 32, 24, 24, 1);
    b.kind = 1;
    game.TestHit(a, b, 0, 0, 0);
    EXPECT_EQ(game.player.gauge, c.after) << c.gauge;
  }
}

TEST_F(CollisionsTest, DebrisIsThreeToFivePiecesOfTwoSizes) {
  // One bin for each number of pieces; the last collects six and more, which keeps an unexpected
  // count from writing past the array.
  std::array<int, 7> counts{};
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SeedRandom(seed);
    game.effectManager.effects.clear();
    MoverRecord a = Laser(100, 100);
    MoverRecord b = Box(100, 96, 32, 32, 24, 24, 1);
    b.kind = 2;
    game.TestHit(a, b, 0, 0, 0);
    const auto& pieces = game.effectManager.effects;
    counts[std::min<size_t>(pieces.size(), 6)] += 1;
    for (const MoverRecord& piece : pieces) {
      ASSERT_TRUE(piece.timer == 0 || piece.timer == 5);
      // Each velocity component lies within six of the kind's spread, in either direction: 6 to 12
      // for kind 0 and 7 to 13 for kind 5. The start is a fixed offset from the enemy's corner at
      // 100, 96, so 92, 80 or 84, 80.
      const int spread = piece.timer == 0 ? 12 : 13;
      EXPECT_FLOAT_EQ(piece.x, piece.timer == 0 ? 92 : 84);
      EXPECT_FLOAT_EQ(piece.y, 80);
      for (int v : {int(piece.vx), int(piece.vy)}) {
        EXPECT_GE(std::abs(v), spread - 6);
        EXPECT_LE(std::abs(v), spread);
      }
    }
  }
  EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[6], 0);
  EXPECT_GT(counts[3], 0);
  // Over 300 seeds that is about 133 fours against 67 fives. The seeds are fixed, so the outcome
  // does not vary from run to run.
  EXPECT_GT(counts[4], counts[5]);  // 4/9 against 2/9
  EXPECT_GT(counts[5], 0);
}

TEST_F(CollisionsTest, TheSightLocksUnlockedEnemiesFromPower3000WhileTheListHasRoom) {
  struct Case {
    int16_t power;
    size_t entries;  // already in the lock list
    int16_t kind;
    int16_t lockedBefore;
    int16_t lockedAfter;
    uint32_t score;
  };
  // The rows stand on both sides of each limit: power 2999 and 3000, nine entries, which leave
  // room for a tenth, and ten, which do not. The last row has power and room to spare but meets an
  // enemy already locked, which brings no second point or sound.
  const Case cases[] = {
      {2999, 0, 1, 0, 0, 0}, {3000, 0, 1, 0, 1, 1}, {3000, 9, 3, 0, 1, 1},
      {3000, 10, 1, 0, 0, 0}, {9999, 0, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    // Cuts the list back to one entry, so that the enemy of the previous case cannot be locked as
    // well and add to the score.
    manager().enemies.resize(1);
    manager().lockList.assign(c.entries, LockEntry{});
    game.player.power = c.power;
    game.score = 0;
    session.Clear();
    // The enemy's box, 374 to 398 by 194 to 218, lies wholly inside the sight's, 360 to 408 by 184
    // to 232.
    MoverRecord& enemy = AddEnemy(370, 190, c.kind);
    enemy.lockState = c.lockedBefore;
    game.CheckCollisions();
    EXPECT_EQ(enemy.lockState, c.lockedAfter) << c.power << " " << c.entries;
    EXPECT_EQ(enemy.life, 1);
    EXPECT_EQ(game.score, c.score) << c.power << " " << c.entries;
    // A lock scores one point and plays sound 21 once, so the expected score doubles as the
    // expected number of sounds.
    EXPECT_EQ(CountSound(21), static_cast<int>(c.score));
  }
  // The boss is never locked.
  manager().enemies.resize(1);
  manager().lockList.clear();
  game.player.power = 5000;
  Boss().x = 330;
  Boss().y = 170;
  game.CheckCollisions();
  EXPECT_EQ(Boss().lockState, 0);
}

TEST_F(CollisionsTest, TheShipIsDestroyedByShotsBodiesAndDasherBlastsUnlessProtected) {
  enum Source { kShot, kBody, kDasherBlast, kBombBlast };
  struct Case {
    Source source;
    int32_t shipClass;
    bool god;
    int16_t shipLife;
  };
  // Only a ship of hit class 1 without god mode can be lost. The bomb's blast spares even that
  // ship, while the dasher's blast, an effect of the same hit class, destroys it.
  const Case cases[] = {
      {kShot, 1, false, 0},       {kBody, 1, false, 0},      {kDasherBlast, 1, false, 0},
      {kBombBlast, 1, false, 1},  {kShot, 3, false, 1},      {kDasherBlast, 3, false, 1},
      {kShot, 0, false, 1},       {kShot, 3, true, 1},       {kBody, 3, true, 1},
      {kDasherBlast, 1, true, 1}, {kShot, 1, true, 1},
  };
  for (const Case& c : cases) {
    // A rammed enemy leaves effects and items behind and a lost ship stays at life 0, so all of
    // this has to be put back before the next case.
    manager().enemies.resize(1);
    manager().enemyShots.clear();
    game.effectManager.effects.clear();
    game.effectManager.items.clear();
    game.player.gauge = 0;
    Ship().life = 1;
    Ship().hitClass = c.shipClass;
    game.player.godMode = c.god;
    game.score = 0;
    if (c.source == kShot) manager().enemyShots.push_back(Box(50, 200, 32, 32, 20, 20, 3));
    if (c.source == kBody) AddEnemy(50, 200, 1);
    // Both blasts are centred on the ship's centre at 64, 216 (here -64 + 128 and 88 + 128), so
    // the effect kind alone decides between loss and survival.
    if (c.source == kDasherBlast) AddBlast(4, -64, 88, 256, 120);
    if (c.source == kBombBlast) AddBlast(6, -16, 136, 160, 240);
    game.CheckCollisions();
    EXPECT_EQ(Ship().life, c.shipLife) << c.source << " class " << c.shipClass << " god " << c.god;
    if (c.source == kBody) {
      // Ramming also destroys the enemy (its released items land on the ship and score too).
      EXPECT_EQ(manager().enemies.back().life, 0);
      EXPECT_EQ(game.player.gauge, 1);
    } else {
      // The ship's own loss scores nothing.
      EXPECT_EQ(game.score, 0u);
    }
  }
}

TEST_F(CollisionsTest, AnAimedShotOnTheShipSparksWhateverItsRippleLevel) {
  for (int16_t rippleLevel : {int16_t{0}, int16_t{2}}) {
    game.effectManager.effects.clear();
    Ship().life = 1;
    // The ship keeps its ripple level in kind, the field that tells enemies apart. Level 0 equals
    // the boss's kind and level 2 an enemy kind that breaks into debris; neither may change how
    // the ship is lost.
    Ship().kind = rippleLevel;
    game.score = 0;
    game.player.gauge = 0;
    manager().enemyShots = {Box(50, 200, 32, 32, 20, 20, 3)};
    game.CheckCollisions();
    EXPECT_EQ(Ship().life, 0);
    EXPECT_EQ(CountEffects(8), 1);
    EXPECT_EQ(game.effectManager.effects.size(), 1u);  // no debris for the ship
    EXPECT_EQ(game.score, 0u);
    EXPECT_EQ(game.player.gauge, 0);
    EXPECT_EQ(manager().enemyShots.front().life, 1);  // the shot passes on
  }
}

TEST_F(CollisionsTest, ADestroyedDasherLeavesABlastThatDestroysTheShip) {
  MoverRecord& dasher = AddEnemy(300, 200, 4);
  game.player.shots = {Laser(290, 208)};
  game.CheckCollisions();
  EXPECT_EQ(dasher.life, 0);
  ASSERT_EQ(CountEffects(4), 1);
  MoverRecord& blast = game.effectManager.effects.back();
  // The 256-pixel blast is centred on the dasher's centre at 316, 216: 316 - 128 = 188 and 216 -
  // 128 = 88.
  EXPECT_FLOAT_EQ(blast.x, 188);
  EXPECT_FLOAT_EQ(blast.y, 88);
  EXPECT_EQ(CountEffects(0) + CountEffects(5), 0);  // no debris
  EXPECT_EQ(game.score, 10u);
  // Once the effect update gives it its 120-pixel box, a ship near the old dasher is caught.
  blast.hitWidth = 120;
  blast.hitHeight = 120;
  Ship().x = 270;
  Ship().y = 190;
  game.CheckCollisions();
  EXPECT_EQ(Ship().life, 0);
}

TEST_F(CollisionsTest, PickUpsApplyByItemTypeUpToTheirLimits) {
  struct Case {
    int16_t type;
    int16_t lives, bombs, power;
    int16_t livesAfter, bombsAfter, powerAfter, label;
    uint32_t score;
    std::vector<int> sounds;
  };
  // Lives stop at 5, bombs at 3 and power at 9999; an item taken at the limit is still used up and
  // sounds the same. Types 0 and 1 play sound 8 after sound 10, the others sound 10 alone. Types 3
  // to 7 only score.
  const Case cases[] = {
      {0, 3, 1, 0, 4, 1, 0, 0, 0, {10, 8}},    {0, 5, 1, 0, 5, 1, 0, 0, 0, {10, 8}},
      {1, 3, 2, 0, 3, 3, 0, 1, 0, {10, 8}},    {1, 3, 3, 0, 3, 3, 0, 1, 0, {10, 8}},
      {2, 3, 1, 9998, 3, 1, 9999, 2, 0, {10}}, {2, 3, 1, 9999, 3, 1, 9999, 2, 0, {10}},
      {3, 3, 1, 0, 3, 1, 0, 2, 5, {10}},       {4, 3, 1, 0, 3, 1, 0, 2, 10, {10}},
      {5, 3, 1, 0, 3, 1, 0, 2, 25, {10}},      {6, 3, 1, 0, 3, 1, 0, 2, 50, {10}},
      {7, 3, 1, 0, 3, 1, 0, 2, 100, {10}},
  };
  for (const Case& c : cases) {
    game.player.lives = c.lives;
    game.player.bombs = c.bombs;
    game.player.power = c.power;
    // Starting at 2 makes types 0 and 1 show that they set their own label, and types 3 to 7 that
    // they leave it alone.
    game.player.pickupLabel = 2;
    game.score = 0;
    session.Clear();
    MoverRecord item = Box(50, 190, 48, 48, 32, 32, 1);
    item.timer = c.type;
    game.effectManager.items = {item};
    game.CheckCollisions();
    EXPECT_EQ(game.effectManager.items.front().life, 0) << c.type;
    EXPECT_EQ(game.player.lives, c.livesAfter) << c.type;
    EXPECT_EQ(game.player.bombs, c.bombsAfter) << c.type;
    EXPECT_EQ(game.player.power, c.powerAfter) << c.type;
    EXPECT_EQ(game.player.pickupLabel, c.label) << c.type;
    EXPECT_EQ(game.score, c.score) << c.type;
    EXPECT_EQ(SoundsPlayed(), c.sounds) << c.type;
  }
}

}  // namespace
