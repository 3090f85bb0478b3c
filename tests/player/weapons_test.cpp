// The weapons: laser spreads by power and the laser's bounds, ripple levels and widening, the mad
// ray, and the homing laser: volleys claiming lock entries, the 30-shot limit, the passes that
// keep shots and entries in step, the curve's control points and the ribbon it draws.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/horming_mover.h"
#include "player/weapon_movers.h"
#include "player_fixture.h"

namespace {

// FireLaser is called directly, so the wait between shots does not get in the way. The spread
// changes exactly at 1000 and 5000, and the shots enter the list from the lowest vy to the
// highest. All start 36 right of and 16 below the ship's position.
TEST_F(PlayerTest, LaserSpreadsByPower) {
  struct Case {
    int16_t power;
    std::vector<int16_t> vys;
  };
  const Case cases[] = {{0, {0}},
                        {999, {0}},
                        {1000, {-2, 0, 2}},
                        {4999, {-2, 0, 2}},
                        {5000, {-3, -1, 0, 1, 3}},
                        {9999, {-3, -1, 0, 1, 3}}};
  player.Ship().x = 100;
  player.Ship().y = 50;
  for (const Case& c : cases) {
    player.shots.clear();
    player.power = c.power;
    player.FireLaser();
    std::vector<int16_t> vys;
    for (const MoverRecord& shot : player.shots) {
      vys.push_back(shot.vy);
      EXPECT_EQ(shot.vx, 24);
      EXPECT_EQ(shot.x, 136);
      EXPECT_EQ(shot.y, 66);
      EXPECT_EQ(shot.width + shot.height, 64) << "the collision pass knows a laser by this";
      EXPECT_EQ(shot.hitWidth, 44);
      EXPECT_EQ(shot.hitHeight, 14);
      EXPECT_EQ(shot.hitClass, 1);
      EXPECT_EQ(shot.mover, &laserMover);
    }
    EXPECT_EQ(vys, c.vys) << "power " << c.power;
  }
}

// A bolt resting exactly on a bound lives; the next step takes it over. At the bottom 477 + 3 =
// 480 stays and 483 ends it, at the top -16 stays and -19 ends it, and on the right 640 stays and
// 664 ends it.
TEST_F(PlayerTest, LaserLeavesOnlyPastItsBounds) {
  struct Case {
    const char* name;
    float x, y;
    int16_t vx, vy;
    int16_t lifeAfterOne, lifeAfterTwo;
  };
  const Case cases[] = {{"bottom: 480 stays", 100, 477, 24, 3, 1, 0},
                        {"top: -16 stays", 100, -13, 24, -3, 1, 0},
                        {"right: 640 stays", 616, 100, 24, 0, 1, 0}};
  for (const Case& c : cases) {
    MoverRecord bolt;
    bolt.life = 1;
    bolt.x = c.x;
    bolt.y = c.y;
    bolt.vx = c.vx;
    bolt.vy = c.vy;
    bolt.images = &player.laserImages;
    laserMover.Move(bolt, 0, 0);
    EXPECT_EQ(bolt.life, c.lifeAfterOne) << c.name;
    laserMover.Move(bolt, 0, 0);
    EXPECT_EQ(bolt.life, c.lifeAfterTwo) << c.name;
  }
}

TEST_F(PlayerTest, LaserIsDrawnTurnedAlongItsFlight) {
  MoverRecord bolt;
  bolt.life = 1;
  bolt.x = 100;
  bolt.y = 100;
  bolt.vx = 24;
  bolt.vy = -3;
  bolt.images = &player.laserImages;
  laserMover.Move(bolt, 0, 0);
  EXPECT_EQ(bolt.angle, -124);  // trunc(1000 x atan2(-3, 24))
  const auto calls = session.Calls("DrawImageRotated");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0], 124);
  EXPECT_EQ(calls[0].args[1], 97);
  // The picture is turned by the stored whole thousandths, not by the exact angle: atan2(-3, 24)
  // is about -0.12435, which this tolerance would reject.
  EXPECT_NEAR(calls[0].args[3], -0.124, 1e-6);
}

