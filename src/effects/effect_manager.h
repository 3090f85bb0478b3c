// The effects and items of play: one-shot explosions, blasts and sparks that play at a point and
// vanish, and the items that explosions and bosses release, which settle, are pulled to the ship
// and are collected by the collision pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "movers/mover.h"

// Cutting and timing of one effect kind's picture sheet.
struct EffectSheet {
  int16_t cells = 0;
  int16_t columns = 0;
  int16_t rows = 0;
  int16_t framePeriod = 0;  // updates per cell
  int16_t cellWidth = 0;
  int16_t cellHeight = 0;
};

// Effect kinds: the index of each kind's sheet, sound and animation (effectImages animation k).
enum class EffectKind : int16_t {
  kSmallExplosion = 0,  // releases items
  kShipExplosion = 1,
  kBossExplosion = 2,
  kDebrisBurst = 3,
  kBlueBlast = 4,  // a dasher's blast: destroys the ship on contact
  kLargeExplosion = 5,
  kBombBlast = 6,     // the player's bomb: damages enemies
  kScatterBurst = 7,  // releases one points item
  kLaserSparks = 8,
};
constexpr int kEffectKinds = 9;

// Item types: the index of each type's picture and the pick-up it gives.
enum class ItemType : int16_t {
  kExtraShip = 0,
  kBomb = 1,
  kPower = 2,
  kPoints5 = 3,
  kPoints10 = 4,
  kPoints25 = 5,
  kPoints50 = 6,
  kPoints100 = 7,
};
constexpr int kItemTypes = 8;

// A running effect keeps its kind, an item its type, in the record's timer.
inline EffectKind KindOf(const MoverRecord& effect) {
  return static_cast<EffectKind>(effect.timer);
}
inline ItemType TypeOf(const MoverRecord& item) { return static_cast<ItemType>(item.timer); }
// Animations of itemImages after the eight item pictures.
constexpr int kBombAuraAnimation = 8;
constexpr int kExtraShipAuraAnimation = 9;

class EffectManager {
 public:
  EffectManager();

  // Loads the nine effect sheets, then the item pictures. Throws LoadFailure -3.
  void LoadEffectResources();
  // Empties effects and items (every new game).
  void ResetEffects();
  // Starts an effect with its cell's top-left corner at (x, y); vx, vy whole pixels per update.
  void SpawnEffect(EffectKind kind, float x, float y, float vx, float vy, int32_t withSound);
  // Moves, draws and ages every running effect.
  void UpdateEffects();
  // Releases an item of the given type at (x, y) with an initial velocity.
  void SpawnItem(ItemType type, float x, float y, float vx, float vy);
  // Moves and draws every item; (shipX, shipY) is the centre of the ship.
  void UpdateItems(float shipX, float shipY);

  MoverList effects;          // running effects, oldest first
  AnimationSet effectImages;  // animation k is effect kind k
  MoverList items;            // items in play
  AnimationSet itemImages;    // item pictures and the two item auras
  std::array<std::string, kEffectKinds> effectFiles;
  std::array<EffectSheet, kEffectKinds> effectSheets;
  int16_t blastSize = 120;  // hit-box side of the blue blast; the bomb blast uses twice this

 private:
  // The second half of loading: the item pictures and their two auras.
  void LoadItemResources();
  // The items a small explosion (kind 0) or a scatter burst (kind 7) throws out at (x, y).
  void ReleaseItems(EffectKind kind, float x, float y);
};
