// The field of play: the ship with its weapons and head-up display, the enemies, the effects and
// items, and the score they earn, with the collision pass that lets them meet. The game object
// builds on it (menus/menu_game.h, shell/shoot_game.h); the collision pass is its operation.
#pragma once

#include <cstdint>

#include "effects/effect_manager.h"
#include "enemies/enemy_manager.h"
#include "frame/game_frame.h"
#include "player/hud.h"
#include "player/player.h"

class PlayField : public GameFrame {
 public:
  // Damage, kills, locks, pick-ups and score, once per play update.
  void CheckCollisions();
  // One pairwise test: a the hitter, b the target.
  void TestHit(MoverRecord& a, MoverRecord& b, int hitterMode, int pickup, int lockOnly);

  Player player;
  EnemyManager enemyManager;
  EffectManager effectManager;
  Hud hud;
  uint32_t score = 0;
  uint32_t highScore = 0;
};