// The level is held as the shot's life, 1 to 3, and steps up at the same powers as the laser
// spread, 1000 and 5000.
TEST_F(PlayerTest, RippleLevelsByPower) {
  struct Case {
    int16_t power;
    int16_t life;
  };
  const Case cases[] = {{0, 1}, {999, 1}, {1000, 2}, {4999, 2}, {5000, 3}, {9999, 3}};
  for (const Case& c : cases) {
    player.shots.clear();
    player.power = c.power;
    player.FireRipple();
    ASSERT_EQ(player.shots.size(), 1u);
    EXPECT_EQ(player.shots.front().life, c.life) << "power " << c.power;
    EXPECT_EQ(player.shots.front().hitClass, 2);
    EXPECT_EQ(player.Ship().kind, c.life - 1) << "the ship keeps the ripple level";
  }
}

TEST_F(PlayerTest, RippleRisesAndWidensAroundItsCentre) {
  player.Ship().x = 100;
  player.Ship().y = 400;
  player.FireRipple();
  MoverRecord& ripple = player.shots.front();
  EXPECT_EQ(ripple.x, 116);
  EXPECT_EQ(ripple.y, 392);
  // The sizes last 1, 2, 4 and 4 updates before the widest is reached. The hit box is narrower
  // than the picture by 4 pixels at first and by 20 at full width.
  const int16_t widths[] = {24, 40, 40, 56, 56, 56, 56, 88, 88, 88, 88, 128, 128};
  const int16_t hitWidths[] = {20, 36, 36, 48, 48, 48, 48, 80, 80, 80, 80, 108, 108};
  int16_t drawnPhase = 0;
  for (int i = 0; i < 13; ++i) {
    session.Clear();
    // The mover draws with the phase it finds and may then advance it, so the phase must be read
    // before the call to know which picture to expect.
    const int16_t phaseBefore = ripple.phase;
    rippleMover.Move(ripple, 0, 0);
    EXPECT_EQ(ripple.width, widths[i]) << "update " << i + 1;
    EXPECT_EQ(ripple.hitWidth, hitWidths[i]);
    EXPECT_EQ(ripple.height, 12);
    EXPECT_EQ(ripple.hitHeight, 8);
    // To hold the centre at 124, x has to move left as the width grows: 112 at width 24, 60 at
    // width 128.
    EXPECT_FLOAT_EQ(ripple.x + ripple.width / 2.0f, 124) << "centre kept";
    EXPECT_NEAR(ripple.y, 392 - 20 * (i + 1), 1e-3);
    const auto drawn = DrawsOf(player.rippleImages, phaseBefore);
    EXPECT_EQ(drawn.size(), 1u) << "the new size shows from the next update";
    drawnPhase = ripple.phase;
  }
  EXPECT_EQ(drawnPhase, 5);
}

TEST_F(PlayerTest, MadRayFlashesItsMuzzleAndSlidesRightAdditively) {
  player.Ship().x = 100;
  player.Ship().y = 200;
  player.FireMadRay();
  // The muzzle flash is drawn by FireMadRay itself, before the mover has run; the ray starts
  // further right, 152 from the ship's x against the muzzle's 48.
  const auto muzzle = DrawsOf(player.madRayImages, 0);
  ASSERT_EQ(muzzle.size(), 1u);
  EXPECT_EQ(muzzle[0].args[0], 148);
  EXPECT_EQ(muzzle[0].args[1], 130);
  EXPECT_EQ(muzzle[0].blendMode, 2);
  MoverRecord& ray = player.shots.front();
  EXPECT_EQ(ray.x, 252);
  EXPECT_EQ(ray.y, 130);
  EXPECT_EQ(ray.hitWidth, 192);
  EXPECT_EQ(ray.hitHeight, 130);
  EXPECT_EQ(ray.hitClass, 3);
  int updates = 0;
  while (ray.life > 0) {
    madrayMover.Move(ray, 0, 0);
    ++updates;
  }
  EXPECT_EQ(updates, 17);  // 252 + 16 x 24 = 636 stays, 660 leaves
  // The update that ends the ray still draws it, so there are as many drawings as updates.
  EXPECT_EQ(DrawsOf(player.madRayImages, 1).size(), 17u);
  EXPECT_EQ(DrawsOf(player.madRayImages, 1).back().blendMode, 2);
}

// Builds a lock entry; fields not given here keep their defaults. In these tests state 1 can be
// claimed, 0 has been claimed by a shot, 2 is a destroyed target and 3 is finished.
LockEntry Entry(int16_t serial, float x, float y, int32_t state) {
  LockEntry e;
  e.serial = serial;
  e.x = x;
  e.y = y;
  e.state = state;
  return e;
}

