// The enemy manager: loading with the half-step path on fast displays, the reset at the start
// level, the boss's path, volleys by level and boss height, formations, lock markers and lock
// entries, the boss's destruction with its drops, the bonus and the next boss, and a boss that
// lives past 32767 updates.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "enemies/enemy_movers.h"
#include "enemies_fixture.h"
#include "frame/load_failure.h"

namespace {

using EnemyManagerTest = EnemiesTest;

TEST_F(EnemyManagerTest, AMissingPictureStopsLoadingWithMinusTwo) {
  for (const char* path : {"DATA/enemy01.bmp", "DATA/weak01.bmp", "DATA/firering.bmp",
                           "DATA/lockon.bmp", "DATA/lightbullets.bmp"}) {
    session.failingPaths = {path};
    EnemyManager fresh;
    try {
      fresh.LoadEnemyResources();
      ADD_FAILURE() << path << " did not fail";
    } catch (const LoadFailure& failure) {
      EXPECT_EQ(failure.group, LoadFailureGroup::kEnemies) << path;
      EXPECT_EQ(failure.file, path);
    }
  }
}

TEST_F(EnemyManagerTest, LoadedSetsHoldTheirFramesAndPeriods) {
  const EnemyManager& m = manager();
  ASSERT_EQ(m.shotImages.animations.size(), 4u);
  const int frames[] = {3, 2, 8, 8};
  const int periods[] = {6, 4, 2, 2};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m.shotImages.animations[i].frames.size(), static_cast<size_t>(frames[i])) << i;
    EXPECT_EQ(m.shotImages.animations[i].framePeriod, periods[i]) << i;
  }
  EXPECT_EQ(session.ImageSize(m.bossImages.animations[0].frames[0]), (std::array<int, 2>{128, 96}));
  EXPECT_EQ(session.ImageSize(m.shotImages.animations[3].frames[7]), (std::array<int, 2>{16, 16}));
  for (size_t kind = 1; kind < 5; ++kind) {
    EXPECT_EQ(m.enemyImages[kind].animations[0].frames.size(), 2u);
    EXPECT_EQ(m.enemyImages[kind].animations[0].framePeriod, 6);
  }
}

TEST_F(EnemyManagerTest, FastDisplaysWalkTheBossPathInHalfSteps) {
  struct Case {
    float frameMillis;
    bool halfSteps;
  };
  for (const Case& c : {Case{16.67f, false}, Case{1000 / 85.0f, false},
                        Case{1000 / 90.0f, true}, Case{1000 / 120.0f, true}}) {
    BuildSpeedScaleTable(c.frameMillis);
    session.Clear();
    EnemyManager fresh;
    fresh.LoadEnemyResources();
    const auto prints = session.Calls("DebugPrint");
    ASSERT_EQ(prints.size(), c.halfSteps ? 1u : 0u) << c.frameMillis;
    if (!c.halfSteps) {
      EXPECT_EQ(fresh.bossPath[0].duration, 120);
      continue;
    }
    EXPECT_EQ(prints[0].text, "HarfMode");
    const int expected[12][3] = {{240, -1, 0}, {200, 0, 0}, {240, 1, 0}, {80, 0, -2},
                                 {240, -1, 0}, {200, 0, 0}, {240, 1, 0}, {160, 0, 2},
                                 {240, -1, 0}, {200, 0, 0}, {240, 1, 0}, {80, 0, -2}};
    for (size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(fresh.bossPath[i].duration, expected[i][0]) << i;
      EXPECT_EQ(fresh.bossPath[i].dx, expected[i][1]) << i;
      EXPECT_EQ(fresh.bossPath[i].dy, expected[i][2]) << i;
    }
  }
}

