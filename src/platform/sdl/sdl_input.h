// Keyboard and game controller read as one pad state: the keys bound in zandrelle.ini (by default
// arrows, keypad 2/4/6/8 and W/A/S/D for directions, Z/X/C for the three buttons, P and Pause for
// the pause), and on the first game controller the buttons bound there too (by default the d-pad,
// A/B/X and Start) and the left stick for directions. The menus read the menu keys apart, and the
// controls screen captures the next key or button. Controllers are picked up and dropped as
// they are plugged in and out; a gamecontrollerdb.txt in the working folder adds mappings.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "platform/files/settings_file.h"
#include "platform/platform.h"

namespace platform {

class SdlInput {
 public:
  SdlInput();
  ~SdlInput() { Close(); }

  // SDL's key code for a key name, 0 for an unknown name.
  static int32_t KeyFromName(std::string_view name);
  // The key codes and the controller button bound to each action.
  void SetBindings(const std::array<std::vector<int32_t>, kActionCount>& keys,
                   const std::array<int, kActionCount>& buttons);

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
  // K or the controller's Y: held now, or went down since the frame began.
  bool ControlsDown() const;
  // Delete or the controller's Y: held now, or went down since the frame began.
  bool DeleteDown() const;
  // L or the controller's X (the title's level practice): held now, or went down since the
  // frame began.
  bool PracticeDown() const;
  // kPauseToggle when a pause key or the controller's Start went down since the last call.
  int TakePauseToggle();
  // The first key bound to a pad bit or to the pause (kPauseKeyBinding), by SDL's name for it.
  std::string BoundKeyName(int binding) const;
  // The controller button bound to it, by SDL's name in capitals.
  std::string BoundButtonName(int binding) const;
  // The last key or button that went down was a controller's.
  bool ControllerUsedLast() const { return controllerLast_; }
  // Pad() for the menus: the menu keys (arrows, Return, keypad Enter; d-pad, left stick, A, B)
  // give only their direction, kMenuConfirm or kMenuBack.
  int MenuPad() const;
  // The next key or button that goes down is kept instead of acting, until TakeCapture.
  void BeginCapture();
  CapturedInput TakeCapture();

  // Stick deflection (of 32767) that counts as a direction.
  static constexpr int kStickThreshold = 12000;

 private:
  void OpenFirstController();
  // A key or controller button the bindings do not reach: `pressed` (it went down since the frame
  // began), or held now.
  bool KeyOrButtonDown(bool pressed, int32_t key, int button) const;
  // The pad bits of the keys and buttons held now, less the menu keys' when `forMenus`.
  int HeldPad(bool forMenus) const;
  std::array<std::vector<int32_t>, kActionCount> keys_;  // key codes by action
  std::array<int, kActionCount> buttons_{};              // SDL's button by action, or -1
  SDL_GameController* controller_ = nullptr;
  int32_t controllerId_ = -1;   // joystick instance id of controller_
  int pressedPad_ = 0;          // pad bits that went down since the frame began
  bool pressedEscape_ = false;  // Escape went down since the frame began
  bool pressedReplays_ = false;  // R or Back went down since the frame began
  bool pressedControls_ = false;  // K or Y went down since the frame began
  bool pressedDelete_ = false;    // Delete or Y went down since the frame began
  bool pressedPractice_ = false;  // L or X went down since the frame began
  bool pausePressed_ = false;   // a pause key or Start went down since TakePauseToggle
  int pressedMenuPad_ = 0;   // the same as pressedPad_ from keys and buttons other than menu keys
  int pressedMenuKeys_ = 0;  // menu keys' meanings that went down since the frame began
  bool controllerLast_ = false;
  bool capturing_ = false;
  CapturedInput captured_;  // what the capture took, until taken
};

}  // namespace platform
