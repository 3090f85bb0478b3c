// Practice: a game started at any level the player has reached in a game of their own (L on the
// title, then the level), or a watched replay taken over (replays/replay_session.h). A practice
// game shows a PRACTICE mark, never enters the ranking nor changes the high score, is recorded as a
// practice replay, and can be started again from its start point from the pause. The highest level
// reached is kept beside save.dat in practice.ini, through the safe writer; save.dat stays as it
// is. The shell keeps what practice is and the level choice; the replays layer the rest.
#pragma once

#include <cstdint>
#include <string>

#include "shell/game_kind.h"

constexpr const char* kPracticeFile = "practice.ini";

struct PracticeState {
  // Offered in the window; the runner offers it only in runs that ask for practice, so that its
  // other runs show and keep what they always did.
  bool offered = false;
  std::string path = kPracticeFile;  // where the level reached is kept
  int16_t levelReached = 1;          // the highest level a game (never a practice) reached
  bool unsaved = false;              // levelReached has not reached the file yet
  bool fileUnreadable = false;       // the file is there but could not be read: never replaced

  // The game in play, or the replay played: a game, or a practice of either kind.
  ReplayKind kind = ReplayKind::kGame;
  int16_t levelBefore = 1;  // the start level a level practice replaced, given back after it
  // The runner's --practice: every game started from the title is a level practice from there.
  int16_t everyGameAt = 0;

  // The level choice on the title.
  int16_t choice = 1;             // the level shown
  int16_t stateBefore = 4;        // the title's state to go back to (prompt or menu)
  bool keyHeld = true;            // L was held in the frame before (L acts where it goes down)
};

// The level reached as practice.ini holds it ("level_reached = N"); 1 with a reason in error for a
// file that holds none or a bad one. Reads at most a few kilobytes.
int16_t ParseLevelReached(const std::string& text, std::string& error);
// The file's text for a level reached.
std::string LevelReachedText(int16_t level);
