// Playing a replay: the game put where the replay begins, the recorded pad states and clock served
// frame by frame through the platform's input injection, the sync codes and the final score
// checked as it goes; watched, the watcher's keys (a jump, fast forward, leaving), and the
// watcher's own state given back when it ends.
#include "replays/replay_session.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "frame/game_frame.h"
#include "frame/version.h"
#include "platform/platform.h"
#include "records/save_file.h"
#include "replays/play_state.h"
#include "shell/shoot_game.h"

namespace {

constexpr int kLowestRankingEntry = kRankingEntries - 1;
constexpr int64_t kJumpMillis = 10000;  // Left and Right jump this far back or on

}  // namespace

bool ReplaySession::StartPlaying(ShootGame& game) {
  watcher_.recordGames = recordGames;
  recordGames = false;
  watcher_.frameCounter = frameCounter;
  watcher_.fpsWindowStart = game.fpsWindowStart;
  watcher_.measuredFps = measuredFps;
  watcher_.speedScaleTable = speedScaleTable;
  watcher_.actionButtons = {actionButton1, actionButton2, actionButton3};
  watcher_.randomState = RandomState();
  watcher_.godMode = game.player.godMode;
  watcher_.score = game.score;
  watcher_.highScore = game.highScore;
  watcher_.startLevel = game.enemyManager.startLevel;
  watcher_.topScore = savedRecord.rankScore[0];
  watcher_.lowestScore = savedRecord.rankScore[kLowestRankingEntry];
  watcher_.debugTextLength = DebugTextLength();
  restoreWatcher_ = true;

  const Replay& r = *playing;
  clock_ = ReplayClock(r.clockSteps, r.frameCount);
  verdict = ReplayVerdict{};
  watcherPad_ = watching ? ReadDevicePad() : 0;
  snapshots_.clear();
  ahead_.reset();
  lookAheadStopped_ = false;
  FollowWithLookAhead(watching ? &game : nullptr);
  Rewind(game);
  KeepSnapshot(game);
  if (r.frameCount == 0) {
    verdict.finished = true;
    if (fromList) {
      leaveNext_ = true;
    } else {
      game.quitRequested = true;
    }
  }
  return true;
}

void ReplaySession::Rewind(ShootGame& game) {
  const Replay& r = *playing;
  // What EnterPlay reads: the speed table (the half-step mode), the level, the high score.
  speedScaleTable = r.speedScaleTable;
  game.enemyManager.PaceBossPath();
  actionButton1 = r.actionButtons[0];
  actionButton2 = r.actionButtons[1];
  actionButton3 = r.actionButtons[2];
  game.enemyManager.startLevel = r.startLevel;
  game.player.godMode = r.godMode;
  game.practice.kind = r.kind;  // a practice never enters the ranking
  savedRecord.rankScore[0] = r.rankingTopScore;
  savedRecord.rankScore[kLowestRankingEntry] = r.rankingLowestScore;

  game.scene = static_cast<int32_t>(Scene::kTitle);
  game.ChangeScene(Scene::kPlay);
  // Then what the rest of the title's frame and the main loop left behind.
  frameCounter = r.frameCounter;
  sceneStartMillis = r.sceneStartMillis;
  game.fpsWindowStart = r.fpsWindowStart;
  measuredFps = r.measuredFps;
  RestoreRandomState(r.randomState);
  game.bgShown = r.bgShown;
  game.bgTarget = r.bgTarget;
  game.bgFadeAlpha = r.bgFadeAlpha;

  padCursor_.emplace(r.pads);
  clockCursor_.emplace(r.clockSteps);
  playMillis_ = r.firstFrameMillis;
  framesPlayed_ = 0;
  // Play's music started with play, on the replay's clock.
  currentMusicSince = r.firstFrameMillis;
}

void ReplaySession::Watch(Replay replay) { toWatch_ = std::move(replay); }

