// The player's ship through one update: the loss of a ship and the flight in of the next, the pad,
// movement inside the screen, protection, the firing steps, hyper mode, the bomb, the level-up
// banners and pick-up labels, and the common end that moves the sight, the zone and every shot.
// The shots themselves are built in weapons.cpp and homing_volley.cpp.
#include "player/player.h"

#include <array>
#include <iterator>
#include <utility>

#include "effects/effect_manager.h"
#include "frame/game_frame.h"
#include "frame/load_failure.h"
#include "frame/sound_bank.h"
#include "frame/sprite_sheets.h"
#include "platform/platform.h"
#include "records/save_file.h"

namespace {

constexpr float kStartX = 0, kStartY = 200;     // a game's first ship
constexpr float kEnterX = -108, kEnterY = 200;  // where every next ship starts its flight in
constexpr float kPartsStartX = 288, kPartsStartY = 192;
constexpr float kRightBound = 608, kBottomBound = 448;  // the ship's corner stays within these
constexpr int16_t kEnterUpdates = 78;        // updates a new ship flies in before control returns
constexpr int16_t kProtectionUpdates = 250;  // updates a protection lasts
constexpr int16_t kShotCooldown = 4;         // laser and ripple: at most every 4th update
constexpr int16_t kMadRayCooldown = 1;       // mad ray: every update
constexpr uint32_t kLaserStartDelayMillis = 100;  // the press that started the game fires nothing
constexpr int16_t kGaugeFull = 1000;
constexpr int16_t kGaugeDrain = 4;  // per update of hyper mode
constexpr int16_t kGlowStep = 15, kGlowFull = 255;
constexpr int16_t kBombLastUpdate = 200;  // bombTimer runs 0..200: 201 updates
constexpr int16_t kFlashStep = 6, kFlashPeak = 96, kFlashFallFrom = 184;
constexpr int16_t kLabelUpdates = 40;
constexpr int16_t kNoLabel = 2;

// Effect kinds and sound-bank indices used here.

// Animations of shipImages.
constexpr int kAnimShip = 0, kAnimProtection = 1, kAnimBombLabel = 5, kAnimShipLabel = 6;

int Trunc(float v) { return static_cast<int>(v); }

MoverRecord ShipPart(int16_t role, float x, float y, int16_t width, int16_t height,
                     int16_t hitWidth, int16_t hitHeight, int32_t hitClass,
                     const AnimationSet& images) {
  MoverRecord part = PlacedRecord(x, y, width, height, hitWidth, hitHeight, images, hitClass);
  part.lockState = role;
  return part;
}

}  // namespace

Player::Player() { BuildShipParts(); }

void Player::BuildShipParts() {
  shipParts.clear();
  shipParts.push_back(
      ShipPart(kRoleShip, kStartX, kStartY, 48, 32, 32, 24, godMode ? 3 : 1, shipImages));
  shipParts.push_back(
      ShipPart(kRoleLockSight, kPartsStartX, kPartsStartY, 48, 48, 48, 48, 1, shipImages));
  shipParts.push_back(
      ShipPart(kRoleMadRayZone, kPartsStartX, kPartsStartY, 128, 160, 128, 160, 3, shipImages));
}

void Player::LoadPlayerResources() {
  std::array<int, 6> shipCells{};
  static_assert(sheet::kPlayer.Cells() == 6);
  LoadImageCellsOrFail(LoadFailureGroup::kPlayer, "DATA/player.bmp", sheet::kPlayer,
                       shipCells.data());
  for (int k = 0; k < 3; ++k) AddFrame(shipImages, kAnimShip, shipCells[k]);
  for (int k = 3; k < 6; ++k) AddFrame(shipImages, kAnimProtection, shipCells[k]);
  SetFramePeriod(shipImages, kAnimShip, 6);
  SetFramePeriod(shipImages, kAnimProtection, 6);

  std::array<int, 3> bannerCells{};
  static_assert(sheet::kPowerUpBanners.Cells() == 3);
  LoadImageCellsOrFail(LoadFailureGroup::kPlayer, "DATA/power_up.bmp", sheet::kPowerUpBanners,
                       bannerCells.data());
  for (int k = 0; k < 3; ++k) AddFrame(shipImages, 2 + k, bannerCells[k]);

  const int powerUp = LoadImageOrFail(LoadFailureGroup::kPlayer, "DATA/power_up.bmp");
  for (const auto& [animation, r] : {std::pair{kAnimBombLabel, sheet::kBombLabel},
                                     std::pair{kAnimShipLabel, sheet::kShipLabel}}) {
    AddFrame(shipImages, animation, CutSubImage(r.x, r.y, r.width, r.height, powerUp));
  }

  LoadWeaponImages();
}

