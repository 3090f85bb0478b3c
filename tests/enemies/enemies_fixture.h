// A game object with its enemy pictures loaded on the recording backend, at 60 updates per second
// unless a test rebuilds the speed table, and a sound bank whose entry i is the sound handle
// kSoundBase + i, so a started sound names its bank index.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "enemies/enemy_manager.h"
#include "enemies/enemy_movers.h"
#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "shell/shoot_game.h"

class EnemiesTest : public ::testing::Test {
 protected:
  static constexpr int kSoundBase = 7000;

  void SetUp() override {
    BuildSpeedScaleTable(16.67f);
    frameCounter = 0;
    SeedRandom(1);
    ClearSoundBank();
    for (int i = 0; i < 24; ++i) RegisterEffect(kSoundBase + i, 100);
    manager().LoadEnemyResources();
    manager().ResetEnemies();
    game.player.shipParts.clear();
    game.player.shots.clear();
    game.player.homingShots.clear();
    game.effectManager.effects.clear();
    game.effectManager.items.clear();
    session.Clear();
  }
  void TearDown() override { ClearSoundBank(); }

  EnemyManager& manager() { return game.enemyManager; }
  MoverRecord& Boss() { return manager().enemies.front(); }

  // One enemy update with the ship's centre at (targetX, targetY).
  void Update(float targetX = 100, float targetY = 240) {
    manager().UpdateEnemies(targetX, targetY, game.effectManager);
  }
  // Restarts the game at the given level.
  void StartAtLevel(int16_t level) {
    manager().startLevel = level;
    manager().ResetEnemies();
  }
  // Puts the boss on path step `step` so that after the next update's path step its timer reads
  // `timer` (the timer counts down once per update).
  void PlaceOnStep(int16_t step, int16_t timer) {
    manager().pathStep = step;
    manager().stepTimer = static_cast<int16_t>(timer + 1);
  }

  // Bank indices of the sounds started since the last Clear, in order.
  std::vector<int> SoundsPlayed() const {
    std::vector<int> out;
    for (const auto& call : session.Calls("StartSound")) out.push_back(call.handle - kSoundBase);
    return out;
  }
  int CountSound(int index) const {
    int n = 0;
    for (int played : SoundsPlayed()) n += played == index ? 1 : 0;
    return n;
  }
  int CountKind(int16_t kind) const {
    int n = 0;
    for (const MoverRecord& e : game.enemyManager.enemies) n += e.kind == kind ? 1 : 0;
    return n;
  }
  int CountEffects(int16_t effectKind) const {
    int n = 0;
    for (const MoverRecord& f : game.effectManager.effects) n += f.timer == effectKind ? 1 : 0;
    return n;
  }

  platform::RecordingSession session;
  ShootGame game;
};

// A record of the given size and hit box at (x, y): the common shape of the collision tests.
inline MoverRecord Box(float x, float y, int16_t width, int16_t height, int16_t hitWidth,
                       int16_t hitHeight, int32_t hitClass) {
  MoverRecord r;
  r.life = 1;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  r.hitWidth = hitWidth;
  r.hitHeight = hitHeight;
  r.hitClass = hitClass;
  return r;
}
