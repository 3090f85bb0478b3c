// The virtual controller of the window tests, over SDL_JoystickAttachVirtualEx: a standard game
// controller whose buttons and axes carry SDL's controller numbering, so no mapping is needed.
#include "platform/sdl/virtual_pad.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/files/settings_file.h"

namespace platform {
namespace {
constexpr const char* kHookVariable = "ZANDRELLE_TEST_VIRTUAL_PAD";

// SDL's names, as zandrelle.ini writes them: a, b, x, y, start, back, dpup ...
int ButtonNumber(const std::string& name) { return ButtonFromName(name); }

int AxisNumber(const std::string& name) {
  if (name == "leftx") return SDL_CONTROLLER_AXIS_LEFTX;
  if (name == "lefty") return SDL_CONTROLLER_AXIS_LEFTY;
  return -1;
}
}  // namespace

VirtualPadHook::VirtualPadHook() {
  if (const char* path = std::getenv(kHookVariable)) path_ = path;
}

VirtualPadHook::~VirtualPadHook() { Detach(); }

void VirtualPadHook::Poll() {
  if (path_.empty()) return;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  in.seekg(std::streamoff(readUpTo_));
  std::string line;
  // Only whole lines: a line still being written is played at a later frame. At most one button
  // line a frame, so presses written together are seen apart however late the game runs.
  while (std::getline(in, line) && !in.eof()) {
    readUpTo_ += line.size() + 1;
    Run(line);
    if (line.starts_with("button ")) break;
  }
}

void VirtualPadHook::Run(const std::string& line) {
  std::istringstream words(line);
  std::string command, name;
  int value = 0;
  words >> command >> name >> value;
  if (command == "attach" && joystick_ == nullptr) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.name = "Zandrelle test controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index >= 0) joystick_ = SDL_JoystickOpen(index);
  } else if (command == "detach") {
    Detach();
  } else if (command == "button" && joystick_ != nullptr && ButtonNumber(name) >= 0) {
    SDL_JoystickSetVirtualButton(joystick_, ButtonNumber(name), value != 0 ? 1 : 0);
  } else if (command == "axis" && joystick_ != nullptr && AxisNumber(name) >= 0) {
    SDL_JoystickSetVirtualAxis(joystick_, AxisNumber(name), static_cast<Sint16>(value));
  }
}

void VirtualPadHook::Detach() {
  if (joystick_ == nullptr) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickIsVirtual(i) == SDL_TRUE && SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      return;
    }
  }
}

}  // namespace platform
