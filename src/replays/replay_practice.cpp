// What every practice shares with the replays: the level a game of the player's own reached (a
// practice's or a replay's never counts), the end of a practice game, its restart from the pause
// (a level practice from the title's start again, a take-over from the frame taken over) and its
// PRACTICE mark. The level choice is the title's (shell/practice.cpp); taking over a watched
// replay is the session's (replay_take_over.cpp).
#include <cstdint>

#include "frame/game_frame.h"
#include "platform/platform.h"
#include "replays/replay_game.h"
#include "shell/game_kind.h"

namespace {

uint32_t PracticeBlue() { return MakeColor(120, 220, 255); }

}  // namespace

void ReplayGame::OfferPractice() {
  ShootGame::OfferPractice();
  replays.takeOverOffered = true;
}

void ReplayGame::NoteLevelReached() {
  if (!practice.offered || practice.kind != ReplayKind::kGame || replays.playing) return;
  if (InGame(scene) && enemyManager.level > practice.levelReached) {
    practice.levelReached = enemyManager.level;
    practice.unsaved = true;
  }
  // Kept once the game has ended, or at the end of the run.
  if (!InGame(scene)) KeepLevelReached();
}

void ReplayGame::EndPractice() {
  if (replays.TookOver()) {
    replays.EndTakeOver(*this);
    practice.kind = ReplayKind::kGame;
  } else {
    EndLevelPractice();
  }
}

bool ReplayGame::MayRestartPractice() const {
  return practice.kind != ReplayKind::kGame && !replays.playing &&
         scene == static_cast<int32_t>(Scene::kPlay);
}

void ReplayGame::RestartPractice() {
  restartRequested = false;
  if (!MayRestartPractice()) return;
  if (replays.TookOver()) {
    replays.RestartTakeOver(*this);
    return;
  }
  // The level practice starts again as it started from the title.
  replays.EndRecordingForRestart(*this);
  scene = static_cast<int32_t>(Scene::kTitle);
  ChangeScene(Scene::kPlay);
}

void ReplayGame::DrawPracticeMark() {
  if (practice.kind == ReplayKind::kGame || !InGame(scene)) return;
  constexpr int kLeft = 530, kTop = 50, kRight = 634, kBottom = 72;
  SetBlend(BlendMode::kAlpha, 150);
  FillBox(kLeft, kTop, kRight, kBottom, MakeColor(4, 10, 32), 1);
  SetBlend(BlendMode::kNone, 0);
  FillBox(kLeft, kTop, kRight, kBottom, PracticeBlue(), 0);
  DrawTextWithFont(kLeft + 8, kTop + 2, "PRACTICE", PracticeBlue(), listFont, MakeColor(0, 0, 0), 0);
}

// ---- The main loop's hooks ----------------------------------------------------------------------

void ReplayGame::Hooks::BeginFrame() {
  if (game_.restartRequested) game_.RestartPractice();
  game_.replays.BeginFrame(game_);
}

void ReplayGame::Hooks::EndFrame() {
  game_.replays.EndFrame(game_);
  game_.NoteLevelReached();
  const bool practising = game_.practice.kind != ReplayKind::kGame;
  if (practising && !game_.replays.playing && !InGame(game_.scene)) game_.EndPractice();
}

void ReplayGame::Hooks::DrawMarks() {
  game_.DrawPracticeMark();
  if (Watched()) game_.DrawReplayMarks();
}