TEST_F(PlayerTest, VolleyClaimsLiveEntriesAndExtraShotsKeepThePreviousAim) {
  lockList = {Entry(5, 300.7f, 100.2f, 1), Entry(6, 50, 50, 2), Entry(7, 400.9f, 200.5f, 1)};
  player.RequestVolley(lockList);
  ASSERT_TRUE(player.volleyPending);
  EXPECT_EQ(player.volleySize, 3);
  player.LaunchVolley(100, 200, lockList);
  EXPECT_FALSE(player.volleyPending);
  ASSERT_EQ(player.homingShots.size(), 3u);

  struct Expected {
    int16_t serial, state, aimX, aimY;
  };
  const Expected expected[] = {{5, 0, 300, 100}, {7, 0, 400, 200}, {0, 1, 400, 200}};
  auto shot = player.homingShots.begin();
  for (const Expected& e : expected) {
    EXPECT_EQ(shot->targetSerial, e.serial);
    EXPECT_EQ(shot->targetState, e.state);
    EXPECT_EQ(shot->aimX, e.aimX);
    EXPECT_EQ(shot->aimY, e.aimY);
    EXPECT_EQ(shot->x, 136);
    EXPECT_EQ(shot->y, 214);
    EXPECT_EQ(shot->width + shot->height, 24) << "the collision pass knows a homing shot by this";
    EXPECT_EQ(shot->hitClass, 1);
    EXPECT_EQ(shot->homing.Peek().curveStartX, 118);
    EXPECT_EQ(shot->homing.Peek().curveStartY, 210);
    EXPECT_EQ(shot->homing.Peek().curveEndX, e.aimX);
    EXPECT_EQ(shot->homing.Peek().curveSteps, 30);
    // The whole trail starts at the shot's own position, (136, 214), while the curve begins at a
    // different point, (118, 210).
    EXPECT_EQ(shot->homing.Peek().trailX[39], 136);
    EXPECT_EQ(shot->homing.Peek().trailY[0], 214);
    EXPECT_EQ(shot->homing.Peek().ribbonCurAX, 130);
    EXPECT_EQ(shot->homing.Peek().ribbonPrevBX, 106);
    ++shot;
  }
  auto entry = lockList.begin();
  EXPECT_EQ(entry->state, 0);
  EXPECT_EQ((++entry)->state, 2);
  EXPECT_EQ((++entry)->state, 0);
}

TEST_F(PlayerTest, FirstShotWithoutAClaimableEntryAimsAtItsLaunchPoint) {
  lockList = {Entry(9, 300, 100, 2)};
  player.RequestVolley(lockList);
  player.LaunchVolley(100.5f, 200.5f, lockList);
  ASSERT_EQ(player.homingShots.size(), 1u);
  const MoverRecord& shot = player.homingShots.front();
  EXPECT_EQ(shot.targetSerial, 0);
  EXPECT_EQ(shot.aimX, 136);
  EXPECT_EQ(shot.aimY, 214);
}

TEST_F(PlayerTest, NoVolleyWhileThirtyHomingShotsFly) {
  for (size_t alive : {size_t{29}, size_t{30}}) {
    player.homingShots.assign(alive, MoverRecord{});
    for (MoverRecord& shot : player.homingShots) shot.life = 1;  // no mover: they just stay
    lockList = {Entry(1, 300, 100, 1)};
    // The first round's shot leaves a cooldown behind; without this reset the second round would
    // launch nothing for that reason and prove nothing about the limit.
    player.shotCooldown = 0;
    Update(kLaser);
    EXPECT_EQ(player.homingShots.size(), 30u) << alive;
    EXPECT_EQ(player.homingShots.back().targetSerial, alive == 29 ? 1 : 0) << alive;
    // A refused volley must also leave the entry in state 1, still free to be claimed later.
    EXPECT_EQ(lockList.front().state, alive == 29 ? 0 : 1) << alive;
  }
}

// An entry must outlast the shots that carry its serial. LockListPass finishes entry 2, which
// nobody follows, but holds entry 1 back for the follower. Once that shot is gone, HomingPass
// finishes entry 1 itself, with no further LockListPass.
TEST_F(PlayerTest, DestroyedTargetsEntryIsFinishedOnlyOnceNoShotFollowsIt) {
  lockList = {Entry(1, 300, 100, 2), Entry(2, 300, 100, 2)};
  MoverRecord follower;
  follower.life = 1;
  follower.targetSerial = 1;
  follower.targetState = 0;
  player.homingShots.push_back(follower);
  player.LockListPass(lockList);
  EXPECT_EQ(lockList.front().state, 2) << "still followed";
  EXPECT_EQ(lockList.back().state, 3);

  player.HomingPass(lockList);
  // The pass copies the entry's state into the shot, so the shot knows its target is destroyed
  // before it is removed.
  EXPECT_EQ(player.homingShots.front().targetState, 2);
  player.homingShots.front().life = 0;  // a hit ends it
  player.HomingPass(lockList);
  EXPECT_TRUE(player.homingShots.empty());
  EXPECT_EQ(lockList.front().state, 3);
}

