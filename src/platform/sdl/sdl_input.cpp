// Pad state from SDL's keyboard state and SDL's game controller API. Keys are bound by their key
// codes (what zandrelle.ini names); the held state is read at the key's place on this layout.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace platform {
namespace {
constexpr const char* kMappingsFile = "gamecontrollerdb.txt";

// The pad bit of each action of the key bindings (pause has none).
constexpr int kActionBits[kActionCount] = {kPadUp,      kPadDown,    kPadLeft,    kPadRight,
                                           kPadButton1, kPadButton2, kPadButton3, 0};
constexpr auto kPauseAction = static_cast<size_t>(Action::kPause);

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

std::string SdlInput::BoundKeyName(int binding) const {
  for (size_t action = 0; action < keys_.size(); ++action) {
    const bool bound = action == kPauseAction ? binding == kPauseKeyBinding
                                              : binding == kActionBits[action];
    if (bound && !keys_[action].empty()) return SDL_GetKeyName(keys_[action].front());
  }
  return "";
}

void SdlInput::Open() {
  if (std::error_code error; std::filesystem::exists(kMappingsFile, error)) {
    SDL_GameControllerAddMappingsFromFile(kMappingsFile);
  }
  OpenFirstController();
}

void SdlInput::Close() {
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  controllerId_ = -1;
}

void SdlInput::OpenFirstController() {
  for (int i = 0; i < SDL_NumJoysticks() && controller_ == nullptr; ++i) {
    if (SDL_IsGameController(i) == SDL_FALSE) continue;
    controller_ = SDL_GameControllerOpen(i);
    if (controller_ != nullptr) {
      controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
    }
  }
}

int32_t SdlInput::KeyFromName(std::string_view name) {
  return SDL_GetKeyFromName(std::string(name).c_str());
}

SdlInput::SdlInput() : keys_(DefaultSettings(KeyFromName).keys) {}

void SdlInput::SetKeys(const std::array<std::vector<int32_t>, kActionCount>& keys) { keys_ = keys; }

void SdlInput::BeginFrame() {
  pressedPad_ = 0;
  pressedEscape_ = false;
  pressedReplays_ = false;
}

int SdlInput::TakePauseToggle() {
  const bool pressed = pausePressed_;
  pausePressed_ = false;
  return pressed ? kPauseToggle : 0;
}

void SdlInput::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
    const SDL_Keycode code = event.key.keysym.sym;
    for (size_t action = 0; action < kActionCount; ++action) {
      for (const int32_t key : keys_[action]) {
        if (key != code) continue;
        pressedPad_ |= kActionBits[action];
        if (action == kPauseAction) pausePressed_ = true;
      }
    }
    if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) pressedEscape_ = true;
    if (event.key.keysym.sym == SDLK_r) pressedReplays_ = true;
  } else if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.which == controllerId_) {
    for (const ButtonBit& button : kButtons) {
      if (button.button == event.cbutton.button) pressedPad_ |= button.bit;
    }
    if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START) pausePressed_ = true;
    if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) pressedReplays_ = true;
  } else if (event.type == SDL_CONTROLLERDEVICEADDED && controller_ == nullptr) {
    OpenFirstController();
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && event.cdevice.which == controllerId_) {
    Close();
    OpenFirstController();
  }
}

int SdlInput::Pad() const {
  int pad = pressedPad_;
  int count = 0;
  const Uint8* held = SDL_GetKeyboardState(&count);
  for (size_t action = 0; action < kActionCount; ++action) {
    for (const int32_t key : keys_[action]) {
      const SDL_Scancode place = SDL_GetScancodeFromKey(key);
      if (place != SDL_SCANCODE_UNKNOWN && place < count && held[place] != 0) {
        pad |= kActionBits[action];
      }
    }
  }
  if (controller_ == nullptr) return pad;
  for (const ButtonBit& button : kButtons) {
    if (SDL_GameControllerGetButton(controller_, button.button) != 0) pad |= button.bit;
  }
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

bool SdlInput::ReplaysDown() const {
  if (pressedReplays_) return true;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  const SDL_Scancode place = SDL_GetScancodeFromKey(SDLK_r);
  if (place != SDL_SCANCODE_UNKNOWN && place < count && keys[place] != 0) return true;
  return controller_ != nullptr &&
         SDL_GameControllerGetButton(controller_, SDL_CONTROLLER_BUTTON_BACK) != 0;
}

}  // namespace platform
