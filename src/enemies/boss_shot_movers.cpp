// The movers of the boss and its shots: the boss is only drawn here (red while it flashes), aimed
// shots and fire rings fly straight, and light bullets curve toward a fixed point while their speed
// value drops by one per update, then fly straight on. Shots leave the field 192 pixels out.
#include <cmath>
#include <cstdint>

#include "enemies/enemy_movers.h"
#include "frame/game_frame.h"
#include "platform/platform.h"

DrawMover drawMover;
StraightMover straightMover;
SlowMover slowMover;

namespace {

// Shots may be up to 192 pixels wide, so they leave only once wholly past the left or top edge.
constexpr float kShotLeft = -192;
constexpr float kShotTop = -192;
constexpr float kFieldRight = 640;
constexpr float kFieldBottom = 480;

// The speed value at which a light bullet stops steering.
constexpr int16_t kStraightFlightSpeed = 3;

void Advance(MoverRecord& record) {
  record.x += record.vx / 10.0f;
  record.y += record.vy / 10.0f;
}

void RemoveShotOffField(MoverRecord& record) {
  if (record.x < kShotLeft || record.x > kFieldRight || record.y < kShotTop ||
      record.y > kFieldBottom) {
    record.life = 0;
  }
}

}  // namespace

void DrawMover::Move(MoverRecord& record, float, float) {
  if (record.images == nullptr) return;
  const int x = static_cast<int>(record.x);
  const int y = static_cast<int>(record.y);
  if (record.flashTimer > 0) {
    record.flashTimer -= 1;
    SetTint(255, 0, 0);
    DrawAnimation(*record.images, 0, x, y);
    SetTint(255, 255, 255);
  } else {
    DrawAnimation(*record.images, 0, x, y);
  }
}

void StraightMover::Move(MoverRecord& record, float, float) {
  Advance(record);
  if (record.images != nullptr) {
    DrawAnimation(*record.images, record.animIndex, static_cast<int>(record.x),
                  static_cast<int>(record.y));
  }
  RemoveShotOffField(record);
}

void SlowMover::Move(MoverRecord& record, float, float) {
  Advance(record);
  if (record.images != nullptr) {
    SetBlend(BlendMode::kAdd, 255);
    DrawAnimation(*record.images, record.animIndex, static_cast<int>(record.x),
                  static_cast<int>(record.y));
    SetBlend(BlendMode::kNone, 0);
  }
  // lockMarker holds the bullet's size; steer its centre toward the aim point.
  const int half = record.lockMarker / 2;
  const float dx = record.aimX - (record.x + half);
  const float dy = record.aimY - (record.y + half);
  const float dist = std::sqrt(dx * dx + dy * dy);
  if (record.speed <= kStraightFlightSpeed) {
    record.vx = record.savedVx;
    record.vy = record.savedVy;
  } else {
    const float s = ScaleSpeed(record.speed);
    if (dist == 0) {
      record.vx = 0;
      record.vy = 0;
    } else {
      record.vx = TruncTo16(10 * dx / dist * s);
      record.vy = TruncTo16(10 * dy / dist * s);
    }
    if (record.age % 1000 == 0) record.speed -= 1;
    if (record.speed == kStraightFlightSpeed) {
      record.savedVx = record.vx;
      record.savedVy = record.vy;
    }
  }
  RemoveShotOffField(record);
}
