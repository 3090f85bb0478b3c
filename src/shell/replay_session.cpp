// Recording and playing replays inside the main loop. A recording starts at the first frame that
// runs play (EnterPlay came in the frame before), takes a snapshot of everything play reads that
// EnterPlay does not reset, then notes each frame's pad state and clock; it ends with the frame
// that leaves the game-over or game-clear screen, or with the run. Playing sets the same snapshot,
// enters play and serves the recorded frames through the platform's input injection.
#include "shell/replay_session.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "frame/version.h"
#include "platform/files/file_writer.h"
#include "platform/platform.h"
#include "records/replay_folder.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"

namespace {

constexpr int kLowestRankingEntry = kRankingEntries - 1;
constexpr int kFastForward = 4;  // frames per present while Tab is held
constexpr int64_t kJumpMillis = 10000;  // Left and Right jump this far back or on
constexpr int kLoopSound = 3;           // StartSound's play type that loops
constexpr uint32_t kSnapshotEvery = 1800;  // frames between two kept states of a watched replay
// The most of each frame's wait the look-ahead takes.
constexpr std::chrono::steady_clock::duration kLookAheadSlice = std::chrono::milliseconds(8);

// Frames played unseen and unheard while it lives: drawing and sound calls are dropped.
class UnseenAndUnheard {
 public:
  UnseenAndUnheard() : pixels_(SkipPixelWork(true)), sounds_(SkipSoundWork(true)) {}
  ~UnseenAndUnheard() {
    SkipSoundWork(sounds_);
    SkipPixelWork(pixels_);
  }
  UnseenAndUnheard(const UnseenAndUnheard&) = delete;
  UnseenAndUnheard& operator=(const UnseenAndUnheard&) = delete;

