// A hook for the window tests: with ZANDRELLE_TEST_VIRTUAL_PAD naming a file, every frame plays
// the command lines appended to it since the last frame (at most one `button` line a frame: a
// press and its release written together still reach the game in frames of their own) through
// SDL's virtual joystick, so a test
// can plug a game controller in during play, press its buttons and move its stick, and pull it out
// again. Without the variable it does nothing. Commands: `attach`, `detach`,
// `button NAME 0|1` (SDL's names: a, b, x, y, start, back, dpup ...), `axis leftx|lefty VALUE`
// (VALUE -32768..32767).
#pragma once

#include <cstdint>
#include <string>

#include <SDL.h>

namespace platform {

class VirtualPadHook {
 public:
  VirtualPadHook();
  ~VirtualPadHook();
  VirtualPadHook(const VirtualPadHook&) = delete;
  VirtualPadHook& operator=(const VirtualPadHook&) = delete;

  // Plays the new commands (SDL's controller part is started).
  void Poll();
  // Pulls the controller out, before SDL's controller part stops.
  void Detach();

 private:
  void Run(const std::string& line);
  std::string path_;              // the command file; empty: no hook
  uint64_t readUpTo_ = 0;         // bytes of it already played
  SDL_Joystick* joystick_ = nullptr;  // the attached virtual controller
};

}  // namespace platform