// The shot finds its entry by serial, so a replaced entry with serial 4 still steers it. The pass
// copies position and state, cutting 410.6 to 410, and counts one update of age.
TEST_F(PlayerTest, HomingPassRenewsTheAimFromTheEntryAndCountsAge) {
  lockList = {Entry(4, 400, 100, 1)};
  player.RequestVolley(lockList);
  player.LaunchVolley(100, 200, lockList);
  lockList.front() = Entry(4, 410.6f, 90.2f, 1);  // the enemy update renews the entry
  player.HomingPass(lockList);
  const MoverRecord& shot = player.homingShots.front();
  EXPECT_EQ(shot.aimX, 410);
  EXPECT_EQ(shot.aimY, 90);
  EXPECT_EQ(shot.age, 1);
  EXPECT_EQ(shot.targetState, 1);
  // The flying head is kept in the trail's first cell, not in the shot's x and y, which stay at
  // the launch position.
  EXPECT_EQ(shot.x, 136) << "the mover never moves the shot itself";
}

TEST_F(PlayerTest, RibbonDrawsCells37ToZeroAdditivelyAndNeverTheTwoUnsetQuads) {
  lockList = {Entry(4, 500, 100, 1)};
  player.RequestVolley(lockList);
  player.LaunchVolley(100, 200, lockList);
  session.Clear();
  player.HomingPass(lockList);
  const auto quads = session.Calls("DrawImageQuad");
  ASSERT_EQ(quads.size(), 38u);
  for (size_t i = 0; i < quads.size(); ++i) {
    // The ribbon is drawn from the tail towards the head, and each cell uses the animation with
    // its own index: the first quad is cell 37, the last is cell 0.
    EXPECT_EQ(quads[i].handle, FirstFrame(player.homingImages, 37 - static_cast<int>(i)));
    EXPECT_EQ(quads[i].blendMode, 2);
    EXPECT_EQ(quads[i].blendParam, 255);
  }
  EXPECT_EQ(session.Calls("SetBlend").back().args[0], 0) << "blend put back";
  // The head starts at the curve's start.
  const HomingStorage& h = player.homingShots.front().homing.Peek();
  EXPECT_EQ(h.trailX[0], 118);
  EXPECT_EQ(h.trailY[0], 210);
}

// The start, both control points and the whole trail lie on the aim, so the head arrives in the
// first update. Phase changes only in the second, which sends the curve's end 24 pixels outside
// the 640 x 480 screen, on the sides nearest the aim. That end lasts one update; the third sets it
// back to the aim, and the shot stays alive throughout.
TEST_F(PlayerTest, HomingHeadArrivesThenTurnsAwayAndStopsTheTrailNearTheAim) {
  MoverRecord shot;
  shot.life = 1;
  shot.images = &player.homingImages;
  shot.aimX = 200;
  shot.aimY = 300;
  HomingStorage& h = shot.homing.Get();
  h.curveSteps = 30;
  h.curveStartX = h.curveControl1X = h.curveControl2X = 200;
  h.curveStartY = h.curveControl1Y = h.curveControl2Y = 300;
  h.trailX.fill(200);
  h.trailY.fill(300);
  hormingMover.Move(shot, 0, 0);
  EXPECT_EQ(h.arrived, 1);
  EXPECT_EQ(shot.phase, 0);
  EXPECT_TRUE(session.Calls("DrawImageQuad").empty()) << "the tail at the aim ends the pass";
  hormingMover.Move(shot, 0, 0);
  EXPECT_EQ(shot.phase, 1);
  EXPECT_EQ(h.curveEndX, -24);  // 200 is left of 320
  EXPECT_EQ(h.curveEndY, 504);  // 300 is below 240
  hormingMover.Move(shot, 0, 0);
  EXPECT_EQ(h.curveEndX, 200) << "the aim point comes back at the next update";
  EXPECT_EQ(shot.phase, 1);
  EXPECT_EQ(shot.life, 1);
}