void ReplaySession::ServeRecordedFrame(ShootGame& game) {
  playMillis_ += clockCursor_->Next();
  const uint32_t pad = padCursor_->Next();
  servedPad_ = pad;
  if ((pad & kReplayGiveUp) != 0) game.giveUpRequested = true;
  InjectInput(static_cast<int>(pad & ~kReplayGiveUp), playMillis_);
}

void ReplaySession::FollowWatcherKeys() {
  const int pad = ReadDevicePad();
  const int pressed = pad & ~watcherPad_;
  watcherPad_ = pad;
  if ((pressed & kPadButton2) != 0) leaveNext_ = true;
  // Only a replay that still matches the game may be taken over: its file must verify.
  if ((pressed & kPadButton1) != 0 && takeOverOffered && verdict.matched && !verdict.finished) {
    takeOverNext_ = true;
  }
  if ((pressed & kPadRight) != 0) seekNext_ = FrameAfter(kJumpMillis);
  if ((pressed & kPadLeft) != 0) seekNext_ = FrameAfter(-kJumpMillis);
}

bool ReplaySession::PausedFrame() {
  if (!playing || !watching) return false;
  FollowWatcherKeys();
  return leaveNext_ || seekNext_.has_value() || takeOverNext_;
}

void ReplaySession::StopWatching(ShootGame& game) {
  leaveNext_ = false;
  seekNext_.reset();
  takeOverNext_ = false;
  const bool backToList = fromList;
  EndOfRun(game);
  // The rest, for the game that goes on after a replay watched and left. The program's --replay
  // put the replay's speed table in place before the first frame: the display's own comes back.
  const WatcherState& w = watcher_;
  frameCounter = w.frameCounter;
  game.fpsWindowStart = w.fpsWindowStart;
  measuredFps = w.measuredFps;
  speedScaleTable = fromList ? w.speedScaleTable : game.calibratedSpeedScale;
  game.enemyManager.PaceBossPath();
  RestoreRandomState(w.randomState);
  game.player.godMode = w.godMode;
  game.enemyManager.startLevel = w.startLevel;
  TrimDebugText(w.debugTextLength);
  // No bomb flash, hyper glow or ship of the replay's may show through the menus.
  game.player.ResetPlayer();
  game.enemyManager.ResetEnemies();
  game.effectManager.ResetEffects();
  game.score = watcher_.score;
  game.highScore = watcher_.highScore;
  game.practice.kind = ReplayKind::kGame;
  playing.reset();
  clock_ = ReplayClock();
  snapshots_.clear();
  ahead_.reset();
  watching = false;
  fromList = false;
  verdict = ReplayVerdict{};
  // The replay's sounds stop; the screen left to starts its own music.
  StopAllSounds();
  game.ChangeScene(backToList ? Scene::kReplays : Scene::kTitle);
}

std::string OtherVersionNotice(const std::string& recordedBy) {
  if (recordedBy == kGameVersion) return {};
  return "recorded by version " + recordedBy + " (this is " + kGameVersion +
         "): it may not play as recorded";
}

void ReplaySession::Mismatch(ReplayMismatch kind, const std::string& what) {
  if (lookingAhead_) {
    lookAheadStopped_ = true;
    return;
  }
  if (!verdict.matched) return;
  verdict.mismatch = kind;
  verdict.matched = false;
  verdict.firstMismatch = framesPlayed_;
  verdict.message = "the replay no longer matches this game (" + what + " at frame " +
                    std::to_string(framesPlayed_) + " of " + std::to_string(playing->frameCount) +
                    "; recorded by version " + playing->gameVersion + ")";
  std::fprintf(stderr, "zandrelle: %s\n", verdict.message.c_str());
  if (watching) {
    DebugPrint(
        "This replay no longer matches the game\n(recorded by version %s): from frame %u on\n"
        "it shows another game.\n",
        playing->gameVersion.c_str(), framesPlayed_);
  }
}

