// The movers of the five enemy kinds the boss launches: chasers, arc enemies, fallers, dashers and
// formation members. Chasers, dashers and formation members are drawn centred on (x, y) but aim
// from the body centre (x + width / 2, y + height / 2); that offset is part of how they play.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "enemies/enemy_movers.h"
#include "frame/game_frame.h"
#include "movers/play_math.h"
#include "platform/platform.h"

ChaseMover chaseMover;
PalaboraMover palaboraMover;
FallingMover fallingMover;
DestructMover destructMover;
FormationMover formationMover;

namespace {

// Enemies are 32 pixels wide: they leave once wholly past the left or top edge.
constexpr float kEnemyLeft = -32;
constexpr float kEnemyTop = -32;
constexpr float kFieldRight = 640;
constexpr float kFieldBottom = 480;

constexpr float kArcDrift = 9;        // downward drift of an arc enemy, pixels per update
constexpr float kDashSpeed = 12;      // dashers and formations, pixels per update
constexpr int16_t kDashCycle = 55;    // updates between two dashes
constexpr int16_t kTurnPhase = 15;    // a dasher turns while its timer is below this
constexpr int32_t kAimingAge = 30;    // formation members aim during their first 30 updates
constexpr int16_t kFallerWait = 1000; // a faller's timer once it has re-entered

// The direction from the body centre to the target.
struct Aim {
  float dx = 0, dy = 0, dist = 0;
};

Aim AimFromBody(const MoverRecord& record, float targetX, float targetY) {
  Aim aim;
  aim.dx = targetX - (record.x + record.width / 2);
  aim.dy = targetY - (record.y + record.height / 2);
  aim.dist = std::sqrt(aim.dx * aim.dx + aim.dy * aim.dy);
  return aim;
}

// One velocity component in tenths, moving in whole pixels: 10 x trunc(d / dist x s). A target on
// the body centre gives no direction, and the component is 0.
int16_t WholePixelComponent(float d, float dist, float s) {
  if (dist == 0) return 0;
  return static_cast<int16_t>(10 * static_cast<int32_t>(d / dist * s));
}

// Heading angle in milliradians for a picture that points up at angle 0.
int16_t UpFacingAngle(float dy, float dx) {
  return TruncTo16(1000 * (playmath::Atan2(dy, dx) + 1.57));
}

void Advance(MoverRecord& record) {
  record.x += record.vx / 10.0f;
  record.y += record.vy / 10.0f;
}

bool OutsideField(const MoverRecord& record) {
  return record.x < kEnemyLeft || record.x > kFieldRight || record.y < kEnemyTop ||
         record.y > kFieldBottom;
}

void DrawCentredRotated(const MoverRecord& record) {
  if (record.images == nullptr) return;
  DrawAnimationRotated(*record.images, static_cast<int>(record.x), static_cast<int>(record.y),
                       record.angle / 1000.0f);
}

void DrawAtCorner(const MoverRecord& record) {
  if (record.images == nullptr) return;
  DrawAnimation(*record.images, 0, static_cast<int>(record.x), static_cast<int>(record.y));
}

// Dasher friction on one component: a positive value loses 1.2, then a negative one gains 1.2,
// both truncated toward zero.
int16_t Brake(int16_t value) {
  int16_t v = value;
  if (v > 0) v = TruncTo16(v - 1.2);
  if (v < 0) v = TruncTo16(v + 1.2);
  return v;
}

}  // namespace

void ChaseMover::Move(MoverRecord& record, float targetX, float targetY) {
  if (record.timer < 1) {
    const Aim aim = AimFromBody(record, targetX, targetY);
    record.timer = static_cast<int16_t>(RandomUpTo(30) + 25 - record.levelFactor);
    const float s = ScaleSpeed(record.speed);
    record.vx = WholePixelComponent(aim.dx, aim.dist, s);
    record.vy = WholePixelComponent(aim.dy, aim.dist, s);
    record.angle = UpFacingAngle(aim.dy, aim.dx);
  }
  record.timer -= 1;
  Advance(record);
  DrawCentredRotated(record);
  if (OutsideField(record)) record.life = 0;
}

void PalaboraMover::Move(MoverRecord& record, float, float) {
  float fall = record.vy / 10.0f;
  record.x += record.vx / 10.0f;
  record.y += fall + ScaleSpeed(kArcDrift);
  DrawAtCorner(record);
  fall += 0.5f * ScaleSpeed(1);
  record.vy = fall <= 0 ? TruncTo16(10 * fall) : int16_t{0};
  if (OutsideField(record)) record.life = 0;
}

