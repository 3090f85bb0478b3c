// Replays as the game makes and plays them: every game is recorded from its first frame of play
// to the end of its game-over (or game-clear) screen and written to replays/ when it ends; a
// replay to play starts the program in that first frame, serves the recorded pad states and clock
// to the game, and checks the sync codes and the final score as it goes. A watched replay can be
// taken over: from that frame on the player plays, and the game is recorded as a take-over whose
// file begins with the frames taken over, so it verifies from its first frame. Its work is spread
// by job: replay_recording.cpp, replay_playing.cpp (playing, verifying, the watcher's keys),
// replay_seeking.cpp (jumps and the look-ahead) and replay_take_over.cpp.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "replays/replay_file.h"

class ShootGame;

// The first way a played replay differed from its recording.
enum class ReplayMismatch : uint8_t {
  kNone,
  kSyncCode,    // a sync code: play went another way
  kFinalScore,  // every sync code matched, the score at the end did not
  kEndedEarly,  // the game ended before the recorded frames did
  kDidNotEnd,   // the recording ended with its game, the game played on
};

// What is said of a replay that another version of the game recorded, before it plays: which
// version made it, and that this one may play another game from it. Empty for this version's own.
std::string OtherVersionNotice(const std::string& recordedBy);

// What a played replay came to.
struct ReplayVerdict {
  bool finished = false;       // every recorded frame was played
  bool matched = true;         // no sync code or the final score differed
  uint32_t firstMismatch = 0;  // replay frame (1-based) where it first differed
  ReplayMismatch mismatch = ReplayMismatch::kNone;  // what differed there
  std::string message;         // one line for a person when it did not match
};

class ReplaySession {
 public:
  // ---- Recording (every game unless a replay is played).
  bool recordGames = true;
  std::string folder = "replays";  // where finished games are written; empty writes none
  std::string firstGamePath;       // also write the run's first game here (the runner's --record)
  // Path of the last replay written to the folder, and whether the first game's file was written.
  std::string lastWritten;
  bool firstGameWritten = false;

  // ---- Taking over (replay_take_over.cpp).
  // Z (the first button) while watching hands the ship to the watcher at that frame; only where
  // practice is offered (the window; the runner in runs that ask for practice).
  bool takeOverOffered = false;
  // The runner's --take-over: after this many frames of the replay played, the script plays on.
  std::optional<uint32_t> takeOverAt;
  // A taken-over game is in play (until it ends): the replay's state it began from is kept.
  bool TookOver() const { return takeOver_ != nullptr; }
  // Plays again from the frame taken over; what was played since is kept as a replay.
  void RestartTakeOver(ShootGame& game);
  // A practice game restarts: what was recorded is kept (cut short), and recording starts anew
  // with the next frame.
  void EndRecordingForRestart(const ShootGame& game);
  // The taken-over game has ended: the watcher's state comes back (buttons, speed table,
  // ranking scores), as after watching.
  void EndTakeOver(ShootGame& game);

  // ---- Playing.
  std::optional<Replay> playing;
  // Watched by a person: the marks over play, the watcher's keys (Tab four frames per present, P
  // pause, Left and Right a jump of 10 seconds, X back), a mismatch shown on screen.
  bool watching = false;
  // Watched from the replays screen: the end of the replay and X go back to it; otherwise (the
  // program's --replay) the end of the replay ends the program and X goes to the title.
  bool fromList = false;
  ReplayVerdict verdict;
  // Frames of the replay played so far.
  uint32_t FramesPlayed() const { return framesPlayed_; }
  // The watcher holds Tab: the replay runs kFastForward frames per present.
  static constexpr int kFastForward = 4;
  bool FastForwarding() const { return fastForward_; }

  // Starts watching at the next frame, in place of the replays screen.
  void Watch(Replay replay);
  const std::optional<Replay>& ToWatch() const { return toWatch_; }
  // The recorded clock at a frame and at the last frame (milliseconds from the first frame).
  uint64_t MillisAt(uint32_t frame) const;
  uint64_t LengthMillis() const { return clock_.LengthMillis(); }
  // Plays the replay unseen and unheard up to the given frame (from its start, or from the last
  // kept snapshot before it, when the frame lies behind), so that the next frame shown is that one.
  // Frames past the last are held at the last.
  void SeekTo(ShootGame& game, uint32_t frame);
  // The first frame at least `millis` later (negative: earlier) than the frame played next.
  uint32_t FrameAfter(int64_t millis) const;
  // While a replay is watched, the time the window waits for each frame plays the replay on ahead
  // of the watcher, unseen and unheard, and keeps the states a jump starts from: once it has run
  // to the end (a 30-minute replay takes a few seconds of watching), a jump anywhere plays at
  // most a few hundred frames. Plays until `until` at most and leaves the game as it found it;
  // stops for good at a mismatch (a jump there shows it) or the replay's last frame.
  void LookAhead(ShootGame& game, std::chrono::steady_clock::time_point until);
  // The frame the look-ahead has reached (0 before it started).
  uint32_t LookedAheadTo() const;

