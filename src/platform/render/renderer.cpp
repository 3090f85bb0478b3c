// The software renderer's drawings kept as commands, and the helper threads that draw them. Every
// drawing reduces to rows: a row of premultiplied source pixels (read straight from the picture,
// walked through it by inverse mapping, or one colour) is blended into a row of the framebuffer by
// one of a few row kernels chosen once per drawing (a straight picture hands its whole block of
// rows to one call). The kernels are written for SSE2 (every x86-64 has it), four pixels at a
// time, with a scalar tail that gives the same results, and for AVX2 and AVX-512, eight and
// sixteen at a time, used where the processor has them; see blend_kernels.h.
// Each drawing is first turned into a command that can draw any run of its rows on its own, from
// the row numbers alone (renderer_boxes.cpp, renderer_mapped.cpp); drawn at once, a command draws
// all its rows, kept, it draws them band by band. A band draws its commands in the order they
// came, so each pixel sees the same blends in the same order either way.
#include "platform/render/renderer.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/render/blend_kernels.h"
#include "platform/render/renderer_local.h"
#include "platform/render/resident_pages.h"

namespace platform {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Drawings kept before they are made anyway (a frame of the game keeps a few thousand), and of
// them the stretched, turned and triangle ones of each kind.
constexpr size_t kMostKept = size_t(1) << 16;
constexpr size_t kMostParts = size_t(1) << 13;
// Of that room, what a busy frame fills (the heaviest keep about 7,000 drawings) is made resident
// when the renderer is made.
constexpr size_t kResidentKept = size_t(1) << 14;
constexpr size_t kResidentParts = size_t(1) << 11;
static_assert(kResidentKept <= kMostKept && kResidentParts <= kMostParts);
// Drawings kept before helper threads start on them: by then a frame has laid its background,
// which hides everything under it and so is best kept from helpers that would draw what it hides.
constexpr size_t kKeptBeforeSharing = 32;
// Drawings added to a band's list before the helpers are told of them.
constexpr size_t kPublishEvery = 16;
constexpr int kMostThreads = 8;

// Kept drawings ahead of the one drawn that are fetched to be read.
constexpr uint32_t kReadAhead = 4;

}  // namespace

Renderer::Places Renderer::Here() {
  static_assert(sizeof(Command) == 64);
  Places at{};
  at.pixels = pixels_.data();
  at.commands = commands_.data();
  at.stretches = stretches_.data();
  at.affines = affines_.data();
  at.triangles = triangles_.data();
  for (size_t band = 0; band < bands_.size(); ++band) at.bands[band] = bands_[band].data();
  return at;
}

