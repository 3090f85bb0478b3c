// The recording backend for tests: installed for the life of a RecordingSession, it records every
// drawing and sound call with the blend mode and tint in force, serves a scripted pad, key and
// clock, and hands out picture handles without decoding (or decodes real files when asked to).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

struct RecordedCall {
  std::string op;   // the platform operation's name, e.g. "DrawImage", "FillBox", "StartSound"
  int handle = -1;  // picture, sound or font handle the call names, or -1
  // Numeric arguments in the order the operation takes them, handle left out:
  //   DrawImage x y transparent | DrawImageRotated cx cy scale angle transparent mirror
  //   DrawImageStretched x1 y1 x2 y2 transparent | DrawImageQuad x1 y1 .. x4 y4 transparent
  //   FillBox x1 y1 x2 y2 colour filled | SetBlend mode param | SetTint r g b
  //   StartSound playType fromStart | StopSound | SetSoundVolume volume
  //   DrawTextWithFont x y colour edgeColour vertical (text in `text`)
  std::vector<double> args;
  std::string text;
  int blendMode = 0;  // blend in force when the call was made
  int blendParam = 0;
  std::array<int, 3> tint{255, 255, 255};
  uint32_t frame = 0;  // PresentFrame calls seen before this call
};

class RecordingSession {
 public:
  // Installs the recording backend; the previous backend comes back on destruction.
  explicit RecordingSession(bool decodeFiles = false);
  ~RecordingSession();
  RecordingSession(const RecordingSession&) = delete;
  RecordingSession& operator=(const RecordingSession&) = delete;

  std::vector<RecordedCall> calls;  // every recorded call, oldest first

  // Calls of one operation only.
  std::vector<RecordedCall> Calls(std::string_view op) const;
  void Clear() { calls.clear(); }

  // Input and clock served to the game.
  int pad = 0;
  bool escapeDown = false;
  bool replaysDown = false;  // R (kKeyReplays) held
  bool controlsDown = false;  // K (kKeyControls) held
  bool deleteDown = false;    // Delete (kKeyDelete) held
  bool tabDown = false;      // Tab (kKeyTab) held
  bool windowClosed = false;  // PumpMessages returns non-zero while set
  uint32_t millis = 0;        // NowMillis; PresentFrame adds millisPerFrame
  uint32_t millisPerFrame = 16;
  int pauseRequests = 0;  // served once by TakePauseRequests, then cleared
  // BoundKeyName by pad bit (or kPauseKeyBinding); a bit not named here has the key bound in
  // memory (today's, or what the controls screen bound).
  std::map<int, std::string> keyNames;
  bool controllerLast = false;  // ControllerUsedLast
  // ReadMenuInput: pad together with these (kMenuConfirm, kMenuBack, directions of menu keys).
  int menuKeys = 0;
  // What a capture takes, handed over once by TakeCapture; without it the capture takes the first
  // pad bit that goes down as today's key for it.
  std::optional<CapturedInput> capture;
  std::string boardUrl;  // BoardUrl: the score board of zandrelle.ini; empty: none

  // Paths whose loads fail (-1); every other load succeeds without touching the file unless the
  // session decodes files, in which case a missing or unreadable file fails as in the game.
  std::set<std::string> failingPaths;
  // Paths loaded, in order, with the operation: "LoadImageFile path", "LoadImageCells path",
  // "LoadSoundFile path".
  std::vector<std::string> loads;

  // A picture handle of the given size without any file, for tests that draw.
  int MakeImage(int width, int height);
  // Width and height of a picture handle (0, 0 for an unknown handle).
  std::array<int, 2> ImageSize(int handle) const;
  // The framebuffer the software renderer drew into, 640 x 480 ARGB, when decoding files.
  const uint32_t* Pixels() const;
};

class Renderer;
struct ImageView;

// Draws recorded calls again into a renderer: boxes, pictures (straight, turned, stretched, as
// quads) and ClearScreen, each in the blend and tint it was made with; text and every other call
// are left out. view gives the picture behind a recorded handle (nullptr: not drawn).
void ReplayDrawing(std::span<const RecordedCall> calls, Renderer& renderer,
                   const std::function<const ImageView*(int handle)>& view);

}  // namespace platform
