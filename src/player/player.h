// The player's side of play: the ship with its lock-on sight and mad-ray zone, the shots it fires,
// the homing volleys aimed through the lock list, and the counters of a game in progress.
#pragma once

#include <cstdint>

#include "enemies/lock_entry.h"
#include "enemies/mover.h"

class EffectManager;

// Power thresholds of the weapons and banners.
constexpr int16_t kPowerSpread3 = 1000;
constexpr int16_t kPowerLockOn = 3000;
constexpr int16_t kPowerSpread5 = 5000;

class Player {
 public:
  Player();

  // Loads the ship and weapon pictures. Throws LoadFailure -1.
  void LoadPlayerResources();
  // Start of every game: parts and shots rebuilt, 5 ships, 3 bombs.
  void ResetPlayer();
  // One update: moves, fires and draws the ship and its shots.
  void UpdatePlayer(EffectManager& effects, LockList& lockList);

  // The ship record (first of shipParts).
  MoverRecord& Ship() { return shipParts.front(); }
  const MoverRecord& Ship() const { return shipParts.front(); }

  MoverList shipParts;    // the ship, the lock-on sight, the mad-ray zone
  MoverList shots;        // laser, ripple and mad-ray shots
  MoverList homingShots;  // homing shots
  AnimationSet shipImages;
  AnimationSet laserImages, rippleImages, madRayImages, homingImages;
  int16_t shotCooldown = 0;  // updates before the next shot may be fired
  int16_t updateCount = 0;   // updates since the game began; wraps at 16 bits
  int16_t bombTimer = 0;     // updates the current bomb has run, 0-200
  int16_t levelUpTimer = 0;  // clock of the level-up banners, 0-121
  int16_t labelTimer = 0;    // updates left of the pick-up label
  float moveSpeed = 0;       // distance per update of the last movement
  int16_t volleySize = 0;    // homing shots the pending volley will launch
  bool invincible = false;
  bool entering = false;
  bool volleyPending = false;
  int16_t levelUpBanner = 0;  // 0 none, 2, 3 or 4
  int16_t lives = 0;
  int16_t bombs = 0;
  int16_t power = 0;          // 0-9999
  int16_t gauge = 0;          // 0-1000
  bool bombActive = false;
  bool hyperActive = false;
  int16_t bombFlash = 0;      // 0-96, the bomb's red flash
  int16_t hyperGlow = 0;      // 0-255, the hyper-mode glow
  int16_t pickupLabel = 2;    // 0 extra ship, 1 extra bomb, 2 none
  bool godMode = false;       // headless runner's --god: the ship is never destroyed
};
