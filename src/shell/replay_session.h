// Replays as the game makes and plays them: every game is recorded from its first frame of play
// to the end of its game-over (or game-clear) screen and written to replays/ when it ends; a
// replay to play starts the program in that first frame, serves the recorded pad states and clock
// to the game, and checks the sync codes and the final score as it goes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "records/replay_file.h"

class ShootGame;

// A hash of the play state: frame count, scene, score, the generator, the player's counters and
// every listed object's life and position. Two runs that agree on it play alike.
uint32_t PlaySyncCode(const ShootGame& game);

// What a played replay came to.
struct ReplayVerdict {
  bool finished = false;       // every recorded frame was played
  bool matched = true;         // no sync code or the final score differed
  uint32_t firstMismatch = 0;  // replay frame (1-based) where it first differed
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

  // ---- Playing.
  std::optional<Replay> playing;
  // Watched in the window: Tab plays four frames per present, a mismatch is shown on screen.
  bool watching = false;
  ReplayVerdict verdict;
  // Frames of the replay played so far.
  uint32_t FramesPlayed() const { return framesPlayed_; }

  // Called by ShootGame's frame hooks.
  bool StartPlaying(ShootGame& game);
  void BeginFrame(ShootGame& game);
  void EndFrame(ShootGame& game);
  void EndOfRun(ShootGame& game);

 private:
  void StartRecording(const ShootGame& game);
  void FinishRecording(const ShootGame& game, ReplayEnding ending);
  void CheckPlayedFrame(ShootGame& game);
  void Mismatch(const std::string& what);

  std::optional<Replay> recording_;
  uint32_t lastMillis_ = 0;    // clock of the frame before, while recording
  int32_t sceneAtBegin_ = 0;   // the scene the frame being recorded ran
  bool gaveUp_ = false;        // the frame being recorded began with the player giving up
  uint32_t framesPlayed_ = 0;  // while playing
  std::optional<RunCursor> padCursor_, clockCursor_;
  uint32_t playMillis_ = 0;
  // The watcher's ranking scores and buttons, put back after the replay's were used (what is
  // left changed at the end of the run would reach save.dat).
  uint32_t watcherTopScore_ = 0, watcherLowestScore_ = 0;
  std::array<int16_t, 3> watcherButtons_{};
  bool restoreWatcher_ = false;
};