void ReplaySession::Finish(ShootGame& game) {
  if (lookingAhead_) {
    lookAheadStopped_ = true;
    return;
  }
  if (fromList) {
    leaveNext_ = true;  // back to the list before the next frame runs any scene
  } else {
    game.quitRequested = true;
  }
}

void ReplaySession::CheckPlayedFrame(ShootGame& game) {
  const Replay& r = *playing;
  framesPlayed_ += 1;
  if (framesPlayed_ % kSyncInterval == 0) {
    const size_t index = framesPlayed_ / kSyncInterval - 1;
    if (index < r.syncCodes.size() && r.syncCodes[index] != PlaySyncCode(game)) {
      Mismatch(ReplayMismatch::kSyncCode, "sync code differs");
    }
  }
  if (framesPlayed_ >= r.frameCount) {
    verdict.finished = true;
    if (game.score != r.finalScore) {
      Mismatch(ReplayMismatch::kFinalScore, "final score " + std::to_string(game.score) +
                                                ", recorded " + std::to_string(r.finalScore));
    } else if (r.ending != ReplayEnding::kCutShort && InGame(game.scene)) {
      Mismatch(ReplayMismatch::kDidNotEnd, "the game did not end");
    }
    Finish(game);
  } else if (!InGame(game.scene)) {
    // Never into the menus with recorded pads: nothing may reach the ranking or save.dat.
    Mismatch(ReplayMismatch::kEndedEarly, "the game ended early");
    Finish(game);
  }
}

void ReplaySession::BeginFrame(ShootGame& game) {
  if (toWatch_) {
    playing = std::move(toWatch_);
    toWatch_.reset();
    watching = true;
    fromList = true;
    StartPlaying(game);
  }
  if (playing && watching) {
    FollowWatcherKeys();
    if (leaveNext_) {
      StopWatching(game);
      return;
    }
    if (seekNext_) {
      SeekTo(game, *seekNext_);
      seekNext_.reset();
    }
    // Taken over in play only: the screens that end a game leave the player nothing to do.
    if (takeOverNext_ && game.scene == static_cast<int32_t>(Scene::kPlay)) TakeOver(game);
    takeOverNext_ = false;
  }
  if (playing && takeOverAt && framesPlayed_ == *takeOverAt && verdict.matched) TakeOver(game);
  if (playing) {
    if (watching) {
      fastForward_ = IsKeyDown(kKeyTab) != 0;
      SetFramesPerPresent(fastForward_ ? kFastForward : 1);
    }
    ServeRecordedFrame(game);
    return;
  }
  RecordFrameStart(game);
}

void ReplaySession::EndFrame(ShootGame& game) {
  if (playing) {
    CheckPlayedFrame(game);
    KeepSnapshot(game);
    return;
  }
  RecordFrameEnd(game);
}

void ReplaySession::EndOfRun(ShootGame& game) {
  if (recording_) FinishRecording(game, ReplayEnding::kCutShort);
  if (playing) {
    FollowWithLookAhead(nullptr);
    StopInjectingInput();
    SetFramesPerPresent(1);
    fastForward_ = false;
    GiveBackWatcher();
  }
  // The ranking scores of a taken-over replay must not reach save.dat either.
  if (takeOver_) GiveBackWatcher();
}

void ReplaySession::GiveBackWatcher() {
  if (!restoreWatcher_) return;
  // The watcher's ranking and buttons come back whenever the replay ends (save.dat may be
  // written after it).
  const WatcherState& w = watcher_;
  savedRecord.rankScore[0] = w.topScore;
  savedRecord.rankScore[kLowestRankingEntry] = w.lowestScore;
  actionButton1 = w.actionButtons[0];
  actionButton2 = w.actionButtons[1];
  actionButton3 = w.actionButtons[2];
  recordGames = w.recordGames;
  restoreWatcher_ = false;
}