// The threads besides the caller's that draw the kept commands, band by band. A round opens once a
// frame has kept a few drawings: from then on the helpers draw, each band in the order its commands
// came, whatever has been kept so far in the bottom bands, while the caller goes on with the game
// and keeps more. When the pixels are read, the caller closes the round: it draws what is left from
// the top down, beside the helpers working from the bottom up, and waits until they are out. A band
// is drawn by one thread at a time, so every pixel sees the same blends in the same order as when
// drawn at once; a helper that is slow to wake (on a busy machine) never holds up a frame, the
// caller then draws every band itself.
class Renderer::Workers {
 public:
  Workers(Renderer& renderer, int helpers)
      : renderer_(renderer), places_(renderer.Here()) {
    // A thread the system refuses (a limit on processes) leaves the drawing to those it gave.
    for (int i = 0; i < helpers; ++i) {
      try {
        threads_.emplace_back([this] { Serve(); });
      } catch (const std::system_error& error) {
        std::fprintf(stderr, "zandrelle: drawing on %d of %d threads: %s\n", i + 1, helpers + 1,
                     error.what());
        break;
      }
    }
    helpersBands_ = kBands - kBands / (Started() + 1);
  }
  // Helper threads running.
  int Started() const { return int(threads_.size()); }
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  bool Open() const { return open_; }
  // Lets the helpers start on the commands kept so far.
  void OpenRound() {
    PublishAll();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
      ++round_;
    }
    wake_.notify_all();
  }
  // The band's commands so far may be drawn (its list was added to by the caller).
  void Publish(int band) {
    progress_[size_t(band)].ready.store(uint32_t(renderer_.bands_[size_t(band)].size()),
                                        std::memory_order_release);
  }
  // Draws every command kept, on whichever thread takes each band first; returns once all are
  // drawn and no helper looks at the kept commands any more.
  void Finish() {
    if (open_) {
      PublishAll();
    } else {
      OpenRound();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closing_.store(true, std::memory_order_release);
    }
    wake_.notify_all();  // a helper resting between polls
    while (!AllDrawn()) {
      if (!DrawReady(false)) std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = false;
    left_.wait(lock, [this] { return inside_ == 0; });
    for (Progress& band : progress_) {
      band.ready.store(0, std::memory_order_relaxed);
      band.drawn.store(0, std::memory_order_relaxed);
    }
    closing_.store(false, std::memory_order_relaxed);
  }

 private:
  // One band's share of the round, on cache lines of its own: the caller writes `ready`, the
  // drawing threads `drawn` and `busy`.
  struct alignas(64) Progress {
    std::atomic<uint32_t> ready{0};              // the band's first commands that may be drawn
    alignas(64) std::atomic<uint32_t> drawn{0};  // the band's first commands drawn
    std::atomic<bool> busy{false};               // a thread draws the band now
  };

  void PublishAll() {
    for (int band = 0; band < kBands; ++band) Publish(band);
  }
  // Draws what is ready in every band no other thread is drawing; whether it drew anything. The
  // caller goes from the top band down and the helpers from the bottom up, so that each band is
  // mostly drawn by the same thread from frame to frame, its pixels in that processor's cache.
  // Only the first `scanned` bands in that order are looked at.
  bool DrawReady(bool fromBottom, int scanned = kBands) {
    bool drew = false;
    for (int k = 0; k < scanned; ++k) {
      const int band = fromBottom ? kBands - 1 - k : k;
      Progress& p = progress_[size_t(band)];
      if (p.drawn.load(std::memory_order_relaxed) >= p.ready.load(std::memory_order_relaxed) ||
          p.busy.exchange(true, std::memory_order_acquire)) {
        continue;
      }
      const uint32_t from = p.drawn.load(std::memory_order_relaxed);
      const uint32_t to = p.ready.load(std::memory_order_acquire);
      if (from < to) {
        DrawBand(places_, band, from, to);
        p.drawn.store(to, std::memory_order_release);
        drew = true;
      }
      p.busy.store(false, std::memory_order_release);
    }
    return drew;
  }
  bool AllDrawn() const {
    for (const Progress& p : progress_) {
      if (p.drawn.load(std::memory_order_acquire) < p.ready.load(std::memory_order_relaxed)) {
        return false;
      }
    }
    return true;
  }
  void Serve() {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_.load() || (open_ && round_ != seen); });
        if (stop_.load()) return;
        seen = round_;
        ++inside_;
      }
      DrawUntilClosed();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --inside_;
      }
      left_.notify_all();
    }
  }
  // A helper's round: draws whatever is ready until the caller closes the round. Until then it
  // keeps to the bottom bands, the share the caller leaves to the helpers when it draws at the
  // read: a band that both drew in one frame had its pixels carried from one processor's cache to
  // the other, and that cost more than the earlier start gained. While nothing comes it polls,
  // then rests a little between polls, so a frame spent on other work costs the helper's
  // processor little.
  void DrawUntilClosed() {
    constexpr int kPollsBeforeRest = 2000;
    constexpr auto kRest = std::chrono::microseconds(100);
    int idle = 0;
    for (;;) {
      const bool closing = closing_.load(std::memory_order_acquire);
      if (DrawReady(true, closing ? kBands : helpersBands_)) {
        idle = 0;
        continue;
      }
      if (closing || stop_.load(std::memory_order_relaxed)) return;
      if (++idle < kPollsBeforeRest) {
        std::this_thread::yield();
      } else {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, kRest, [this] { return closing_.load() || stop_.load(); });
      }
    }
  }

  Renderer& renderer_;
  alignas(64) const Places places_;  // the renderer's, fixed while helpers live
  int helpersBands_ = 0;             // the bottom bands the helpers draw before the read
  std::vector<std::thread> threads_;
  std::array<Progress, kBands> progress_;
  std::mutex mutex_;
  std::condition_variable wake_;      // helpers: a round opens, closes, or the workers stop
  std::condition_variable left_;      // the caller: a helper left its round
  std::atomic<bool> closing_{false};  // the round's last commands are kept: draw the rest
  std::atomic<bool> stop_{false};
  bool open_ = false;   // helpers may draw (set by the caller, under the mutex)
  uint64_t round_ = 0;  // rounds opened
  int inside_ = 0;      // helpers drawing in the round (under the mutex)
};

