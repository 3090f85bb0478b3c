// The boss's fire, made in its update after the path step: five aimed shots at the end of every
// pause, a fire ring at the start of the rightward steps from the fifth level of each ten on, and
// from level 11 a stream of light bullets during the first part of each pause.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "enemies/enemy_manager.h"
#include "enemies/enemy_movers.h"
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"

namespace {

constexpr int kAimedShotMaxSpeed = 12;  // pixels per update, after scaling
constexpr int kFireRingMaxSpeed = 14;
constexpr int kSprayFirstLevel = 11;

// The aiming rule of every enemy shot: from the shot's centre toward the aim point at s pixels
// per update, stored in tenths. A shot born on its aim point gets no velocity.
void AimShot(MoverRecord& shot, float centreX, float centreY, float aimX, float aimY, float s) {
  const float dx = aimX - centreX;
  const float dy = aimY - centreY;
  const float dist = std::sqrt(dx * dx + dy * dy);
  if (dist == 0) {
    shot.vx = 0;
    shot.vy = 0;
    return;
  }
  shot.vx = TruncTo16(10 * dx / dist * s);
  shot.vy = TruncTo16(10 * dy / dist * s);
}

MoverRecord ShotRecord(float x, float y, int16_t size, int16_t hitSize, const AnimationSet& images,
                       int16_t animation, BaseMover& mover) {
  MoverRecord shot = PlacedRecord(x, y, size, size, hitSize, hitSize, images, 3);
  shot.animIndex = animation;
  shot.mover = &mover;
  return shot;
}

}  // namespace

void EnemyManager::FireAimedShot(const MoverRecord& boss, float targetX, float targetY) {
  // At 20, 15, 10, 5 and 0 updates before the end of every pause.
  if (!InPauseStep() || stepTimer >= 25 || stepTimer % 5 != 0) return;
  MoverRecord shot = ShotRecord(boss.x - 24, boss.y + 32, 32, 20, shotImages, 0, straightMover);
  const int n = std::min(static_cast<int>(ScaleSpeed(static_cast<float>(level / 3 + 10))),
                         kAimedShotMaxSpeed);
  AimShot(shot, shot.x + 16, shot.y + 16, targetX, targetY, static_cast<float>(n));
  enemyShots.push_back(shot);
  PlayEffect(Sound::kEnemyShot);
}

void EnemyManager::FireRing(const MoverRecord& boss, float targetX, float targetY) {
  // Only steps moving right at a full 2 pixels: none in half-step mode.
  if (CurrentStep().dx != 2 || CurrentStep().dy != 0 || stepTimer != 60 || LevelFactor() <= 4) {
    return;
  }
  MoverRecord ring = ShotRecord(boss.x - 32, boss.y - 48, 192, 160, shotImages, 1, straightMover);
  const int n =
      std::min(static_cast<int>(ScaleSpeed(static_cast<float>(level + 6))), kFireRingMaxSpeed);
  // The capped speed is scaled a second time.
  AimShot(ring, ring.x + 96, ring.y + 96, targetX, targetY, ScaleSpeed(static_cast<float>(n)));
  enemyShots.push_back(ring);
}

void EnemyManager::SprayLightBullets(const MoverRecord& boss, float targetX, float targetY) {
  if (level < kSprayFirstLevel || !InPauseStep() || stepTimer <= 40) return;
  const int count = (level - kSprayFirstLevel) / 5 + 1;
  for (int i = 0; i < count; ++i) {
    const int16_t animation = static_cast<int16_t>(RandomUpTo(1) + 2);  // 2 large, 3 small
    const auto spread = static_cast<int16_t>((level - kSprayFirstLevel) * 10 + 50);
    const auto size = static_cast<int16_t>((5 - animation) * 8);  // 24 or 16
    const float ax = targetX - spread + static_cast<float>(RandomUpTo(2 * spread));
    const float ay = targetY - spread + static_cast<float>(RandomUpTo(2 * spread));
    MoverRecord bullet =
        ShotRecord(boss.x, boss.y + 48 - size, size, static_cast<int16_t>(size - 6), shotImages,
                   animation, slowMover);
    bullet.aimX = TruncTo16(ax);
    bullet.aimY = TruncTo16(ay);
    bullet.lockMarker = size;  // a light bullet keeps its size here
    bullet.age = 0;
    const auto v = static_cast<int16_t>(ScaleSpeed(static_cast<float>(RandomUpTo(5) + 10)));
    bullet.speed = v;
    AimShot(bullet, bullet.x + size / 2, bullet.y + size / 2, ax, ay, ScaleSpeed(v));
    enemyShots.push_back(bullet);
    PlayEffect(Sound::kEnemyShot);
  }
}
