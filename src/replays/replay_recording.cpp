// Recording: every game from the first frame that runs play (EnterPlay came in the frame before)
// to the frame that leaves the game-over or game-clear screen, or to the end of the run. It keeps
// what play reads that EnterPlay does not reset, then each frame's pad state and clock, and a sync
// code every so often; a finished game is written to replays/.
#include "replays/replay_session.h"

#include <ctime>
#include <string>
#include <utility>

#include "frame/game_frame.h"
#include "frame/version.h"
#include "platform/files/file_writer.h"
#include "platform/platform.h"
#include "records/save_file.h"
#include "replays/play_state.h"
#include "replays/replay_folder.h"
#include "shell/shoot_game.h"

void ReplaySession::StartRecording(const ShootGame& game) {
  Replay& r = recording_.emplace();
  r.kind = game.practice.kind;
  r.godMode = game.player.godMode;
  r.gameVersion = kGameVersion;
  r.frameCounter = frameCounter;
  r.sceneStartMillis = sceneStartMillis;
  r.fpsWindowStart = game.fpsWindowStart;
  r.measuredFps = measuredFps;
  r.randomState = RandomState();
  r.actionButtons = {actionButton1, actionButton2, actionButton3};
  r.startLevel = game.enemyManager.startLevel;
  r.bgShown = game.bgShown;
  r.bgTarget = game.bgTarget;
  r.bgFadeAlpha = game.bgFadeAlpha;
  r.rankingTopScore = savedRecord.rankScore[0];
  r.rankingLowestScore = savedRecord.rankScore[kRankingEntries - 1];
  r.speedScaleTable = speedScaleTable;
  r.firstFrameMillis = NowMillis();
  lastMillis_ = r.firstFrameMillis;
}

void ReplaySession::FinishRecording(const ShootGame& game, ReplayEnding ending) {
  Replay replay = std::move(*recording_);
  recording_.reset();
  if (replay.frameCount == 0) return;
  replay.ending = ending;
  replay.finalScore = game.score;
  replay.recordedAt = static_cast<uint64_t>(std::time(nullptr));
  if (!folder.empty()) {
    // A replay that cannot be written is said on standard error by the writer.
    std::string error;
    lastWritten = StoreReplay(folder, replay, error);
  }
  if (!firstGamePath.empty() && !firstGameWritten) {
    // The writer says on standard error why a replay could not be written.
    firstGameWritten = platform::WriteFileSafely(firstGamePath, EncodeReplay(replay)).Kept();
  }
}

void ReplaySession::RecordFrameStart(const ShootGame& game) {
  if (!recordGames) return;
  if (!recording_ && game.scene == static_cast<int32_t>(Scene::kPlay)) StartRecording(game);
  if (!recording_) return;
  const uint32_t millis = NowMillis();
  recording_->clockSteps.Append(millis - lastMillis_);
  lastMillis_ = millis;
  sceneAtBegin_ = game.scene;
  gaveUp_ = game.giveUpRequested;
}

void ReplaySession::RecordFrameEnd(const ShootGame& game) {
  if (!recording_) return;
  Replay& r = *recording_;
  const auto pad = static_cast<uint32_t>(LastPadRead()) & ~kReplayGiveUp;
  r.pads.Append(pad | (gaveUp_ ? kReplayGiveUp : 0));
  r.frameCount += 1;
  if (r.frameCount % kSyncInterval == 0) r.syncCodes.push_back(PlaySyncCode(game));
  if (InGame(game.scene)) return;
  ReplayEnding ending = ReplayEnding::kCutShort;
  if (sceneAtBegin_ == static_cast<int32_t>(Scene::kGameClear)) ending = ReplayEnding::kGameClear;
  if (sceneAtBegin_ == static_cast<int32_t>(Scene::kGameOver)) {
    ending = game.scene == static_cast<int32_t>(Scene::kNameEntry) ? ReplayEnding::kEnteredRanking
                                                                   : ReplayEnding::kGameOver;
  }
  FinishRecording(game, ending);
}
