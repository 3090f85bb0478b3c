// The enemy side of play: the boss on its looping path, the enemies and formations it launches,
// its shots, the lock list of the homing weapon, and the level number that rises with every boss.
// enemy_manager.cpp loads, resets, spawns and runs the passes; boss_step.cpp walks the boss and
// launches its volleys; enemy_fire.cpp makes its shots; the movers are in enemy_movers.h.
#pragma once

#include <array>
#include <cstdint>

#include "enemies/enemy_kinds.h"
#include "movers/lock_entry.h"
#include "movers/mover.h"

class EffectManager;

struct PathStep {
  int32_t duration = 0;  // updates
  int32_t dx = 0;        // pixels added to the boss's position every update of the step
  int32_t dy = 0;
};

class EnemyManager {
 public:
  EnemyManager();

  // Loads the enemy pictures (after the speed calibration). Throws LoadFailure -2.
  void LoadEnemyResources();
  // The boss path for the speed table in force (a replay brings its own): in the half-step mode
  // its steps take twice the updates at half the step. True in the half-step mode.
  bool PaceBossPath();
  // Start of every game: lists emptied, the first boss spawned.
  void ResetEnemies();
  // One update of every enemy object; (targetX, targetY) is the centre of the ship.
  void UpdateEnemies(float targetX, float targetY, EffectManager& effects);

  // Level + 1 and a new boss at the front of enemies, at the start of its path.
  void SpawnBoss();
  // An enemy at (x, y) with (vx, vy) in pixels per update, appended to enemies, with its kind's
  // mover and picture.
  void SpawnEnemy(EnemyKind kind, float x, float y, int16_t timer, float vx, float vy);
  // One update of the running formation launch at (x, y): a member every third update.
  void FormationTick(float x, float y);

  LinkedMoverList enemies;  // the boss at the front, then the enemies in spawn order
  MoverList enemyShots;
  LockList lockList;     // enemies locked by the homing weapon
  AnimationSet bossImages;
  AnimationSet shotImages;
  // The enemies' pictures, by EnemyKindInfo::picture: the first enemy of enemy01.bmp, then the
  // four pairs of weak01.bmp.
  std::array<AnimationSet, 5> enemyImages;
  std::array<PathStep, 12> bossPath{};
  uint8_t volleyFlag = 0;
  std::array<int32_t, 10> chaseSpeedByLevel{6, 6, 7, 7, 8, 8, 8, 9, 9, 10};
  std::array<int32_t, 10> fallSpeedByLevel{9, 9, 10, 10, 10, 11, 11, 12, 12, 12};
  int16_t pathStep = 0;
  int16_t stepTimer = 0;
  int16_t formationCountdown = 0;
  int16_t formationStart = 0;
  int32_t lockMarkerImage = -1;
  int16_t level = 1;
  int16_t shownLevel = 1;
  int16_t nextSerial = 0;
  int16_t startLevel = 1;  // level of the first boss of every game (the runner's --level)

 private:
  // The boss at work (path, fire, volleys, formation, smoke) and its destruction (boss_step.cpp).
  void BossAtWork(MoverRecord& boss, float targetX, float targetY, EffectManager& effects);
  void LaunchVolley(const MoverRecord& boss, float cx, float cy);
  void DamageSmoke(MoverRecord& boss, EffectManager& effects);
  void BossDestruction(MoverRecord& boss, EffectManager& effects);
  // The passes over enemies (from `first`) and over enemyShots.
  void EnemyPass(MoverList::iterator first, float targetX, float targetY);
  void ShotPass(float targetX, float targetY);
  void DrawLockMarker(MoverRecord& enemy);
  // The boss's fire in one update (enemy_fire.cpp).
  void FireAimedShot(const MoverRecord& boss, float targetX, float targetY);
  void FireRing(const MoverRecord& boss, float targetX, float targetY);
  void SprayLightBullets(const MoverRecord& boss, float targetX, float targetY);
  // The step of the path the boss is on.
  const PathStep& CurrentStep() const;
  bool InPauseStep() const;
  // ((level - 1) mod 10) + 1: the place of the level in its cycle of ten.
  int16_t LevelFactor() const;
};

// The four-way scatter of smoke, break-up and debris: with quarter q (0-3), spread s and fresh
// draws R = RandomUpTo(range), one of (R - s, R - s), (s - R, s - R), (R - s, s - R), (s - R, R - s);
// vx is drawn first.
void FourWayScatter(int q, int spread, int range, float& vx, float& vy);
// Updates from an earlier age to a later one, in 16-bit wrap-around (the boss's destruction clock).
int16_t AgeDifference(int32_t later, int32_t earlier);
