// Explosions, blasts and sparks: one-shot animations that play at a point, drift to a stop and
// vanish. Each is a mover record without a mover that UpdateEffects moves, draws and ages by hand;
// the blue blast and the bomb blast carry a hit box the collision pass tests against other objects.
#include "effects/effect_manager.h"

#include <array>
#include <cstddef>
#include <optional>

#include "effects/drift.h"
#include "frame/game_frame.h"
#include "frame/load_failure.h"
#include "frame/sound_bank.h"
#include "frame/sprite_sheets.h"
#include "platform/platform.h"

namespace {

// reduce_flashing: the tint of the bomb's blasts (of 255).
constexpr int kGentleBlastLight = 80;

constexpr int kMostCells = 16;  // the largest sheet of any effect kind

// The sound each kind plays when asked for with sound; laser sparks never sound.
constexpr std::array<std::optional<Sound>, kEffectKinds> kEffectSounds = {
    Sound::kSmallBlast, Sound::kExplosion,  Sound::kBossExplosion,
    Sound::kSmallBlast, Sound::kExplosion,  Sound::kSmallBlast,
    Sound::kBombBlast,  Sound::kSmallBlast, std::nullopt};
static_assert(static_cast<int>(EffectKind::kLaserSparks) == kEffectKinds - 1);

constexpr int32_t kEffectHitClass = 3;  // never harmed

}  // namespace

EffectManager::EffectManager()
    : effectFiles{"DATA/explosion[S].bmp",   "DATA/player_explode.bmp", "DATA/boss_explode.bmp",
                  "DATA/collap_explode.bmp", "DATA/blue_explode.bmp",   "DATA/explosion[L].bmp",
                  "DATA/bomb.bmp",           "DATA/collap_explode.bmp", "DATA/laser_sparks.bmp"},
      effectSheets{} {
  // Updates per cell, by kind: small, ship, boss, debris, blue, large, bomb, scatter, sparks.
  constexpr std::array<int16_t, kEffectKinds> kFramePeriods = {2, 6, 5, 3, 3, 3, 2, 2, 1};
  static_assert(sheet::kEffects.size() == kEffectKinds);
  for (size_t k = 0; k < effectSheets.size(); ++k) {
    const SheetGrid& grid = sheet::kEffects[k];
    effectSheets[k] = {static_cast<int16_t>(grid.Cells()),   static_cast<int16_t>(grid.columns),
                       static_cast<int16_t>(grid.rows),      kFramePeriods[k],
                       static_cast<int16_t>(grid.cellWidth), static_cast<int16_t>(grid.cellHeight)};
  }
}

void EffectManager::LoadEffectResources() {
  for (int kind = 0; kind < kEffectKinds; ++kind) {
    const EffectSheet& sheet = effectSheets[static_cast<size_t>(kind)];
    std::array<int, kMostCells> cells{};
    LoadImageCellsOrFail(LoadFailureGroup::kEffects, effectFiles[static_cast<size_t>(kind)].c_str(),
                         sheet.cells, sheet.columns, sheet.rows, sheet.cellWidth, sheet.cellHeight,
                         cells.data());
    for (int c = 0; c < sheet.cells; ++c) {
      AddFrame(effectImages, kind, cells[static_cast<size_t>(c)]);
    }
    SetFramePeriod(effectImages, kind, sheet.framePeriod);
  }
  LoadItemResources();
}

void EffectManager::ResetEffects() {
  effects.clear();
  items.clear();
}

void EffectManager::SpawnEffect(EffectKind kind, float x, float y, float vx, float vy,
                                int32_t withSound) {
  const auto index = static_cast<int16_t>(kind);
  if (index < 0 || index >= kEffectKinds) return;  // no such effect
  const EffectSheet& sheet = effectSheets[static_cast<size_t>(index)];
  const auto duration = static_cast<int16_t>(sheet.cells * sheet.framePeriod);  // updates

  // No hit box: an effect is never tested. It lives for the frames of its animation.
  MoverRecord effect =
      PlacedRecord(x, y, sheet.cellWidth, sheet.cellHeight, 0, 0, effectImages, kEffectHitClass);
  effect.life = duration;
  effect.timer = index;
  effect.vx = static_cast<int16_t>(vx);  // whole pixels per update, truncated toward zero
  effect.vy = static_cast<int16_t>(vy);
  effect.kind = duration;

  const std::optional<Sound> sound = kEffectSounds[static_cast<size_t>(index)];
  if (withSound == 1 && sound) PlayEffect(*sound);
  effects.push_back(effect);
  if (kind == EffectKind::kSmallExplosion || kind == EffectKind::kScatterBurst) {
    ReleaseItems(kind, x, y);
  }
}

void EffectManager::UpdateEffects() {
  // reduce_flashing: the bomb's blasts, which light large parts of the screen many times a
  // second, are drawn at a fraction of their light; nothing else changes.
  const bool gentle = CurrentOptions().reduceFlashing;
  for (auto it = effects.begin(); it != effects.end();) {
    MoverRecord& effect = *it;
    if (effect.life <= 0) {
      it = effects.erase(it);
      continue;
    }
    const auto elapsed = static_cast<int16_t>(effect.kind - effect.life);  // 0 at the first update
    const bool dimmed = gentle && KindOf(effect) == EffectKind::kBombBlast;
    if (dimmed) SetTint(kGentleBlastLight, kGentleBlastLight, kGentleBlastLight);
    DrawAnimationAtTime(effectImages, effect.timer, static_cast<int>(effect.x),
                        static_cast<int>(effect.y), elapsed);
    if (dimmed) SetTint(255, 255, 255);

    effect.x += ScaleSpeed(effect.vx);
    effect.y += ScaleSpeed(effect.vy);

    // The hit box is centred in the cell: the bomb blast reaches beyond its picture, the blue
    // blast covers only its middle.
    if (KindOf(effect) == EffectKind::kBlueBlast) {
      effect.hitHeight = blastSize;
      effect.hitWidth = effect.hitHeight;
    }
    if (KindOf(effect) == EffectKind::kBombBlast) {
      effect.hitHeight = static_cast<int16_t>(2 * blastSize);
      effect.hitWidth = effect.hitHeight;
    }

    effect.vx = StepTowardZero(effect.vx);
    effect.vy = StepTowardZero(effect.vy);
    effect.life -= 1;
    ++it;
  }
}
