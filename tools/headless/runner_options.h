// Options of the headless runner and its pad script: what to run, how long, with which input, and
// what to write out (state lines, screenshots, the sound log).
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct PadScriptLine {
  uint32_t from = 0;  // first frame, 0-based main-loop frame
  uint32_t to = 0;    // last frame, inclusive
  int pad = 0;        // pad bits pressed
  bool escape = false;
  bool pause = false;  // the pause key held
  bool replays = false;  // R held (the title's way to the replays screen)
  bool controls = false;  // K held (the title's way to the controls screen)
  int menuKeys = 0;       // kMenuConfirm (Return) and kMenuBack (a controller's B) held
  bool practice = false;  // L held (the title's level choice of practice)
};

// Pad script: lines "FROM[-TO] KEY..." with keys up down left right z x c esc pause replays
// controls practice enter back or a number of raw pad bits; '#' starts a comment. Lines may
// overlap; their keys combine.
class PadScript {
 public:
  // Parses the script; an error message on a malformed line.
  static std::optional<PadScript> Parse(std::istream& in, std::string& error);
  int PadAt(uint32_t frame) const;
  bool EscapeAt(uint32_t frame) const;
  // The pause key is held in this frame.
  bool PauseAt(uint32_t frame) const;
  // The pause key went down in this frame: the pause toggles, as it does for the pause key.
  bool PausePressedAt(uint32_t frame) const {
    return PauseAt(frame) && !(frame > 0 && PauseAt(frame - 1));
  }
  // R is held in this frame.
  bool ReplaysAt(uint32_t frame) const;
  // K is held in this frame.
  bool ControlsAt(uint32_t frame) const;
  // The menu keys held in this frame (kMenuConfirm, kMenuBack).
  int MenuKeysAt(uint32_t frame) const;
  // Some line presses the pause key.
  bool UsesPause() const;
  // L is held in this frame; some line presses it.
  bool PracticeAt(uint32_t frame) const;
  bool UsesPractice() const;

 private:
  std::vector<PadScriptLine> lines_;
};

struct RunnerOptions {
  bool version = false;  // --version: print the version and end

  std::optional<uint64_t> frames;  // stop after this many frames
  uint32_t seed = 1;
  int hz = 60;
  std::optional<std::string> inputPath;
  uint32_t stateEvery = 0;  // 0: no state lines
  std::map<uint32_t, std::vector<std::string>> shots;  // frame -> PNG paths
  std::optional<std::string> soundLogPath;
  std::optional<uint32_t> monkeySeed;
  bool god = false;
  std::optional<int> level;
  std::optional<std::string> recordPath;  // the replay of the run's first game
  std::optional<std::string> replayPath;  // a replay to play instead of the script and monkey
  // With --replay, what the check came to as one JSON object (the score board reads it).
  std::optional<std::string> verdictPath;
  // Practice: every game started from the title is a level practice at this level.
  std::optional<int> practiceLevel;
  // With --replay: after this many frames of the replay the script (and the monkey) play on, and
  // the game is recorded as a take-over.
  std::optional<uint32_t> takeOverFrame;
};

// Parses the command line; an error message on a bad option.
std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error);

// Random pad states held 1 to 30 frames each, never Escape, from its own seeded generator.
class Monkey {
 public:
  explicit Monkey(uint32_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  // The pad state for the next frame; called once per frame.
  int Next();

 private:
  uint32_t NextRandom();
  uint64_t state_;
  int pad_ = 0;
  int heldFrames_ = 0;
};
