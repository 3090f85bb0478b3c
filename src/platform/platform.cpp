// The platform operations the game calls, but for the drawing ones (platform_drawing.cpp): the
// backend installed, the state every backend shares (shared_state.h), the window and the frame,
// sound, input, time and chance, and what replays and verification need. Window, events, input,
// clock and sound go to the active backend; the frame is the one shared renderer's, so every
// backend shows the same pixels.
#include "platform/platform.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/media/font_store.h"
#include "platform/media/image_store.h"
#include "platform/random_source.h"
#include "platform/files/settings_file.h"
#include "platform/render/renderer.h"
#include "platform/render/resident_pages.h"
#include "platform/shared_state.h"

namespace platform {
namespace {

// Start-up decodes every picture through large buffers that live only for one picture (the file's
// bytes, the decoder's surface). By default the allocator maps each of them afresh and returns it
// when freed, so every picture pays again for faulting in fresh pages; kept in the heap instead,
// freed buffers serve the next picture. The heap that start-up fills is also advised to take 2 MB
// pages where the kernel has them: faulting in ~60 MB 4 KB at a time was most of the start-up.
void PrepareHeap() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  constexpr size_t kStartUpBytes = 56 << 20;
  constexpr uintptr_t kHugePage = 2 << 20;
  // A block the size of what start-up loads is taken from the heap (not mapped on its own, which
  // the threshold allows for the moment), advised and given back, so that the pictures are then
  // allocated from it. Only the allocator's marks at its two ends are written, so it becomes
  // resident only as the pictures fill it; the heap is never trimmed back below it.
  mallopt(M_MMAP_THRESHOLD, int(kStartUpBytes + kHugePage));
  mallopt(M_TRIM_THRESHOLD, int(4 * kStartUpBytes));
  if (void* block = std::malloc(kStartUpBytes)) {
    const uintptr_t from = (uintptr_t(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t to = (uintptr_t(block) + kStartUpBytes) & ~(kHugePage - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
  }
  // The game's pictures and their buffers (5.3 MB at most) come from the heap; anything larger is
  // mapped on its own and returned when freed.
  constexpr size_t kLargestPicture = 8 << 20;
  mallopt(M_MMAP_THRESHOLD, int(kLargestPicture));
}

// Play allocates from the top of the heap, past what loading left there. The first megabytes of
// it are made resident at the first frame shown after loading: a page first touched in play is
// zeroed by the system in that frame, 2 MB at once in the advised heap, which made the slowest
// frames of a first game (several milliseconds each on a virtual machine). The block is taken and
// given back, so play's allocations then find its pages ready.
void WarmPlayHeap() {
  constexpr size_t kPlayHeapBytes = 6 << 20;
  if (void* block = std::malloc(kPlayHeapBytes)) {
    MakeResident(block, kPlayHeapBytes);
    std::free(block);
  }
}

RandomSource& Chance() {
  static RandomSource source;
  return source;
}

Backend* activeBackend = nullptr;

// Draws the debug text at the top left, line by line, in no blend and no tint.
void DrawDebugText() {
  SharedState& s = Shared();
  if (s.debugText.empty() || !StartFonts()) return;
  if (s.debugFont < 0) s.debugFont = s.fonts.Make(nullptr, kDebugFontSize, 0, 3, 1);
  s.renderer.SetBlend(0, 0);
  s.renderer.SetTint(255, 255, 255);
  int y = 0;
  size_t start = 0;
  while (start <= s.debugText.size()) {
    size_t end = s.debugText.find('\n', start);
    if (end == std::string::npos) end = s.debugText.size();
    const std::string line = s.debugText.substr(start, end - start);
    if (!line.empty()) {
      s.fonts.Draw(s.renderer, 0, y, line.c_str(), 0xFFFFFFFFu, s.debugFont, 0xFF000000u);
    }
    y += kDebugFontSize + 2;
    start = end + 1;
  }
  s.renderer.SetBlend(s.draw.blendMode, s.draw.blendParam);
  s.renderer.SetTint(s.draw.tint[0], s.draw.tint[1], s.draw.tint[2]);
}

// The frame to present with the notice drawn over a copy of it; the frame itself when no notice is
// due. The framebuffer is never touched, so what the game drew stays as it drew it.
const uint32_t* WithNotice(Backend& backend, const uint32_t* pixels) {
  SharedState& s = Shared();
  if (s.notice.empty() || pixels == nullptr || !backend.ShowsNotices()) return pixels;
  if (backend.NowMillis() - s.noticeSince >= kNoticeMillis) {
    s.notice.clear();
    s.noticePicture.reset();
    return pixels;
  }
  if (!StartFonts()) return pixels;
  if (s.noticeFont < 0) s.noticeFont = s.fonts.Make(nullptr, kNoticeFontSize, 0, 3, 1);
  if (!s.noticePicture) s.noticePicture = std::make_unique<Renderer>();
  Renderer& picture = *s.noticePicture;
  const auto target = picture.Pixels();
  std::copy(pixels, pixels + target.size(), target.begin());
  const ImageView text = s.fonts.Render(s.notice.c_str(), 0xFFFFFFFFu, s.noticeFont, 0xFF000000u);
  if (!text.Empty()) {
    const int x = std::max(0, (kScreenWidth - text.width) / 2);
    const int y = kNoticeStripBottom - 4 - text.height;
    picture.SetBlend(1, 176);
    picture.SetTint(255, 255, 255);
    picture.FillBox(0, y - 4, kScreenWidth, y + text.height + 4, 0xFF000000u, 1);
    picture.SetBlend(0, 0);
    picture.DrawImage(x, y, text, 1);
  }
  return picture.Pixels().data();
}

}  // namespace

SharedState& Shared() {
  static SharedState state;
  return state;
}

bool Decoding() { return ActiveBackend().DecodesFiles(); }
bool Drawing() { return !Shared().skipPixelWork && Decoding(); }

int Clamp255(int value) { return std::clamp(value, 0, 255); }

bool StartFonts() {
  SharedState& s = Shared();
  if (!s.fontsStarted) s.fontsStarted = s.fonts.Init();
  return s.fontsStarted;
}

namespace {
int StandIn() {
  SharedState& s = Shared();
  if (s.standIn < 0) s.standIn = s.images.Create(kStandInWidth, kStandInHeight);
  return s.standIn;
}
}  // namespace

int StandInCut(int x, int y, int width, int height) {
  SharedState& s = Shared();
  if (x + width <= kStandInWidth && y + height <= kStandInHeight) {
    return s.images.Cut(x, y, width, height, StandIn());
  }
  const int source = s.images.Create(std::min(x + width, kMaxPictureSide),
                                     std::min(y + height, kMaxPictureSide));
  return s.images.Cut(x, y, width, height, source);
}

Backend* SetActiveBackend(Backend* backend) {
  Backend* previous = activeBackend;
  activeBackend = backend;
  return previous;
}

Backend& ActiveBackend() {
  if (activeBackend == nullptr) {
    std::fputs("zandrelle: no platform backend is installed: a program installs one (the window's, "
               "the headless or the recording one) before it calls the platform\n", stderr);
    std::abort();
  }
  return *activeBackend;
}

const DrawState& CurrentDrawState() { return Shared().draw; }

void ResetSharedState() {
  ResetMemoryControls();
  SharedState& s = Shared();
  s.images.Clear();
  s.standIn = -1;
  if (s.fontsStarted) s.fonts.Shutdown();
  s.fontsStarted = false;
  s.fakeFonts = 0;
  s.debugFont = -1;
  s.noticeFont = -1;
  s.debugText.clear();
  s.keptFrame.clear();
  s.clockHeld = false;
  s.clockHeldAt = 0;
  s.clockHeldTotal = 0;
  s.injecting = false;  // a replay's input ends with the backend it was served through
  s.lastPad = 0;
  s.draw = DrawState{};
  s.renderer.SetBlend(0, 0);
  s.renderer.SetTint(255, 255, 255);
  s.renderer.Clear();
}

const uint32_t* FramePixels() { return Shared().renderer.Pixels().data(); }

ImageStore& SharedImages() { return Shared().images; }

}  // namespace platform

using platform::ActiveBackend;
using platform::Decoding;
using platform::Drawing;
using platform::Shared;

// ---- Window and frame ---------------------------------------------------------------------------

void SetWindowed(int windowed) { Shared().settings.windowed = windowed != 0; }
void SetWindowScale(double scale) {
  if (scale > 0.05 && scale < 16) Shared().settings.scale = scale;
}
void SetWindowTitle(const char* title) { Shared().settings.title = title != nullptr ? title : ""; }
void SetScreenMode(int width, int height, int /*colourBits*/, int refreshHz) {
  auto& settings = Shared().settings;
  settings.width = width;
  settings.height = height;
  settings.refreshHz = refreshHz;
}

int PlatformInit() {
  if (ActiveBackend().Init(Shared().settings) != 0) return -1;
  platform::PrepareHeap();  // after the window and its renderer, so the pictures get the block
  return 0;
}

int PlatformEnd() {
  ActiveBackend().ReleaseSounds();
  platform::ResetSharedState();
  ActiveBackend().End();
  return 0;
}

void SelectBackBuffer(int /*buffer*/) {}

int PumpMessages() { return ActiveBackend().PumpMessages(); }

void ClearScreen() {
  ActiveBackend().Observe("ClearScreen", -1, {});
  if (Drawing()) Shared().renderer.Clear();
}

void PresentFrame() {
  auto& backend = ActiveBackend();
  backend.Observe("PresentFrame", -1, {});
  auto& s = Shared();
  if (s.loadedSincePresent) {
    s.loadedSincePresent = false;
    platform::WarmPlayHeap();
  }
  if (++s.presentCalls % uint32_t(s.framesPerPresent) != 0) return;
  if (Drawing()) platform::DrawDebugText();
  backend.Present(
      platform::WithNotice(backend, s.skipPixelWork ? nullptr : platform::FramePixels()));
}

void KeepFrame() {
  const auto pixels = Shared().renderer.Pixels();
  Shared().keptFrame.assign(pixels.begin(), pixels.end());
}

void DrawKeptFrame() {
  ActiveBackend().Observe("DrawKeptFrame", -1, {});
  const auto& kept = Shared().keptFrame;
  const auto pixels = Shared().renderer.Pixels();
  if (kept.size() == pixels.size()) std::copy(kept.begin(), kept.end(), pixels.begin());
}

// ---- Sound --------------------------------------------------------------------------------------

int LoadSoundFile(const char* path, int voices, int /*reserved*/) {
  if (path == nullptr) return -1;
  auto& backend = ActiveBackend();
  if (!backend.AllowLoad("LoadSoundFile", path)) return -1;
  Shared().loadedSincePresent = true;
  return backend.LoadSound(path, voices);
}

int StartSound(int handle, int playType, int fromStart) {
  if (Shared().skipSoundWork) return handle < 0 ? -1 : 0;
  ActiveBackend().Observe("StartSound", handle, {double(playType), double(fromStart)});
  if (handle < 0) return -1;
  ActiveBackend().StartSound(handle, playType, fromStart);
  return 0;
}

int StopSound(int handle) {
  if (Shared().skipSoundWork) return 0;
  ActiveBackend().Observe("StopSound", handle, {});
  if (handle < 0) return 0;
  ActiveBackend().StopSound(handle);
  return 0;
}

void SetMusicPosition(int handle, uint32_t millis) {
  if (Shared().skipSoundWork) return;
  ActiveBackend().Observe("SetMusicPosition", handle, {double(millis)});
  if (handle < 0) return;
  ActiveBackend().SetMusicPosition(handle, millis);
}

int SetSoundVolume(int volume, int handle) {
  if (Shared().skipSoundWork) return handle < 0 ? -1 : 0;
  ActiveBackend().Observe("SetSoundVolume", handle, {double(volume)});
  if (handle < 0) return -1;
  ActiveBackend().SetSoundVolume(handle, platform::Clamp255(volume));
  return 0;
}

void PauseSounds(int paused) {
  ActiveBackend().Observe("PauseSounds", -1, {double(paused)});
  ActiveBackend().PauseSounds(paused != 0);
}

// ---- Input, time and chance ---------------------------------------------------------------------

int ReadPad(int /*which*/) {
  auto& s = Shared();
  s.lastPad = s.injecting ? s.injectedPad : ActiveBackend().ReadPad() & 0xFFFF;
  return s.lastPad;
}
int IsKeyDown(int key) { return ActiveBackend().IsKeyDown(key); }
uint32_t NowMillis() {
  const auto& s = Shared();
  if (s.injecting) return s.injectedMillis;
  return s.clockHeld ? s.clockHeldAt : ActiveBackend().NowMillis() - s.clockHeldTotal;
}
void HoldClock(bool held) {
  auto& s = Shared();
  if (held == s.clockHeld) return;
  if (held) {
    s.clockHeldAt = NowMillis();
  } else {
    s.clockHeldTotal = ActiveBackend().NowMillis() - s.clockHeldAt;
  }
  s.clockHeld = held;
}
int TakePauseRequests() { return ActiveBackend().TakePauseRequests(); }
std::string BoundKeyName(int binding) { return ActiveBackend().BoundKeyName(binding); }
std::string BoardUrl() { return ActiveBackend().BoardUrl(); }

bool ControllerUsedLast() { return ActiveBackend().ControllerUsedLast(); }
std::string BoundButtonName(int binding) { return ActiveBackend().BoundButtonName(binding); }
int ReadMenuInput() {
  auto& s = Shared();
  if (s.injecting) return s.injectedPad;
  const int input = ActiveBackend().ReadMenuInput();
  s.lastPad = input & 0xFFFF;
  return input;
}
ControlBinding BindingOf(Control control) { return ActiveBackend().BindingOf(control); }
void BeginCapture() { ActiveBackend().BeginCapture(); }
CapturedInput TakeCapture() { return ActiveBackend().TakeCapture(); }
std::optional<Control> Bind(Control control, const CapturedInput& input) {
  return ActiveBackend().Bind(control, input);
}
void ResetBindings() { ActiveBackend().ResetBindings(); }
PlayerOptions CurrentOptions() { return ActiveBackend().Options(); }
void ChangeOptions(const PlayerOptions& options) { ActiveBackend().SetOptions(options); }

int RandomUpTo(int n) { return platform::Chance().UpTo(n); }
void SeedRandom(uint32_t seed) { platform::Chance().Seed(seed); }

// ---- Replays and verification ------------------------------------------------------------------

std::array<uint64_t, 4> RandomState() { return platform::Chance().State(); }
void RestoreRandomState(const std::array<uint64_t, 4>& state) { platform::Chance().Restore(state); }
int LastPadRead() { return Shared().lastPad; }

void InjectInput(int pad, uint32_t millis) {
  auto& s = Shared();
  s.injecting = true;
  s.injectedPad = pad & 0xFFFF;
  s.injectedMillis = millis;
}

void StopInjectingInput() { Shared().injecting = false; }

void ContinueClockFrom(uint32_t millis) {
  auto& s = Shared();
  s.injecting = false;
  if (s.clockHeld) {
    s.clockHeldAt = millis;
  } else {
    s.clockHeldTotal = ActiveBackend().NowMillis() - millis;
  }
}

int ReadDevicePad() { return ActiveBackend().ReadPad() & 0xFFFF; }

bool SkipPixelWork(bool skip) { return std::exchange(Shared().skipPixelWork, skip); }
bool PixelWorkSkipped() { return Shared().skipPixelWork; }
bool SkipSoundWork(bool skip) { return std::exchange(Shared().skipSoundWork, skip); }

void SetIdleWork(IdleWork work) { Shared().idleWork = std::move(work); }
bool platform::HasIdleWork() { return static_cast<bool>(Shared().idleWork); }
void platform::RunIdleWork(std::chrono::steady_clock::time_point until) {
  // A copy: the work may remove itself.
  if (IdleWork work = Shared().idleWork) work(until);
}

void SetFramesPerPresent(int n) {
  auto& s = Shared();
  if (std::max(1, n) == s.framesPerPresent) return;
  s.framesPerPresent = std::max(1, n);
  s.presentCalls = 0;
}

// ---- Failure report -----------------------------------------------------------------------------

void ShowNotice(std::string_view text) {
  auto& backend = ActiveBackend();
  backend.Observe("ShowNotice", -1, {}, text);
  auto& s = Shared();
  s.notice.assign(text.substr(0, platform::kNoticeLimit));
  for (char& c : s.notice) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  }
  s.noticeSince = backend.NowMillis();
}

void ShowErrorMessage(const char* caption, const char* text) {
  ActiveBackend().ShowErrorMessage(caption != nullptr ? caption : "",
                                   text != nullptr ? text : "");
}
