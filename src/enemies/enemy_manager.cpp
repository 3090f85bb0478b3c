// The enemy manager's frame of work: loading the enemy pictures (with the half-step path on fast
// displays), the reset for every game, spawning bosses, enemies and formation members, and the
// update that runs the boss (boss_step.cpp), the enemy pass with its lock markers and lock
// entries, and the shot pass.
#include "enemies/enemy_manager.h"

#include <algorithm>
#include <cstddef>

#include "effects/effect_manager.h"
#include "enemies/enemy_movers.h"
#include "frame/game_frame.h"
#include "frame/load_failure.h"
#include "frame/sprite_sheets.h"
#include "movers/play_math.h"
#include "platform/platform.h"

namespace {

// The boss's looping path at 60 Hz: duration in updates, then pixels per update.
constexpr std::array<PathStep, 12> kBossPath{{
    {120, -2, 0},
    {100, 0, 0},
    {120, 2, 0},
    {40, 0, -4},
    {120, -2, 0},
    {100, 0, 0},
    {120, 2, 0},
    {80, 0, 4},
    {120, -2, 0},
    {100, 0, 0},
    {120, 2, 0},
    {40, 0, -4},
}};

constexpr float kBossStartX = 620;
constexpr float kBossStartY = 200;
constexpr int16_t kBossWidth = 128, kBossHeight = 96;
constexpr int16_t kBossHitWidth = 100, kBossHitHeight = 48;
constexpr int16_t kEnemySize = 32, kEnemyHitSize = 24;
constexpr int32_t kHittableAge = 10;  // updates before an enemy or boss can be hit
constexpr int16_t kLockMarkerClosed = 24;

constexpr const char* kEnemySheet = "DATA/enemy01.bmp";
constexpr const char* kBulletSheet = "DATA/lightbullets.bmp";

// A cell cut from a loaded sheet; a cut the sheet cannot give fails the load of that sheet.
void AddCut(AnimationSet& set, int animation, const SheetRect& r, int source,
            const char* sheetPath) {
  const int handle = CutSubImage(r.x, r.y, r.width, r.height, source);
  if (handle == -1) {
    FailLoad(LoadFailureGroup::kEnemies, sheetPath, "a cell lies outside the picture");
  }
  AddFrame(set, animation, handle);
}

}  // namespace

EnemyManager::EnemyManager() : bossPath(kBossPath) {}

void EnemyManager::LoadEnemyResources() {
  bossImages = AnimationSet{};
  shotImages = AnimationSet{};
  enemyImages = {};
  bossPath = kBossPath;

  const int sheetImage = LoadImageOrFail(LoadFailureGroup::kEnemies, kEnemySheet);
  static_assert(sheet::kBoss.width == kBossWidth && sheet::kBoss.height == kBossHeight);
  AddCut(bossImages, 0, sheet::kBoss, sheetImage, kEnemySheet);
  AddCut(enemyImages[0], 0, sheet::kFirstEnemy, sheetImage, kEnemySheet);

  std::array<int, 8> weak{};
  static_assert(sheet::kWeakEnemies.Cells() == 8);
  LoadImageCellsOrFail(LoadFailureGroup::kEnemies, "DATA/weak01.bmp", sheet::kWeakEnemies,
                       weak.data());
  for (size_t i = 0; i < 4; ++i) {
    AddFrame(enemyImages[i + 1], 0, weak[2 * i]);
    AddFrame(enemyImages[i + 1], 0, weak[2 * i + 1]);
    SetFramePeriod(enemyImages[i + 1], 0, 6);
  }

  for (const SheetRect& r : sheet::kAimedShot) AddCut(shotImages, 0, r, sheetImage, kEnemySheet);
  SetFramePeriod(shotImages, 0, 6);

  std::array<int, 2> ring{};
  static_assert(sheet::kFireRing.Cells() == 2);
  LoadImageCellsOrFail(LoadFailureGroup::kEnemies, "DATA/firering.bmp", sheet::kFireRing,
                       ring.data());
  const int ringAnimation = AddFrame(shotImages, 1, ring[0]);
  AddFrame(shotImages, ringAnimation, ring[1]);
  SetFramePeriod(shotImages, ringAnimation, 4);

  lockMarkerImage = LoadImageOrFail(LoadFailureGroup::kEnemies, "DATA/lockon.bmp");

  const int bullets = LoadImageOrFail(LoadFailureGroup::kEnemies, kBulletSheet);
  for (const SheetRect& r : sheet::kLargeBullet) AddCut(shotImages, 2, r, bullets, kBulletSheet);
  SetFramePeriod(shotImages, 2, 2);
  for (const SheetRect& r : sheet::kSmallBullet) AddCut(shotImages, 3, r, bullets, kBulletSheet);
  SetFramePeriod(shotImages, 3, 2);

  if (PaceBossPath()) DebugPrint("HarfMode");
}

