// The boss's part of the enemy update: its walk along the looping path, the volleys of enemies it
// launches at fixed points of each step (their contents set by the level), the formation launch,
// the smoke and blinking of a worn-down boss, and its destruction with the drops and the next boss.
// Random draws happen in the order written here; they are part of how the game plays.
#include <algorithm>
#include <array>
#include <cstdint>

#include "effects/effect_manager.h"
#include "enemies/enemy_manager.h"
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"

namespace {

constexpr float kFanBoundaryY = 300;  // at or below this line the boss launches arc fans
constexpr int16_t kSmokeLife = 50;    // below this life the boss smokes and blinks
constexpr int16_t kBreakUpUpdates = 149;
constexpr int16_t kDestructionUpdates = 150;
// Vertical speed factors of the seven arc enemies of one fan row.
constexpr std::array<double, 7> kFanFactors{1.2, 1.35, 1.5, 1.65, 1.8, 1.95, 2.1};

}  // namespace

// In 16-bit wrap-around, as the ship's protection count is, so the clock ends whatever the ages.
int16_t AgeDifference(int32_t later, int32_t earlier) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier)));
}

void FourWayScatter(int q, int spread, int range, float& vx, float& vy) {
  const auto r = [range] { return static_cast<float>(RandomUpTo(range)); };
  const float s = static_cast<float>(spread);
  switch (q) {
    case 0: vx = r() - s; vy = r() - s; break;
    case 1: vx = s - r(); vy = s - r(); break;
    case 2: vx = r() - s; vy = s - r(); break;
    default: vx = s - r(); vy = r() - s; break;
  }
}

void EnemyManager::BossAtWork(MoverRecord& boss, float targetX, float targetY,
                              EffectManager& effects) {
  // A step of duration D is applied D + 1 times.
  boss.x += CurrentStep().dx;
  boss.y += CurrentStep().dy;
  if (stepTimer >= 1) {
    stepTimer -= 1;
  } else {
    pathStep = static_cast<int16_t>((pathStep + 1) % static_cast<int>(bossPath.size()));
    stepTimer = static_cast<int16_t>(CurrentStep().duration);
  }

  FireAimedShot(boss, targetX, targetY);
  FireRing(boss, targetX, targetY);
  SprayLightBullets(boss, targetX, targetY);

  // Any step long enough to reach these timer values gives a volley, whatever its motion.
  volleyFlag = 0;
  if (level <= 10 && stepTimer == 60) volleyFlag = 1;
  if (level >= 11 && stepTimer >= 40 && stepTimer <= 80 && stepTimer % 25 == 0) volleyFlag = 1;

  const float cx = static_cast<float>(static_cast<int32_t>(boss.x + 64));
  const float cy = static_cast<float>(static_cast<int32_t>(boss.y + 32));
  if (volleyFlag == 1) LaunchVolley(boss, cx, cy);
  FormationTick(cx, cy);
  DamageSmoke(boss, effects);
}

