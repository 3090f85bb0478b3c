// The state the platform's operations share, whichever backend runs: the one renderer, picture
// store and font store every backend draws with, the draw state in force, the debug text, the
// notice and the game's clock and input as replays serve them. Only the entry layer's own files
// (platform.cpp, platform_drawing.cpp) see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/media/font_store.h"
#include "platform/media/image_store.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"

namespace platform {

// Size of the stand-in picture a backend that reads no files hands out: the whole screen, so every
// cut the game makes from a loaded picture has the size it asked for.
constexpr int kStandInWidth = kScreenWidth;
constexpr int kStandInHeight = kScreenHeight;
constexpr int kDebugFontSize = 16;  // pixels
constexpr size_t kDebugTextLimit = 64 * 1024;  // characters kept; DebugPrint is for a few lines
constexpr uint32_t kNoticeMillis = 3000;       // how long a notice stays shown
constexpr size_t kNoticeLimit = 120;           // characters of a notice shown
constexpr int kNoticeFontSize = 16;            // pixels
// The notice's strip ends just above the help bar every screen keeps at its foot (24 pixels), so
// the keys stay readable while it shows.
constexpr int kNoticeStripBottom = 454;        // first row below the strip

struct SharedState {
  Renderer renderer{Renderer::Drawing::kBanded};
  ImageStore images;
  FontStore fonts;
  bool fontsStarted = false;
  int standIn = -1;       // handle of the stand-in picture, made on first need
  int fakeFonts = 0;      // font handles given out without fonts
  DrawState draw;
  std::string debugText;  // everything DebugPrint appended
  int debugFont = -1;
  WindowSettings settings;
  std::vector<uint32_t> keptFrame;  // KeepFrame's copy of the back buffer
  // The game's clock is the backend's clock less the time it was held.
  bool clockHeld = false;
  uint32_t clockHeldAt = 0;     // the game's time when the hold began
  uint32_t clockHeldTotal = 0;  // backend time spent held, all holds together
  bool skipPixelWork = false;  // SkipPixelWork: drawing and presenting move no pixels
  bool skipSoundWork = false;  // SkipSoundWork: no sound starts, stops or changes
  int framesPerPresent = 1;    // SetFramesPerPresent
  IdleWork idleWork;           // SetIdleWork
  uint32_t presentCalls = 0;   // PresentFrame calls, for framesPerPresent
  bool loadedSincePresent = false;  // a picture or sound was loaded since the last PresentFrame
  int lastPad = 0;             // what ReadPad last returned
  bool injecting = false;      // InjectInput in force
  int injectedPad = 0;
  uint32_t injectedMillis = 0;
  // ShowNotice: the text, when it was given (the backend's clock) and the picture it is drawn
  // over before a window shows it, made on first need.
  std::string notice;
  uint32_t noticeSince = 0;
  int noticeFont = -1;
  std::unique_ptr<Renderer> noticePicture;
};

SharedState& Shared();
// Files are decoded by the backend in force.
bool Decoding();
// Pixels are drawn: files were decoded and the pixel work is not skipped.
bool Drawing();
int Clamp255(int value);
// Starts the font store on first need; false when it cannot start.
bool StartFonts();
// A handle for the rectangle of a stand-in picture, for backends that read no files.
int StandInCut(int x, int y, int width, int height);

}  // namespace platform
