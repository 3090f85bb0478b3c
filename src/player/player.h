// The player's side of play: the ship with its lock-on sight and mad-ray zone, the shots it fires,
// the homing volleys aimed through the lock list, and the counters of a game in progress.
// player.cpp runs the ship itself, weapons.cpp builds the shots, homing_volley.cpp aims the homing
// laser through the enemy manager's lock list; the movers live in weapon_movers and horming_mover.
#pragma once

#include <cstddef>
#include <cstdint>

#include "movers/lock_entry.h"
#include "movers/mover.h"

class EffectManager;

// Power thresholds of the weapons and banners.
constexpr int16_t kPowerSpread3 = 1000;
constexpr int16_t kPowerLockOn = 3000;
constexpr int16_t kPowerSpread5 = 5000;

// Roles of the three records of shipParts, kept in their lockState field.
constexpr int16_t kRoleShip = 0;
constexpr int16_t kRoleLockSight = 1;
constexpr int16_t kRoleMadRayZone = 2;

// Most homing shots that may fly before a further volley is refused.
constexpr size_t kMaxHomingShots = 30;

struct CurvePoint {
  float x = 0, y = 0;
};

// Scratch values of the last homing control point built (nothing outside the volley reads them).
struct CurveWorkspace {
  float pointX = 0, pointY = 0;  // point at parameter t on the line from start to target
  float direction = 0;           // radians, from that point back to the start
  float sideAX = 0, sideAY = 0;  // the two side points on the perpendicular
  float sideBX = 0, sideBY = 0;
  float offset = 0;              // pixels from the point to either side point
  float control1X = 0, control1Y = 0;  // control points of the shot being built
  float control2X = 0, control2Y = 0;
};

class Player {
 public:
  Player();
  // The records point at this object's animation sets: a copy's records still point at the
  // original's. Copied only to keep a watched replay's state and to put it back into the original.
  Player(const Player&) = default;
  Player& operator=(const Player&) = default;

  // Loads the ship and weapon pictures. Throws LoadFailure -1.
  void LoadPlayerResources();
  // Start of every game: parts and shots rebuilt, 5 ships, 3 bombs.
  void ResetPlayer();
  // One update: moves, fires and draws the ship and its shots.
  void UpdatePlayer(EffectManager& effects, LockList& lockList);

  // The ship record (first of shipParts).
  MoverRecord& Ship() { return shipParts.front(); }
  const MoverRecord& Ship() const { return shipParts.front(); }
  // Updates since the ship's protection began, in 16-bit wrap-around.
  int16_t ProtectionElapsed() const;

  // The firing steps, from the ship's position after this update's movement.
  void FireLaser();
  void FireRipple();
  void FireMadRay();
  // After every firing: asks for a homing volley while enemies are locked.
  void RequestVolley(const LockList& lockList);
  // Once per update: launches the pending volley, one shot per lock entry.
  void LaunchVolley(float shipX, float shipY, LockList& lockList);
  // A random point on the perpendicular through the point at parameter t from (fromX, fromY) to
  // (toX, toY), at most 12 * sqrt(2|dx| + 2|dy|) away from it on either side.
  CurvePoint CurveControlPoint(float t, float fromX, float fromY, float toX, float toY);
  // End of the update: finishes lock entries whose enemy died and that no homing shot follows.
  void LockListPass(LockList& lockList);
  // End of the update: moves the homing shots and keeps their aim in step with the lock list.
  void HomingPass(LockList& lockList);

  MoverList shipParts;    // the ship, the lock-on sight, the mad-ray zone
  MoverList shots;        // laser, ripple and mad-ray shots
  MoverList homingShots;  // homing shots
  AnimationSet shipImages;
  AnimationSet laserImages, rippleImages, madRayImages, homingImages;
  int16_t shotCooldown = 0;  // updates before the next shot may be fired; 0 ready
  int16_t updateCount = 0;   // updates since the game began; wraps at 16 bits
  int16_t bombTimer = 0;     // updates the current bomb has run, 0-200
  int16_t levelUpTimer = 0;  // clock of the level-up banners, 0-121
  int16_t labelTimer = 0;    // updates left of the pick-up label, 40 down to 0
  float moveSpeed = 0;       // pixels per update of the last movement
  int16_t volleySize = 0;    // homing shots the pending volley will launch
  bool invincible = false;   // the ship is protected: it cannot be destroyed
  bool entering = false;     // a new ship flies in from the left; the pad is ignored
  bool volleyPending = false;
  int16_t levelUpBanner = 0;  // 0 none, 2, 3 or 4 (the animation of shipImages)
  int16_t lives = 0;          // spare ships, at most 5; below 0 the game is over
  int16_t bombs = 0;          // bombs in stock, at most 3
  int16_t power = 0;          // 0-9999
  int16_t gauge = 0;          // hyper gauge, 0-1000
  bool bombActive = false;
  bool hyperActive = false;
  int16_t bombFlash = 0;      // 0-96, the bomb's red flash
  int16_t hyperGlow = 0;      // 0-255, the hyper-mode glow
  int16_t pickupLabel = 2;    // 0 extra ship, 1 extra bomb, 2 none
  CurveWorkspace curveWorkspace;
  bool godMode = false;       // headless runner's --god: the ship is never destroyed

  // The player gives the game up: the next update loses the ship as the last one.
  void GiveUp();

 private:
  void BuildShipParts();
  void LoadWeaponImages();
  // Steps of UpdatePlayer, in their order.
  void LoseShip(EffectManager& effects);
  void MoveShip(int pad);
  void UpdateProtection();
  void UpdateHyperMode();
  void UpdateBomb(EffectManager& effects);
  void DrawBanners();
  void EndUpdate(LockList& lockList);
  // Starts (or restarts) the ship's protection from this update.
  void StartProtection();
};