void EnemyManager::LaunchVolley(const MoverRecord& boss, float cx, float cy) {
  const int m = LevelFactor();
  const int c = m - 1;
  if (boss.y < kFanBoundaryY) {
    if (RandomUpTo(2) == 0) {
      // A column of fallers: up 28 updates, then down from above the screen.
      const int count = std::min(m, 8) * 4 + 36;
      for (int i = 0; i < count; ++i) {
        SpawnEnemy(EnemyKind::kFaller, cx, cy + static_cast<float>(((i + 1) % 8) * 8 - 32), 28, 0,
                   ScaleSpeed(-18));
      }
    } else {
      // Pairs of chasers flying down and up, chasing after 4, 8, 12 ... updates.
      for (int j = 1; j <= std::min(m, 5) + 5; ++j) {
        const auto t = static_cast<int16_t>(4 * j);
        SpawnEnemy(EnemyKind::kChaser, cx, cy, t, 0, ScaleSpeed(8));
        SpawnEnemy(EnemyKind::kChaser, cx, cy, t, 0, -ScaleSpeed(8));
      }
      if (c > 1) {
        SpawnEnemy(EnemyKind::kDasher, cx, cy, 14, 0, ScaleSpeed(12));
        SpawnEnemy(EnemyKind::kDasher, cx, cy, 14, 0, -ScaleSpeed(12));
      }
    }
  } else {
    // Fans of arc enemies thrown left and up.
    const int rows = std::min((c > 1 ? c / 2 : 0) + 2, 4);
    for (int j = 0; j < rows; ++j) {
      const int e = -14 - j;
      for (double k : kFanFactors) {
        SpawnEnemy(EnemyKind::kArc, cx, cy, 0, ScaleSpeed(static_cast<float>(e + 6)),
                   static_cast<float>(ScaleSpeed(static_cast<float>(e)) * k));
      }
    }
  }
  if (m > 6 && InPauseStep()) {
    formationCountdown = static_cast<int16_t>(6 * c);
    formationStart = formationCountdown;
  }
  PlayEffect(Sound::kVolley);
}

void EnemyManager::DamageSmoke(MoverRecord& boss, EffectManager& effects) {
  if (boss.life >= kSmokeLife) return;
  const auto age = static_cast<uint32_t>(boss.age);
  if (age % 8 == 0) {
    // Position first, then the scatter velocity.
    const float px = boss.x + static_cast<float>(RandomUpTo(56) + CurrentStep().dx);
    const float py = boss.y + static_cast<float>(RandomUpTo(24) + CurrentStep().dy);
    float vx = 0, vy = 0;
    const int q = RandomUpTo(3);
    FourWayScatter(q, 12, 10, vx, vy);
    effects.SpawnEffect(EffectKind::kDebrisBurst, px, py, vx, vy, 0);
  }
  // Two red blinks every 64 updates.
  if (age % 64 == 35 || age % 64 == 55) boss.flashTimer = 4;
}

void EnemyManager::BossDestruction(MoverRecord& boss, EffectManager& effects) {
  if (boss.phase == 1) {
    if (boss.deathStarted == 0) {
      boss.deathStartAge = boss.age;
      boss.deathStarted = 1;
    } else {
      const int16_t d = AgeDifference(boss.age, boss.deathStartAge);
      if (d >= kDestructionUpdates) {
        boss.phase = 2;
      } else {
        if (d == kBreakUpUpdates) {
          effects.SpawnEffect(EffectKind::kBossExplosion, boss.x - 80, boss.y - 96, 0, 0, 1);
          if (level % 5 == 0)
            effects.SpawnItem(ItemType::kExtraShip, boss.x + 52, boss.y + 24, 20, 0);
          if (level > 7 && level % 3 == 0)
            effects.SpawnItem(ItemType::kBomb, boss.x + 76, boss.y, 20, 0);
        } else {
          // One break-up explosion, a second one half of the time.
          int made = 0;
          do {
            const float ex = boss.x + static_cast<float>(RandomUpTo(64));
            const float ey = boss.y + static_cast<float>(RandomUpTo(32));
            float vx = 0, vy = 0;
            const int q = RandomUpTo(3);
            FourWayScatter(q, 14, 14, vx, vy);
            effects.SpawnEffect(EffectKind::kScatterBurst, ex, ey, vx, vy,
                                frameCounter % 2 == 0 ? 1 : 0);
            made += 1;
          } while (RandomUpTo(1) + 1 > made);
        }
        // The wreck drifts left and down.
        boss.x -= ScaleSpeed(9) / 10;
        boss.y += ScaleSpeed(5) / 10;
        boss.phase = 1;
      }
    }
  }
  // Its start age is taken in the next update.
  if (boss.phase == 0) boss.phase = 1;
  if (boss.phase == 2) SpawnBoss();
}