namespace {

// Processors this process may run on.
int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

}  // namespace

Renderer::Renderer(Drawing drawing, int threads)
    : pixels_(size_t(kScreenWidth) * kScreenHeight, kOpaqueBlack), drawing_(drawing) {
  if (drawing_ == Drawing::kBanded) {
    threads_ = std::clamp(threads > 0 ? threads : UsableProcessors(), 1, kMostThreads);
    bands_.resize(kBands);
    if (threads_ > 1) {
      // Lists that helpers read while the caller adds to them must never move.
      commands_.reserve(kMostKept);
      for (std::vector<uint32_t>& band : bands_) band.reserve(kMostKept);
      stretches_.reserve(kMostParts);
      affines_.reserve(kMostParts);
      triangles_.reserve(kMostParts);
      auto resident = [](const auto& list, size_t entries) {
        MakeResident(list.data(), entries * sizeof(list[0]));
      };
      resident(commands_, kResidentKept);
      for (const std::vector<uint32_t>& band : bands_) resident(band, kResidentKept);
      resident(stretches_, kResidentParts);
      resident(affines_, kResidentParts);
      resident(triangles_, kResidentParts);
    }
  }
}

Renderer::~Renderer() = default;

void Renderer::SetBlend(int mode, int param) {
  mode_ = mode >= 0 && mode <= 3 ? mode : 0;
  param_ = std::clamp(param, 0, 255);
}

void Renderer::SetTint(int r, int g, int b) {
  tint_[0] = std::clamp(r, 0, 255);
  tint_[1] = std::clamp(g, 0, 255);
  tint_[2] = std::clamp(b, 0, 255);
}

RowBlender Renderer::Blender(bool ignoreAlpha, bool srcOpaque) const {
  return MakeRowBlender(mode_, param_, tint_, ignoreAlpha, srcOpaque);
}

void Renderer::Submit(const Command& command, const std::shared_ptr<const Picture>& picture,
                      bool hidesAll) {
  const bool shared = workers_ && workers_->Open();
  if (hidesAll && drawing_ == Drawing::kBanded && !shared) {
    // Nothing kept so far can show through this one: it is never drawn. (Once helpers draw, they
    // may be drawing it: then it is drawn, and then hidden.)
    DropKept();
  }
  if (drawing_ == Drawing::kAtOnce) {
    Execute(Here(), command, command.top, command.bottom);
    stretches_.clear();
    affines_.clear();
    triangles_.clear();
    return;
  }
  if (command.top < command.bottom) {
    const uint32_t index = Append(commands_, command, threads_ > 1);
    for (int band = command.top / kBandRows; band <= (command.bottom - 1) / kBandRows; ++band) {
      std::vector<uint32_t>& list = bands_[size_t(band)];
      list.push_back(index);
      // Published a few at a time: each publishing takes the line the helpers poll away from
      // them.
      if (shared && list.size() % kPublishEvery == 0) workers_->Publish(band);
    }
    if (picture) Keep(picture);
  }
  // The lists are drawn before they outgrow the room kept for them.
  if (commands_.size() >= kMostKept || stretches_.size() >= kMostParts ||
      affines_.size() >= kMostParts || triangles_.size() >= kMostParts) {
    Flush();
  } else if (threads_ > 1 && !shared && commands_.size() >= kKeptBeforeSharing) {
    if (Workers* helpers = Helpers()) helpers->OpenRound();
  }
}

