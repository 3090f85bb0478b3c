// Placeholder definitions until the real backends land; each is removed as it is implemented.
#include <cstdarg>

#include "platform/platform.h"
#include "platform/recording.h"

// Gives platform calls and RecordingSession fixed do-nothing bodies, so code that calls them links
// and runs without a window, sound or input. Window, drawing and text calls discard their
// arguments, and calls that would make a picture, font or sound handle return -1. PlatformInit
// still reports success with 0, so a caller cannot tell from it that nothing will appear.
// MakeColor is the exception: it computes a real result.
void SetWindowed(int) {}
void SetWindowScale(double) {}
void SetWindowTitle(const char*) {}
void SetScreenMode(int, int, int, int) {}
int PlatformInit() { return 0; }
int PlatformEnd() { return 0; }
void SelectBackBuffer(int) {}
int PumpMessages() { return 0; }
void ClearScreen() {}
void PresentFrame() {}
void SetArchiveKey(const char*) {}
int LoadImageFile(const char*, int) { return -1; }
int LoadImageCells(const char*, int, int, int, int, int, int*, int) { return -1; }
int CutSubImage(int, int, int, int, int) { return -1; }
void DrawImage(int, int, int, int) {}
void DrawImageRotated(int, int, double, double, int, int, int) {}
void DrawImageStretched(int, int, int, int, int, int) {}
void DrawImageQuad(float, float, float, float, float, float, float, float, int, int) {}
void FillBox(int, int, int, int, uint32_t, int) {}
uint32_t MakeColor(int r, int g, int b) {
  // Each channel keeps its low eight bits, so out-of-range values wrap instead of clamping: 256
  // becomes 0 and -1 becomes 255. Alpha is fixed at 255, so (255, 128, 0) gives 0xFFFF8000.
  return 0xFF000000u | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
void SetBlend(int, int) {}
void SetTint(int, int, int) {}
int MakeFont(const char*, int, int, int, int, int, int, int, int) { return -1; }
void DrawTextWithFont(int, int, const char*, uint32_t, int, uint32_t, int) {}
void DebugPrint(const char*, ...) {}
int LoadSoundFile(const char*, int, int) { return -1; }
int StartSound(int, int, int) { return 0; }
int StopSound(int) { return 0; }
int SetSoundVolume(int, int) { return 0; }
int ReadPad(int) { return 0; }
int IsKeyDown(int) { return 0; }
// Time stands still here, so a loop that waits for this value to advance would never end.
uint32_t NowMillis() { return 0; }
int RandomUpTo(int) { return 0; }
void SeedRandom(uint32_t) {}
void ShowErrorMessage(const char*, const char*) {}

namespace platform {
RecordingSession::RecordingSession(bool) {}
RecordingSession::~RecordingSession() = default;
std::vector<RecordedCall> RecordingSession::Calls(std::string_view) const { return {}; }
int RecordingSession::MakeImage(int, int) { return -1; }
std::array<int, 2> RecordingSession::ImageSize(int) const { return {0, 0}; }
// There is no frame behind this pointer, so a caller must check for null before reading pixels.
const uint32_t* RecordingSession::Pixels() const { return nullptr; }
}  // namespace platform
