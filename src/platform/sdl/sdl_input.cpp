// Pad state from SDL's keyboard state and SDL's game controller API. Keys are bound by their key
// codes (what zandrelle.ini names); the held state is read at the key's place on this layout.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace platform {
namespace {
// Turns SDL's keyboard, controller button and left stick state into pad bits, menu bits and a few
// shortcut flags. Two sources are joined at each query: presses that HandleEvent latched since the
// last BeginFrame, and what is held down at that moment. The order for a turn is therefore
// BeginFrame, then HandleEvent for its events, then the queries. While a capture runs, a new press
// goes to the controls screen instead of the bindings. A pause press and a captured input outlive
// the turn and wait until they are taken.
constexpr const char* kMappingsFile = "gamecontrollerdb.txt";

// The pad bit of each action of the key bindings (pause has none).
constexpr int kActionBits[kActionCount] = {kPadUp,      kPadDown,    kPadLeft,    kPadRight,
                                           kPadButton1, kPadButton2, kPadButton3, 0};
// Its entry in kActionBits is 0, so OR-ing it into a pad changes nothing; the pause travels
// through pausePressed_ instead.
constexpr auto kPauseAction = static_cast<size_t>(Action::kPause);

// The menu keys: what each means on the menus, whatever it is bound to.
struct MenuKey {
  SDL_Keycode key;
  int meaning;
};
constexpr MenuKey kMenuKeys[] = {{SDLK_UP, kPadUp},           {SDLK_DOWN, kPadDown},
                                 {SDLK_LEFT, kPadLeft},       {SDLK_RIGHT, kPadRight},
                                 {SDLK_RETURN, kMenuConfirm}, {SDLK_KP_ENTER, kMenuConfirm}};
struct MenuButton {
  SDL_GameControllerButton button;
  int meaning;
};
constexpr MenuButton kMenuButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
    {SDL_CONTROLLER_BUTTON_A, kMenuConfirm},     {SDL_CONTROLLER_BUTTON_B, kMenuBack}};

// 0 means the key has no fixed meaning on the menus, so there its binding counts instead.
int MenuMeaningOfKey(SDL_Keycode key) {
  for (const MenuKey& k : kMenuKeys) {
    if (k.key == key) return k.meaning;
  }
  return 0;
}
int MenuMeaningOfButton(int button) {
  for (const MenuButton& b : kMenuButtons) {
    if (b.button == button) return b.meaning;
  }
  return 0;
}

std::string ButtonCapitals(int button) {
  std::string name(ButtonName(button));
  // toupper is undefined for a negative char, hence the step through unsigned char.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The action of a pad bit or of the pause.
std::optional<size_t> ActionOf(int binding) {
  for (size_t action = 0; action < kActionCount; ++action) {
    // The pause is matched by its own constant, since its table entry of 0 would otherwise make a
    // binding of 0 mean pause.
    if (action == kPauseAction ? binding == kPauseKeyBinding : binding == kActionBits[action]) {
      return action;
    }
  }
  return std::nullopt;
}
}  // namespace

std::string SdlInput::BoundKeyName(int binding) const {
  const auto action = ActionOf(binding);
  // An unknown binding and an action without keys both give an empty name; of several keys only
  // the first is named.
  if (!action || keys_[*action].empty()) return "";
  return SDL_GetKeyName(keys_[*action].front());
}

std::string SdlInput::BoundButtonName(int binding) const {
  const auto action = ActionOf(binding);
  return action ? ButtonCapitals(buttons_[*action]) : "";
}

void SdlInput::Open() {
  // The mappings must be added before a controller is looked for, because SDL takes a joystick for
  // a game controller only if it has a mapping. With the error_code form a file system error does
  // not throw, and the file counts as absent.
  if (std::error_code error; std::filesystem::exists(kMappingsFile, error)) {
    SDL_GameControllerAddMappingsFromFile(kMappingsFile);
  }
  OpenFirstController();
}

void SdlInput::Close() {
  if (controller_ != nullptr) SDL_GameControllerClose(controller_);
  controller_ = nullptr;
  // SDL's instance ids are never negative, so no controller's events match while none is open.
  controllerId_ = -1;
}

// Stops at the first controller that opens and passes over one that fails. It does nothing while a
// controller is already open.
void SdlInput::OpenFirstController() {
  for (int i = 0; i < SDL_NumJoysticks() && controller_ == nullptr; ++i) {
    if (SDL_IsGameController(i) == SDL_FALSE) continue;
    controller_ = SDL_GameControllerOpen(i);
    if (controller_ != nullptr) {
      // The loop's index is only a position in the current device list; button, axis and removal
      // events carry the instance id, so that is what is kept.
      controllerId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller_));
    }
  }
}

