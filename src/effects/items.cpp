// Items: pick-ups that burst out of explosions or drop from a destroyed boss. They fly out, slow to
// rest, then drift left; power and points items are drawn to the ship when it comes near. Each is
// a mover record without a mover that UpdateItems moves and draws by hand; the collision pass
// decides the touch and what it gives.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "effects/drift.h"
#include "effects/effect_manager.h"
#include "frame/game_frame.h"
#include "frame/load_failure.h"
#include "frame/sprite_sheets.h"
#include "platform/platform.h"

namespace {

// The side of each item type's square hit box, centred in its picture (sheet::kItems).
constexpr std::array<int16_t, kItemTypes> kItemHitSizes = {40, 40, 20, 20, 20, 20, 20, 26};
static_assert(sheet::kItems.size() == kItemTypes);

constexpr int kAuraCells = sheet::kItemAura.Cells();
constexpr int kAuraFramePeriod = 2;  // frames per cell: an aura loops every 32 frames
constexpr int kAuraOffset = 16;      // centres the 80 x 80 aura on a 48 x 48 picture
constexpr int32_t kItemHitClass = 1;

// Settled items drift left at this speed, pixels per update.
constexpr int16_t kDriftSpeed = -3;
// Half the side of the square around the ship in which power and points items are pulled.
constexpr float kPullReach = 192.0f;
constexpr float kPullSpeed = 16.0f;  // pixels per update at 60 updates per second
// An item is gone once its corner passes these.
constexpr float kLeftEdge = -48.0f, kTopEdge = -48.0f, kBottomEdge = 480.0f;

// A launch velocity in one of the four diagonal directions, each component 3 to 15 pixels per
// update in size. The three draws are taken in this order.
std::array<int, 2> LaunchVelocity() {
  const int quadrant = RandomUpTo(3);
  const int a = RandomUpTo(12);
  const int b = RandomUpTo(12);
  switch (quadrant) {
    case 0:
      return {a - 15, b - 15};
    case 1:
      return {15 - a, 15 - b};
    case 2:
      return {a - 15, 15 - b};
    default:
      return {15 - a, b - 15};
  }
}

// Power and the points items up to +25 are pulled; extra ships, bombs, +50 and +100 are not.
bool IsPulledType(ItemType type) { return type >= ItemType::kPower && type <= ItemType::kPoints25; }

// Velocity of a settled power or points item: drift left, or, inside the square around the
// point (sides strict), straight toward it at the pull speed.
void SteerSettled(MoverRecord& item, float shipX, float shipY) {
  item.vx = kDriftSpeed;
  item.vy = 0;
  const bool nearX = shipX - kPullReach < item.x && item.x < shipX + kPullReach;
  const bool nearY = shipY - kPullReach < item.y && item.y < shipY + kPullReach;
  if (!nearX || !nearY) return;
  const float dx = shipX - (item.x + static_cast<float>(item.width / 2));
  const float dy = shipY - (item.y + static_cast<float>(item.height / 2));
  const float distance = std::sqrt(dx * dx + dy * dy);
  if (distance == 0.0f) {
    // Already on the point: no direction to fly in.
    item.vx = 0;
    item.vy = 0;
    return;
  }
  const float speed = ScaleSpeed(kPullSpeed);
  item.vx = static_cast<int16_t>(speed * dx / distance);
  item.vy = static_cast<int16_t>(speed * dy / distance);
}

}  // namespace

void EffectManager::LoadItemResources() {
  const int itemSheet = LoadImageOrFail(LoadFailureGroup::kEffects, "DATA/items.bmp");
  for (int type = 0; type < kItemTypes; ++type) {
    const SheetRect& r = sheet::kItems[static_cast<size_t>(type)];
    AddFrame(itemImages, type, CutSubImage(r.x, r.y, r.width, r.height, itemSheet));
  }
  // The bomb aura, then the extra-ship aura, each appended as the next animation.
  for (const char* path : {"DATA/item_effect[bomb].bmp", "DATA/item_effect[1up].bmp"}) {
    std::array<int, kAuraCells> cells{};
    LoadImageCellsOrFail(LoadFailureGroup::kEffects, path, sheet::kItemAura, cells.data());
    const int aura = static_cast<int>(itemImages.animations.size());
    for (int cell : cells) AddFrame(itemImages, aura, cell);
    SetFramePeriod(itemImages, aura, kAuraFramePeriod);
  }
}

