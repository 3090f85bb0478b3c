// The game's own backend: a resizable SDL2 window showing the 640 x 480 framebuffer through a
// streaming texture (drawn by GL, or by SDL's own renderer where the GL is a software one), scaled
// to the window's real pixels with black bars, by whole factors where they fit unless
// zandrelle.ini asks for a smooth fit, or for crisp pixels scaled smoothly to fill; vsync or our
// own frame limiter for pacing (each turn of the main loop sleeping first, so it reads input a
// margin before its present), keyboard and controllers, SDL2_mixer sound. Alt+Enter switches
// window and full screen for this run; F12 saves a screenshot. The window size the player gives,
// and the bindings and options of the controls screen, are kept in zandrelle.ini.
// The window and the picture in it are sdl_window.cpp.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/files/png_file.h"
#include "platform/files/settings_file.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "platform/sdl/sdl_backend_local.h"
#include "platform/sdl/sdl_input.h"

namespace platform {
namespace {

constexpr const char* kScreenshotFolder = "screenshots";
constexpr const char* kSettingsFile = "zandrelle.ini";
// The pad bit of each control but the pause.
constexpr int kControlBits[kControlCount] = {kPadUp,      kPadDown,    kPadLeft,    kPadRight,
                                             kPadButton1, kPadButton2, kPadButton3, 0};

// A free file name in the screenshot folder, from the local time.
std::string ScreenshotPath() {
  const std::time_t now = std::time(nullptr);
  char stamp[32] = "shot";
  if (const std::tm* local = std::localtime(&now)) {
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
  }
  namespace fs = std::filesystem;
  for (int n = 1;; ++n) {
    std::string name =
        std::string("zandrelle-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    const fs::path path = fs::path(kScreenshotFolder) / name;
    std::error_code error;
    if (!fs::exists(path, error)) return path.string();
  }
}

}  // namespace

int SdlBackend::Init(const WindowSettings& settings) {
  if (window_ != nullptr) return 0;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return NoWindow(SDL_GetError());
  videoStarted_ = true;
  if (!ShowsWindows()) {
    // SDL falls back on a driver that shows nothing when it cannot reach the display (no X
    // server, or one that refused the connection): the game would run on where no one sees it.
    const std::string reason =
        std::string("no display to show it on (video driver ") + SDL_GetCurrentVideoDriver() + ")";
    End();
    return NoWindow(reason.c_str());
  }
  // Controllers are welcome but not needed: a system without joystick support still plays.
  controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  windowed_ = settings.windowed;
  scale_ = settings.scale;
  ReadSettings();
  const WindowSize size = WindowedSize();
  // Made hidden and shown once the renderer is made: a renderer may make the window anew.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN |
                       (windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, flags);
  if (window_ != nullptr) renderer_ = MakeRenderer(window_);
  if (renderer_ != nullptr) {
    // The frame is opaque: its alpha byte is ignored, so the copy to the window blends
    // nothing (and is a plain copy where the window's pixels have this layout).
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    const std::string reason = SDL_GetError();
    End();
    return NoWindow(reason.c_str());
  }
  SDL_ShowWindow(window_);
  SDL_ShowCursor(windowed_ ? SDL_ENABLE : SDL_DISABLE);
  if (controllers_) input_.Open();
  sounds_.Open(true);
  refreshHz_ = DisplayRefresh();
  pacer_.SetRefreshRate(refreshHz_);
  ownPacing_ = false;
  // Black frames while the pacer learns whether the display paces us, so the game's first
  // frames (its speed calibration) already run at the display's rate.
  const std::vector<uint32_t> black(size_t(kScreenWidth) * kScreenHeight, 0xFF000000u);
  while (pacer_.Probing()) {
    SDL_PumpEvents();
    Present(black.data());
  }
  frameMillis_ = SDL_GetTicks();
  return 0;
}

void SdlBackend::End() {
  WriteSettings();
  if (controllers_) testPad_.Detach();
  sounds_.Close();
  input_.Close();
  if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
  upscaled_ = nullptr;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  controllers_ = false;
  videoStarted_ = false;
}

int SdlBackend::PumpMessages() {
  if (HasIdleWork()) {
    if (const auto until = pacer_.IdleUntil()) RunIdleWork(*until);
  }
  pacer_.WaitForTurn();
  if (controllers_) testPad_.Poll();
  input_.BeginFrame();
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        quit_ = true;
        break;
      case SDL_KEYDOWN:
        if (event.key.repeat != 0) break;
        if (event.key.keysym.scancode == SDL_SCANCODE_F12) SaveScreenshot();
        if ((event.key.keysym.scancode == SDL_SCANCODE_RETURN ||
             event.key.keysym.scancode == SDL_SCANCODE_KP_ENTER) &&
            (event.key.keysym.mod & KMOD_ALT) != 0) {
          ToggleFullScreen();
          break;  // not also a menu's Return
        }
        input_.HandleEvent(event);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) FollowDisplay();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) NoteWindowSize();
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pauseOnFocusLoss_) {
          focusLost_ = true;
        }
        break;
      default:
        input_.HandleEvent(event);
        break;
    }
  }
  return quit_ ? 1 : 0;
}

ControlBinding SdlBackend::BindingOf(Control control) {
  const auto i = static_cast<size_t>(control);
  ControlBinding binding;
  for (const int32_t key : settings_.keys[i]) binding.keys.emplace_back(SDL_GetKeyName(key));
  binding.button =
      input_.BoundButtonName(control == Control::kPause ? kPauseKeyBinding : kControlBits[i]);
  return binding;
}