  // Called by ShootGame's frame hooks.
  bool StartPlaying(ShootGame& game);
  void BeginFrame(ShootGame& game);
  void EndFrame(ShootGame& game);
  void EndOfRun(ShootGame& game);
  // While the pause holds a watched replay: true when the watcher's keys ask to go on (a jump or
  // leaving), which ends the pause.
  bool PausedFrame();

 private:
  // What watching a replay changes and gives back afterwards.
  struct WatcherState {
    uint32_t frameCounter = 0;
    int32_t fpsWindowStart = 0;
    float measuredFps = 0;
    std::array<float, 1000> speedScaleTable{};
    std::array<int16_t, 3> actionButtons{};
    std::array<uint64_t, 4> randomState{};
    bool godMode = false;
    int16_t startLevel = 1;
    uint32_t topScore = 0, lowestScore = 0;
    uint32_t score = 0, highScore = 0;
    bool recordGames = true;
    size_t debugTextLength = 0;
  };

  // Recording (replay_recording.cpp): the frame's clock before it runs, its pad state after.
  void StartRecording(const ShootGame& game);
  void RecordFrameStart(const ShootGame& game);
  void RecordFrameEnd(const ShootGame& game);
  // Takes the ship over at the frame played next (replay_take_over.cpp).
  void TakeOver(ShootGame& game);
  // After a jump: the music of the frame landed on plays on from where it is in that frame.
  void FollowMusicAfterJump(int32_t musicBefore);
  // The watcher's buttons, ranking scores and recording come back.
  void GiveBackWatcher();
  void FinishRecording(const ShootGame& game, ReplayEnding ending);
  void CheckPlayedFrame(ShootGame& game);
  // The replay has ended: back to the list, or the end of the program.
  void Finish(ShootGame& game);
  void Mismatch(ReplayMismatch kind, const std::string& what);
  // Puts the game where the replay begins: its first frame is played next.
  void Rewind(ShootGame& game);
  // Serves the next recorded frame's pad state and clock to the game.
  void ServeRecordedFrame(ShootGame& game);
  void PlayUnseenFrame(ShootGame& game);
  // Sets or removes the look-ahead as the platform's idle work.
  void FollowWithLookAhead(ShootGame* game);
  // Reads the watcher's keys: a jump or leaving is noted for the next frame.
  void FollowWatcherKeys();
  // Ends watching and goes back to the list (or the title), the watcher's state given back.
  void StopWatching(ShootGame& game);
  // The state of play at a frame boundary, kept every so often while a replay is watched, so a
  // jump back need not play from the start.
  struct Snapshot;
  std::shared_ptr<Snapshot> TakeSnapshot(const ShootGame& game) const;
  void KeepSnapshot(const ShootGame& game);
  void RestoreSnapshot(ShootGame& game, const Snapshot& snapshot);

  // Where a taken-over game began: its state, its replay so far, the clock of its first frame.
  struct TakeOverStart;
  std::shared_ptr<TakeOverStart> takeOver_;
  bool takeOverNext_ = false;  // the watcher pressed the take-over key

  std::optional<Replay> recording_;
  uint32_t lastMillis_ = 0;    // clock of the frame before, while recording
  int32_t sceneAtBegin_ = 0;   // the scene the frame being recorded ran
  bool gaveUp_ = false;        // the frame being recorded began with the player giving up
  bool fastForward_ = false;   // a watched replay runs several frames per present
  uint32_t framesPlayed_ = 0;  // while playing
  std::optional<RunCursor> padCursor_, clockCursor_;
  uint32_t playMillis_ = 0;
  uint32_t servedPad_ = 0;  // the recorded pad state served last
  // The watcher's state, put back when the replay ends or is left.
  WatcherState watcher_;
  bool restoreWatcher_ = false;
  std::optional<Replay> toWatch_;  // from Watch: the replay that starts with the next frame
  bool leaveNext_ = false;  // the watcher left, or the replay from the list ended
  std::optional<uint32_t> seekNext_;  // a jump asked for
  int watcherPad_ = 0;                // the watcher's pad in the frame before
  ReplayClock clock_;  // recorded clock of each frame, from the first
  std::map<uint32_t, std::shared_ptr<const Snapshot>> snapshots_;  // by frames played
  std::shared_ptr<const Snapshot> ahead_;  // where the look-ahead stands
  bool lookingAhead_ = false;              // a mismatch or an end found now only stops it
  bool lookAheadStopped_ = false;          // it found one, or reached the last frame
};
