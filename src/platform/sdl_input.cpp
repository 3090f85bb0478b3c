// Pad state from SDL's keyboard state (scancodes: the keys' places, whatever the layout) and
// SDL's game controller API.
#include "platform/sdl_input.h"

#include <SDL.h>

#include <filesystem>

#include "platform/platform.h"

namespace platform {
namespace {
// Presses reach the game by two paths that Pad joins: HandleEvent latches key and button presses
// as events arrive, and Pad adds what SDL reports as held at the moment of the call. BeginFrame
// drops the latched pad bits and Escape, so it has to run before the new frame's events are
// handled, or their taps are lost. The pause latch lives apart from that cycle, until
// TakePauseToggle collects it. One controller is open at a time.
constexpr const char* kMappingsFile = "gamecontrollerdb.txt";

struct KeyBit {
  SDL_Scancode key;
  int bit;
};
constexpr KeyBit kKeys[] = {
    {SDL_SCANCODE_DOWN, kPadDown},   {SDL_SCANCODE_KP_2, kPadDown},
    {SDL_SCANCODE_LEFT, kPadLeft},   {SDL_SCANCODE_KP_4, kPadLeft},
    {SDL_SCANCODE_RIGHT, kPadRight}, {SDL_SCANCODE_KP_6, kPadRight},
    {SDL_SCANCODE_UP, kPadUp},       {SDL_SCANCODE_KP_8, kPadUp},
    {SDL_SCANCODE_Z, kPadButton1},   {SDL_SCANCODE_X, kPadButton2},
    {SDL_SCANCODE_C, kPadButton3},
};

struct ButtonBit {
  SDL_GameControllerButton button;
  int bit;
};
constexpr ButtonBit kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},   {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight}, {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
    {SDL_CONTROLLER_BUTTON_A, kPadButton1},        {SDL_CONTROLLER_BUTTON_B, kPadButton2},
    {SDL_CONTROLLER_BUTTON_X, kPadButton3},
};
}  // namespace

void SdlInput::Open() {
  // Mappings go in before the search for a controller, since SDL_IsGameController accepts only
  // devices that have one. With the error_code overload a failed check counts as no file instead
  // of throwing.
  if (std::error_code error; std::filesystem::exists(kMappingsFile, error)) {
    SDL_GameControllerAddMappingsFromFile(kMappingsFile);
  }
  OpenFirstController();
}

void SdlInput::Close() {
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
  // Clearing the pointer lets Close run again, as from the destructor, and lets
  // OpenFirstController search anew.
  controller_ = nullptr;
  controllerId_ = -1;
}

void SdlInput::OpenFirstController() {
  for (int i = 0; i < SDL_NumJoysticks() && controller_ == nullptr; ++i) {
    if (SDL_IsGameController(i) == SDL_FALSE) continue;
    controller_ = SDL_GameControllerOpen(i);
    if (controller_ != nullptr) {
      // Events name a controller by instance id, while `i` is only its present place in the device
      // list.
      controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
    }
  }
}

void SdlInput::BeginFrame() {
  pressedPad_ = 0;
  pressedEscape_ = false;
}

int SdlInput::TakePauseToggle() {
  // Read and cleared together, so several presses between two calls give one toggle.
  const bool pressed = pausePressed_;
  pausePressed_ = false;
  return pressed ? kPauseToggle : 0;
}

void SdlInput::HandleEvent(const SDL_Event& event) {
  // Key repeats are skipped, otherwise holding P would set the pause latch again and again.
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
    const SDL_Scancode code = event.key.keysym.scancode;
    for (const KeyBit& key : kKeys) {
      if (key.key == code) pressedPad_ |= key.bit;
    }
    if (code == SDL_SCANCODE_ESCAPE) pressedEscape_ = true;
    if (code == SDL_SCANCODE_P || code == SDL_SCANCODE_PAUSE) pausePressed_ = true;
  } else if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.which == controllerId_) {
    for (const ButtonBit& button : kButtons) {
      if (button.button == event.cbutton.button) pressedPad_ |= button.bit;
    }
    if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) pausePressed_ = true;
  } else if (event.type == SDL_CONTROLLERDEVICEADDED && controller_ == nullptr) {
    OpenFirstController();
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && event.cdevice.which == controllerId_) {
    // Close comes first because OpenFirstController does nothing while controller_ is set; another
    // controller already plugged in then takes over.
    Close();
    OpenFirstController();
  }
}

int SdlInput::Pad() const {
  int pad = pressedPad_;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  for (const KeyBit& key : kKeys) {
    if (key.key < count && keys[key.key] != 0) pad |= key.bit;
  }
  if (controller_ == nullptr) return pad;
  for (const ButtonBit& button : kButtons) {
    if (SDL_GameControllerGetButton(controller_, button.button) != 0) pad |= button.bit;
  }
  // Each axis is tested alone, and y grows downward: x = -15000 with y = 13000 gives left and
  // down, with y = 9000 only left.
  const int x = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY);
  if (x <= -kStickThreshold) pad |= kPadLeft;
  if (x >= kStickThreshold) pad |= kPadRight;
  if (y <= -kStickThreshold) pad |= kPadUp;
  if (y >= kStickThreshold) pad |= kPadDown;
  return pad;
}

bool SdlInput::EscapeDown() const {
  if (pressedEscape_) return true;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  return SDL_SCANCODE_ESCAPE < count && keys[SDL_SCANCODE_ESCAPE] != 0;
}

}  // namespace platform
