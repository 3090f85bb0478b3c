// Keyboard and game controller read as one pad state: arrows and keypad 2/4/6/8 for directions,
// Z/X/C for the three buttons, and on the first game controller the d-pad and left stick for
// directions and the A/B/X face buttons for the buttons. Controllers are picked up and dropped as
// they are plugged in and out; a gamecontrollerdb.txt in the working folder adds mappings.
#pragma once

#include <cstdint>

union SDL_Event;
struct _SDL_GameController;

namespace platform {

class SdlInput {
 public:
  ~SdlInput() { Close(); }

  // Reads the extra mappings and opens the first controller (SDL's controller part is started).
  void Open();
  void Close();
  // Controller arrivals and removals.
  void HandleEvent(const SDL_Event& event);

  int Pad() const;          // pad bits of platform.h
  bool EscapeDown() const;

  // Stick deflection (of 32767) that counts as a direction.
  static constexpr int kStickThreshold = 12000;

 private:
  void OpenFirstController();
  _SDL_GameController* controller_ = nullptr;
  int32_t controllerId_ = -1;  // joystick instance id of controller_
};

}  // namespace platform