std::optional<Control> SdlBackend::Bind(Control control, const CapturedInput& input) {
  const Settings before = settings_;
  std::optional<Action> swapped;
  const auto action = static_cast<Action>(control);
  if (input.kind == CapturedInput::Kind::kKey) swapped = BindKey(settings_, action, input.code);
  if (input.kind == CapturedInput::Kind::kButton) {
    swapped = BindButton(settings_, action, input.code);
  }
  KeepControls(before);
  if (!swapped) return std::nullopt;
  return static_cast<Control>(*swapped);
}

void SdlBackend::ResetBindings() {
  const Settings before = settings_;
  const Settings defaults = DefaultSettings(SdlInput::KeyFromName);
  settings_.keys = defaults.keys;
  settings_.buttons = defaults.buttons;
  KeepControls(before);
}

void SdlBackend::SetOptions(const PlayerOptions& options) {
  const Settings before = settings_;
  TakeOptions(options, settings_);
  KeepControls(before);
}

int SdlBackend::IsKeyDown(int key) {
  if (key == kKeyEscape) return input_.EscapeDown() ? 1 : 0;
  if (key == kKeyTab) return SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_TAB] != 0 ? 1 : 0;
  if (key == kKeyReplays) return input_.ReplaysDown() ? 1 : 0;
  if (key == kKeyControls) return input_.ControlsDown() ? 1 : 0;
  if (key == kKeyDelete) return input_.DeleteDown() ? 1 : 0;
  if (key == kKeyPractice) return input_.PracticeDown() ? 1 : 0;
  return 0;
}

int SdlBackend::TakePauseRequests() {
  const int requests = input_.TakePauseToggle() | (focusLost_ ? kPauseFocusLost : 0);
  focusLost_ = false;
  return requests;
}

void SdlBackend::ShowErrorMessage(const char* caption, const char* text) {
  const bool display = window_ != nullptr || std::getenv("DISPLAY") != nullptr ||
                       std::getenv("WAYLAND_DISPLAY") != nullptr;
  if (display && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) == 0) {
    return;
  }
  std::fprintf(stderr, "%s\n%s\n", caption, text);
}

int SdlBackend::NoWindow(const char* reason) {
  std::fprintf(stderr, "zandrelle: cannot open a window: %s\n", reason);
  return -1;
}

bool SdlBackend::ShowsWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const std::string name = driver;
  if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // one name, or several with commas
  return asked != nullptr &&
         ("," + std::string(asked) + ",").find("," + name + ",") != std::string::npos;
}

void SdlBackend::ReadSettings() {
  std::vector<std::string> problems;
  settingsText_ = ReadSettingsFile(kSettingsFile, problems, &settingsWhole_).value_or("");
  settings_ = ParseSettings(settingsText_, SdlInput::KeyFromName, problems);
  // ParseSettings lists the first problems and counts the rest.
  for (const std::string& problem : problems) {
    std::fprintf(stderr, "zandrelle: %s: %s\n", kSettingsFile, problem.c_str());
  }
  FollowControls();
  startSize_ = WindowedSize();
}

void SdlBackend::FollowControls() {
  input_.SetBindings(settings_.keys, settings_.buttons);
  pauseOnFocusLoss_ = settings_.pauseOnFocusLoss;
  pacer_.SetLateInput(settings_.inputLatency == InputLatency::kLow);
}

void SdlBackend::KeepControls(const Settings& before) {
  FollowControls();
  const auto name = [](int32_t key) { return std::string(SDL_GetKeyName(key)); };
  const auto was = ControlLines(before, name);
  std::vector<std::pair<std::string, std::string>> changed;
  for (const auto& line : ControlLines(settings_, name)) {
    if (std::find(was.begin(), was.end(), line) == was.end()) changed.push_back(line);
  }
  if (changed.empty()) return;
  const std::string text = UpdateSettingsText(settingsText_, changed);
  WriteSettingsFile(kSettingsFile, text, settingsWhole_);
  settingsText_ = text;
}

void SdlBackend::NoteWindowSize() {
  if (!windowed_ || (SDL_GetWindowFlags(window_) &
                     (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
    return;
  }
  WindowSize size;
  SDL_GetWindowSize(window_, &size.width, &size.height);
  if (size.width > 0 && size.height > 0) playerSize_ = size;
}

void SdlBackend::WriteSettings() {
  if (playerSize_.width == 0 || playerSize_ == startSize_) return;
  const char* key = SmallMode() ? "small_window_size" : "window_size";
  const std::string text =
      UpdateSettingsText(settingsText_, {{key, FormatWindowSize(playerSize_)}});
  // A failure is said on standard error by the writer; the window is closing.
  WriteSettingsFile(kSettingsFile, text, settingsWhole_);
  startSize_ = playerSize_;
  settingsText_ = text;
}

void SdlBackend::SaveScreenshot() {
  std::error_code error;
  std::filesystem::create_directories(kScreenshotFolder, error);
  // The safe writer shows a screenshot whole or not at all, and says a failure. A kept one is
  // named on standard output and, briefly, in the window (never in the picture it keeps).
  const std::string path = ScreenshotPath();
  if (!WritePng(path, FramePixels(), kScreenWidth, kScreenHeight).Kept()) return;
  std::printf("zandrelle: screenshot %s\n", path.c_str());
  std::fflush(stdout);
  ::ShowNotice("Screenshot saved: " + path);
}

void UseSdlBackend() {
  // Never destroyed: when the display goes away, Xlib ends the program from inside whatever call
  // found it gone, and a destructor run then would close the window through the dead connection
  // and wait for ever at full load. The game ends the backend itself (PlatformEnd).
  static SdlBackend* const backend = new SdlBackend;
  SetActiveBackend(backend);
}

}  // namespace platform
