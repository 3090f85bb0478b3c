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
  // A new frame: what went down before it has been counted (see Pad).
  void BeginFrame();
  // Key and controller button presses, controller arrivals and removals.
  void HandleEvent(const SDL_Event& event);

  // Pad bits of platform.h: the keys and buttons held now, and those that went down since the
  // frame began, so a tap shorter than a frame still counts for one frame.
  int Pad() const;
  bool EscapeDown() const;  // held now, or went down since the frame began
  // kPauseToggle when a pause key or the controller's Start went down since the last call.
  int TakePauseToggle();

  // Stick deflection (of 32767) that counts as a direction.
  static constexpr int kStickThreshold = 12000;

 private:
  void OpenFirstController();
  _SDL_GameController* controller_ = nullptr;
  int32_t controllerId_ = -1;   // joystick instance id of controller_
  int pressedPad_ = 0;          // pad bits that went down since the frame began
  bool pressedEscape_ = false;  // Escape went down since the frame began
  bool pausePressed_ = false;   // a pause key or Start went down since TakePauseToggle
};

}  // namespace platform