TEST_F(EnemyManagerTest, ResetStartsAtTheStartLevelWithItsBoss) {
  for (int16_t start : {int16_t{1}, int16_t{10}, int16_t{11}}) {
    manager().enemyShots.push_back(MoverRecord{});
    manager().lockList.push_back(LockEntry{});
    StartAtLevel(start);
    EXPECT_EQ(manager().level, start);
    EXPECT_EQ(manager().shownLevel, start);
    ASSERT_EQ(manager().enemies.size(), 1u);
    EXPECT_TRUE(manager().enemyShots.empty());
    EXPECT_TRUE(manager().lockList.empty());
    EXPECT_EQ(Boss().life, 15 * (start + 13));  // 210 at level 1, 345 at 10, 360 at 11
    EXPECT_EQ(Boss().serial, 0);
    EXPECT_EQ(manager().nextSerial, 1);
    EXPECT_FLOAT_EQ(Boss().x, 620);
    EXPECT_FLOAT_EQ(Boss().y, 200);
    EXPECT_EQ(manager().stepTimer, 120);
  }
}

TEST_F(EnemyManagerTest, BossAppliesEveryStepOneUpdateMoreThanItsDuration) {
  struct Case {
    int updates;
    float x, y;
    int16_t step, timer;
  };
  // Updates run from the reset; each case continues from the one before.
  const Case cases[] = {
      {120, 380, 200, 0, 0},    {121, 378, 200, 1, 100},  {222, 378, 200, 2, 120},
      {343, 620, 200, 3, 40},   {384, 620, 36, 4, 120},   {1192, 620, 196, 0, 120},
  };
  int done = 0;
  for (const Case& c : cases) {
    for (; done < c.updates; ++done) Update(-5000, 240);
    EXPECT_FLOAT_EQ(Boss().x, c.x) << c.updates;
    EXPECT_FLOAT_EQ(Boss().y, c.y) << c.updates;
    EXPECT_EQ(manager().pathStep, c.step) << c.updates;
    EXPECT_EQ(manager().stepTimer, c.timer) << c.updates;
  }
}

TEST_F(EnemyManagerTest, VolleysComeOncePerLongStepBelowLevel11AndTwiceFrom11) {
  struct Case {
    int16_t level;
    int volleys;  // over one whole cycle of the path
  };
  for (const Case& c : {Case{1, 10}, Case{11, 20}}) {
    StartAtLevel(c.level);
    session.Clear();
    for (int i = 0; i < 1192; ++i) {
      Update(-5000, 240);
      manager().enemies.resize(1);  // keep the field empty; only the launches count here
      manager().enemyShots.clear();
    }
    EXPECT_EQ(CountSound(9), c.volleys) << c.level;
  }
}

// One volley at the given level and boss height, with the boss's first draw forced to `r`.
struct VolleyCase {
  int16_t level;
  float bossY;
  int r;  // RandomUpTo(2) of the volley: 0 fallers, 1 or 2 chasers (unused at y >= 300)
  int chasers, arcs, fallers, dashers;
};

class VolleyTest : public EnemiesTest, public ::testing::WithParamInterface<VolleyCase> {};

