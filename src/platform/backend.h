// The device side of the platform layer. platform.cpp keeps one shared renderer, picture store and
// font store, so every backend draws the same pixels; what differs between the SDL window, the
// headless runner and the tests' recording backend is behind this interface: window and
// presentation, events, input, clock, sound, and whether files are decoded at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// What the game asked for before PlatformInit.
struct WindowSettings {
  bool windowed = false;           // false: full screen
  double scale = 1.0;              // window size relative to the screen (0.75 for window mode 8)
  std::string title = "Zandrelle";
  int width = 640;                 // screen size in pixels
  int height = 480;
  int refreshHz = 60;              // the rate the game was written for; the display may differ
};

class Backend {
 public:
  virtual ~Backend() = default;

  // Window, presentation and events.
  virtual int Init(const WindowSettings& settings) = 0;  // 0, or -1 when the devices cannot start
  virtual void End() = 0;                                 // closes window and sound devices
  virtual int PumpMessages() = 0;                         // non-zero once asked to end
  // Shows the 640 x 480 ARGB frame (debug text already drawn on it) and paces to the display.
  // Null pixels: the pixel work is skipped; the present paces and counts, and shows nothing new.
  virtual void Present(const uint32_t* pixels) = 0;

  // Input and time.
  virtual int ReadPad() = 0;             // pad bits of platform.h
  virtual int IsKeyDown(int key) = 0;    // kKeyEscape or kKeyTab of platform.h
  // Stands still from one present to the next, so every call in a frame sees the same time.
  virtual uint32_t NowMillis() = 0;
  // kPauseToggle / kPauseFocusLost bits of platform.h since the last call.
  virtual int TakePauseRequests() { return 0; }
  // BoundKeyName of platform.h; today's keys unless the backend knows the player's.
  virtual std::string BoundKeyName(int binding);
  // The controls and options of platform.h. By default they are kept in memory from today's
  // defaults (SDL's key names), and a capture takes the first pad bit that goes down as today's
  // key for it (the headless runner's script drives the controls screen so).
  virtual bool ControllerUsedLast() { return false; }
  virtual std::string BoundButtonName(int binding);
  virtual int ReadMenuInput() { return ReadPad(); }
  virtual ControlBinding BindingOf(Control control);
  virtual void BeginCapture();
  virtual CapturedInput TakeCapture();
  virtual std::optional<Control> Bind(Control control, const CapturedInput& input);
  virtual void ResetBindings();
  virtual PlayerOptions Options();
  virtual void SetOptions(const PlayerOptions& options);
  // BoardUrl of platform.h: none unless the backend reads the player's settings.
  virtual std::string BoardUrl() { return {}; }

  // Sound. Handles are the backend's own; -1 is a failed load.
  virtual int LoadSound(const char* path, int voices) = 0;
  virtual void StartSound(int handle, int playType, int fromStart) = 0;
  virtual void StopSound(int handle) = 0;
  virtual void SetMusicPosition(int /*handle*/, uint32_t /*millis*/) {}
  virtual void SetSoundVolume(int handle, int volume) = 0;  // volume already clamped to 0-255
  virtual void ReleaseSounds() = 0;
  virtual void PauseSounds(bool /*paused*/) {}  // every effect and the music, where they are

  virtual void ShowErrorMessage(const char* caption, const char* text) = 0;
  // True when presented pictures reach a person: ShowNotice's notices are then drawn over them.
  virtual bool ShowsNotices() const { return false; }

  // Hooks for the recording backend; the devices ignore them.
  // False: pictures are handed out without reading files and nothing is rasterised.
  virtual bool DecodesFiles() const { return true; }
  // Called before every picture or sound load with e.g. "LoadImageFile"; false fails the load.
  virtual bool AllowLoad(std::string_view /*operation*/, const char* /*path*/) { return true; }
  // Called for every drawing and sound call with its numeric arguments (handle left out).
  virtual void Observe(std::string_view /*op*/, int /*handle*/,
                       std::initializer_list<double> /*args*/, std::string_view /*text*/ = {}) {}
};

// The backend that platform.h's operations forward to. A program installs one before its first
// call (the game the window's, sdl/sdl_backend.h; the runner the headless one); with none
// installed, the call says so on standard error and ends the program.
Backend& ActiveBackend();
// Installs a backend (not owned); null installs none. Returns the previous one.
Backend* SetActiveBackend(Backend* backend);

// Runs the game's idle work (SetIdleWork of platform.h), if it has any, until `until` at most: for
// a backend whose turn waits for the display.
void RunIdleWork(std::chrono::steady_clock::time_point until);
bool HasIdleWork();

// Blend mode, blend parameter and tint in force, as the last SetBlend and SetTint left them.
struct DrawState {
  int blendMode = 0;
  int blendParam = 0;
  int tint[3] = {255, 255, 255};
};
const DrawState& CurrentDrawState();

// Releases every picture, font and the debug text, and resets blend and tint: a fresh start for a
// new backend.
void ResetSharedState();
// The framebuffer as the renderer holds it (640 x 480 ARGB).
const uint32_t* FramePixels();
class ImageStore;
// The shared picture store behind every image handle.
ImageStore& SharedImages();

}  // namespace platform