void Player::ResetPlayer() {
  shipParts.clear();
  shots.clear();
  homingShots.clear();
  BuildShipParts();
  shotCooldown = updateCount = bombTimer = levelUpTimer = labelTimer = volleySize = 0;
  levelUpBanner = power = gauge = bombFlash = hyperGlow = 0;
  invincible = entering = volleyPending = bombActive = hyperActive = false;
  lives = 5;
  bombs = 3;
  pickupLabel = kNoLabel;
  moveSpeed = ScaleSpeed(5);
  curveWorkspace = {};
}

int16_t Player::ProtectionElapsed() const {
  return static_cast<int16_t>(static_cast<uint16_t>(updateCount) -
                              static_cast<uint16_t>(Ship().timer));
}

void Player::StartProtection() {
  MoverRecord& ship = Ship();
  ship.timer = updateCount;
  invincible = true;
  // Protected from this very update on: the collision pass that follows must not destroy it.
  ship.hitClass = 3;
}

void Player::UpdatePlayer(EffectManager& effects, LockList& lockList) {
  MoverRecord& ship = Ship();
  if (ship.life <= 0) {
    LoseShip(effects);
    EndUpdate(lockList);
    return;
  }
  DrawAnimation(shipImages, kAnimShip, Trunc(ship.x), Trunc(ship.y));
  const int pad = ReadPad(0x1001) & 0xFFFF;
  MoveShip(pad);
  UpdateProtection();

  if ((pad & actionButton1) != 0 && shotCooldown == 0 && !entering &&
      NowMillis() - sceneStartMillis > kLaserStartDelayMillis) {
    FireLaser();
    shotCooldown = kShotCooldown;
    PlayEffect(Sound::kLaser);
    RequestVolley(lockList);
  }
  if ((pad & actionButton2) != 0 && shotCooldown == 0 && !entering) {
    FireRipple();
    shotCooldown = kShotCooldown;
    PlayEffect(Sound::kRipple);
    RequestVolley(lockList);
  }
  if (hyperActive) UpdateHyperMode();
  if ((pad & actionButton3) != 0 && shotCooldown == 0 && !entering && hyperActive) {
    FireMadRay();
    shotCooldown = kMadRayCooldown;
    PlayEffect(Sound::kLaser);
    RequestVolley(lockList);
  }
  LaunchVolley(ship.x, ship.y, lockList);
  if (bombActive) UpdateBomb(effects);
  DrawBanners();
  EndUpdate(lockList);
}

void Player::GiveUp() {
  lives = 0;
  Ship().life = 0;
}

void Player::LoseShip(EffectManager& effects) {
  MoverRecord& ship = Ship();
  lives -= 1;
  effects.SpawnEffect(EffectKind::kShipExplosion, ship.x - 72, ship.y - 80, 0, 0, 1);
  if (lives < 0) return;  // the ship stays destroyed; the play scene ends the game
  ship.life = 1;
  ship.x = kEnterX;
  ship.y = kEnterY;
  ship.lockState = kRoleShip;
  entering = true;
  StartProtection();
}

void Player::MoveShip(int pad) {
  MoverRecord& ship = Ship();
  if (entering) {
    if (ProtectionElapsed() > kEnterUpdates) {
      entering = false;
    } else {
      ship.x += ScaleSpeed(2);
    }
    return;
  }
  const bool firing = (pad & actionButton1) != 0 || (pad & actionButton2) != 0;
  moveSpeed = ScaleSpeed(firing ? 4 : 5);
  if (hyperActive) moveSpeed = ScaleSpeed(3);
  if ((pad & actionButton3) != 0) {
    if (gauge < kGaugeFull && bombs > 0 && !bombActive && !hyperActive) {
      bombActive = true;
      bombs -= 1;
    }
    if (gauge == kGaugeFull) hyperActive = true;
  }
  if ((pad & kPadUp) != 0) ship.y -= moveSpeed;
  if ((pad & kPadDown) != 0) ship.y += moveSpeed;
  if ((pad & kPadLeft) != 0) ship.x -= moveSpeed;
  if ((pad & kPadRight) != 0) ship.x += moveSpeed;
  if (ship.x < 0) ship.x = 0;
  if (ship.x > kRightBound) ship.x = kRightBound;
  if (ship.y < 0) ship.y = 0;
  if (ship.y > kBottomBound) ship.y = kBottomBound;
}

