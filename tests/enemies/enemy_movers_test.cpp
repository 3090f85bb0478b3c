// The eight enemy movers: their screen bounds, the whole-pixel re-aim of chasers, the arc's rise
// and sink, the faller's hidden climb, dasher friction and dash cycle, formation followers that
// lead on when the one ahead goes, light bullets that stop steering, and the boss's red flash.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "enemies_fixture.h"

namespace {

class EnemyMoversTest : public EnemiesTest {
 protected:
  MoverRecord Enemy(float x, float y, BaseMover& mover, const AnimationSet& images) {
    MoverRecord r = Box(x, y, 32, 32, 24, 24, 1);
    r.images = &images;
    r.mover = &mover;
    r.levelFactor = 1;
    return r;
  }
};

TEST_F(EnemyMoversTest, ObjectsExactlyOnABoundStayAndOneBeyondIsRemoved) {
  struct Case {
    BaseMover* mover;
    float x, y;
    bool stays;
  };
  AnimationSet& shots = manager().shotImages;
  const Case cases[] = {
      {&straightMover, -192, 0, true},   {&straightMover, -192.5f, 0, false},
      {&straightMover, 640, 480, true},  {&straightMover, 640.5f, 0, false},
      {&straightMover, 0, -192, true},   {&straightMover, 0, 480.5f, false},
      {&slowMover, -192, -192, true},    {&slowMover, 0, -192.5f, false},
      {&chaseMover, -32, -32, true},     {&chaseMover, -32.5f, 0, false},
      {&chaseMover, 0, -32.5f, false},   {&palaboraMover, 640, 0, true},
      {&palaboraMover, 0, -42, false},   {&destructMover, 0, -32.5f, false},
      {&formationMover, 640.5f, 0, false},
      // Fallers wait above the screen: no upper bound.
      {&fallingMover, 0, -500, true},    {&fallingMover, 0, 480.5f, false},
      {&fallingMover, -32.5f, 0, false},
  };
  for (const Case& c : cases) {
    MoverRecord r = Enemy(c.x, c.y, *c.mover, shots);
    r.timer = 100;          // no re-aim or re-entry
    r.speed = 2;            // a light bullet flying straight on its saved velocity (0)
    r.age = 100;            // a formation member on its saved heading (0)
    r.leader = 1;
    session.Clear();
    c.mover->Move(r, c.x + 300, c.y + 300);
    EXPECT_EQ(r.life > 0, c.stays) << c.x << "," << c.y;
    // Drawn once in the update it leaves, too.
    EXPECT_EQ(session.Calls("DrawImage").size() + session.Calls("DrawImageRotated").size(), 1u);
  }
}

TEST_F(EnemyMoversTest, ChaserReaimsInWholePixelsWhenItsTimerRunsOut) {
  struct Case {
    float frameMillis;
    int16_t speed;
    float dx, dy;  // target from the body centre
    int16_t vx, vy;
  };
  const Case cases[] = {
      {16.67f, 7, 100, 0, 70, 0},
      {16.67f * 6.9f / 7, 7, 100, 0, 60, 0},  // ScaleSpeed 6.9: 6 whole pixels
      {16.67f, 10, 30, -40, 60, -80},
      {16.67f, 10, 31, -40, 60, -70},         // 6.1, -7.9 truncated
      {8.335f, 9, -50, 0, -40, 0},            // 120 Hz: 4.5 -> 4
      {16.67f, 8, 0, 0, 0, 0},                // on the target: no direction
  };
  for (const Case& c : cases) {
    BuildSpeedScaleTable(c.frameMillis);
    MoverRecord r = Enemy(200, 200, chaseMover, manager().enemyImages[0]);
    r.speed = c.speed;
    r.levelFactor = 4;
    SeedRandom(5);
    const int expectedTimer = RandomUpTo(30) + 25 - 4 - 1;
    SeedRandom(5);
    chaseMover.Move(r, 216 + c.dx, 216 + c.dy);
    EXPECT_EQ(r.vx, c.vx) << c.dx << "," << c.dy;
    EXPECT_EQ(r.vy, c.vy) << c.dx << "," << c.dy;
    EXPECT_EQ(r.timer, expectedTimer);
    EXPECT_FLOAT_EQ(r.x, 200 + c.vx / 10.0f);
    EXPECT_EQ(r.angle, static_cast<int16_t>(1000 * (std::atan2(c.dy, c.dx) + 1.57)));
  }
}

TEST_F(EnemyMoversTest, ChaserKeepsItsSpawnVelocityUntilItsTimerRunsOut) {
  MoverRecord r = Enemy(200, 200, chaseMover, manager().enemyImages[0]);
  r.timer = 5;
  r.vy = 80;
  r.speed = 6;
  for (int i = 0; i < 5; ++i) chaseMover.Move(r, 500, 216);
  EXPECT_FLOAT_EQ(r.y, 240);
  EXPECT_EQ(r.vx, 0);
  chaseMover.Move(r, 500, 256);  // re-aims at the target of this update
  EXPECT_GT(r.vx, 0);
  EXPECT_EQ(r.vx % 10, 0);
}

TEST_F(EnemyMoversTest, ArcEnemyRisesThenSinksAtTheDriftSpeed) {
  MoverRecord r = Enemy(400, 300, palaboraMover, manager().enemyImages[1]);
  r.vx = -80;
  r.vy = -168;
  float previousDelta = -1000;
  int rising = 0;
  for (int i = 0; i < 40; ++i) {
    const float before = r.y;
    const bool sinking = r.vy == 0;
    palaboraMover.Move(r, 0, 0);
    const float delta = r.y - before;
    if (sinking) {
      EXPECT_EQ(delta, ScaleSpeed(9)) << i;
      EXPECT_EQ(r.vy, 0);
    } else {
      EXPECT_GT(delta, previousDelta) << i;  // the rise slows every update
    }
    rising += delta < 0 ? 1 : 0;
    previousDelta = delta;
    EXPECT_FLOAT_EQ(r.x, 400 - 8.0f * static_cast<float>(i + 1));
  }
  EXPECT_NEAR(r.y - 300, 0, 200);  // came back down
  EXPECT_EQ(rising, 16);           // 16.8 - 0.5 n > 9 for n = 0 to 15
}

TEST_F(EnemyMoversTest, FallerCannotBeHitWhileClimbingThenReentersAboveTheTarget) {
  MoverRecord r = Enemy(400, 232, fallingMover, manager().enemyImages[4]);
  r.timer = 28;
  r.vy = -180;
  r.speed = 9;
  r.levelFactor = 3;
  for (int i = 0; i < 28; ++i) {
    fallingMover.Move(r, 300, 240);
    EXPECT_EQ(r.hitClass, 0) << i;
  }
  EXPECT_GT(r.life, 0);  // far above the screen by now, still there
  SeedRandom(11);
  const int column = RandomUpTo(20);
  const int row = RandomUpTo(10);
  SeedRandom(11);
  fallingMover.Move(r, 300, 240);
  EXPECT_EQ(r.hitClass, 1);
  EXPECT_EQ(r.vy, 90);
  EXPECT_EQ(r.timer, 999);
  EXPECT_FLOAT_EQ(r.x, 300 - 240 + 28.0f * static_cast<float>(column));
  EXPECT_FLOAT_EQ(r.y, -32.0f * static_cast<float>(row) + 9);
  EXPECT_GT(r.life, 0);
}

TEST_F(EnemyMoversTest, DasherFrictionTakesTwoTenthsTowardZero) {
  struct Case {
    int16_t before, after;
  };
  for (const Case& c : {Case{1, 0}, Case{-1, 0}, Case{2, 0}, Case{3, 1}, Case{-50, -48},
                        Case{50, 48}, Case{0, 0}}) {
    MoverRecord r = Enemy(300, 200, destructMover, manager().enemyImages[2]);
    r.timer = 40;  // neither turning nor dashing
    r.vx = c.before;
    r.vy = c.before;
    destructMover.Move(r, 0, 0);
    EXPECT_EQ(r.vx, c.after) << c.before;
    EXPECT_EQ(r.vy, c.after) << c.before;
  }
}

TEST_F(EnemyMoversTest, DasherTurnsWithItsTurningPictureThenDashesEvery55Updates) {
  const auto& frames = manager().enemyImages[2].animations[0].frames;
  MoverRecord r = Enemy(300, 200, destructMover, manager().enemyImages[2]);
  r.timer = 15;
  destructMover.Move(r, 500, 216);  // timer 15: still braking, flying picture
  EXPECT_EQ(session.Calls("DrawImageRotated").back().handle, frames[0]);
  for (int i = 0; i < 14; ++i) {
    destructMover.Move(r, 500, 216);  // timers 14 to 1: turning
    EXPECT_EQ(session.Calls("DrawImageRotated").back().handle, frames[1]);
    EXPECT_EQ(r.vx, 0);
  }
  const float x = r.x;
  destructMover.Move(r, 1000, 216);  // timer 0: dash at 12 whole pixels, then friction
  EXPECT_EQ(session.Calls("DrawImageRotated").back().handle, frames[0]);
  EXPECT_FLOAT_EQ(r.x, x + 12);
  EXPECT_EQ(r.vx, 118);
  EXPECT_EQ(r.timer, 54);
  EXPECT_EQ(r.angle, static_cast<int16_t>(1000 * (0 + 1.57)));
}

TEST_F(EnemyMoversTest, FollowerLeadsOnItsOwnHeadingWhenTheOneAheadGoes) {
  // Boss idle: only the passes and the formation launch run.
  Boss().phase = 1;
  manager().formationCountdown = 12;
  manager().formationStart = 12;
  // The target far to the left: every member heads straight left at 12 pixels per update.
  for (int i = 0; i < 13; ++i) {
    manager().FormationTick(620, 100);
    Update(-2000, 116);
  }
  ASSERT_EQ(CountKind(5), 4);
  std::vector<MoverRecord*> members;
  for (MoverRecord& e : manager().enemies) {
    if (e.kind == 5) members.push_back(&e);
  }
  EXPECT_EQ(members[0]->leader, 1);
  EXPECT_EQ(members[0]->formationPrev, nullptr);
  for (size_t i = 1; i < members.size(); ++i) {
    EXPECT_EQ(members[i]->leader, 0);
    EXPECT_EQ(members[i]->formationPrev, members[i - 1]);
    EXPECT_EQ(members[i - 1]->formationNext, members[i]);
    // Exactly where the one ahead was three updates ago.
    EXPECT_EQ(static_cast<int16_t>(members[i]->x), members[i - 1]->historyX[3]);
    EXPECT_EQ(static_cast<int16_t>(members[i]->y), members[i - 1]->historyY[3]);
  }
  // Let every member pass its aiming age so the headings are fixed, then destroy the second.
  for (int i = 0; i < 30; ++i) Update(-2000, 116);
  ASSERT_EQ(CountKind(5), 4);
  MoverRecord* first = members[0];
  MoverRecord* third = members[2];
  members[1]->life = 0;
  const float x = third->x, y = third->y;
  const int16_t vx = third->savedVx, vy = third->savedVy;
  Update(-2000, 116);
  EXPECT_EQ(CountKind(5), 3);
  EXPECT_EQ(first->formationNext, nullptr);
  EXPECT_EQ(third->formationPrev, nullptr);
  EXPECT_EQ(third->leader, 1);
  EXPECT_FLOAT_EQ(third->x, x + vx / 10.0f);
  EXPECT_FLOAT_EQ(third->y, y + vy / 10.0f);
  EXPECT_EQ(members[3]->formationPrev, third);
  // Run the rest out under the sanitizers: nobody reads the erased record.
  for (int i = 0; i < 80; ++i) Update(-2000, 116);
  EXPECT_EQ(CountKind(5), 0);
}

TEST_F(EnemyMoversTest, LightBulletSteersNineUpdatesThenFliesStraight) {
  MoverRecord r = Box(100, 100, 24, 24, 18, 18, 3);
  r.images = &manager().shotImages;
  r.animIndex = 2;
  r.lockMarker = 24;
  r.aimX = 400;
  r.aimY = 300;
  r.speed = 12;
  r.vx = 0;
  r.vy = -100;  // leaves the boss heading up, then curves
  for (int update = 1; update <= 9; ++update) {
    slowMover.Move(r, 0, 0);
    const float magnitude = std::hypot(static_cast<float>(r.vx), static_cast<float>(r.vy));
    // Steering at the speed value it had: 12, 11, ... 4.
    EXPECT_NEAR(magnitude, 10.0f * static_cast<float>(13 - update), 1.5f) << update;
    EXPECT_EQ(r.speed, 12 - update);
  }
  const int16_t vx = r.vx, vy = r.vy;
  EXPECT_EQ(r.savedVx, vx);
  EXPECT_EQ(r.savedVy, vy);
  for (int update = 10; update < 20; ++update) {
    slowMover.Move(r, 0, 0);
    EXPECT_EQ(r.vx, vx);
    EXPECT_EQ(r.vy, vy);
  }
  // Drawn additively at full strength.
  const auto draws = session.Calls("DrawImage");
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().blendMode, 2);
  EXPECT_EQ(draws.back().blendParam, 255);
}

TEST_F(EnemyMoversTest, BossFlashesRedForAsManyUpdatesAsItsTimerSays) {
  MoverRecord r = Box(378, 200, 128, 96, 100, 48, 2);
  r.images = &manager().bossImages;
  r.flashTimer = 6;
  for (int i = 0; i < 8; ++i) drawMover.Move(r, 0, 0);
  const auto draws = session.Calls("DrawImage");
  ASSERT_EQ(draws.size(), 8u);
  for (size_t i = 0; i < draws.size(); ++i) {
    const std::array<int, 3> expected = i < 6 ? std::array<int, 3>{255, 0, 0}
                                              : std::array<int, 3>{255, 255, 255};
    EXPECT_EQ(draws[i].tint, expected) << i;
    EXPECT_EQ(draws[i].args, (std::vector<double>{378, 200, 1}));
  }
  EXPECT_EQ(r.flashTimer, 0);
  EXPECT_FLOAT_EQ(r.x, 378);  // the manager moves the boss, not its mover
}

}  // namespace
