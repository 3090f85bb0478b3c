// The replays attached to the game: a replay given to play starts in place of the first scene.
#include "replays/replay_game.h"

#include <utility>

void ReplayGame::PlayReplay(Replay replay, bool watching) {
  recordedSpeedScale = replay.speedScaleTable;
  replays.playing = std::move(replay);
  replays.watching = watching;
}

bool ReplayGame::Hooks::StartInstead() {
  return game_.replays.playing && game_.replays.StartPlaying(game_);
}

void ReplayGame::LoadResources() {
  ShootGame::LoadResources();
  replayScreen.font = listFont;
  replayScreen.smallFont = listSmallFont;
}
