// The two screens that end a game. Game over lets the enemies and effects run on under the
// game-over picture for five seconds while the level music fades out, and decides whether the
// score earns a place in the ranking; game clear shows its picture over the level with the ship
// still flying. Each draws its screen, then lets GameFrame time the end by the clock.
#include "shell/game_end.h"

#include <cstdint>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "records/save_file.h"
#include "shell/shell_internal.h"
#include "shell/shoot_game.h"

namespace {
constexpr int kLowestRankingEntry = 19;
}  // namespace

void ShootGame::GameOverScene() {
  DrawImage(0, 0, backgrounds[shell::LevelPicture(enemyManager.level)], 0);
  BackgroundCrossfade(CrossfadeMode::kPlay);
  // The ship is no longer updated; its record stays, and the enemies aim at its top-left corner.
  // No collision pass runs, so nothing is hit any more.
  const shell::ShipCorner ship = shell::ShipPosition(player);
  enemyManager.UpdateEnemies(ship.x, ship.y, effectManager);
  effectManager.UpdateEffects();
  DrawHud();
  DrawImage(64, 160, gameEnd.gameOverImage, 1);
  // A practice never enters the ranking.
  qualifiesForRanking = practice.kind == ReplayKind::kGame &&
                        score > savedRecord.rankScore[kLowestRankingEntry];

  // The music fades one step of platform volume per frame and goes on playing silently. The fade
  // acts on the music that is playing: when the game ended in the very frame the level chose a new
  // battle music, musicIndex names a piece that never started.
  SetSoundVolume(appliedMusicVolume, currentMusic);
  if (appliedMusicVolume > 0) appliedMusicVolume = static_cast<int16_t>(appliedMusicVolume - 0.1);

  GameFrame::GameOverScene();
}

void ShootGame::GameClearScene() {
  DrawImage(0, 0, backgrounds[shell::LevelPicture(enemyManager.level)], 0);
  BackgroundCrossfade(CrossfadeMode::kPlay);
  // The ship can still move and fire; the enemies are neither updated nor drawn.
  player.UpdatePlayer(effectManager, enemyManager.lockList);
  effectManager.UpdateEffects();
  DrawHud();
  DrawImage(118, 192, gameEnd.gameClearImage, 1);
  GameFrame::GameClearScene();
}