int32_t SdlInput::KeyFromName(std::string_view name) {
  // A string_view need not end in a zero byte, so it is copied for SDL. An unknown name gives
  // SDLK_UNKNOWN.
  return SDL_GetKeyFromName(std::string(name).c_str());
}

SdlInput::SdlInput() {
  const Settings defaults = DefaultSettings(KeyFromName);
  SetBindings(defaults.keys, defaults.buttons);
}

void SdlInput::SetBindings(const std::array<std::vector<int32_t>, kActionCount>& keys,
                           const std::array<int, kActionCount>& buttons) {
  keys_ = keys;
  buttons_ = buttons;
}

// Must run before the turn's events are handled, or their presses are lost. pausePressed_ and
// captured_ are left alone on purpose: their Take methods clear them.
void SdlInput::BeginFrame() {
  pressedPad_ = 0;
  pressedMenuPad_ = 0;
  pressedMenuKeys_ = 0;
  pressedEscape_ = false;
  pressedReplays_ = false;
  pressedControls_ = false;
  pressedDelete_ = false;
  pressedPractice_ = false;
}

void SdlInput::BeginCapture() {
  capturing_ = true;
  captured_ = {};
}

// Capturing goes on until a result is taken here, so a second press before that replaces the
// first.
CapturedInput SdlInput::TakeCapture() {
  if (captured_.kind == CapturedInput::Kind::kNothing) return {};
  capturing_ = false;
  return std::exchange(captured_, {});
}

// Reading clears it, so two presses between calls count as one toggle.
int SdlInput::TakePauseToggle() {
  const bool pressed = pausePressed_;
  pausePressed_ = false;
  return pressed ? kPauseToggle : 0;
}

void SdlInput::HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
    const SDL_Keycode code = event.key.keysym.sym;
    controllerLast_ = false;
    // Latched ahead of the capture branch, so that Escape still registers while a binding is being
    // captured.
    if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) pressedEscape_ = true;
    if (capturing_) {
      // Escape keeps ending the program and F12 taking a screenshot; Backspace gives up.
      if (code == SDLK_BACKSPACE) captured_ = {CapturedInput::Kind::kCancelled, 0, ""};
      if (code != SDLK_ESCAPE && code != SDLK_F12 && code != SDLK_BACKSPACE) {
        captured_ = {CapturedInput::Kind::kKey, code, SDL_GetKeyName(code)};
      }
      return;
    }
    for (size_t action = 0; action < kActionCount; ++action) {
      for (const int32_t key : keys_[action]) {
        if (key != code) continue;
        pressedPad_ |= kActionBits[action];
        // On the menus a menu key keeps only its fixed meaning. With the Up key bound to button 1,
        // the game's pad gets kPadButton1, while the menu pad gets just kPadUp from kMenuKeys.
        if (MenuMeaningOfKey(code) == 0) pressedMenuPad_ |= kActionBits[action];
        if (action == kPauseAction) pausePressed_ = true;
      }
    }
    pressedMenuKeys_ |= MenuMeaningOfKey(code);
    if (event.key.keysym.sym == SDLK_r) pressedReplays_ = true;
    if (event.key.keysym.sym == SDLK_k) pressedControls_ = true;
    if (event.key.keysym.sym == SDLK_DELETE) pressedDelete_ = true;
    if (event.key.keysym.sym == SDLK_l) pressedPractice_ = true;
  } else if (event.type == SDL_CONTROLLERBUTTONDOWN && event.cbutton.which == controllerId_) {
    const int pressed = event.cbutton.button;
    controllerLast_ = true;
    if (capturing_) {
      // B gives up the capture, so it cannot be chosen as a binding there.
      const bool cancel = pressed == SDL_CONTROLLER_BUTTON_B;
      captured_ = {cancel ? CapturedInput::Kind::kCancelled : CapturedInput::Kind::kButton, pressed,
                   ButtonCapitals(pressed)};
      return;
    }
    for (size_t action = 0; action < kActionCount; ++action) {
      if (buttons_[action] != pressed) continue;
      pressedPad_ |= kActionBits[action];
      if (MenuMeaningOfButton(pressed) == 0) pressedMenuPad_ |= kActionBits[action];
      if (action == kPauseAction) pausePressed_ = true;
    }
    pressedMenuKeys_ |= MenuMeaningOfButton(pressed);
    if (pressed == SDL_CONTROLLER_BUTTON_BACK) pressedReplays_ = true;
    if (pressed == SDL_CONTROLLER_BUTTON_Y) {
      // Y serves two shortcuts: both flags are set, and the caller asks for the one it needs.
      pressedControls_ = true;
      pressedDelete_ = true;
    }
    if (pressed == SDL_CONTROLLER_BUTTON_X) pressedPractice_ = true;
  } else if (event.type == SDL_CONTROLLERAXISMOTION && event.caxis.which == controllerId_ &&
             std::abs(int(event.caxis.value)) >= kStickThreshold) {
    // Only a push as far as the threshold counts as using the controller; smaller movements leave
    // the last device as it was.
    controllerLast_ = true;
  } else if (event.type == SDL_CONTROLLERDEVICEADDED && controller_ == nullptr) {
    OpenFirstController();
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED && event.cdevice.which == controllerId_) {
    // Closing first resets controller_ to null, without which the search for another controller
    // would not start.
    Close();
    OpenFirstController();
  }
}

