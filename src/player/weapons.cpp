// The ship's weapons as it fires them: their pictures, and the shots each firing step builds
// (laser spreads by power, ripple levels, the mad-ray block with its muzzle flash). The sizes set
// here are how the collision pass tells the shots apart (laser 48 x 16, homing 12 x 12).
#include <array>
#include <cstddef>
#include <cstdint>

#include "frame/game_frame.h"
#include "frame/load_failure.h"
#include "frame/sprite_sheets.h"
#include "platform/platform.h"
#include "player/horming_mover.h"
#include "player/player.h"
#include "player/weapon_movers.h"

namespace {

int LoadOrFail(const char* path) { return LoadImageOrFail(LoadFailureGroup::kPlayer, path); }

int Trunc(float v) { return static_cast<int>(v); }

// A shot at (x, y) with its box sizes, pictures, collision class and mover; every other field 0.
MoverRecord Shot(float x, float y, int16_t width, int16_t height, int16_t hitWidth,
                 int16_t hitHeight, const AnimationSet& images, int32_t hitClass,
                 BaseMover& mover) {
  MoverRecord shot = PlacedRecord(x, y, width, height, hitWidth, hitHeight, images, hitClass);
  shot.mover = &mover;
  return shot;
}

}  // namespace

void Player::LoadWeaponImages() {
  AddFrame(laserImages, 0, LoadOrFail("DATA/laser.bmp"));

  const int ripple = LoadOrFail("DATA/ripple.bmp");
  for (size_t i = 0; i < sheet::kRipple.size(); ++i) {
    const SheetRect& r = sheet::kRipple[i];
    AddFrame(rippleImages, static_cast<int>(i), CutSubImage(r.x, r.y, r.width, r.height, ripple));
  }

  const int madRay = LoadOrFail("DATA/mad_ray.bmp");
  for (size_t i = 0; i < sheet::kMadRay.size(); ++i) {  // the muzzle, the beam, one never drawn
    const SheetRect& r = sheet::kMadRay[i];
    AddFrame(madRayImages, static_cast<int>(i), CutSubImage(r.x, r.y, r.width, r.height, madRay));
  }

  std::array<int, kRibbonCells> cells{};
  static_assert(sheet::kHomingRibbon.Cells() == kRibbonCells);
  LoadImageCellsOrFail(LoadFailureGroup::kPlayer, "DATA/horming_laser.bmp", sheet::kHomingRibbon,
                       cells.data());
  for (int k = 0; k < kRibbonCells; ++k) AddFrame(homingImages, k, cells[k]);
}

void Player::FireLaser() {
  const MoverRecord& ship = Ship();
  const int count = power < kPowerSpread3 ? 1 : (power < kPowerSpread5 ? 3 : 5);
  const auto speed = static_cast<int16_t>(Trunc(ScaleSpeed(24)));
  for (int i = 0; i < count; ++i) {
    MoverRecord shot = Shot(ship.x + 36, ship.y + 16, 48, 16, 44, 14, laserImages, 1, laserMover);
    shot.vx = speed;
    if (count == 3) shot.vy = static_cast<int16_t>(Trunc(2.5f * static_cast<float>(i) - 2.5f));
    if (count == 5) shot.vy = static_cast<int16_t>(Trunc(1.5f * static_cast<float>(i) - 3));
    shots.push_back(shot);
  }
}

void Player::FireRipple() {
  MoverRecord& ship = Ship();
  const int16_t level = power >= kPowerSpread5 ? 2 : (power >= kPowerSpread3 ? 1 : 0);
  ship.kind = level;
  MoverRecord shot = Shot(ship.x + 16, ship.y - 8, 16, 12, 12, 8, rippleImages, 2, rippleMover);
  shot.life = static_cast<int16_t>(level + 1);
  shots.push_back(shot);
}

void Player::FireMadRay() {
  const MoverRecord& ship = Ship();
  DrawAnimationBlended(madRayImages, 0, Trunc(ship.x + 48), Trunc(ship.y - 70), BlendMode::kAdd,
                       255);
  shots.push_back(
      Shot(ship.x + 152, ship.y - 70, 192, 160, 192, 130, madRayImages, 3, madrayMover));
}