TEST_F(PlayerTest, HomingShotEndsPastTheFarBounds) {
  MoverRecord shot;
  shot.life = 1;
  shot.images = &player.homingImages;
  shot.aimX = 600;
  HomingStorage& h = shot.homing.Get();
  h.curveSteps = 30;
  // The first step of a curve lies on its start, so this puts the head beyond the bound in a
  // single update.
  h.curveStartX = h.curveControl1X = h.curveControl2X = 640001;
  hormingMover.Move(shot, 0, 0);
  EXPECT_EQ(shot.life, 0);
}

// A replay's jump moves homing shots unseen, leaving out the ribbon: the first update drawn after
// it draws the ribbon the shots would show had every update been drawn.
TEST_F(PlayerTest, RibbonDrawnAfterUnseenUpdatesIsTheRibbonOfUpdatesAllSeen) {
  lockList = {Entry(4, 500, 60, 1), Entry(5, 220, 400, 1)};
  player.RequestVolley(lockList);
  player.LaunchVolley(100, 200, lockList);
  for (const int unseen : {1, 9, 26}) {
    SCOPED_TRACE(unseen);
    // Both sets are copied afresh from the launched shots, which are never moved here, so each
    // round counts its unseen updates from the launch and both sets follow the same curves.
    std::vector<MoverRecord> seen(player.homingShots.begin(), player.homingShots.end());
    std::vector<MoverRecord> skipped = seen;
    for (int update = 0; update < unseen; ++update) {
      for (MoverRecord& shot : seen) hormingMover.Move(shot, 0, 0);
      // The switch covers only the skipped copies and is put back at once, so the seen copies draw
      // in every update.
      const bool before = SkipPixelWork(true);
      for (MoverRecord& shot : skipped) hormingMover.Move(shot, 0, 0);
      SkipPixelWork(before);
    }
    session.Clear();
    // One more update, now drawn for both sets. Each set's calls are copied out before the next
    // Clear so they can be compared.
    for (MoverRecord& shot : seen) hormingMover.Move(shot, 0, 0);
    const auto expected = session.Calls("DrawImageQuad");
    session.Clear();
    for (MoverRecord& shot : skipped) hormingMover.Move(shot, 0, 0);
    const auto drawn = session.Calls("DrawImageQuad");
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].handle, expected[i].handle);
      // The corners must match exactly, with no tolerance: the unseen updates have to keep up
      // whatever the next ribbon is built from, not just the head's position.
      EXPECT_EQ(drawn[i].args, expected[i].args) << "quad " << i;
    }
    for (size_t i = 0; i < seen.size(); ++i) {
      // The state is compared as well as the picture, since a difference here could show only in
      // later updates.
      EXPECT_EQ(skipped[i].homing.Peek().trailX, seen[i].homing.Peek().trailX);
      EXPECT_EQ(skipped[i].homing.Peek().trailY, seen[i].homing.Peek().trailY);
      EXPECT_EQ(skipped[i].phase, seen[i].phase);
    }
  }
}

// Seeding twice with the same value lets the test draw the fraction r that the method will draw.
// The start and the target are 200 apart on a level line, so the perpendicular is vertical and the
// sides lie 240 below and above y = 100, at 340 and -140.
TEST_F(PlayerTest, CurveControlPointLiesOnThePerpendicularAtTheDrawnFraction) {
  SeedRandom(5);
  const float r = static_cast<float>(RandomUpTo(100)) / 100;
  SeedRandom(5);
  const CurvePoint c = player.CurveControlPoint(0.5f, 100, 100, 300, 100);
  const CurveWorkspace& w = player.curveWorkspace;
  EXPECT_FLOAT_EQ(w.pointX, 200);
  EXPECT_FLOAT_EQ(w.offset, 240);  // 12 x sqrt(2 x 200)
  EXPECT_NEAR(w.sideAY, 340, 1e-3);
  EXPECT_NEAR(w.sideBY, -140, 1e-3);
  // The point slides between the two sides: r = 1 gives side A, r = 0 side B, and r = 0.25 would
  // give y = 85 - 105 = -20.
  EXPECT_FLOAT_EQ(c.x, r * w.sideAX + (1 - r) * w.sideBX);
  EXPECT_FLOAT_EQ(c.y, r * w.sideAY + (1 - r) * w.sideBY);

  // A negative fraction runs backwards along the line: 100 - 1 x 200 = -100.
  player.CurveControlPoint(-1, 100, 100, 300, 100);
  EXPECT_FLOAT_EQ(player.curveWorkspace.pointX, -100) << "the target mirrored behind the start";
}

}  // namespace
