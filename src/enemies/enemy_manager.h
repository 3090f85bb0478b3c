// The enemy side of play: the boss on its looping path, the enemies and formations it launches,
// its shots, the lock list of the homing weapon, and the level number that rises with every boss.
#pragma once

#include <array>
#include <cstdint>

#include "enemies/lock_entry.h"
#include "enemies/mover.h"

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
  // Start of every game: lists emptied, the first boss spawned.
  void ResetEnemies();
  // One update of every enemy object; (targetX, targetY) is the centre of the ship.
  void UpdateEnemies(float targetX, float targetY, EffectManager& effects);

  MoverList enemies;     // the boss at the front, then the enemies in spawn order
  MoverList enemyShots;
  LockList lockList;     // enemies locked by the homing weapon
  AnimationSet bossImages;
  AnimationSet shotImages;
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
};
