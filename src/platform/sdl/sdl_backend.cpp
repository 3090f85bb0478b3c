// The game's own backend: a resizable SDL2 window showing the 640 x 480 framebuffer through a
// streaming texture (drawn by GL, or by SDL's own renderer where the GL is a software one), scaled
// to the window's real pixels with black bars, by whole factors where they fit unless
// zandrelle.ini asks for a smooth fit, or for crisp pixels scaled smoothly to fill; vsync or our
// own frame limiter for pacing (each turn of the main loop sleeping first, so it reads input a
// margin before its present), keyboard and controllers, SDL2_mixer sound. Alt+Enter switches
// window and full screen for this run; F12 saves a screenshot. The window size the player gives,
// and the bindings and options of the controls screen, are kept in zandrelle.ini.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/media/mixer_sounds.h"
#include "platform/platform.h"
#include "platform/files/png_file.h"
#include "platform/render/renderer.h"
#include "platform/sdl/screen_fit.h"
#include "platform/sdl/sdl_input.h"
#include "platform/files/settings_file.h"
#include "platform/sdl/virtual_pad.h"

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
    std::string name = std::string("zandrelle-") + stamp + (n > 1 ? "-" + std::to_string(n) : "") +
                       ".png";
    const fs::path path = fs::path(kScreenshotFolder) / name;
    std::error_code error;
    if (!fs::exists(path, error)) return path.string();
  }
}

