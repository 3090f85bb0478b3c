// The platform's drawing operations: pictures loaded, cut and drawn in the blend and tint in
// force, and text in the game's fonts. All of it goes to the one shared renderer and stores
// (shared_state.h), so every backend shows the same pixels; the backend only notes each call.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/platform.h"
#include "platform/shared_state.h"

using platform::ActiveBackend;
using platform::Decoding;
using platform::Drawing;
using platform::Shared;

// ---- Pictures -----------------------------------------------------------------------------------

void SetArchiveKey(const char* /*key*/) {}

// A refused path returns -1 exactly as an unreadable file does, so a session can make chosen loads
// fail. The null test has to come first, because AllowLoad may build a string from the path.
int LoadImageFile(const char* path, int /*flags*/) {
  if (path == nullptr) return -1;
  auto& backend = ActiveBackend();
  if (!backend.AllowLoad("LoadImageFile", path)) return -1;
  if (!backend.DecodesFiles()) return platform::StandInCut(0, 0, platform::kStandInWidth,
                                                           platform::kStandInHeight);
  Shared().loadedSincePresent = true;
  return Shared().images.LoadFile(path);
}

int LoadImageCells(const char* path, int total, int columns, int rows, int cellWidth,
                   int cellHeight, int* handles, int /*flags*/) {
  if (path == nullptr) return -1;
  auto& backend = ActiveBackend();
  if (!backend.AllowLoad("LoadImageCells", path)) return -1;
  if (backend.DecodesFiles()) {
    Shared().loadedSincePresent = true;
    return Shared().images.LoadCells(path, total, columns, rows, cellWidth, cellHeight, handles);
  }
  // The store's own loader is bypassed on this path, so the grid is checked here. The sizes are
  // tested before the divisions, which therefore never divide by zero, and dividing the limit
  // avoids an overflow that columns * cellWidth could cause.
  if (handles == nullptr || total <= 0 || columns <= 0 || rows <= 0 || cellWidth <= 0 ||
      cellHeight <= 0 || columns > platform::kMaxPictureSide / cellWidth ||
      rows > platform::kMaxPictureSide / cellHeight) {
    return -1;
  }
  for (int i = 0; i < total; ++i) {
    // Column is i % columns and row is i / columns. With 5 columns of 32 x 48 cells, cell 7 is
    // column 2, row 1, so its cut starts at (64, 48).
    handles[i] = platform::StandInCut(i % columns * cellWidth, i / columns * cellHeight, cellWidth,
                                      cellHeight);
  }
  return 0;
}

// Goes straight to the image store without telling the backend, so a recording session gets
// neither a load nor a call from it.
int CutSubImage(int x, int y, int width, int height, int source) {
  return Shared().images.Cut(x, y, width, height, source);
}

// The call is noted before the Drawing() test, so it is recorded even when no pixels are wanted. A
// handle the store doesn't know draws nothing and reports nothing.
void DrawImage(int x, int y, int handle, int transparent) {
  ActiveBackend().Observe("DrawImage", handle, {double(x), double(y), double(transparent)});
  if (!Drawing()) return;
  if (const auto* view = Shared().images.Get(handle)) {
    Shared().renderer.DrawImage(x, y, *view, transparent);
  }
}

void DrawImageRotated(int cx, int cy, double scale, double angle, int handle, int transparent,
                      int mirror) {
  // ReplayDrawing reads these arguments by position and count, with scale at 2 and angle at 3.
  // Changing their order or number here needs the same change there.
  ActiveBackend().Observe("DrawImageRotated", handle,
                          {double(cx), double(cy), scale, angle, double(transparent),
                           double(mirror)});
  if (!Drawing()) return;
  if (const auto* view = Shared().images.Get(handle)) {
    Shared().renderer.DrawImageRotated(cx, cy, scale, angle, *view, transparent, mirror);
  }
}

void DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int transparent) {
  ActiveBackend().Observe("DrawImageStretched", handle,
                          {double(x1), double(y1), double(x2), double(y2), double(transparent)});
  if (!Drawing()) return;
  if (const auto* view = Shared().images.Get(handle)) {
    Shared().renderer.DrawImageStretched(x1, y1, x2, y2, *view, transparent);
  }
}

void DrawImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                   int handle, int transparent) {
  // The corners widen from float to double without loss, so ReplayDrawing gets the same floats
  // back when it narrows them.
  ActiveBackend().Observe("DrawImageQuad", handle,
                          {x1, y1, x2, y2, x3, y3, x4, y4, double(transparent)});
  if (!Drawing()) return;
  if (const auto* view = Shared().images.Get(handle)) {
    Shared().renderer.DrawImageQuad(x1, y1, x2, y2, x3, y3, x4, y4, *view, transparent);
  }
}

// No picture is involved, so the handle is -1. A 32-bit colour fits exactly in a double and
// survives the round trip through the recorded arguments.
void FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
  ActiveBackend().Observe("FillBox", -1, {double(x1), double(y1), double(x2), double(y2),
                                          double(colour), double(filled)});
  if (Drawing()) Shared().renderer.FillBox(x1, y1, x2, y2, colour, filled);
}

// The components wrap instead of clamping: 256 becomes 0 and -1 becomes 255. The top byte is fixed
// at 255, so (255, 128, 0) gives 0xFFFF8000.
uint32_t MakeColor(int r, int g, int b) {
  return 0xFF000000u | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}

// The mode is stored and passed on even while drawing is skipped, so the first picture drawn
// afterwards meets the right one. Observe comes before the store: the recorded SetBlend call has
// the new mode in its arguments but the previous one as its mode in force. A param of 300 is noted
// as 300 and stored as 255.
void SetBlend(BlendMode blendMode, int param) {
  const int mode = static_cast<int>(blendMode);
  ActiveBackend().Observe("SetBlend", -1, {double(mode), double(param)});
  auto& draw = Shared().draw;
  draw.blendMode = mode;
  draw.blendParam = platform::Clamp255(param);
  Shared().renderer.SetBlend(mode, param);
}

// Follows the same order as SetBlend: noted raw, stored clamped, then handed to the renderer
// whether or not drawing is skipped.
void SetTint(int r, int g, int b) {
  ActiveBackend().Observe("SetTint", -1, {double(r), double(g), double(b)});
  auto& draw = Shared().draw;
  draw.tint[0] = platform::Clamp255(r);
  draw.tint[1] = platform::Clamp255(g);
  draw.tint[2] = platform::Clamp255(b);
  Shared().renderer.SetTint(r, g, b);
}

// ---- Text ---------------------------------------------------------------------------------------

int MakeFont(const char* face, int size, int thickness, int type, int /*charSet*/, int edgeSize,
             int /*italic*/, int /*reserved1*/, int /*reserved2*/) {
  if (!Decoding()) return Shared().fakeFonts++;
  if (!platform::StartFonts()) return -1;
  return Shared().fonts.Make(face, size, thickness, type, edgeSize);
}

void DrawTextWithFont(int x, int y, const char* text, uint32_t colour, int font,
                      uint32_t edgeColour, int vertical) {
  // A null text is noted as an empty one, since a string_view must not be built from null. The
  // call is recorded even if it then draws nothing.
  ActiveBackend().Observe("DrawTextWithFont", font,
                          {double(x), double(y), double(colour), double(edgeColour),
                           double(vertical)},
                          text != nullptr ? text : "");
  if (text == nullptr || !Drawing() || !Shared().fontsStarted) return;
  Shared().fonts.Draw(Shared().renderer, x, y, text, colour, font, edgeColour);
}

void DebugPrint(const char* format, ...) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It uses a copy because vsnprintf consumes its argument list and
  // the second pass needs a fresh one. A negative result, a formatting error, leaves the text
  // empty.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    // One extra character makes room for the terminating zero that vsnprintf writes, and is cut
    // off again afterwards. For "Frame 42" the length is 8, the buffer 9, and the final text 8.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  ActiveBackend().Observe("DebugPrint", -1, {}, text);
  auto& debugText = Shared().debugText;
  // The text is added whole or not at all: one that would pass the limit is dropped, though the
  // backend has already noted it.
  if (debugText.size() + text.size() <= platform::kDebugTextLimit) debugText += text;
}

size_t DebugTextLength() { return Shared().debugText.size(); }
void TrimDebugText(size_t length) {
  // Only shortens. Without the test, resize would pad the text with zero characters up to a
  // greater length.
  if (length < Shared().debugText.size()) Shared().debugText.resize(length);
}
