// The laser, ripple and mad-ray movers: move, draw, and mark the shot gone once it has left the
// screen. Hits are the collision pass's business; these only fly.
#include "player/weapon_movers.h"

#include <array>
#include <cstdint>

#include "frame/game_frame.h"
#include "movers/play_math.h"

LaserMover laserMover;
RippleMover rippleMover;
MadrayMover madrayMover;

namespace {

int Trunc(float v) { return static_cast<int>(v); }

// A ripple's widening steps, by its age after the step's update.
struct RippleStep {
  int32_t age;
  int16_t phase;      // animation of rippleImages
  int16_t width;      // pixels; the height stays 12
  int16_t hitWidth;   // pixels; the hit height stays 8
  float shift;        // x change that keeps the centre
};
constexpr std::array<RippleStep, 5> kRippleSteps{{
    {1, 1, 24, 20, -4},
    {2, 2, 40, 36, -8},
    {4, 3, 56, 48, -8},
    {8, 4, 88, 80, -16},
    {12, 5, 128, 108, -20},
}};

}  // namespace

void LaserMover::Move(MoverRecord& record, float, float) {
  record.x += record.vx;
  record.y += record.vy;
  record.angle = static_cast<int16_t>(
      1000.0 * playmath::Atan2(static_cast<double>(record.vy), static_cast<double>(record.vx)));
  DrawAnimationRotated(*record.images, Trunc(record.x), Trunc(record.y),
                       static_cast<float>(record.angle) / 1000.0f);
  if (record.x > 640 || record.y < -16 || record.y > 480) record.life = 0;
}

void RippleMover::Move(MoverRecord& record, float, float) {
  record.y -= ScaleSpeed(20);
  DrawAnimation(*record.images, record.phase, Trunc(record.x), Trunc(record.y));
  record.age += 1;
  for (const RippleStep& step : kRippleSteps) {
    if (record.age != step.age) continue;
    record.phase = step.phase;
    record.width = step.width;
    record.hitWidth = step.hitWidth;
    record.x += step.shift;
  }
  if (record.y < -12) record.life = 0;
}

void MadrayMover::Move(MoverRecord& record, float, float) {
  record.x += ScaleSpeed(24);
  DrawAnimationBlended(*record.images, 1, Trunc(record.x), Trunc(record.y), BlendMode::kAdd, 255);
  if (record.x > 640) record.life = 0;
}