 private:
  bool pixels_, sounds_;  // the settings before
};

// Copies a list of records whose formation links point into the list itself: the copy's links
// point at the copy's records.
void CopyLinkedList(const MoverList& from, MoverList& to) {
  to = from;
  std::unordered_map<const MoverRecord*, MoverRecord*> place;
  place.reserve(from.size());
  auto t = to.begin();
  for (auto f = from.begin(); f != from.end(); ++f, ++t) place[&*f] = &*t;
  const auto relink = [&](MoverRecord*& link) {
    if (link == nullptr) return;
    const auto found = place.find(link);
    link = found != place.end() ? found->second : nullptr;
  };
  for (MoverRecord& r : to) {
    relink(r.formationPrev);
    relink(r.formationNext);
  }
}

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

// Everything a frame of play reads that the frames before it wrote. Resources (pictures, sounds,
// fonts) and what the replay sets once at its start (speed table, buttons, level, ranking scores)
// stay as they are.
struct ReplaySession::Snapshot {
  explicit Snapshot(const ShootGame& g)
      : player(g.player), enemyManager(g.enemyManager), effectManager(g.effectManager),
        hud(g.hud), overlays(g.overlays), ranking(g.ranking), nameEntry(g.nameEntry) {
    CopyLinkedList(g.enemyManager.enemies, enemyManager.enemies);
  }
  Player player;
  EnemyManager enemyManager;
  EffectManager effectManager;
  Hud hud;
  PlayOverlays overlays;
  RankingScreen ranking;
  NameEntryScreen nameEntry;
  uint32_t score = 0, highScore = 0;
  int32_t scene = 0;
  int32_t fpsWindowStart = 0;
  int16_t inputRepeat = 0;
  int16_t bgShown = 0, bgTarget = 0, bgFadeAlpha = 0;
  Sound musicIndex = Sound::kBattleMusic1;
  uint32_t frameCounter = 0, sceneStartMillis = 0;
  float measuredFps = 0;
  bool qualifiesForRanking = false;
  std::array<uint64_t, 4> randomState{};
  int32_t currentMusic = -1;
  uint32_t currentMusicSince = 0;
  int16_t appliedMusicVolume = 0;
  std::optional<RunCursor> padCursor, clockCursor;
  uint32_t playMillis = 0;
  uint32_t framesPlayed = 0;
};

void ReplaySession::KeepSnapshot(const ShootGame& game) {
  if (!watching || framesPlayed_ % kSnapshotEvery != 0 || snapshots_.contains(framesPlayed_)) return;
  snapshots_[framesPlayed_] = TakeSnapshot(game);
}

std::shared_ptr<ReplaySession::Snapshot> ReplaySession::TakeSnapshot(const ShootGame& game) const {
  auto s = std::make_shared<Snapshot>(game);
  s->score = game.score;
  s->highScore = game.highScore;
  s->scene = game.scene;
  s->fpsWindowStart = game.fpsWindowStart;
  s->inputRepeat = game.inputRepeat;
  s->bgShown = game.bgShown;
  s->bgTarget = game.bgTarget;
  s->bgFadeAlpha = game.bgFadeAlpha;
  s->musicIndex = game.musicIndex;
  s->frameCounter = frameCounter;
  s->sceneStartMillis = sceneStartMillis;
  s->measuredFps = measuredFps;
  s->qualifiesForRanking = qualifiesForRanking;
  s->randomState = RandomState();
  s->currentMusic = currentMusic;
  s->currentMusicSince = currentMusicSince;
  s->appliedMusicVolume = appliedMusicVolume;
  s->padCursor = padCursor_;
  s->clockCursor = clockCursor_;
  s->playMillis = playMillis_;
  s->framesPlayed = framesPlayed_;
  return s;
}

void ReplaySession::RestoreSnapshot(ShootGame& game, const Snapshot& s) {
  game.player = s.player;
  game.enemyManager = s.enemyManager;
  CopyLinkedList(s.enemyManager.enemies, game.enemyManager.enemies);
  game.effectManager = s.effectManager;
  game.hud = s.hud;
  game.overlays = s.overlays;
  game.ranking = s.ranking;
  game.nameEntry = s.nameEntry;
  game.score = s.score;
  game.highScore = s.highScore;
  game.scene = s.scene;
  game.fpsWindowStart = s.fpsWindowStart;
  game.inputRepeat = s.inputRepeat;
  game.bgShown = s.bgShown;
  game.bgTarget = s.bgTarget;
  game.bgFadeAlpha = s.bgFadeAlpha;
  game.musicIndex = s.musicIndex;
  frameCounter = s.frameCounter;
  sceneStartMillis = s.sceneStartMillis;
  measuredFps = s.measuredFps;
  qualifiesForRanking = s.qualifiesForRanking;
  RestoreRandomState(s.randomState);
  currentMusic = s.currentMusic;
  currentMusicSince = s.currentMusicSince;
  appliedMusicVolume = s.appliedMusicVolume;
  padCursor_ = s.padCursor;
  clockCursor_ = s.clockCursor;
  playMillis_ = s.playMillis;
  framesPlayed_ = s.framesPlayed;
}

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
  if (watching && r.gameVersion != kGameVersion) {
    DebugPrint("This replay was %s.\n", OtherVersionNotice(r.gameVersion).c_str());
  }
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

uint64_t ReplaySession::MillisAt(uint32_t frame) const { return clock_.MillisAt(frame); }

uint32_t ReplaySession::FrameAfter(int64_t millis) const {
  const uint64_t here = MillisAt(framesPlayed_);
  const uint64_t want = millis < 0 ? here - std::min(here, uint64_t(-millis)) : here + uint64_t(millis);
  return clock_.FirstFrameAt(want);
}

void ReplaySession::ServeRecordedFrame(ShootGame& game) {
  playMillis_ += clockCursor_->Next();
  const uint32_t pad = padCursor_->Next();
  servedPad_ = pad;
  if ((pad & kReplayGiveUp) != 0) game.giveUpRequested = true;
  InjectInput(static_cast<int>(pad & ~kReplayGiveUp), playMillis_);
}

void ReplaySession::PlayUnseenFrame(ShootGame& game) {
  ServeRecordedFrame(game);
  game.RunUnseenFrame();
  CheckPlayedFrame(game);
  KeepSnapshot(game);
}

void ReplaySession::SeekTo(ShootGame& game, uint32_t frame) {
  if (!playing || playing->frameCount == 0) return;
  // The last frame is always played seen: the replay ends as it would.
  frame = std::min(frame, playing->frameCount - 1);
  if (frame == framesPlayed_) return;
  const int32_t musicBefore = currentMusic;
  {
    const UnseenAndUnheard unseen;
    // From the latest state kept at or before the frame (the look-ahead's included), when it lies
    // behind or ahead of the frame played next.
    const Snapshot* start = nullptr;
    const auto kept = snapshots_.upper_bound(frame);
    if (kept != snapshots_.begin()) start = std::prev(kept)->second.get();
    if (ahead_ && ahead_->framesPlayed <= frame &&
        (start == nullptr || ahead_->framesPlayed > start->framesPlayed)) {
      start = ahead_.get();
    }
    if (start != nullptr && (start->framesPlayed > framesPlayed_ || frame < framesPlayed_)) {
      RestoreSnapshot(game, *start);
    } else if (frame < framesPlayed_) {
      Rewind(game);
    }
    while (framesPlayed_ < frame && !verdict.finished && !game.quitRequested) {
      PlayUnseenFrame(game);
    }
  }
  // The music of the frame jumped to plays on from where it is in that frame; effects start
  // again with the frames shown.
  if (currentMusic != musicBefore) {
    StopSound(musicBefore);
    if (currentMusic >= 0) {
      SetSoundVolume(appliedMusicVolume, currentMusic);
      StartSound(currentMusic, kLoopSound, 1);
    }
  }
  if (currentMusic >= 0) SetMusicPosition(currentMusic, NowMillis() - currentMusicSince);
}

void ReplaySession::LookAhead(ShootGame& game, std::chrono::steady_clock::time_point until) {
  if (!playing || !watching || lookAheadStopped_ || seekNext_ || leaveNext_ || toWatch_) return;
  // From the first frame shown on (the recorded input is being served then).
  if (framesPlayed_ == 0 || playing->frameCount == 0) return;
  // The last frame is played seen only: the replay ends as it would.
  const uint32_t last = playing->frameCount - 1;
  const bool fromAhead = ahead_ && ahead_->framesPlayed > framesPlayed_;
  if ((fromAhead ? ahead_->framesPlayed : framesPlayed_) >= last) {
    lookAheadStopped_ = true;
    return;
  }
  const auto here = TakeSnapshot(game);
  const ReplayVerdict verdictHere = verdict;
  const size_t debugTextHere = DebugTextLength();
  const uint32_t padHere = servedPad_;
  const UnseenAndUnheard unseen;
  lookingAhead_ = true;
  if (fromAhead) RestoreSnapshot(game, *ahead_);
  constexpr int kFramesBetweenLooks = 16;  // at the clock
  int played = 0;
  while (framesPlayed_ < last && !lookAheadStopped_ &&
         (played % kFramesBetweenLooks != 0 || std::chrono::steady_clock::now() < until)) {
    PlayUnseenFrame(game);
    ++played;
  }
  if (framesPlayed_ >= last) lookAheadStopped_ = true;
  ahead_ = TakeSnapshot(game);
  lookingAhead_ = false;
  RestoreSnapshot(game, *here);
  verdict = verdictHere;
  TrimDebugText(debugTextHere);
  // The rest of the loop's turn reads the input of the frame shown last, as it would have.
  servedPad_ = padHere;
  InjectInput(static_cast<int>(padHere & ~kReplayGiveUp), playMillis_);
}

uint32_t ReplaySession::LookedAheadTo() const { return ahead_ ? ahead_->framesPlayed : 0; }

void ReplaySession::FollowWithLookAhead(ShootGame* game) {
  if (game == nullptr) {
    SetIdleWork(nullptr);
    return;
  }
  SetIdleWork([this, game](std::chrono::steady_clock::time_point until) {
    // A frame's worth of playing ahead at most, so the watcher's own frames keep their time.
    LookAhead(*game, std::min(until, std::chrono::steady_clock::now() + kLookAheadSlice));
  });
}

void ReplaySession::FollowWatcherKeys() {
  const int pad = ReadDevicePad();
  const int pressed = pad & ~watcherPad_;
  watcherPad_ = pad;
  if ((pressed & kPadButton2) != 0) leaveNext_ = true;
  if ((pressed & kPadRight) != 0) seekNext_ = FrameAfter(kJumpMillis);
  if ((pressed & kPadLeft) != 0) seekNext_ = FrameAfter(-kJumpMillis);
}

bool ReplaySession::PausedFrame() {
  if (!playing || !watching) return false;
  FollowWatcherKeys();
  return leaveNext_ || seekNext_.has_value();
}

void ReplaySession::StopWatching(ShootGame& game) {
  leaveNext_ = false;
  seekNext_.reset();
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
  verdict.matched = false;
  verdict.firstMismatch = framesPlayed_;
  verdict.mismatch = kind;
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

// ---- The frame hooks ----------------------------------------------------------------------------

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
  }
  if (playing) {
    if (watching) SetFramesPerPresent(IsKeyDown(kKeyTab) != 0 ? kFastForward : 1);
    ServeRecordedFrame(game);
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
    KeepSnapshot(game);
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
    FollowWithLookAhead(nullptr);
    StopInjectingInput();
    SetFramesPerPresent(1);
    if (restoreWatcher_) {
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

void ShootGame::DrawOverScene() {
  if (replays.playing && replays.watching) DrawReplayMarks();
}

void ShootGame::PausedFrame() {
  if (replays.PausedFrame()) SetPaused(false);
}

bool ShootGame::MayPause() const {
  if (replays.playing && replays.watching) return InGame(scene);
  return GameFrame::MayPause();
}