bool EnemyManager::PaceBossPath() {
  bossPath = kBossPath;
  // Half-step mode: on a display of about 90 Hz or more the path, which does not pass through
  // ScaleSpeed, takes twice the updates at half the step, keeping its pace in seconds.
  if (10 / speedScaleTable[100] < 1.5f) return false;
  for (PathStep& step : bossPath) {
    step.duration *= 2;
    step.dx /= 2;
    step.dy /= 2;
  }
  return true;
}

void EnemyManager::ResetEnemies() {
  enemies.clear();
  enemyShots.clear();
  lockList.clear();
  if (startLevel < 1) startLevel = 1;
  level = static_cast<int16_t>(startLevel - 1);
  shownLevel = startLevel;
  nextSerial = 0;
  volleyFlag = 0;
  SpawnBoss();
}

void EnemyManager::SpawnBoss() {
  level += 1;
  MoverRecord boss = PlacedRecord(kBossStartX, kBossStartY, kBossWidth, kBossHeight, kBossHitWidth,
                                  kBossHitHeight, bossImages, 2);
  // 15 more life with every level; held at the 16-bit limit for levels no game reaches.
  boss.life = static_cast<int16_t>(std::min(15 * (level + 13), 32767));
  boss.kind = KindNumber(EnemyKind::kBoss);
  boss.serial = nextSerial;
  boss.lockProtected = 1;
  boss.mover = KindInfo(EnemyKind::kBoss).mover;
  enemies.push_front(boss);
  pathStep = 0;
  stepTimer = static_cast<int16_t>(bossPath[0].duration);
  formationCountdown = 0;
  formationStart = 0;
  nextSerial += 1;
}

void EnemyManager::SpawnEnemy(EnemyKind kind, float x, float y, int16_t timer, float vx, float vy) {
  const EnemyKindInfo& info = KindInfo(kind);
  MoverRecord enemy = PlacedRecord(x, y, kEnemySize, kEnemySize, kEnemyHitSize, kEnemyHitSize,
                                   enemyImages[static_cast<size_t>(info.picture)], 1);
  enemy.timer = timer;
  enemy.vx = TruncTo16(10 * vx);
  enemy.vy = TruncTo16(10 * vy);
  enemy.angle = TruncTo16(1000 * (playmath::Atan2(vy, vx) + 1.57));
  enemy.kind = KindNumber(kind);
  enemy.levelFactor = LevelFactor();
  enemy.serial = nextSerial;
  enemy.lockProtected = 1;
  enemy.mover = info.mover;
  if (kind == EnemyKind::kFormation) {
    // The first member leads; each later one follows the member spawned three updates before,
    // which is the last record. Anything else there (never in play) would not unlink itself when
    // it goes, so the member leads instead of following it.
    const bool follows = formationCountdown != formationStart && !enemies.empty() &&
                         EnemyKindOf(enemies.back()) == EnemyKind::kFormation &&
                         enemies.back().mover == &formationMover;
    enemy.leader = follows ? 0 : 1;
    enemy.formationPrev = follows ? &enemies.back() : nullptr;
  }
  enemies.push_back(enemy);
  if (enemies.back().formationPrev != nullptr) {
    enemies.back().formationPrev->formationNext = &enemies.back();
  }
  nextSerial += 1;
}

void EnemyManager::FormationTick(float x, float y) {
  if (formationCountdown > 0 && formationCountdown % 3 == 0) {
    SpawnEnemy(EnemyKind::kFormation, x, y, 5, -ScaleSpeed(12), 0);
  }
  if (formationCountdown > 0) formationCountdown -= 1;
}