void EffectManager::SpawnItem(ItemType type, float x, float y, float vx, float vy) {
  const auto index = static_cast<int16_t>(type);
  if (index < 0 || index >= kItemTypes) return;  // no such item
  const SheetRect& picture = sheet::kItems[static_cast<size_t>(index)];
  const int16_t hitSize = kItemHitSizes[static_cast<size_t>(index)];
  MoverRecord item =
      PlacedRecord(x, y, static_cast<int16_t>(picture.width), static_cast<int16_t>(picture.height),
                   hitSize, hitSize, itemImages, kItemHitClass);
  item.timer = index;
  item.vx = static_cast<int16_t>(vx);  // whole pixels per update, truncated toward zero
  item.vy = static_cast<int16_t>(vy);
  item.angle = 0;  // not yet settled
  items.push_back(item);
}

void EffectManager::ReleaseItems(EffectKind kind, float x, float y) {
  if (kind == EffectKind::kSmallExplosion) {
    // Small explosion: one type for all, power one time in seven, then 6 to 9 items, with a
    // fresh limit drawn before each.
    const ItemType type =
        RandomUpTo(6) == 0
            ? ItemType::kPower
            : static_cast<ItemType>(static_cast<int>(ItemType::kPoints5) + RandomUpTo(4) / 3);
    for (int released = 0; released < 6 + RandomUpTo(3); ++released) {
      const auto velocity = LaunchVelocity();
      SpawnItem(type, x, y, static_cast<float>(velocity[0]), static_cast<float>(velocity[1]));
    }
  } else {
    // Scatter burst: one item; its velocity is drawn before its type.
    const auto velocity = LaunchVelocity();
    const auto type =
        static_cast<ItemType>(static_cast<int>(ItemType::kPoints10) + RandomUpTo(4) / 3);
    SpawnItem(type, x, y, static_cast<float>(velocity[0]), static_cast<float>(velocity[1]));
  }
}

void EffectManager::UpdateItems(float shipX, float shipY) {
  for (auto it = items.begin(); it != items.end();) {
    MoverRecord& item = *it;
    if (item.life < 1) {
      it = items.erase(it);
      continue;
    }
    const ItemType type = TypeOf(item);
    if (type == ItemType::kExtraShip || type == ItemType::kBomb) {
      const int aura = type == ItemType::kExtraShip ? kExtraShipAuraAnimation : kBombAuraAnimation;
      DrawAnimation(itemImages, aura, static_cast<int>(item.x - kAuraOffset),
                    static_cast<int>(item.y - kAuraOffset));
    }
    DrawAnimation(itemImages, item.timer, static_cast<int>(item.x), static_cast<int>(item.y));

    item.x += ScaleSpeed(item.vx);
    item.y += ScaleSpeed(item.vy);

    if (item.angle == 0) {
      // Launch: the velocity dies away, then the item counts as settled.
      item.vx = StepTowardZero(item.vx);
      item.vy = StepTowardZero(item.vy);
      if (item.vx == 0 && item.vy == 0) item.angle = 1;
    } else if (IsPulledType(type)) {
      SteerSettled(item, shipX, shipY);
    } else if (item.vx > kDriftSpeed) {
      item.vx -= 1;  // extra ships, bombs and the rare points speed up to the drift
    }

    if (item.x < kLeftEdge || item.y < kTopEdge || item.y > kBottomEdge) item.life = 0;
    ++it;
  }
}