TEST_P(VolleyTest, VolleyContentsFollowTheLevelAndTheBossHeight) {
  const VolleyCase& c = GetParam();
  StartAtLevel(c.level);
  // A moving step (no spray, no formation), timer reaching 60 or 75 after the path step.
  PlaceOnStep(0, c.level <= 10 ? 60 : 75);
  Boss().y = c.bossY;
  Boss().x = 380;  // the path step takes it to 378
  uint32_t seed = 1;
  if (c.bossY < 300) {
    for (;; ++seed) {
      SeedRandom(seed);
      if (RandomUpTo(2) == c.r) break;
    }
  }
  SeedRandom(seed);
  Update(100, 240);
  EXPECT_EQ(CountKind(1), c.chasers);
  EXPECT_EQ(CountKind(2), c.arcs);
  EXPECT_EQ(CountKind(3), c.fallers);
  EXPECT_EQ(CountKind(4), c.dashers);
  EXPECT_EQ(CountKind(5), 0);
  EXPECT_EQ(CountSound(9), 1);
  // Launched from the boss's middle, moved and drawn in their first update, not yet hittable.
  for (const MoverRecord& e : manager().enemies) {
    if (e.kind == 0) continue;
    EXPECT_EQ(e.age, 1);
    EXPECT_EQ(e.levelFactor, (c.level - 1) % 10 + 1);
    if (e.kind != 3) {
      EXPECT_EQ(e.hitClass, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, VolleyTest,
    ::testing::Values(VolleyCase{1, 200, 0, 0, 0, 40, 0}, VolleyCase{1, 200, 1, 12, 0, 0, 0},
                      VolleyCase{1, 299.5f, 2, 12, 0, 0, 0}, VolleyCase{1, 300, 0, 0, 14, 0, 0},
                      VolleyCase{3, 200, 1, 16, 0, 0, 2}, VolleyCase{4, 360, 0, 0, 21, 0, 0},
                      VolleyCase{10, 200, 0, 0, 0, 68, 0}, VolleyCase{10, 200, 2, 20, 0, 0, 2},
                      VolleyCase{10, 300, 0, 0, 28, 0, 0}, VolleyCase{11, 200, 0, 0, 0, 40, 0},
                      VolleyCase{11, 200, 1, 12, 0, 0, 0}, VolleyCase{11, 360, 0, 0, 14, 0, 0}));

TEST_F(EnemyManagerTest, ArcFansLeaveLeftAndUpAtTheirRowSpeeds) {
  StartAtLevel(2);  // two rows
  PlaceOnStep(0, 60);
  Boss().x = 380;
  Boss().y = 360;
  Update(100, 240);
  // Row j: vx = -(8 + j), vy = (-14 - j) x k for the seven factors, in tenths.
  const int16_t spawnVy[2][7] = {{-168, -189, -210, -231, -252, -273, -294},
                                 {-180, -202, -225, -247, -270, -292, -315}};
  std::vector<const MoverRecord*> arcs;
  for (const MoverRecord& e : manager().enemies) {
    if (e.kind == 2) arcs.push_back(&e);
  }
  ASSERT_EQ(arcs.size(), 14u);
  for (size_t i = 0; i < arcs.size(); ++i) {
    const size_t row = i / 7;
    EXPECT_EQ(arcs[i]->vx, row == 0 ? -80 : -90) << i;
    // One update of the arc: the spawn velocity plus the drift of 9.
    EXPECT_NEAR(arcs[i]->y, 392 + spawnVy[row][i % 7] / 10.0f + 9, 0.01f) << i;
    EXPECT_NEAR(arcs[i]->x, 442 + arcs[i]->vx / 10.0f, 0.01f) << i;
  }
}

TEST_F(EnemyManagerTest, FormationsComeFromLevel7InPauseStepsOnly) {
  struct Case {
    int16_t level;
    int16_t step;
    int members;
  };
  for (const Case& c : {Case{7, 1, 12}, Case{10, 1, 18}, Case{10, 2, 0}, Case{6, 1, 0}}) {
    StartAtLevel(c.level);
    Boss().x = 378;
    Boss().y = 360;  // arc fans: no random draw decides the volley
    PlaceOnStep(c.step, 60);
    std::set<int16_t> members;
    for (int i = 0; i < 58; ++i) {
      Update(-5000, 240);
      for (const MoverRecord& e : manager().enemies) {
        if (e.kind == 5) members.insert(e.serial);
      }
    }
    EXPECT_EQ(static_cast<int>(members.size()), c.members) << c.level << " step " << c.step;
  }
}

TEST_F(EnemyManagerTest, LockedEnemyShowsAClosingMarkerAndKeepsItsEntryFresh) {
  Boss().phase = 1;  // idle boss: only the passes run
  manager().SpawnEnemy(EnemyKind::kArc, 300, 100, 0, 0, 0);
  manager().SpawnEnemy(EnemyKind::kChaser, 300, 300, 100, 0, 0);
  for (MoverRecord& e : manager().enemies) {
    if (e.kind != 0) e.lockState = 1;
  }
  // The arc enemy's marker is around (x, y); the chaser's around (x - 16, y - 16).
  const int expectedSides[] = {80, 74, 68, 62, 56, 50, 44, 38, 32, 32};
  for (int update = 0; update < 10; ++update) {
    session.Clear();
    Update(100, 240);
    const auto markers = session.Calls("DrawImageStretched");
    ASSERT_EQ(markers.size(), 2u);
    for (const auto& marker : markers) {
      EXPECT_EQ(marker.handle, manager().lockMarkerImage);
      EXPECT_EQ(marker.args[2] - marker.args[0], expectedSides[update]) << update;
      EXPECT_EQ(marker.args[3] - marker.args[1], expectedSides[update]) << update;
    }
    const MoverRecord& arc = *std::next(manager().enemies.begin());
    const MoverRecord& chaser = manager().enemies.back();
    const double half = (80 - expectedSides[update]) / 2.0;
    EXPECT_EQ(markers[0].args[0], static_cast<int>(arc.x - 24 + half));
    EXPECT_EQ(markers[1].args[1], static_cast<int>(chaser.y - 16 - 24 + half));
    ASSERT_EQ(manager().lockList.size(), 2u);
    EXPECT_EQ(manager().lockList.front().state, 1);
    EXPECT_EQ(manager().lockList.front().age, arc.age);
    EXPECT_FLOAT_EQ(manager().lockList.front().y, arc.y);
  }
  // A destroyed locked enemy leaves its entry in state 2; the homing side finishes it (3).
  manager().enemies.back().life = 0;
  Update(100, 240);
  ASSERT_EQ(manager().lockList.size(), 2u);
  EXPECT_EQ(manager().lockList.back().state, 2);
  EXPECT_EQ(CountKind(1), 0);
  manager().lockList.back().state = 3;
  Update(100, 240);
  EXPECT_EQ(manager().lockList.size(), 1u);
}

// Each kind spawns with its mover and picture; the lock marker goes round the picture of the kinds
// drawn centred on (x, y) and round the box of the others.
TEST_F(EnemyManagerTest, EachKindSpawnsWithItsMoverPictureAndMarker) {
  struct Case {
    EnemyKind kind;
    const BaseMover* mover;
    size_t picture;
    bool centred;
  };
  const Case cases[] = {{EnemyKind::kChaser, &chaseMover, 0, true},
                        {EnemyKind::kArc, &palaboraMover, 1, false},
                        {EnemyKind::kFaller, &fallingMover, 4, false},
                        {EnemyKind::kDasher, &destructMover, 2, true},
                        {EnemyKind::kFormation, &formationMover, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    StartAtLevel(1);
    Boss().phase = 1;
    manager().SpawnEnemy(c.kind, 300, 200, 100, 0, 0);
    MoverRecord& e = manager().enemies.back();
    EXPECT_EQ(e.kind, static_cast<int16_t>(c.kind));
    EXPECT_EQ(e.mover, c.mover);
    EXPECT_EQ(e.images, &manager().enemyImages[c.picture]);
    e.lockState = 1;
    session.Clear();
    Update(100, 240);
    const auto markers = session.Calls("DrawImageStretched");
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].args[0], static_cast<int>(e.x - (c.centred ? 16 : 0) - 24));
    EXPECT_EQ(markers[0].args[1], static_cast<int>(e.y - (c.centred ? 16 : 0) - 24));
  }
}

TEST_F(EnemyManagerTest, EnemySpeedsFollowTheCurrentLevel) {
  for (int16_t level : {int16_t{1}, int16_t{4}, int16_t{10}, int16_t{25}}) {
    StartAtLevel(level);
    Boss().phase = 1;
    manager().SpawnEnemy(EnemyKind::kChaser, 300, 300, 100, 0, 0);
    manager().SpawnEnemy(EnemyKind::kFaller, 300, 300, 100, 0, 0);
    Update(100, 240);
    const size_t k = static_cast<size_t>(std::min(level - 1, 9));
    EXPECT_EQ(std::next(manager().enemies.begin())->speed, manager().chaseSpeedByLevel[k]);
    EXPECT_EQ(manager().enemies.back().speed, manager().fallSpeedByLevel[k]);
  }
}

// The boss's destruction, update by update, with the collision pass for the bonus.
class BossDestructionTest : public EnemiesTest {
 protected:
  struct Trace {
    int firstBreakUp = -1, lastBreakUp = -1, blast = -1, newBoss = -1, bonus = -1;
    int bonuses = 0;
    std::vector<int> items;
  };
  Trace Destroy(int32_t age) {
    Boss().age = age;
    Boss().life = 0;
    Trace t;
    const int16_t oldSerial = Boss().serial;
    for (int update = 0; update < 160; ++update) {
      const size_t breakUps = static_cast<size_t>(CountEffects(7));
      const size_t blasts = static_cast<size_t>(CountEffects(2));
      const size_t items = game.effectManager.items.size();
      const uint32_t score = game.score;
      Update(-5000, 240);
      game.CheckCollisions();
      if (static_cast<size_t>(CountEffects(7)) > breakUps) {
        if (t.firstBreakUp < 0) t.firstBreakUp = update;
        t.lastBreakUp = update;
      }
      if (static_cast<size_t>(CountEffects(2)) > blasts) t.blast = update;
      if (game.effectManager.items.size() > items) {
        // Scatter bursts release points items (types 4, 5); the drops are types 0 and 1.
        for (const MoverRecord& item : game.effectManager.items) {
          if (item.timer <= 1) t.items.push_back(item.timer);
        }
      }
      if (game.score - score >= 10000) {
        t.bonus = update;
        t.bonuses += 1;
      }
      if (t.newBoss < 0 && Boss().serial != oldSerial) t.newBoss = update;
      game.effectManager.effects.clear();
      game.effectManager.items.clear();
    }
    return t;
  }
};

TEST_F(BossDestructionTest, BreaksUpFor148UpdatesThenBlastsDropsAndIsReplaced) {
  struct Case {
    int16_t level;
    std::vector<int> items;
  };
  for (const Case& c : {Case{3, {}}, Case{9, {1}}, Case{10, {0}}, Case{15, {0, 1}}}) {
    StartAtLevel(c.level);
    const Trace t = Destroy(500);
    // Update 0 starts the destruction, update 1 takes the start age.
    EXPECT_EQ(t.firstBreakUp, 2) << c.level;
    EXPECT_EQ(t.lastBreakUp, 149) << c.level;
    EXPECT_EQ(t.blast, 150) << c.level;
    EXPECT_EQ(t.bonus, 150) << c.level;
    EXPECT_EQ(t.bonuses, 1) << c.level;
    EXPECT_EQ(t.items, c.items) << c.level;
    EXPECT_EQ(t.newBoss, 151) << c.level;
    EXPECT_EQ(manager().level, c.level + 1);
    EXPECT_EQ(CountKind(0), 1);  // the wreck is gone
    EXPECT_EQ(Boss().life, 15 * (c.level + 14));
    EXPECT_EQ(manager().pathStep, 0);
  }
}

TEST_F(BossDestructionTest, ABossPastAge32767StaysHittableAndStillFinishes) {
  Boss().age = 32760;
  for (int i = 0; i < 20; ++i) {
    Update(-5000, 240);
    EXPECT_EQ(Boss().hitClass, 2) << Boss().age;
  }
  const Trace t = Destroy(Boss().age);
  EXPECT_EQ(t.blast, 150);
  EXPECT_EQ(t.bonuses, 1);
  EXPECT_EQ(t.newBoss, 151);
  EXPECT_EQ(manager().level, 2);
}

TEST_F(BossDestructionTest, SmokeAndBlinksKeepTheirRhythmAcrossAge32767) {
  Boss().life = 40;
  Boss().age = 32760;
  std::vector<int32_t> smokeAges, blinkAges;
  for (int i = 0; i < 130; ++i) {
    const int32_t age = Boss().age;
    const int smoke = CountEffects(3);
    Update(-5000, 240);
    if (CountEffects(3) > smoke) smokeAges.push_back(age);
    if (Boss().flashTimer == 3) blinkAges.push_back(age);  // set to 4, drawn once
  }
  ASSERT_FALSE(smokeAges.empty());
  for (size_t i = 0; i < smokeAges.size(); ++i) EXPECT_EQ(smokeAges[i], 32760 + 8 * int(i));
  EXPECT_EQ(blinkAges, (std::vector<int32_t>{32768 + 35, 32768 + 55, 32768 + 64 + 35, 32768 + 64 + 55}));
}

}  // namespace
