// The window's backend as one object, shared by its files: sdl_backend.cpp starts and ends the
// devices, reads the events and keeps zandrelle.ini; sdl_window.cpp makes the window's renderer,
// presents the frame scaled into the window and follows full screen and the display. Internal to
// the window's backend.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/files/settings_file.h"
#include "platform/media/mixer_sounds.h"
#include "platform/platform.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/screen_fit.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/virtual_pad.h"

namespace platform {

class SdlBackend final : public Backend {
 public:
  int Init(const WindowSettings& settings) override;
  void End() override;
  // The turn begins here: with input_latency = low the pacer first sleeps until a margin before
  // the next present, so the events it reads are as fresh as the frame's work allows. The game's
  // idle work, if any, has the first part of that wait.
  int PumpMessages() override;
  void Present(const uint32_t* pixels) override;

  int ReadPad() override { return input_.Pad(); }
  std::string BoundKeyName(int binding) override { return input_.BoundKeyName(binding); }
  std::string BoundButtonName(int binding) override { return input_.BoundButtonName(binding); }
  bool ControllerUsedLast() override { return input_.ControllerUsedLast(); }
  int ReadMenuInput() override { return input_.MenuPad(); }

  // The controls screen: bindings and options act at once and are kept in zandrelle.ini.
  ControlBinding BindingOf(Control control) override;
  void BeginCapture() override { input_.BeginCapture(); }
  CapturedInput TakeCapture() override { return input_.TakeCapture(); }
  std::optional<Control> Bind(Control control, const CapturedInput& input) override;
  void ResetBindings() override;
  PlayerOptions Options() override { return OptionsOf(settings_); }
  void SetOptions(const PlayerOptions& options) override;
  std::string BoardUrl() override { return settings_.boardUrl; }
  int IsKeyDown(int key) override;
  // The time of the last present: the game sees one time per frame, as a replay records it.
  uint32_t NowMillis() override { return frameMillis_; }
  int TakePauseRequests() override;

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

  void ShowErrorMessage(const char* caption, const char* text) override;

 private:
  // Says on standard error why the game has no window, for the player who started it from a
  // terminal; the start-up then ends with its failure status.
  static int NoWindow(const char* reason);
  // False for SDL's drivers that draw into memory only, unless the player asked for one by name.
  static bool ShowsWindows();
  // The display's renderer with vsync: a GPU's where there is one.
  static SDL_Renderer* MakeVsyncRenderer(SDL_Window* window);
  static SDL_Renderer* MakeRenderer(SDL_Window* window);
  // True for an OpenGL renderer whose GL is a software rasteriser (Mesa's llvmpipe, softpipe or
  // swrast: a machine or virtual display without a GPU, Xvfb among them).
  static bool RastersOnTheProcessor(SDL_Renderer* renderer);

  // The window mode's own size: the screen's, or three quarters of it for window mode 8.
  WindowSize ModeSize() const;
  // Window mode 8 keeps its size apart from the others.
  bool SmallMode() const { return scale_ < 1.0; }
  WindowSize& RememberedSize() { return SmallMode() ? settings_.smallWindow : settings_.window; }
  // The size of the window when not in full screen: the player's, else the mode's own.
  WindowSize WindowedSize();

  // zandrelle.ini: what cannot be used is said once on standard error, and the game starts.
  void ReadSettings();
  // The bindings and options in force from settings_.
  void FollowControls();
  // The controls screen changed settings_ from `before`: they act now, and the lines that changed
  // are written into zandrelle.ini, every other line of the player's kept. A failure is said on
  // standard error by the writer; the changes still act for this run.
  void KeepControls(const Settings& before);
  // The player sized the window (not full screen, not maximised): kept for the next start.
  void NoteWindowSize();
  // Written only when the player's window size differs from the one the game started with.
  void WriteSettings();

  // scaling = sharp_fit: the frame drawn nearest-pixel at the smallest whole multiple that covers
  // the place it is shown at, to be scaled smoothly down into it: crisp pixels that fill the
  // height where no whole multiple fits (1280x800, 1366x768). Where the place is a whole multiple
  // or smaller than the frame, or the renderer draws into no texture, the frame itself.
  SDL_Texture* SharpUpscaled(const ScreenPlacement& place);
  // The refresh rate of the display the window is on; 0 when unknown.
  int DisplayRefresh() const;
  // The display the window is on changed: its rate paces now.
  void FollowDisplay();
  // Alt+Enter: window and full screen swapped for this run.
  void ToggleFullScreen();
  // The framebuffer still holds the frame last presented: events are handled before the game
  // clears it for the next frame.
  void SaveScreenshot();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;   // 640 x 480 XRGB, refilled at every present
  SDL_Texture* upscaled_ = nullptr;  // scaling = sharp_fit: the frame at a whole multiple
  int upscaledFactor_ = 0;           // of upscaled_
  bool windowed_ = true;             // as now shown; Alt+Enter changes it, not the saved mode
  double scale_ = 1.0;               // window size relative to the screen
  bool videoStarted_ = false;        // SDL's video part started
  bool controllers_ = false;         // SDL's controller part started
  bool quit_ = false;                // the window was closed or the system asked us to end
  Settings settings_;                // zandrelle.ini as read at start-up
  std::string settingsText_;         // its text, kept for rewriting it
  bool settingsWhole_ = true;        // it was read whole (or is missing): it may be rewritten
  WindowSize startSize_;             // the windowed size the game started with
  WindowSize playerSize_;            // the size the player last gave the window; 0 x 0: none
  bool focusLost_ = false;           // the window lost the focus since TakePauseRequests
  bool pauseOnFocusLoss_ = true;     // the player's setting
  uint32_t frameMillis_ = 0;         // SDL's tick count right after the last present
  int refreshHz_ = 0;                // of the window's display; 0 when unknown
  FramePacer pacer_;
  bool ownPacing_ = false;  // the pacer, not the display, paces presents (vsync off)
  SdlInput input_;
  VirtualPadHook testPad_;  // the window tests' controller; idle in the game
  MixerSounds sounds_;
};

}  // namespace platform
