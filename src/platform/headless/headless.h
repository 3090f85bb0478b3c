// The headless backend: no window, no audio device, a virtual clock that advances 1000/hz ms at
// every PresentFrame, the pad served by the runner, and the same renderer and decoders as the game,
// so a headless run draws exactly the pixels a window would show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct HeadlessConfig {
  int hz = 60;                         // refresh rate of the virtual display
  std::function<int()> pad;            // pad state for ReadPad; null reads 0
  std::function<uint32_t()> frame;     // frame number written into the sound log
  std::function<int()> pauseRequests;  // TakePauseRequests; null requests nothing
  std::function<int(int key)> keyDown;  // IsKeyDown; null holds no key
  std::function<int()> menuKeys;        // ReadMenuInput's kMenuConfirm, kMenuBack; null: none
  std::string soundLogPath;            // "frame op index volume" lines; empty writes none
  // Maps a sound handle to the game's sound-bank index for the log (the game knows the bank).
  std::function<int(int handle)> soundIndex;
};

// Makes the headless backend the active one (before PlatformInit).
void UseHeadlessBackend(HeadlessConfig config);
// Writes the framebuffer as last presented to a PNG file; false on failure.
bool SavePresentedFrame(const char* path);

}  // namespace platform
