// Recording and playing replays inside the main loop. A recording starts at the first frame that
// runs play (EnterPlay came in the frame before), takes a snapshot of everything play reads that
// EnterPlay does not reset, then notes each frame's pad state and clock; it ends with the frame
// that leaves the game-over or game-clear screen, or with the run. Playing sets the same snapshot,
// enters play and serves the recorded frames through the platform's input injection.
#include "shell/replay_session.h"

#include <zlib.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "frame/game_frame.h"
#include "frame/version.h"
#include "platform/file_writer.h"
#include "platform/platform.h"
#include "records/replay_folder.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"

namespace {

constexpr int kLowestRankingEntry = kRankingEntries - 1;
constexpr int kFastForward = 4;  // frames per present while Tab is held

bool InGame(int32_t scene) {
  const auto s = static_cast<Scene>(scene);
  return s == Scene::kPlay || s == Scene::kGameOver || s == Scene::kGameClear;
}

class SyncHash {
 public:
  template <typename T>
  void Add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    crc_ = crc32(crc_, bytes, sizeof(T));
  }
  void AddList(const MoverList& list) {
    Add(static_cast<uint32_t>(list.size()));
    for (const MoverRecord& r : list) {
      Add(r.life);
      Add(r.x);
      Add(r.y);
      Add(r.kind);
    }
  }
  uint32_t Value() const { return static_cast<uint32_t>(crc_); }

 private:
  uLong crc_ = crc32(0L, Z_NULL, 0);
};

}  // namespace

uint32_t PlaySyncCode(const ShootGame& game) {
  SyncHash hash;
  hash.Add(frameCounter);
  hash.Add(game.scene);
  hash.Add(game.score);
  for (uint64_t word : RandomState()) hash.Add(word);
  const Player& player = game.player;
  hash.Add(player.lives);
  hash.Add(player.bombs);
  hash.Add(player.power);
  hash.Add(player.gauge);
  hash.AddList(player.shipParts);
  hash.AddList(player.shots);
  hash.AddList(player.homingShots);
  hash.Add(game.enemyManager.level);
  hash.AddList(game.enemyManager.enemies);
  hash.AddList(game.enemyManager.enemyShots);
  hash.AddList(game.effectManager.effects);
  hash.AddList(game.effectManager.items);
  return hash.Value();
}

// ---- Recording ----------------------------------------------------------------------------------

void ReplaySession::StartRecording(const ShootGame& game) {
  Replay& r = recording_.emplace();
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
  r.rankingLowestScore = savedRecord.rankScore[kLowestRankingEntry];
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

// ---- Playing ------------------------------------------------------------------------------------

bool ReplaySession::StartPlaying(ShootGame& game) {
  const Replay& r = *playing;
  recordGames = false;
  // What EnterPlay reads: the speed table (the half-step mode), the level, the high score.
  speedScaleTable = r.speedScaleTable;
  watcherButtons_ = {actionButton1, actionButton2, actionButton3};
  actionButton1 = r.actionButtons[0];
  actionButton2 = r.actionButtons[1];
  actionButton3 = r.actionButtons[2];
  game.enemyManager.startLevel = r.startLevel;
  game.player.godMode = r.godMode;
  watcherTopScore_ = savedRecord.rankScore[0];
  watcherLowestScore_ = savedRecord.rankScore[kLowestRankingEntry];
  restoreWatcher_ = true;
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
  verdict = ReplayVerdict{};
  if (r.frameCount == 0) {
    verdict.finished = true;
    game.quitRequested = true;
  }
  return true;
}

void ReplaySession::Mismatch(const std::string& what) {
  if (!verdict.matched) return;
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

void ReplaySession::CheckPlayedFrame(ShootGame& game) {
  const Replay& r = *playing;
  framesPlayed_ += 1;
  if (framesPlayed_ % kSyncInterval == 0) {
    const size_t index = framesPlayed_ / kSyncInterval - 1;
    if (index < r.syncCodes.size() && r.syncCodes[index] != PlaySyncCode(game)) {
      Mismatch("sync code differs");
    }
  }
  if (framesPlayed_ >= r.frameCount) {
    verdict.finished = true;
    if (game.score != r.finalScore) {
      Mismatch("final score " + std::to_string(game.score) + ", recorded " +
               std::to_string(r.finalScore));
    } else if (r.ending != ReplayEnding::kCutShort && InGame(game.scene)) {
      Mismatch("the game did not end");
    }
    game.quitRequested = true;
  } else if (!InGame(game.scene)) {
    // Never into the menus with recorded pads: nothing may reach the ranking or save.dat.
    Mismatch("the game ended early");
    game.quitRequested = true;
  }
}

// ---- The frame hooks ----------------------------------------------------------------------------

void ReplaySession::BeginFrame(ShootGame& game) {
  if (playing) {
    if (watching) SetFramesPerPresent(IsKeyDown(kKeyTab) != 0 ? kFastForward : 1);
    playMillis_ += clockCursor_->Next();
    const uint32_t pad = padCursor_->Next();
    if ((pad & kReplayGiveUp) != 0) game.giveUpRequested = true;
    InjectInput(static_cast<int>(pad & ~kReplayGiveUp), playMillis_);
    return;
  }
  if (!recordGames) return;
  if (!recording_ && game.scene == static_cast<int32_t>(Scene::kPlay)) StartRecording(game);
  if (!recording_) return;
  const uint32_t millis = NowMillis();
  recording_->clockSteps.Append(millis - lastMillis_);
  lastMillis_ = millis;
  sceneAtBegin_ = game.scene;
  gaveUp_ = game.giveUpRequested;
}

void ReplaySession::EndFrame(ShootGame& game) {
  if (playing) {
    CheckPlayedFrame(game);
    return;
  }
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

void ReplaySession::EndOfRun(ShootGame& game) {
  if (recording_) FinishRecording(game, ReplayEnding::kCutShort);
  if (playing) {
    StopInjectingInput();
    SetFramesPerPresent(1);
    if (restoreWatcher_) {
      savedRecord.rankScore[0] = watcherTopScore_;
      savedRecord.rankScore[kLowestRankingEntry] = watcherLowestScore_;
      actionButton1 = watcherButtons_[0];
      actionButton2 = watcherButtons_[1];
      actionButton3 = watcherButtons_[2];
      restoreWatcher_ = false;
    }
  }
}

// ---- ShootGame's hooks --------------------------------------------------------------------------

void ShootGame::PlayReplay(Replay replay, bool watching) {
  recordedSpeedScale = replay.speedScaleTable;
  replays.playing = std::move(replay);
  replays.watching = watching;
}

void ShootGame::StartFirstScene() {
  if (replays.playing && replays.StartPlaying(*this)) return;
  GameFrame::StartFirstScene();
}

void ShootGame::BeginSceneFrame() { replays.BeginFrame(*this); }
void ShootGame::EndSceneFrame() { replays.EndFrame(*this); }
void ShootGame::EndOfRun() {
  replays.EndOfRun(*this);
  SaveUnsavedRecord();
}