void EnemyManager::UpdateEnemies(float targetX, float targetY, EffectManager& effects) {
  if (!enemies.empty()) {
    // The pass starts from the boss of this update; a successor pushed in front waits a turn.
    const auto first = enemies.begin();
    MoverRecord& boss = *first;
    if (boss.life > 0 && boss.phase == 0) BossAtWork(boss, targetX, targetY, effects);
    if (boss.life < 1) BossDestruction(boss, effects);
    EnemyPass(first, targetX, targetY);
  }
  ShotPass(targetX, targetY);
  lockList.remove_if([](const LockEntry& entry) { return entry.state == 3; });
}

void EnemyManager::EnemyPass(MoverList::iterator first, float targetX, float targetY) {
  const size_t k = static_cast<size_t>(std::clamp(level - 1, 0, 9));
  for (auto it = first; it != enemies.end();) {
    MoverRecord& e = *it;
    // Speeds follow the current level, not the level at spawn.
    const EnemyKindInfo* info = KindInfoOf(e);
    const LevelSpeed speed = info != nullptr ? info->speed : LevelSpeed::kFixed;
    if (speed == LevelSpeed::kChaseTable) e.speed = static_cast<int16_t>(chaseSpeedByLevel[k]);
    if (speed == LevelSpeed::kFallTable) e.speed = static_cast<int16_t>(fallSpeedByLevel[k]);
    const bool isEnemy = EnemyKindOf(e) != EnemyKind::kBoss;
    e.hitClass = e.age < kHittableAge ? 0 : (isEnemy ? 1 : 2);
    if (e.mover != nullptr) e.mover->Move(e, targetX, targetY);
    // Wraps rather than overflows; a game would need a year of play to get there.
    e.age = static_cast<int32_t>(static_cast<uint32_t>(e.age) + 1u);
    if (isEnemy && e.lockState == 1) {
      DrawLockMarker(e);
      lockList.remove_if([&e](const LockEntry& entry) { return entry.serial == e.serial; });
      lockList.push_back(LockEntry{e.serial, e.x, e.y, e.age, 1});
    }
    if (isEnemy && e.life <= 0) {
      if (e.lockState == 1) {
        for (LockEntry& entry : lockList) {
          if (entry.serial == e.serial) entry.state = 2;
        }
      }
      it = enemies.erase(it);
      continue;
    }
    if (!isEnemy && e.life <= 0 && e.phase == 2) {
      it = enemies.erase(it);
      continue;
    }
    ++it;
  }
}

void EnemyManager::DrawLockMarker(MoverRecord& enemy) {
  // Kinds drawn centred on (x, y) get the marker around their picture, not their box.
  const EnemyKindInfo* info = KindInfoOf(enemy);
  const bool centred = info != nullptr && info->centred;
  constexpr float kHalfPicture = kEnemySize / 2;
  const float rx = centred ? enemy.x - kHalfPicture : enemy.x;
  const float ry = centred ? enemy.y - kHalfPicture : enemy.y;
  const int16_t m = enemy.lockMarker;
  const int a = kLockMarkerClosed - m;
  const int b = 56 - m;
  // The marker closes 3 pixels per side per update, from 80 pixels to the 32-pixel picture.
  enemy.lockMarker = static_cast<int16_t>(std::min<int>(m + 3, kLockMarkerClosed));
  DrawImageStretched(static_cast<int>(rx - a), static_cast<int>(ry - a), static_cast<int>(rx + b),
                     static_cast<int>(ry + b), lockMarkerImage, 1);
}

void EnemyManager::ShotPass(float targetX, float targetY) {
  // Shots do not age and keep the hit class they were given.
  for (auto it = enemyShots.begin(); it != enemyShots.end();) {
    if (it->mover != nullptr) it->mover->Move(*it, targetX, targetY);
    if (it->life <= 0) {
      it = enemyShots.erase(it);
    } else {
      ++it;
    }
  }
}

const PathStep& EnemyManager::CurrentStep() const {
  return bossPath[static_cast<size_t>(pathStep) % bossPath.size()];
}

bool EnemyManager::InPauseStep() const { return CurrentStep().dx == 0 && CurrentStep().dy == 0; }

int16_t EnemyManager::LevelFactor() const { return static_cast<int16_t>((level - 1) % 10 + 1); }
