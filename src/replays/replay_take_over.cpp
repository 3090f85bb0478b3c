// Taking over a watched replay: at the frame played next the recorded input stops and the
// player's begins, with the clock going on from the replay's, so nothing jumps. The game goes on
// being recorded as a take-over whose file holds the frames taken over, so it verifies from its
// first frame; its state there is kept, and the pause can start the player there again.
#include <cstdint>
#include <memory>
#include <utility>

#include "frame/game_frame.h"
#include "frame/version.h"
#include "platform/platform.h"
#include "replays/play_state.h"
#include "replays/replay_file.h"
#include "replays/replay_session.h"
#include "shell/shoot_game.h"

struct ReplaySession::TakeOverStart {
  PlayState state;        // the play as it stood before the first frame played live
  Replay prefix;          // the replay taken over, up to there
  uint32_t millis = 0;    // the clock of the frame before
  uint32_t step = 0;      // the clock step the first live frame begins with
  bool fromList = false;  // the replay was watched from the replays screen
};

void ReplaySession::TakeOver(ShootGame& game) {
  takeOverNext_ = false;
  Replay prefix = ReplayPrefix(*playing, framesPlayed_);
  prefix.kind = ReplayKind::kTakeOver;
  prefix.takeOverFrame = framesPlayed_;
  prefix.gameVersion = kGameVersion;
  // The first live frame gets the clock the replay would have given it (0 in a replay's first
  // frame, where its clock starts).
  const uint32_t step = RunCursor(*clockCursor_).Next();
  takeOver_ = std::make_shared<TakeOverStart>(
      TakeOverStart{TakePlayState(game), std::move(prefix), playMillis_, step, fromList});

  // The replay stops playing; the watcher's state comes back only when this game ends. What the
  // replay wrote over play goes with it, as its marks do (the words that another version recorded
  // it among them): the game is the player's.
  TrimDebugText(watcher_.debugTextLength);
  FollowWithLookAhead(nullptr);
  SetFramesPerPresent(1);
  fastForward_ = false;
  playing.reset();
  watching = false;
  fromList = false;
  snapshots_.clear();
  ahead_.reset();
  padCursor_.reset();
  clockCursor_.reset();
  recordGames = true;
  game.practice.kind = ReplayKind::kTakeOver;
  recording_ = takeOver_->prefix;
  lastMillis_ = takeOver_->millis;
  ContinueClockFrom(takeOver_->millis + takeOver_->step);
}

void ReplaySession::RestartTakeOver(ShootGame& game) {
  if (!takeOver_) return;
  EndRecordingForRestart(game);
  const int32_t musicBefore = currentMusic;
  RestorePlayState(game, takeOver_->state);
  recording_ = takeOver_->prefix;
  lastMillis_ = takeOver_->millis;
  ContinueClockFrom(takeOver_->millis + takeOver_->step);
  FollowMusicAfterJump(musicBefore);
}

void ReplaySession::EndRecordingForRestart(const ShootGame& game) {
  if (recording_) FinishRecording(game, ReplayEnding::kCutShort);
}

void ReplaySession::EndTakeOver(ShootGame& game) {
  if (!takeOver_) return;
  GiveBackWatcher();
  // The display's own speed table after the program's --replay, the watcher's after the list.
  speedScaleTable = takeOver_->fromList ? watcher_.speedScaleTable : game.calibratedSpeedScale;
  game.enemyManager.PaceBossPath();
  game.player.godMode = watcher_.godMode;
  game.enemyManager.startLevel = watcher_.startLevel;
  takeOver_.reset();
}