class SdlBackend final : public Backend {
 public:
  int Init(const WindowSettings& settings) override {
    if (window_ != nullptr) return 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return NoWindow(SDL_GetError());
    videoStarted_ = true;
    if (!ShowsWindows()) {
      // SDL falls back on a driver that shows nothing when it cannot reach the display (no X
      // server, or one that refused the connection): the game would run on where no one sees it.
      const std::string reason = std::string("no display to show it on (video driver ") +
                                 SDL_GetCurrentVideoDriver() + ")";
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
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (window_ != nullptr) renderer_ = MakeRenderer(window_);
    if (renderer_ != nullptr) {
      // The frame is opaque: its alpha byte is ignored, so the copy to the window blends
      // nothing (and is a plain copy where the window's pixels have this layout).
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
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

  void End() override {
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

  // The turn begins here: with input_latency = low the pacer first sleeps until a margin before
  // the next present, so the events read below are as fresh as the frame's work allows. The game's
  // idle work, if any, has the first part of that wait.
  int PumpMessages() override {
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

  void Present(const uint32_t* pixels) override {
    if (renderer_ == nullptr) return;
    if (pixels != nullptr) {
      SDL_UpdateTexture(texture_, nullptr, pixels, kScreenWidth * int(sizeof(uint32_t)));
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    ScreenPlacement place =
        FitScreen(width, height, kScreenWidth, kScreenHeight, settings_.scaling == Scaling::kSharp);
    // sharp_fit at a whole multiple is sharp.
    if (settings_.scaling == Scaling::kSharpFit && place.height % kScreenHeight == 0 &&
        place.width == kScreenWidth * (place.height / kScreenHeight)) {
      place.sharp = true;
    }
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_Texture* shown = texture_;
    if (settings_.scaling == Scaling::kSharpFit) shown = SharpUpscaled(place);
    SDL_SetTextureScaleMode(shown, place.sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown, nullptr, &target);
    pacer_.BeforePresent();
    SDL_RenderPresent(renderer_);
    pacer_.AfterPresent();
    if (pacer_.Pacing() != ownPacing_) {
      // Our limiter and a display's wait must not stack: vsync goes off while we pace.
      ownPacing_ = pacer_.Pacing();
      SDL_RenderSetVSync(renderer_, ownPacing_ ? 0 : 1);
    }
    frameMillis_ = SDL_GetTicks();
  }

  int ReadPad() override { return input_.Pad(); }
  std::string BoundKeyName(int binding) override { return input_.BoundKeyName(binding); }
  std::string BoundButtonName(int binding) override { return input_.BoundButtonName(binding); }
  bool ControllerUsedLast() override { return input_.ControllerUsedLast(); }
  int ReadMenuInput() override { return input_.MenuPad(); }

  // The controls screen: bindings and options act at once and are kept in zandrelle.ini.
  ControlBinding BindingOf(Control control) override {
    const auto i = static_cast<size_t>(control);
    ControlBinding binding;
    for (const int32_t key : settings_.keys[i]) binding.keys.emplace_back(SDL_GetKeyName(key));
    binding.button =
        input_.BoundButtonName(control == Control::kPause ? kPauseKeyBinding : kControlBits[i]);
    return binding;
  }
  void BeginCapture() override { input_.BeginCapture(); }
  CapturedInput TakeCapture() override { return input_.TakeCapture(); }
  std::optional<Control> Bind(Control control, const CapturedInput& input) override {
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
  void ResetBindings() override {
    const Settings before = settings_;
    const Settings defaults = DefaultSettings(SdlInput::KeyFromName);
    settings_.keys = defaults.keys;
    settings_.buttons = defaults.buttons;
    KeepControls(before);
  }
  PlayerOptions Options() override { return OptionsOf(settings_); }
  void SetOptions(const PlayerOptions& options) override {
    const Settings before = settings_;
    TakeOptions(options, settings_);
    KeepControls(before);
  }
  std::string BoardUrl() override { return settings_.boardUrl; }
  int IsKeyDown(int key) override {
    if (key == kKeyEscape) return input_.EscapeDown() ? 1 : 0;
    if (key == kKeyTab) return SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_TAB] != 0 ? 1 : 0;
    if (key == kKeyReplays) return input_.ReplaysDown() ? 1 : 0;
    if (key == kKeyControls) return input_.ControlsDown() ? 1 : 0;
    if (key == kKeyDelete) return input_.DeleteDown() ? 1 : 0;
    if (key == kKeyPractice) return input_.PracticeDown() ? 1 : 0;
    return 0;
  }
  // The time of the last present: the game sees one time per frame, as a replay records it.
  uint32_t NowMillis() override { return frameMillis_; }
  int TakePauseRequests() override {
    const int requests = input_.TakePauseToggle() | (focusLost_ ? kPauseFocusLost : 0);
    focusLost_ = false;
    return requests;
  }

  int LoadSound(const char* path, int voices) override {
    if (!sounds_.Open(true)) return -1;
    return sounds_.Load(path, voices);
  }
  void StartSound(int handle, int playType, int fromStart) override {
    sounds_.Start(handle, playType, fromStart);
  }
  void StopSound(int handle) override { sounds_.Stop(handle); }
  void SetMusicPosition(int handle, uint32_t millis) override {
    sounds_.SetMusicPosition(handle, millis);
  }
  void SetSoundVolume(int handle, int volume) override { sounds_.SetVolume(handle, volume); }
  void ReleaseSounds() override { sounds_.Release(); }
  void PauseSounds(bool paused) override { sounds_.Pause(paused); }

  bool ShowsNotices() const override { return true; }

  void ShowErrorMessage(const char* caption, const char* text) override {
    const bool display = window_ != nullptr || std::getenv("DISPLAY") != nullptr ||
                         std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (display && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) == 0) {
      return;
    }
    std::fprintf(stderr, "%s\n%s\n", caption, text);
  }

 private:
  // Says on standard error why the game has no window, for the player who started it from a
  // terminal; the start-up then ends with its failure status.
  static int NoWindow(const char* reason) {
    std::fprintf(stderr, "zandrelle: cannot open a window: %s\n", reason);
    return -1;
  }

  // False for SDL's drivers that draw into memory only, unless the player asked for one by name.
  static bool ShowsWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);  // one name, or several with commas
    return asked != nullptr &&
           ("," + std::string(asked) + ",").find("," + name + ",") != std::string::npos;
  }

  // The display's renderer with vsync: a GPU's where there is one.
  static SDL_Renderer* MakeVsyncRenderer(SDL_Window* window) {
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    return renderer;
  }

  static SDL_Renderer* MakeRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = MakeVsyncRenderer(window);
    if (renderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
        RastersOnTheProcessor(renderer)) {
      // Such a GL draws the frame on the processor and then hands the display a copy anyway,
      // milliseconds a frame that the key waits for. SDL's own renderer hands over the frame
      // itself (through shared memory where the display offers it), in a tenth of the time.
      // Where the video driver offers no window surface for it, the GL renderer is made again.
      SDL_DestroyRenderer(renderer);
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
      if (renderer != nullptr) return renderer;
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
      renderer = MakeVsyncRenderer(window);
    }
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer;
  }

  // True for an OpenGL renderer whose GL is a software rasteriser (Mesa's llvmpipe, softpipe or
  // swrast: a machine or virtual display without a GPU, Xvfb among them).
  static bool RastersOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::string_view(info.name).substr(0, 6) != "opengl" ||
        SDL_GL_GetCurrentContext() == nullptr) {
      return false;
    }
    const auto getString =
        reinterpret_cast<decltype(&glGetString)>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
    if (name == nullptr) return false;
    const std::string_view gl(reinterpret_cast<const char*>(name));
    for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
      if (gl.find(software) != std::string_view::npos) return true;
    }
    return false;
  }

  // The window mode's own size: the screen's, or three quarters of it for window mode 8.
  WindowSize ModeSize() const {
    return {std::max(1, int(std::lround(kScreenWidth * scale_))),
            std::max(1, int(std::lround(kScreenHeight * scale_)))};
  }
  // Window mode 8 keeps its size apart from the others.
  bool SmallMode() const { return scale_ < 1.0; }
  WindowSize& RememberedSize() { return SmallMode() ? settings_.smallWindow : settings_.window; }
  // The size of the window when not in full screen: the player's, else the mode's own.
  WindowSize WindowedSize() {
    const WindowSize remembered = RememberedSize();
    return remembered.width > 0 ? remembered : ModeSize();
  }

  // zandrelle.ini: what cannot be used is said once on standard error, and the game starts.
  void ReadSettings() {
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

  // The bindings and options in force from settings_.
  void FollowControls() {
    input_.SetBindings(settings_.keys, settings_.buttons);
    pauseOnFocusLoss_ = settings_.pauseOnFocusLoss;
    pacer_.SetLateInput(settings_.inputLatency == InputLatency::kLow);
  }

  // The controls screen changed settings_ from `before`: they act now, and the lines that changed
  // are written into zandrelle.ini, every other line of the player's kept. A failure is said on
  // standard error by the writer; the changes still act for this run.
  void KeepControls(const Settings& before) {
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

  // The player sized the window (not full screen, not maximised): kept for the next start.
  void NoteWindowSize() {
    if (!windowed_ || (SDL_GetWindowFlags(window_) &
                       (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
      return;
    }
    WindowSize size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    if (size.width > 0 && size.height > 0) playerSize_ = size;
  }

  // Written only when the player's window size differs from the one the game started with.
  void WriteSettings() {
    if (playerSize_.width == 0 || playerSize_ == startSize_) return;
    const char* key = SmallMode() ? "small_window_size" : "window_size";
    const std::string text =
        UpdateSettingsText(settingsText_, {{key, FormatWindowSize(playerSize_)}});
    // A failure is said on standard error by the writer; the window is closing.
    WriteSettingsFile(kSettingsFile, text, settingsWhole_);
    startSize_ = playerSize_;
    settingsText_ = text;
  }

  // scaling = sharp_fit: the frame drawn nearest-pixel at the smallest whole multiple that covers
  // the place it is shown at, to be scaled smoothly down into it: crisp pixels that fill the
  // height where no whole multiple fits (1280x800, 1366x768). Where the place is a whole multiple
  // or smaller than the frame, or the renderer draws into no texture, the frame itself.
  SDL_Texture* SharpUpscaled(const ScreenPlacement& place) {
    const int factor = (place.height + kScreenHeight - 1) / kScreenHeight;
    if (factor <= 1 || place.height == kScreenHeight * factor) return texture_;
    if (upscaled_ == nullptr || upscaledFactor_ != factor) {
      if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
      upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                    kScreenWidth * factor, kScreenHeight * factor);
      upscaledFactor_ = factor;
    }
    if (upscaled_ == nullptr || SDL_SetRenderTarget(renderer_, upscaled_) != 0) return texture_;
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return upscaled_;
  }

  // The refresh rate of the display the window is on; 0 when unknown.
  int DisplayRefresh() const {
    SDL_DisplayMode mode{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
  }

  void FollowDisplay() {
    const int hz = DisplayRefresh();
    if (hz == refreshHz_) return;
    refreshHz_ = hz;
    pacer_.SetRefreshRate(hz);
    ownPacing_ = false;
    SDL_RenderSetVSync(renderer_, 1);
  }

  void ToggleFullScreen() {
    windowed_ = !windowed_;
    SDL_SetWindowFullscreen(window_, windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (windowed_) {
      const WindowSize size = playerSize_.width > 0 ? playerSize_ : WindowedSize();
      SDL_SetWindowSize(window_, size.width, size.height);
    }
    SDL_ShowCursor(windowed_ ? SDL_ENABLE : SDL_DISABLE);
  }

  // The framebuffer still holds the frame last presented: events are handled before the game
  // clears it for the next frame.
  void SaveScreenshot() {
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

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;  // 640 x 480 XRGB, refilled at every present
  SDL_Texture* upscaled_ = nullptr;  // scaling = sharp_fit: the frame at a whole multiple
  int upscaledFactor_ = 0;           // of upscaled_
  bool windowed_ = true;            // as now shown; Alt+Enter changes it, not the saved mode
  double scale_ = 1.0;              // window size relative to the screen
  bool videoStarted_ = false;       // SDL's video part started
  bool controllers_ = false;        // SDL's controller part started
  bool quit_ = false;               // the window was closed or the system asked us to end
  Settings settings_;               // zandrelle.ini as read at start-up
  std::string settingsText_;        // its text, kept for rewriting it
  bool settingsWhole_ = true;       // it was read whole (or is missing): it may be rewritten
  WindowSize startSize_;            // the windowed size the game started with
  WindowSize playerSize_;           // the size the player last gave the window; 0 x 0: none
  bool focusLost_ = false;          // the window lost the focus since TakePauseRequests
  bool pauseOnFocusLoss_ = true;    // the player's setting
  uint32_t frameMillis_ = 0;        // SDL's tick count right after the last present
  int refreshHz_ = 0;               // of the window's display; 0 when unknown
  FramePacer pacer_;
  bool ownPacing_ = false;          // the pacer, not the display, paces presents (vsync off)
  SdlInput input_;
  VirtualPadHook testPad_;          // the window tests' controller; idle in the game
  MixerSounds sounds_;
};

}  // namespace

void UseSdlBackend() {
  // Never destroyed: when the display goes away, Xlib ends the program from inside whatever call
  // found it gone, and a destructor run then would close the window through the dead connection
  // and wait for ever at full load. The game ends the backend itself (PlatformEnd).
  static SdlBackend* const backend = new SdlBackend;
  SetActiveBackend(backend);
}

}  // namespace platform
