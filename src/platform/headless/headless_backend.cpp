// The headless backend: no window and no audio device. Frames advance a virtual clock by
// 1000 / hz ms each, the pad is whatever the runner serves, and sound starts and stops are written
// to the sound log instead of being heard. Sound files are still loaded through SDL2_mixer (on its
// dummy driver) so a broken file fails exactly as in the game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/media/mixer_sounds.h"
#include "platform/platform.h"
#include "platform/files/png_file.h"
#include "platform/render/renderer.h"

namespace platform {
namespace {

constexpr int kLoopType = 3;

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(HeadlessConfig config) : config_(std::move(config)) {
    if (config_.hz <= 0) config_.hz = 60;
  }
  ~HeadlessBackend() override { CloseLog(); }

  int Init(const WindowSettings&) override {
    if (!config_.soundLogPath.empty() && log_ == nullptr) {
      log_ = std::fopen(config_.soundLogPath.c_str(), "w");
    }
    return 0;
  }
  void End() override {
    sounds_.Close();
    CloseLog();
  }
  int PumpMessages() override { return 0; }
  void Present(const uint32_t* pixels) override {
    if (pixels != nullptr) presented_.assign(pixels, pixels + size_t(kScreenWidth) * kScreenHeight);
    ++frames_;
  }

  int ReadPad() override { return config_.pad ? config_.pad() : 0; }
  int IsKeyDown(int key) override { return config_.keyDown ? config_.keyDown(key) : 0; }
  int ReadMenuInput() override { return ReadPad() | (config_.menuKeys ? config_.menuKeys() : 0); }
  int TakePauseRequests() override { return config_.pauseRequests ? config_.pauseRequests() : 0; }
  // frames * 1000 / hz, truncated: the mean period is exact over any run of frames.
  uint32_t NowMillis() override {
    return static_cast<uint32_t>(frames_ * 1000 / static_cast<uint64_t>(config_.hz));
  }

  int LoadSound(const char* path, int voices) override {
    if (!sounds_.Open(false)) return -1;
    const int handle = sounds_.Load(path, voices);
    if (handle >= 0) {
      if (volumes_.size() <= size_t(handle)) volumes_.resize(size_t(handle) + 1, 255);
      volumes_[size_t(handle)] = 255;
    }
    return handle;
  }
  void StartSound(int handle, int playType, int) override {
    if (Known(handle)) Log(handle, playType == kLoopType ? "loop" : "play");
  }
  void StopSound(int handle) override {
    if (Known(handle)) Log(handle, "stop");
  }
  void SetSoundVolume(int handle, int volume) override {
    if (Known(handle)) volumes_[size_t(handle)] = volume;
  }
  void ReleaseSounds() override {
    sounds_.Release();
    volumes_.clear();
  }

  void ShowErrorMessage(const char* caption, const char* text) override {
    std::fprintf(stderr, "%s\n%s\n", caption, text);
  }

  const std::vector<uint32_t>& Presented() const { return presented_; }

 private:
  bool Known(int handle) const { return handle >= 0 && size_t(handle) < volumes_.size(); }

  void Log(int handle, const char* op) {
    if (log_ == nullptr) return;
    const uint32_t frame = config_.frame ? config_.frame() : static_cast<uint32_t>(frames_);
    const int index = config_.soundIndex ? config_.soundIndex(handle) : handle;
    std::fprintf(log_, "%u %s %d %d\n", frame, op, index, volumes_[size_t(handle)]);
    std::fflush(log_);
  }

  void CloseLog() {
    if (log_ != nullptr) std::fclose(log_);
    log_ = nullptr;
  }

  HeadlessConfig config_;
  uint64_t frames_ = 0;              // PresentFrame calls so far
  std::vector<uint32_t> presented_;  // the framebuffer as last presented
  std::vector<int> volumes_;         // platform volume 0-255 last set, by sound handle
  std::FILE* log_ = nullptr;         // the sound log, when asked for
  MixerSounds sounds_;
};

std::unique_ptr<HeadlessBackend>& Headless() {
  static std::unique_ptr<HeadlessBackend> backend;
  return backend;
}

}  // namespace

void UseHeadlessBackend(HeadlessConfig config) {
  auto& backend = Headless();
  auto fresh = std::make_unique<HeadlessBackend>(std::move(config));
  SetActiveBackend(fresh.get());
  backend = std::move(fresh);
}

bool SavePresentedFrame(const char* path) {
  if (path == nullptr) return false;
  const auto& backend = Headless();
  const uint32_t* pixels = backend && !backend->Presented().empty() ? backend->Presented().data()
                                                                    : FramePixels();
  return WritePng(path, pixels, kScreenWidth, kScreenHeight).Kept();
}

}  // namespace platform
