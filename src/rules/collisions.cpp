// The collision pass, run once per play update after every object has moved: enemies against the
// ship, the lock-on sight, the shots, the homing shots and the bomb blasts; the ship against enemy
// shots and dasher blasts; the ship against items. One pairwise test, TestHit, applies damage,
// kills, locks, pick-ups and score. Hit boxes are centred in the sprite box placed at (x, y).
#include "rules/collisions.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "enemies/enemy_kinds.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"

namespace {

constexpr int16_t kBossKind = KindNumber(EnemyKind::kBoss);
constexpr int kHomingShotSize = 24;  // width + height of a 12 x 12 homing shot
constexpr int kLaserShotSize = 64;   // width + height of a 48 x 16 laser shot (or a 32 x 32 shot)
constexpr size_t kLockListLimit = 10;
constexpr int16_t kMaxLives = 5, kMaxBombs = 3, kMaxPower = 9999, kMaxGauge = 1000;
constexpr uint32_t kBossBonus = 10000;
constexpr int16_t kBossBonusAge = 150;

struct HitBox {
  int left, right, top, bottom;
};

// The hit box centred in the sprite box: halves in integers, sums truncated toward zero.
[[gnu::always_inline]] inline HitBox BoxOf(const MoverRecord& r) {
  return HitBox{static_cast<int>(r.x + (r.width - r.hitWidth) / 2),
                static_cast<int>(r.x + (r.width + r.hitWidth) / 2),
                static_cast<int>(r.y + (r.height - r.hitHeight) / 2),
                static_cast<int>(r.y + (r.height + r.hitHeight) / 2)};
}

bool Overlap(const HitBox& a, const HitBox& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A hitter with its box as the pass found it. Nothing in the pass moves or resizes an object, so
// the box holds for every pair; only a homing shot that has arrived is tested at its curve's end,
// and TestHit moves it there whether the boxes meet or not.
struct Hitter {
  HitBox box;
  MoverRecord* record;
};

template <typename Records>
void FindBoxes(Records& records, std::vector<Hitter>& out) {
  out.clear();
  for (MoverRecord& r : records) out.push_back(Hitter{BoxOf(r), &r});
}

// Whether TestHit(hitter, target) can do anything: the many pairs whose boxes are apart are
// passed over without it.
[[gnu::always_inline]] inline bool MayHit(const Hitter& hitter, const HitBox& target) {
  return hitter.record->homing.Peek().arrived == 1 || Overlap(hitter.box, target);
}

}  // namespace

void PlayField::CheckCollisions() {
  std::list<MoverRecord>& effects = effectManager.effects;
  // The bomb blasts, in their order, found once rather than once per enemy among a thousand
  // effects: the pass adds effects but never a bomb blast, and takes none away.
  std::vector<MoverRecord*> bombBlasts;
  for (MoverRecord& blast : effects) {
    if (KindOf(blast) == EffectKind::kBombBlast) bombBlasts.push_back(&blast);
  }
  std::vector<Hitter> shots, homingShots;
  FindBoxes(player.shots, shots);
  FindBoxes(player.homingShots, homingShots);
  for (MoverRecord& e : enemyManager.enemies) {
    // Tested once as the pass reaches it, not again between its pairs.
    if (e.life <= 0 || e.hitClass == 0) continue;
    for (MoverRecord& part : player.shipParts) {
      if (part.lockState == kRoleShip && e.lockState == 0) TestHit(part, e, 0, 0, 0);
      if (part.lockState == kRoleLockSight && player.power >= kPowerLockOn) {
        TestHit(part, e, 0, 1, 1);
      }
    }
    const HitBox target = BoxOf(e);
    for (const Hitter& shot : shots) {
      if (e.lockState == 0 && MayHit(shot, target)) TestHit(*shot.record, e, 0, 0, 0);
    }
    for (const Hitter& homing : homingShots) {
      if (MayHit(homing, target)) TestHit(*homing.record, e, 0, 0, 0);
    }
    for (MoverRecord* blast : bombBlasts) TestHit(*blast, e, 2, 0, 0);
  }

  if (!player.shipParts.empty()) {
    MoverRecord& ship = player.Ship();
    if (ship.life > 0 && ship.hitClass != 0) {
      std::vector<Hitter> enemyShots;
      FindBoxes(enemyManager.enemyShots, enemyShots);
      const HitBox target = BoxOf(ship);
      for (const Hitter& shot : enemyShots) {
        if (MayHit(shot, target)) TestHit(*shot.record, ship, 0, 0, 0);
      }
      for (MoverRecord& blast : effects) {
        if (KindOf(blast) == EffectKind::kBlueBlast) TestHit(blast, ship, 2, 0, 0);
      }
    }
    std::vector<Hitter> parts;
    FindBoxes(player.shipParts, parts);
    for (MoverRecord& item : effectManager.items) {
      const HitBox target = BoxOf(item);
      for (const Hitter& part : parts) {
        if (part.record->lockState == kRoleShip && MayHit(part, target)) {
          TestHit(*part.record, item, 2, 1, 0);
        }
      }
    }
  }

  // The boss bonus, in the update of the final blast: once per boss.
  if (!enemyManager.enemies.empty()) {
    const MoverRecord& boss = enemyManager.enemies.front();
    if (boss.kind == kBossKind && boss.deathStarted == 1 &&
        AgeDifference(boss.age, boss.deathStartAge) == kBossBonusAge) {
      score += kBossBonus;
    }
  }
}

void PlayField::TestHit(MoverRecord& a, MoverRecord& b, int hitterMode, int pickup, int lockOnly) {
  // A homing shot that has arrived is tested at the end of its curve.
  const bool relocated = a.homing.Peek().arrived == 1;
  const float savedX = a.x, savedY = a.y;
  if (relocated) {
    a.x = a.homing.Peek().curveEndX;
    a.y = a.homing.Peek().curveEndY;
  }
  if (!Overlap(BoxOf(a), BoxOf(b))) return;

  // The ship counts as kind 0 whatever its kind field keeps (the ripple level), and with the
  // runner's god mode nothing harms it.
  const bool ship = !player.shipParts.empty();
  const bool aIsShip = ship && &a == &player.Ship();
  const bool bIsShip = ship && &b == &player.Ship();
  const int16_t targetKind = bIsShip ? kBossKind : b.kind;

  bool targetResponds = false;
  if (hitterMode == 0 && lockOnly == 0) {
    const int32_t hitterClass = aIsShip && player.godMode ? 3 : a.hitClass;
    if (hitterClass == 1) {
      a.life = 0;
    } else if (hitterClass == 2) {
      a.life -= 1;
      a.flashTimer = 6;
      PlayEffect(Sound::kHit);
    }
    targetResponds = true;
  } else if (hitterMode == 0 && lockOnly == 1) {
    if (b.lockState == 0 && b.kind != kBossKind && enemyManager.lockList.size() < kLockListLimit) {
      score += 1;
      PlayEffect(Sound::kLock);
      b.lockState = 1;
    }
  } else if (hitterMode == 2 && lockOnly == 0) {
    targetResponds = true;
  }

  if (targetResponds) {
    const int s = a.width + a.height;
    // A homing shot does not hurt the boss.
    if (!(s == kHomingShotSize && targetKind == kBossKind)) {
      const int32_t targetClass = bIsShip && player.godMode ? 3 : b.hitClass;
      if (targetClass == 1) {
        // A locked enemy can only be destroyed by a homing shot.
        if (!(b.lockProtected != 0 && b.lockState != 0 && s != kHomingShotSize)) {
          if (relocated) {
            a.x = savedX;
            a.y = savedY;
          }
          b.life = 0;
        }
      } else if (targetClass == 2) {
        b.life -= 1;
        b.flashTimer = 6;
        score += 3;
        PlayEffect(Sound::kHit);
      }
    }
    if (s == kLaserShotSize && targetKind == kBossKind) {
      effectManager.SpawnEffect(EffectKind::kLaserSparks, a.x + 32, a.y - 20, 0, 0, 0);
    }
  }

  if (b.life != 0) return;
  if (pickup == 1) {
    PlayEffect(Sound::kPickup);
    switch (TypeOf(b)) {
      case ItemType::kExtraShip:
        PlayEffect(Sound::kChime);
        player.lives = std::min<int16_t>(static_cast<int16_t>(player.lives + 1), kMaxLives);
        player.pickupLabel = 0;
        break;
      case ItemType::kBomb:
        PlayEffect(Sound::kChime);
        player.bombs = std::min<int16_t>(static_cast<int16_t>(player.bombs + 1), kMaxBombs);
        player.pickupLabel = 1;
        break;
      case ItemType::kPower:
        player.power = std::min<int16_t>(static_cast<int16_t>(player.power + 1), kMaxPower);
        break;
      case ItemType::kPoints5:
        score += 5;
        break;
      case ItemType::kPoints10:
        score += 10;
        break;
      case ItemType::kPoints25:
        score += 25;
        break;
      case ItemType::kPoints50:
        score += 50;
        break;
      case ItemType::kPoints100:
        score += 100;
        break;
      default:
        break;
    }
    return;
  }
  if (targetKind == kBossKind) return;  // the boss's destruction is the enemy manager's

  const EnemyKindInfo* kind = KindInfoOf(b);
  if (kind != nullptr && kind->remains == Remains::kBlueBlast) {
    // A blue blast centred on the enemy (a dasher); it destroys the ship on contact.
    effectManager.SpawnEffect(EffectKind::kBlueBlast, b.x - 112, b.y - 112, 0, 0, 1);
  } else {
    // Debris: three pieces, a fourth and a fifth by fresh draws of the bound.
    for (int pieces = 0; pieces < RandomUpTo(2) + 3; ++pieces) {
      const int q = RandomUpTo(3);
      const int m = RandomUpTo(1);
      float vx = 0, vy = 0;
      FourWayScatter(q, 12 + m, 6, vx, vy);
      const EffectKind piece = m == 0 ? EffectKind::kSmallExplosion : EffectKind::kLargeExplosion;
      effectManager.SpawnEffect(piece, m == 0 ? b.x - 8 : b.x - 16, b.y - 16, vx, vy, 1);
    }
  }
  score += 10;
  if (player.gauge < kMaxGauge && !player.hyperActive) player.gauge += 1;
}