Renderer::Workers* Renderer::Helpers() {
  if (!workers_) {
    workers_ = std::make_unique<Workers>(*this, threads_ - 1);
    threads_ = 1 + workers_->Started();
    if (threads_ == 1) workers_.reset();  // none would start: the caller draws alone
  }
  return workers_.get();
}

void Renderer::Flush() {
  if (commands_.empty()) {
    // Nothing to draw, and no part of a drawing outlives its round.
    if (!stretches_.empty() || !affines_.empty() || !triangles_.empty()) DropKept();
    return;
  }
  if (threads_ > 1 && Helpers() != nullptr) {
    workers_->Finish();
  } else {
    const Places at = Here();
    for (int band = 0; band < kBands; ++band) {
      DrawBand(at, band, 0, uint32_t(bands_[size_t(band)].size()));
    }
  }
  DropKept();
}

void Renderer::DropKept() {
  commands_.clear();
  for (std::vector<uint32_t>& band : bands_) band.clear();
  stretches_.clear();
  affines_.clear();
  triangles_.clear();
  kept_.clear();
  recentKept_.fill(nullptr);
}

void Renderer::DrawBand(const Places& at, int band, uint32_t from, uint32_t to) {
  const int first = band * kBandRows, end = std::min(first + kBandRows, kScreenHeight);
  const uint32_t* const indices = at.bands[size_t(band)];
  for (uint32_t k = from; k < to; ++k) {
    // A command kept on another processor is fetched a few ahead, while this one is drawn.
    if (k + kReadAhead < to) __builtin_prefetch(at.commands + indices[k + kReadAhead]);
    const Command& command = at.commands[indices[k]];
    Execute(at, command, std::max<int>(first, command.top), std::min<int>(end, command.bottom));
  }
}

void Renderer::Keep(const std::shared_ptr<const Picture>& picture) {
  // Fibonacci hashing of the address into the table's slots.
  const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(picture.get())) * 0x9E3779B97F4A7C15u;
  const Picture*& recent = recentKept_[size_t(hash >> 58) % recentKept_.size()];
  if (recent == picture.get()) return;
  recent = picture.get();
  kept_.push_back(picture);
}

// ---- Drawing the rows of a command
// ---------------------------------------------------------------

void Renderer::Execute(const Places& at, const Command& command, int from, int to) {
  if (from >= to) return;
  switch (command.kind) {
    case Command::Kind::kFill: {
      const Command::Fill& fill = command.fill;
      uint32_t* dst = at.pixels + size_t(from) * kScreenWidth + size_t(command.left);
      for (int row = from; row < to; ++row, dst += kScreenWidth) {
        fill.kernel(dst, command.count, fill.colour);
      }
      return;
    }
    case Command::Kind::kImage: {
      // The whole block in one call: the kernel sets up its constants once and walks the rows
      // and runs itself.
      const Command::Image& image = command.image;
      const int skipped = from - command.top;
      ImageRows block;
      block.dst = at.pixels + size_t(from) * kScreenWidth + size_t(command.left);
      block.src = image.src + size_t(skipped) * size_t(image.stride);
      block.dstStride = kScreenWidth;
      block.srcStride = image.stride;
      block.rows = to - from;
      block.count = command.count;
      block.ranges = image.rows ? image.rows + skipped : nullptr;
      block.runs = image.runs;
      block.firstColumn = image.firstColumn;
      image.kernel(block, image.factors);
      return;
    }
    case Command::Kind::kStretch:
      DrawStretchRows(at.pixels, at.stretches[command.part], command, from, to);
      return;
    case Command::Kind::kAffine:
      DrawAffineRows(at.pixels, at.affines[command.part], from, to);
      return;
    case Command::Kind::kTriangle:
      DrawTriangleRows(at.pixels, at.triangles[command.part], from, to);
      return;
  }
}

}  // namespace platform
