// Keyboard and game controller read as one pad state: the keys bound in zandrelle.ini (by default
// arrows, keypad 2/4/6/8 and W/A/S/D for directions, Z/X/C for the three buttons, P and Pause for
// the pause), and on the first game controller the d-pad and left stick for
// directions and the A/B/X face buttons for the buttons. Controllers are picked up and dropped as
// they are plugged in and out; a gamecontrollerdb.txt in the working folder adds mappings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "platform/files/settings_file.h"

namespace platform {

class SdlInput {
 public:
  SdlInput();
  ~SdlInput() { Close(); }

  // SDL's key code for a key name, 0 for an unknown name.
  static int32_t KeyFromName(std::string_view name);
  // The key codes bound to each action.
  void SetKeys(const std::array<std::vector<int32_t>, kActionCount>& keys);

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
  // R or the controller's Back (Select): held now, or went down since the frame began.
  bool ReplaysDown() const;
  // kPauseToggle when a pause key or the controller's Start went down since the last call.
  int TakePauseToggle();
  // The first key bound to a pad bit or to the pause (kPauseKeyBinding), by SDL's name for it.
  std::string BoundKeyName(int binding) const;

  // Stick deflection (of 32767) that counts as a direction.
  static constexpr int kStickThreshold = 12000;

 private:
  void OpenFirstController();
  std::array<std::vector<int32_t>, kActionCount> keys_;  // key codes by action
  SDL_GameController* controller_ = nullptr;
  int32_t controllerId_ = -1;   // joystick instance id of controller_
  int pressedPad_ = 0;          // pad bits that went down since the frame began
  bool pressedEscape_ = false;  // Escape went down since the frame began
  bool pressedReplays_ = false;  // R or Back went down since the frame began
  bool pausePressed_ = false;   // a pause key or Start went down since TakePauseToggle
};

}  // namespace platform
