// Seeking in a watched replay: the states of play kept every so often and by the look-ahead, a
// jump played unseen and unheard from the nearest of them, and the look-ahead that plays the replay
// on in the window's waits.
#include "replays/replay_session.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iterator>
#include <memory>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "replays/play_state.h"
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

}  // namespace

// The state of play at a frame boundary (play_state.h) and where the replay stood in it.
struct ReplaySession::Snapshot {
  PlayState play;
  std::optional<RunCursor> padCursor, clockCursor;
  uint32_t playMillis = 0;
  uint32_t framesPlayed = 0;
};

void ReplaySession::KeepSnapshot(const ShootGame& game) {
  if (!watching || framesPlayed_ % kSnapshotEvery != 0 || snapshots_.contains(framesPlayed_)) return;
  snapshots_[framesPlayed_] = TakeSnapshot(game);
}

std::shared_ptr<ReplaySession::Snapshot> ReplaySession::TakeSnapshot(const ShootGame& game) const {
  return std::make_shared<Snapshot>(
      Snapshot{TakePlayState(game), padCursor_, clockCursor_, playMillis_, framesPlayed_});
}

void ReplaySession::RestoreSnapshot(ShootGame& game, const Snapshot& s) {
  RestorePlayState(game, s.play);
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
  FollowMusicAfterJump(musicBefore);
}

void ReplaySession::FollowMusicAfterJump(int32_t musicBefore) {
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