void Player::UpdateProtection() {
  if (!invincible) return;
  MoverRecord& ship = Ship();
  if (ProtectionElapsed() >= kProtectionUpdates) {
    ship.hitClass = godMode ? 3 : 1;
    invincible = false;
  } else {
    ship.hitClass = 3;
    DrawAnimationBlended(shipImages, kAnimProtection, Trunc(ship.x), Trunc(ship.y),
                         BlendMode::kAlpha, 128);
  }
}

void Player::UpdateHyperMode() {
  if (gauge == kGaugeFull) {  // its first update
    StartProtection();
    PlayEffect(Sound::kHyper);
  }
  if (hyperGlow < kGlowFull && gauge != 0) hyperGlow += kGlowStep;
  if (gauge != 0) gauge -= kGaugeDrain;
  if (gauge == 0) {
    if (hyperGlow > 0) hyperGlow -= kGlowStep;
    if (hyperGlow == 0) hyperActive = false;
  }
}

void Player::UpdateBomb(EffectManager& effects) {
  if (bombTimer == 0) StartProtection();
  if (bombTimer < kBombLastUpdate) {
    // Both draws are taken in every such update, also when no blast is spawned.
    const int blastX = RandomUpTo(12) * 40;
    const int blastY = RandomUpTo(9) * 40;
    if (bombFlash < kFlashPeak && bombTimer < kFlashFallFrom) bombFlash += kFlashStep;
    if (frameCounter % 2 == 0) {
      effects.SpawnEffect(EffectKind::kBombBlast, static_cast<float>(blastX),
                          static_cast<float>(blastY), 0, 0, frameCounter % 6 == 0 ? 1 : 0);
    }
  }
  if (bombTimer >= kFlashFallFrom) bombFlash -= kFlashStep;
  if (bombTimer == kBombLastUpdate) {
    bombTimer = -1;
    bombActive = false;
    bombFlash = 0;
  }
  bombTimer += 1;
}

void Player::DrawBanners() {
  const MoverRecord& ship = Ship();
  // Level-up banners: 1000, 3000 and 5000 power, each once per game, rising above the ship.
  if (power >= 1000 && levelUpTimer == 0) levelUpBanner = 2;
  if (power >= 3000 && levelUpTimer == 41) levelUpBanner = 3;
  if (power >= 5000 && levelUpTimer == 81) levelUpBanner = 4;
  if (levelUpBanner != 0) {
    if (levelUpTimer == 0 || levelUpTimer == 41 || levelUpTimer == 81) PlayEffect(Sound::kChime);
    const int rise = 2 * (levelUpTimer - 40 * (levelUpBanner - 2));
    const bool darken = levelUpTimer % 3 == 0;
    if (darken) SetBlend(BlendMode::kSubtract, 255);
    DrawAnimation(shipImages, levelUpBanner, Trunc(ship.x - 66),
                  Trunc(ship.y - static_cast<float>(rise + 20)));
    if (darken) SetBlend(BlendMode::kNone, 0);
    if (levelUpTimer == 40 || levelUpTimer == 80 || levelUpTimer == 120) levelUpBanner = 0;
    levelUpTimer += 1;
  }

  // Pick-up label: a new pick-up during a running label changes the label, not its clock.
  if (pickupLabel != kNoLabel && labelTimer == 0) labelTimer = kLabelUpdates;
  if (labelTimer > 0) {
    if (labelTimer == kLabelUpdates) PlayEffect(Sound::kChime);
    const bool darken = labelTimer % 3 == 0;
    if (darken) SetBlend(BlendMode::kSubtract, 255);
    const int labelX = Trunc(ship.x - 6);
    const int labelY = Trunc(ship.y + static_cast<float>(2 * labelTimer - 80));
    if (pickupLabel == 0) DrawAnimation(shipImages, kAnimShipLabel, labelX, labelY);
    if (pickupLabel == 1) DrawAnimation(shipImages, kAnimBombLabel, labelX, labelY);
    if (darken) SetBlend(BlendMode::kNone, 0);
    labelTimer -= 1;
    if (labelTimer == 0) pickupLabel = kNoLabel;
  }
}

void Player::EndUpdate(LockList& lockList) {
  MoverRecord& ship = Ship();
  if (shotCooldown > 0) shotCooldown -= 1;
  updateCount = static_cast<int16_t>(updateCount + 1);
  if (godMode) ship.hitClass = 3;

  MoverRecord& sight = *std::next(shipParts.begin(), 1);
  MoverRecord& zone = *std::next(shipParts.begin(), 2);
  sight.x = ship.x + 320;
  sight.y = ship.y - 16;
  zone.x = ship.x + 152;
  zone.y = ship.y - 70;

  UpdateMoverList(shots, ship.x, ship.y);
  LockListPass(lockList);
  HomingPass(lockList);
}