// For the menus, keys and buttons with a fixed meaning are left out here and added by MenuPad
// under that meaning. The stick counts either way, whatever the bindings.
int SdlInput::HeldPad(bool forMenus) const {
  int pad = 0;
  int count = 0;
  const Uint8* held = SDL_GetKeyboardState(&count);
  for (size_t action = 0; action < kActionCount; ++action) {
    for (const int32_t key : keys_[action]) {
      if (forMenus && MenuMeaningOfKey(key) != 0) continue;
      const SDL_Scancode place = SDL_GetScancodeFromKey(key);
      // A key with no place on this layout gives SDL_SCANCODE_UNKNOWN and is skipped; the count
      // keeps the index inside SDL's array.
      if (place != SDL_SCANCODE_UNKNOWN && place < count && held[place] != 0) {
        pad |= kActionBits[action];
      }
    }
  }
  if (controller_ == nullptr) return pad;
  for (size_t action = 0; action < kActionCount; ++action) {
    const int button = buttons_[action];
    // An action without a button must be skipped before the cast below, as kNoButton is no button
    // to ask SDL about.
    if (button == kNoButton || (forMenus && MenuMeaningOfButton(button) != 0)) continue;
    if (SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(button)) !=
        0) {
      pad |= kActionBits[action];
    }
  }
  const int x = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
  const int y = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY);
  // A value exactly at the threshold counts. Each axis is tested alone, so a diagonal sets two
  // bits, and they add to the bits from keys and buttons without cancelling opposites.
  if (x <= -kStickThreshold) pad |= kPadLeft;
  if (x >= kStickThreshold) pad |= kPadRight;
  if (y <= -kStickThreshold) pad |= kPadUp;
  if (y >= kStickThreshold) pad |= kPadDown;
  return pad;
}

// The latched half keeps a tap that was pressed and released between two turns; the held half
// keeps a press from an earlier turn going.
int SdlInput::Pad() const { return (pressedPad_ | HeldPad(false)); }

int SdlInput::MenuPad() const {
  int menu = pressedMenuPad_ | pressedMenuKeys_ | HeldPad(true);
  int count = 0;
  const Uint8* held = SDL_GetKeyboardState(&count);
  for (const MenuKey& k : kMenuKeys) {
    const SDL_Scancode place = SDL_GetScancodeFromKey(k.key);
    if (place != SDL_SCANCODE_UNKNOWN && place < count && held[place] != 0) menu |= k.meaning;
  }
  if (controller_ != nullptr) {
    for (const MenuButton& b : kMenuButtons) {
      if (SDL_GameControllerGetButton(controller_, b.button) != 0) menu |= b.meaning;
    }
  }
  return menu;
}

bool SdlInput::EscapeDown() const {
  if (pressedEscape_) return true;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  return SDL_SCANCODE_ESCAPE < count && keys[SDL_SCANCODE_ESCAPE] != 0;
}

// The latch answers first, then the key at its place on the layout, then the button if a
// controller is open. The key and button are fixed by the callers below and do not follow the
// player's bindings.
bool SdlInput::KeyOrButtonDown(bool pressed, int32_t key, int button) const {
  if (pressed) return true;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  const SDL_Scancode place = SDL_GetScancodeFromKey(key);
  if (place != SDL_SCANCODE_UNKNOWN && place < count && keys[place] != 0) return true;
  return controller_ != nullptr &&
         SDL_GameControllerGetButton(controller_, static_cast<SDL_GameControllerButton>(button)) !=
             0;
}

bool SdlInput::ReplaysDown() const {
  return KeyOrButtonDown(pressedReplays_, SDLK_r, SDL_CONTROLLER_BUTTON_BACK);
}

bool SdlInput::ControlsDown() const {
  return KeyOrButtonDown(pressedControls_, SDLK_k, SDL_CONTROLLER_BUTTON_Y);
}

bool SdlInput::DeleteDown() const {
  return KeyOrButtonDown(pressedDelete_, SDLK_DELETE, SDL_CONTROLLER_BUTTON_Y);
}

bool SdlInput::PracticeDown() const {
  return KeyOrButtonDown(pressedPractice_, SDLK_l, SDL_CONTROLLER_BUTTON_X);
}

}  // namespace platform