void FallingMover::Move(MoverRecord& record, float targetX, float) {
  if (record.timer < 1) {
    // One of 21 columns 28 pixels apart around the target, up to 17 rows above the top edge.
    record.x = targetX - 240 + 28 * RandomUpTo(20);
    record.y = static_cast<float>(-32 * RandomUpTo(record.levelFactor + 7));
    record.vx = 0;
    record.vy = static_cast<int16_t>(10 * static_cast<int32_t>(ScaleSpeed(record.speed)));
    record.timer = kFallerWait;
  }
  record.timer -= 1;
  // Moving up it can neither be hit nor hurt.
  record.hitClass = record.vy >= 0 ? 1 : 0;
  Advance(record);
  DrawAtCorner(record);
  // No upper bound: fallers wait above the screen.
  if (record.x < kEnemyLeft || record.x > kFieldRight || record.y > kFieldBottom) record.life = 0;
}

void DestructMover::Move(MoverRecord& record, float targetX, float targetY) {
  if (record.timer < kTurnPhase) {
    const Aim aim = AimFromBody(record, targetX, targetY);
    record.angle = UpFacingAngle(aim.dy, aim.dx);
    record.animIndex = 1;  // the turning picture
    if (record.timer < 1) {
      record.timer = kDashCycle;
      const float s = ScaleSpeed(kDashSpeed);
      record.vx = WholePixelComponent(aim.dx, aim.dist, s);
      record.vy = WholePixelComponent(aim.dy, aim.dist, s);
      record.animIndex = 0;
    }
  }
  Advance(record);
  record.timer -= 1;
  // The frame is chosen by animIndex, not by time.
  if (record.images != nullptr && !record.images->animations.empty()) {
    const auto& frames = record.images->animations[0].frames;
    if (record.animIndex >= 0 && static_cast<size_t>(record.animIndex) < frames.size()) {
      DrawImageRotated(static_cast<int>(record.x), static_cast<int>(record.y), 1.0,
                       record.angle / 1000.0f, frames[static_cast<size_t>(record.animIndex)], 1, 0);
    }
  }
  record.vx = Brake(record.vx);
  record.vy = Brake(record.vy);
  if (OutsideField(record)) record.life = 0;
}

void FormationMover::Move(MoverRecord& record, float targetX, float targetY) {
  const Aim aim = AimFromBody(record, targetX, targetY);
  if (record.age < kAimingAge) {
    const float s = ScaleSpeed(kDashSpeed);
    record.vx = WholePixelComponent(aim.dx, aim.dist, s);
    record.vy = WholePixelComponent(aim.dy, aim.dist, s);
    record.savedVx = record.vx;
    record.savedVy = record.vy;
  } else {
    record.vx = record.savedVx;
    record.vy = record.savedVy;
  }
  if (record.leader == 1 || record.formationPrev == nullptr) {
    Advance(record);
  } else {
    // Where the member ahead was three updates ago.
    record.x = record.formationPrev->historyX[3];
    record.y = record.formationPrev->historyY[3];
  }
  // The picture points left: heading minus 3.14.
  record.angle = TruncTo16(
      1000 *
      (playmath::Atan2(static_cast<float>(record.vy), static_cast<float>(record.vx)) - 3.14));
  DrawCentredRotated(record);
  for (int i = 3; i > 0; --i) {
    record.historyX[static_cast<size_t>(i)] = record.historyX[static_cast<size_t>(i - 1)];
    record.historyY[static_cast<size_t>(i)] = record.historyY[static_cast<size_t>(i - 1)];
  }
  record.historyX[0] = TruncTo16(record.x);
  record.historyY[0] = TruncTo16(record.y);
  if (OutsideField(record)) record.life = 0;
  // A member on its way out unlinks itself before its owner erases it: the one behind leads on.
  if (record.life <= 0) {
    if (record.formationPrev != nullptr) record.formationPrev->formationNext = nullptr;
    if (record.formationNext != nullptr) {
      record.formationNext->formationPrev = nullptr;
      record.formationNext->leader = 1;
    }
    record.formationPrev = nullptr;
    record.formationNext = nullptr;
  }
}
