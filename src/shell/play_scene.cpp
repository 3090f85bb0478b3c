// The game itself: EnterPlay starts every game from the same state, and PlayScene runs one step of
// play in a fixed order. Every update also draws, so the order is the drawing order: background,
// items, enemies, effects, the ship and its shots, the display, then the shell's own overlays (the
// aiming mark, the hyper banner, the level-up banner). Levels change the music at 11 and 21.
#include "shell/play_scene.h"

#include <cstdint>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "records/save_file.h"
#include "shell/shell_internal.h"
#include "shell/shoot_game.h"

namespace {

// The level-up banner rises 1.5 pixels a frame from y 299 and runs 101 frames.
constexpr float kBannerStartY = 299;
constexpr float kBannerRise = 1.5f;
constexpr int16_t kBannerLastFrame = 100;
constexpr int kBannerX = 256;

// The aiming mark sits 320 pixels ahead of the ship once the power reaches the lock-on weapon.
constexpr float kAimAhead = 320;
constexpr float kAimAbove = 8;

}  // namespace

void ShootGame::EnterPlay() {
  player.ResetPlayer();
  enemyManager.ResetEnemies();
  effectManager.ResetEffects();
  nameEntry.name.fill(kBlankGlyph);
  score = 0;
  highScore = savedRecord.rankScore[0];
  overlays.bannerY = kBannerStartY;
  hud.pulseRising = false;
  overlays.bannerActive = false;
  overlays.bannerFrames = 0;
  bgShown = shell::LevelPicture(enemyManager.shownLevel);
  bgFadeAlpha = 0;
  hud.pulseAlpha = 320;
  bgTarget = shell::LevelPicture(enemyManager.level);
  // A game begins at level 1 and its first battle music. The runner may start the first boss at a
  // later level; the music of that level then plays from the first frame.
  musicIndex = shell::MusicForLevel(enemyManager.level);
  ranking.arrowAlpha = 304;
}

void ShootGame::DrawHud() { hud.Draw(player, score, highScore); }

void ShootGame::PlayScene() {
  // A game given up ends in this update with the score the pause showed: the ship is lost and
  // the field moves on once more, but, as on the game-over screen that follows, nothing is hit.
  const bool givingUp = giveUpRequested;
  if (givingUp) {
    giveUpRequested = false;
    player.GiveUp();
  }
  PlayMusic(musicIndex);
  DrawImage(0, 0, backgrounds[bgShown], 0);
  BackgroundCrossfade(CrossfadeMode::kPlay);

  shell::ShipCorner ship = shell::ShipPosition(player);
  effectManager.UpdateItems(ship.x + 24, ship.y + 16);
  ship = shell::ShipPosition(player);
  enemyManager.UpdateEnemies(ship.x + 24, ship.y + 16, effectManager);
  effectManager.UpdateEffects();
  player.UpdatePlayer(effectManager, enemyManager.lockList);
  if (!givingUp) CheckCollisions();
  DrawHud();

  if (player.power >= kPowerLockOn) {
    ship = shell::ShipPosition(player);
    DrawImage(static_cast<int>(ship.x + kAimAhead), static_cast<int>(ship.y - kAimAbove),
              overlays.aimMark, 1);
  }
  if (player.hyperActive) {
    SetBlend(BlendMode::kAlpha, player.hyperGlow);
    DrawImage(16, 160, overlays.hyperBanner, 1);
    SetBlend(BlendMode::kNone, 0);
  }

  // A banner already running keeps its course when the level rises again.
  if (enemyManager.level != enemyManager.shownLevel) overlays.bannerActive = true;
  if (overlays.bannerActive) {
    if (overlays.bannerFrames == 0) PlayEffect(Sound::kChime);
    DrawImage(kBannerX, static_cast<int>(overlays.bannerY),
              overlays.levelUpCells[(frameCounter >> 1) & 1], 1);
    overlays.bannerFrames += 1;
    overlays.bannerY -= kBannerRise;
    if (overlays.bannerFrames > kBannerLastFrame) {
      overlays.bannerY = kBannerStartY;
      overlays.bannerActive = false;
      overlays.bannerFrames = 0;
    }
  }

  // Heard from the next frame's first step on.
  if (enemyManager.level > 10 && enemyManager.level < 21) musicIndex = Sound::kBattleMusic2;
  if (enemyManager.level > 20) musicIndex = Sound::kBattleMusic3;

  if (player.lives < 0) ChangeScene(Scene::kGameOver);
}
