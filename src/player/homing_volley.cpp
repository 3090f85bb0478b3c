// The homing laser's bookkeeping with the enemy manager's lock list: asking for a volley when a
// weapon fires, launching one shot per lock entry with its random curve, and the two passes at the
// end of each update that keep the shots' aim and the entries' states in step.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "movers/mover.h"
#include "movers/play_math.h"
#include "platform/platform.h"
#include "player/horming_mover.h"
#include "player/player.h"

namespace {

constexpr float kCurveSteps = 30;       // updates the head takes to run the whole curve
constexpr float kQuarterTurn = 1.57f;   // the side points lie at this angle from the direction

// Lock-entry states.
constexpr int32_t kClaimed = 0, kLocked = 1, kTargetDestroyed = 2, kFinished = 3;

int16_t TruncToInt16(float v) { return static_cast<int16_t>(static_cast<int>(v)); }

// A shot's curve from its start through its two control points to its aim, from the first step,
// its trail gathered at the launch point and its ribbon's two ends at the ship.
void StartCurve(HomingStorage& h, CurvePoint start, CurvePoint control1, CurvePoint control2,
                CurvePoint end, CurvePoint launch, float shipX, float shipY) {
  h.curveT = 0;
  h.curveSteps = kCurveSteps;
  h.curveStartX = start.x;
  h.curveStartY = start.y;
  h.curveControl1X = control1.x;
  h.curveControl1Y = control1.y;
  h.curveControl2X = control2.x;
  h.curveControl2Y = control2.y;
  h.curveEndX = end.x;
  h.curveEndY = end.y;
  h.trailLength = 0;
  h.arrived = 0;
  for (int j = 0; j < kRibbonCells; ++j) {
    h.trailX[j] = launch.x;
    h.trailY[j] = launch.y;
  }
  h.ribbonPrevAX = h.ribbonCurAX = shipX + 30;
  h.ribbonPrevAY = h.ribbonCurAY = shipY + 10;
  h.ribbonPrevBX = h.ribbonCurBX = shipX + 6;
  h.ribbonPrevBY = h.ribbonCurBY = shipY + 10;
}

}  // namespace

void Player::RequestVolley(const LockList& lockList) {
  if (lockList.empty() || volleyPending) return;
  if (homingShots.size() < kMaxHomingShots) volleyPending = true;
  volleySize = static_cast<int16_t>(lockList.size());
}

CurvePoint Player::CurveControlPoint(float t, float fromX, float fromY, float toX, float toY) {
  CurveWorkspace& w = curveWorkspace;
  w.pointX = t * toX + (1 - t) * fromX;
  w.pointY = t * toY + (1 - t) * fromY;
  w.direction = playmath::Atan2(fromY - w.pointY, fromX - w.pointX);
  w.offset = 12 * std::sqrt(2 * std::fabs(toX - fromX) + 2 * std::fabs(toY - fromY));
  w.sideAX = w.pointX + w.offset * playmath::Cos(w.direction - kQuarterTurn);
  w.sideAY = w.pointY + w.offset * playmath::Sin(w.direction - kQuarterTurn);
  w.sideBX = w.pointX + w.offset * playmath::Cos(w.direction + kQuarterTurn);
  w.sideBY = w.pointY + w.offset * playmath::Sin(w.direction + kQuarterTurn);
  const float r = static_cast<float>(RandomUpTo(100)) / 100;
  return {r * w.sideAX + (1 - r) * w.sideBX, r * w.sideAY + (1 - r) * w.sideBY};
}

void Player::LaunchVolley(float shipX, float shipY, LockList& lockList) {
  if (!volleyPending) return;
  const float startX = shipX + 18, startY = shipY + 10;
  const float launchX = shipX + 36, launchY = shipY + 14;
  // A shot that finds no entry keeps the aim of the shot before it; the first aims at its launch.
  int16_t aimX = TruncToInt16(launchX), aimY = TruncToInt16(launchY);
  for (int i = 0; i < volleySize; ++i) {
    MoverRecord shot;
    shot.life = 1;
    shot.x = launchX;
    shot.y = launchY;
    shot.width = 12;
    shot.height = 12;
    shot.images = &homingImages;
    shot.hitClass = 1;
    shot.mover = &hormingMover;
    shot.targetSerial = 0;
    shot.targetState = kLocked;

    const auto entry = std::find_if(lockList.begin(), lockList.end(),
                                    [](const LockEntry& e) { return e.state == kLocked; });
    if (entry != lockList.end()) {
      entry->state = kClaimed;
      shot.targetSerial = entry->serial;
      aimX = TruncToInt16(entry->x);
      aimY = TruncToInt16(entry->y);
      shot.targetState = kClaimed;
    }
    shot.aimX = aimX;
    shot.aimY = aimY;
    const float endX = aimX, endY = aimY;

    const CurvePoint control2 = CurveControlPoint(0.5f, startX, startY, endX, endY);
    const CurvePoint control1 = CurveControlPoint(-1, startX, startY, endX, endY);
    curveWorkspace.control1X = control1.x;
    curveWorkspace.control1Y = control1.y;
    curveWorkspace.control2X = control2.x;
    curveWorkspace.control2Y = control2.y;

    StartCurve(shot.homing.Get(), {startX, startY}, control1, control2, {endX, endY},
               {launchX, launchY}, shipX, shipY);
    homingShots.push_back(shot);
  }
  volleyPending = false;
}

void Player::LockListPass(LockList& lockList) {
  for (LockEntry& entry : lockList) {
    if (entry.state != kTargetDestroyed) continue;
    const bool followed =
        std::any_of(homingShots.begin(), homingShots.end(),
                    [&](const MoverRecord& shot) { return shot.targetSerial == entry.serial; });
    if (!followed) entry.state = kFinished;
  }
}

void Player::HomingPass(LockList& lockList) {
  const MoverRecord& ship = Ship();
  for (auto it = homingShots.begin(); it != homingShots.end();) {
    MoverRecord& shot = *it;
    if (shot.mover != nullptr) shot.mover->Move(shot, ship.x, ship.y);
    shot.age += 1;
    for (LockEntry& entry : lockList) {
      if (entry.serial != shot.targetSerial) continue;
      shot.aimX = TruncToInt16(entry.x);
      shot.aimY = TruncToInt16(entry.y);
      if (shot.targetState == kFinished && entry.state != kFinished) {
        entry.state = kFinished;
      } else {
        shot.targetState = static_cast<int16_t>(entry.state);
      }
    }
    if (shot.life > 0) {
      ++it;
      continue;
    }
    for (LockEntry& entry : lockList) {
      if (entry.serial == shot.targetSerial) entry.state = kFinished;
    }
    it = homingShots.erase(it);
  }
}
