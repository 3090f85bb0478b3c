// The boss's fire: five aimed shots at the end of every pause with their speed by level and
// display, fire rings on the rightward steps from the fifth level of each ten, and light-bullet
// sprays from level 11 with their count, sizes and draws.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "enemies_fixture.h"

namespace {

class EnemyFireTest : public EnemiesTest {
 protected:
  // A fresh load at the given display period (the path depends on it) and a game at `level`.
  void StartOn(float frameMillis, int16_t level) {
    BuildSpeedScaleTable(frameMillis);
    manager().LoadEnemyResources();
    StartAtLevel(level);
    Boss().x = 378;
    session.Clear();
  }
};

TEST_F(EnemyFireTest, AimedShotsComeFiveTimesAtTheEndOfEveryPause) {
  StartOn(16.67f, 1);
  PlaceOnStep(1, 29);
  std::vector<int16_t> timers;
  for (int i = 0; i < 31; ++i) {
    const size_t before = manager().enemyShots.size();
    Update(70, 248);
    if (manager().enemyShots.size() > before) timers.push_back(manager().stepTimer);
  }
  EXPECT_EQ(timers, (std::vector<int16_t>{20, 15, 10, 5, 0}));
  EXPECT_EQ(CountSound(6), 5);
  for (const MoverRecord& shot : manager().enemyShots) {
    EXPECT_EQ(shot.width, 32);
    EXPECT_EQ(shot.hitWidth, 20);
    EXPECT_EQ(shot.hitClass, 3);
    EXPECT_EQ(shot.animIndex, 0);
    EXPECT_EQ(shot.mover, &straightMover);
  }
}

TEST_F(EnemyFireTest, AimedShotSpeedRisesEveryThreeLevelsUpTo12AndFollowsTheDisplay) {
  struct Case {
    float frameMillis;
    int16_t level;
    int16_t vx;  // aimed straight left
  };
  for (const Case& c : {Case{16.67f, 1, -100}, Case{16.67f, 3, -110}, Case{16.67f, 6, -120},
                        Case{16.67f, 9, -120}, Case{16.67f, 40, -120}, Case{8.335f, 1, -50},
                        Case{8.335f, 30, -100}}) {
    StartOn(c.frameMillis, c.level);
    PlaceOnStep(1, 20);
    // The shot's centre is (b.x - 24 + 16, b.y + 32 + 16) = (370, 248).
    Update(70, 248);
    ASSERT_EQ(manager().enemyShots.size(), 1u) << c.level;
    const MoverRecord& shot = manager().enemyShots.front();
    EXPECT_EQ(shot.vx, c.vx) << c.frameMillis << " level " << c.level;
    EXPECT_EQ(shot.vy, 0);
    EXPECT_FLOAT_EQ(shot.x, 354 + c.vx / 10.0f);  // moved once in the update it was fired
    EXPECT_FLOAT_EQ(shot.y, 232);
  }
}

TEST_F(EnemyFireTest, FireRingsStartTheRightwardStepsFromTheFifthLevelOfEachTen) {
  struct Case {
    float frameMillis;
    int16_t level;
    int rings;
    int16_t vx;  // aimed straight right
  };
  for (const Case& c : {Case{16.67f, 4, 0, 0}, Case{16.67f, 5, 1, 110}, Case{16.67f, 10, 1, 140},
                        Case{16.67f, 14, 0, 0}, Case{16.67f, 15, 1, 140},
                        Case{8.335f, 5, 0, 0}}) {  // half steps never move 2 pixels
    StartOn(c.frameMillis, c.level);
    PlaceOnStep(2, 60);
    // After the path step the boss is at (380, 200): the ring's centre is (444, 248).
    Update(944, 248);
    int rings = 0;
    for (const MoverRecord& shot : manager().enemyShots) {
      if (shot.animIndex != 1) continue;
      rings += 1;
      EXPECT_EQ(shot.vx, c.vx) << c.level;
      EXPECT_EQ(shot.vy, 0);
      EXPECT_EQ(shot.width, 192);
      EXPECT_EQ(shot.hitWidth, 160);
      EXPECT_FLOAT_EQ(shot.y, 152);
    }
    EXPECT_EQ(rings, c.rings) << c.frameMillis << " level " << c.level;
    EXPECT_EQ(CountSound(6), 0);  // rings are silent
  }
}

TEST_F(EnemyFireTest, LightBulletsStreamFromLevel11WhileThePauseIsYoung) {
  struct Case {
    int16_t level;
    int16_t timer;
    int bullets;
  };
  for (const Case& c : {Case{10, 50, 0}, Case{11, 50, 1}, Case{11, 41, 1}, Case{11, 40, 0},
                        Case{15, 90, 1}, Case{16, 90, 2}, Case{21, 90, 3}}) {
    StartOn(16.67f, c.level);
    PlaceOnStep(1, c.timer);
    const int16_t spread = static_cast<int16_t>((c.level - 11) * 10 + 50);
    // The first bullet's draws come first in the update: size, aim point, speed.
    SeedRandom(3);
    const int animation = RandomUpTo(1) + 2;
    const float ax = 100 - spread + static_cast<float>(RandomUpTo(2 * spread));
    const float ay = 240 - spread + static_cast<float>(RandomUpTo(2 * spread));
    const int speed = RandomUpTo(5) + 10;
    SeedRandom(3);
    Update(100, 240);
    int bullets = 0;
    for (const MoverRecord& shot : manager().enemyShots) {
      if (shot.mover != &slowMover) continue;
      bullets += 1;
      const int size = shot.animIndex == 2 ? 24 : 16;
      EXPECT_EQ(shot.width, size);
      EXPECT_EQ(shot.hitWidth, size - 6);
      EXPECT_EQ(shot.lockMarker, size);
      EXPECT_EQ(shot.hitClass, 3);
      if (bullets == 1) {
        EXPECT_EQ(shot.animIndex, animation);
        EXPECT_EQ(shot.aimX, static_cast<int16_t>(ax));
        EXPECT_EQ(shot.aimY, static_cast<int16_t>(ay));
        EXPECT_EQ(shot.speed, speed - 1);  // braked once in the update it was fired
      }
    }
    EXPECT_EQ(bullets, c.bullets) << c.level << " timer " << c.timer;
    EXPECT_EQ(CountSound(6), c.bullets);
  }
}

}  // namespace
