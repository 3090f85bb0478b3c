// Seeking in a watched replay: the states of play kept every so often and by the look-ahead, a
// jump played unseen and unheard from the nearest of them, and the look-ahead that plays the replay
// on in the window's waits.
#include "replays/replay_session.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "shell/shoot_game.h"

namespace {

constexpr int kLoopSound = 3;              // StartSound's play type that loops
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

}  // namespace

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

uint64_t ReplaySession::MillisAt(uint32_t frame) const { return clock_.MillisAt(frame); }

uint32_t ReplaySession::FrameAfter(int64_t millis) const {
  const uint64_t here = MillisAt(framesPlayed_);
  const uint64_t want = millis < 0 ? here - std::min(here, uint64_t(-millis)) : here + uint64_t(millis);
  return clock_.FirstFrameAt(want);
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
