// The software renderer's drawing operations. Every drawing reduces to rows: a row of premultiplied
// source pixels (read straight from the picture, walked through it by inverse mapping, or one
// colour) is blended into a row of the framebuffer by one of a few row kernels chosen once per
// drawing (a straight picture hands its whole block of rows to one call). The kernels are written
// for SSE2 (every x86-64 has it), four pixels at a time, with a scalar tail that gives the same
// results, and for AVX2 and AVX-512, eight and sixteen at a time, used where the processor has
// them; see blend_kernels.h.
// Each drawing is first turned into a command that can draw any run of its rows on its own, from
// the row numbers alone; drawn at once, a command draws all its rows, kept, it draws them band by
// band. A band draws its commands in the order they came, so each pixel sees the same blends in
// the same order either way.
#include "platform/render/renderer.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/render/blend_kernels.h"
#include "platform/render/resident_pages.h"

namespace platform {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int64_t kFixedOne = 65536;  // 16.16 fixed point
// Rows of a band: 80 kB of framebuffer, which stays in the processor's second-level cache while
// every drawing that reaches the band is made.
constexpr int kBandRows = 32;
constexpr int kBands = (kScreenHeight + kBandRows - 1) / kBandRows;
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

// Kept drawings ahead of the last whose room is fetched, ready to write, when one is kept; and
// ahead of the one drawn that are fetched to be read.
constexpr size_t kWriteAhead = 4;
constexpr uint32_t kReadAhead = 4;

// Fetches the cache line at p ready to be written. The lines of the kept lists were read by a
// helper thread the frame before, so writing one at once would wait for the other processor
// to give it up; fetched a few drawings ahead, that wait passes while the game goes on. (On the
// rare x86-64 processors without the instruction, it does nothing.)
inline void PrefetchForWriting(const void* p) {
#if defined(__x86_64__)
  asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p, 1);
#endif
}

// Adds an entry to a kept list and returns its index. With `ahead`, the room of the entry
// kWriteAhead past it, if the list has that room already, is fetched ready to be written: every
// cache line it covers.
template <typename T>
uint32_t Append(std::vector<T>& list, const T& entry, bool ahead) {
  if (ahead && list.size() + kWriteAhead < list.capacity()) {
    const uintptr_t room = reinterpret_cast<uintptr_t>(list.data() + list.size() + kWriteAhead);
    for (uintptr_t line = room & ~uintptr_t(63); line < room + sizeof(T); line += 64) {
      PrefetchForWriting(reinterpret_cast<const void*>(line));
    }
  }
  list.push_back(entry);
  return uint32_t(list.size() - 1);
}

// Largest 64-bit-safe sum of two ints.
int64_t Wide(int v) { return int64_t(v); }

// floor and ceil of a value already clamped to a small range (std::floor and std::ceil are
// library calls on baseline x86-64).
int Floor(double x) {
  const int i = int(x);
  return i > x ? i - 1 : i;
}
int Ceil(double x) {
  const int i = int(x);
  return i < x ? i + 1 : i;
}

// First and one-past-last pixel columns whose centres x + 0.5 fall in [lo, hi), clamped to the
// screen. lo and hi may be infinite; NaN gives an empty range.
void CentreRange(double lo, double hi, int& first, int& end) {
  first = 0;
  end = 0;
  if (!(lo < hi)) return;
  lo = std::clamp(lo, -2.0, double(kScreenWidth) + 2.0);
  hi = std::clamp(hi, -2.0, double(kScreenWidth) + 2.0);
  first = std::max(0, Ceil(lo - 0.5));
  end = std::min(kScreenWidth, Ceil(hi - 0.5));
}

}  // namespace

// ---- Commands -----------------------------------------------------------------------------------

// A drawing that can draw any run of its rows [top, bottom). Boxes and straight pictures carry all
// they need; the rarer stretched, turned and triangle drawings keep theirs in a list of their own.
// Each fills one cache line of its own, so keeping one writes a single line and drawing it reads
// one.
struct alignas(64) Renderer::Command {
  enum class Kind : uint8_t { kFill, kImage, kStretch, kAffine, kTriangle };
  // A straight picture: its row drawn at row `top` starts at src, column `firstColumn` of the
  // picture, which lands on screen column `left`.
  struct Image {
    ImageKernel kernel;
    BlendFactors factors;
    const uint32_t* src;
    const RunRange* rows;  // the runs of the picture row drawn at `top`; null: whole rows
    const RowSpan* runs;   // the picture's runs
    int32_t stride;        // pixels from one picture row to the next
    int32_t firstColumn;
  };
  struct Fill {
    FillKernel kernel;
    FillColour colour;
  };

  Kind kind = Kind::kFill;
  int16_t top = 0, bottom = 0;  // rows reached
  int16_t left = 0, count = 0;  // boxes and straight pictures: the columns reached
  uint32_t part = 0;            // the others: the index in the list of their kind
  union {
    Image image;
    Fill fill;
  };

  Command() : fill{} {}
};

namespace {

// The rectangle of a picture that a stretched, turned or triangle drawing samples. It holds no
// share in the picture, as an ImageView does: the count of shares lies on the same cache line as
// the picture's own fields, which helper threads read while they draw, so counting a share there
// with every drawing would take that line from them. The renderer keeps the pictures of kept
// drawings alive instead.
struct PictureRect {
  explicit PictureRect(const ImageView& view)
      : source(view.source.get()), x(view.x), y(view.y), width(view.width), height(view.height) {}
  const Picture* source;
  int x, y, width, height;  // as the view's
};

}  // namespace

struct Renderer::Stretch {
  RowBlender blend;
  PictureRect view;
  int x1, y1, x2, y2;  // the box as given
  bool trim;           // rows blend only the samples that fall on visible pixels
};

struct Renderer::Affine {
  RowBlender blend;
  PictureRect view;
  double inverse[6];  // screen point to picture point
};

struct Renderer::Triangle {
  // An edge from its upper end (ax, ay) to its lower end, (dx, dy) away, which lies on row by.
  struct Edge {
    double ax, ay, by;
    double dx, dy;
  };
  RowBlender blend;
  PictureRect view;
  Edge edges[3];
  double uX, uY, u0, vX, vY, v0;  // screen point to picture point
};

// Where the framebuffer and the kept lists lie, as drawing kept commands reads them: for every
// command it draws. A helper thread keeps its own copy, on lines of its own. The renderer's members
// share their lines with the ends of the lists, which the caller writes with every drawing it
// keeps, and reading them there would take those lines back and forth between the processors.
// While helpers draw, the lists have their room reserved and never move, so the copy stays true.
struct Renderer::Places {
  uint32_t* pixels;
  const Command* commands;
  const Stretch* stretches;
  const Affine* affines;
  const Triangle* triangles;
  std::array<const uint32_t*, kBands> bands;  // per band, the commands reaching it
};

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

// ---- Boxes --------------------------------------------------------------------------------------

void Renderer::FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom,
                        const FillBlender& fill) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, kScreenWidth);
  bottom = std::min<int64_t>(bottom, kScreenHeight);
  if (left >= right || top >= bottom) return;
  Command c;
  c.kind = Command::Kind::kFill;
  c.top = int16_t(top);
  c.bottom = int16_t(bottom);
  c.left = int16_t(left);
  c.count = int16_t(right - left);
  c.fill = Command::Fill{fill.kernel, fill.colour};
  Submit(c, nullptr,
         fill.replaces && c.left == 0 && c.count == kScreenWidth && c.top == 0 &&
             c.bottom == kScreenHeight);
}

void Renderer::Clear() {
  FillRect(0, 0, kScreenWidth, kScreenHeight, MakeFillBlender(0, 0, {255, 255, 255}, 0));
}

void Renderer::FillBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
  const FillBlender fill = MakeFillBlender(mode_, param_, tint_, colour);
  if (!fill.kernel) return;
  int64_t left = std::min(Wide(x1), Wide(x2)), right = std::max(Wide(x1), Wide(x2));
  int64_t top = std::min(Wide(y1), Wide(y2)), bottom = std::max(Wide(y1), Wide(y2));
  if (left == right || top == bottom) return;
  if (filled || right - left <= 2 || bottom - top <= 2) {
    FillRect(left, top, right, bottom, fill);
    return;
  }
  // The outline as four rectangles that never overlap, so blending touches each pixel once.
  FillRect(left, top, right, top + 1, fill);
  FillRect(left, bottom - 1, right, bottom, fill);
  FillRect(left, top + 1, left + 1, bottom - 1, fill);
  FillRect(right - 1, top + 1, right, bottom - 1, fill);
}

// ---- Pictures without transformation
// -------------------------------------------------------------

void Renderer::DrawImage(int x, int y, const ImageView& view, int transparent) {
  if (view.Empty()) return;
  const int64_t left = std::max<int64_t>(x, 0);
  const int64_t top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(Wide(x) + view.width, kScreenWidth);
  const int64_t bottom = std::min<int64_t>(Wide(y) + view.height, kScreenHeight);
  if (left >= right || top >= bottom) return;
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  const Picture& picture = *view.source;
  const int firstColumn = view.x + int(left - x);  // picture column drawn at screen column left
  const size_t firstRow = size_t(view.y + (top - y));
  Command c;
  c.kind = Command::Kind::kImage;
  c.top = int16_t(top);
  c.bottom = int16_t(bottom);
  c.left = int16_t(left);
  c.count = int16_t(right - left);
  // Without transparency, or without runs, every row is drawn whole; otherwise each row blends
  // only where the drawn columns meet the row's runs of visible pixels: the pixels left out are
  // fully transparent and would change nothing.
  const RunRange* rows = nullptr;
  if (transparent != 0 && picture.rowRuns.size() == size_t(picture.height)) {
    rows = picture.rowRuns.data() + firstRow;
  }
  const bool whole = rows == nullptr;
  c.image =
      Command::Image{blend.image,
                     blend.factors,
                     picture.pixels.data() + firstRow * size_t(picture.width) + size_t(firstColumn),
                     rows,
                     picture.runs.data(),
                     int32_t(picture.width),
                     int32_t(firstColumn)};
  Submit(c, view.source,
         whole && blend.replaces && c.left == 0 && c.count == kScreenWidth && c.top == 0 &&
             c.bottom == kScreenHeight);
}

void Renderer::Keep(const std::shared_ptr<const Picture>& picture) {
  // Fibonacci hashing of the address into the table's slots.
  const uint64_t hash = uint64_t(reinterpret_cast<uintptr_t>(picture.get())) * 0x9E3779B97F4A7C15u;
  const Picture*& recent = recentKept_[size_t(hash >> 58) % recentKept_.size()];
  if (recent == picture.get()) return;
  recent = picture.get();
  kept_.push_back(picture);
}

// ---- Pictures by inverse mapping
// -----------------------------------------------------------------

// Steps of a texture coordinate per screen pixel, 16.16 fixed point; 0 for a step too large to
// matter (such a drawing shows one sample per row at most).
static int64_t FixedStep(double step) {
  if (!(std::fabs(step) < 1e9)) return 0;
  return std::llround(step * double(kFixedOne));
}

namespace {

// Samples screen rows of one drawing by inverse mapping into its view and blends them in.
class RowSampler {
 public:
  // (du, dv): view pixels per screen pixel along a row, 16.16 fixed point.
  RowSampler(const PictureRect& view, const RowBlender& blend, int64_t du, int64_t dv)
      : width_(uint64_t(view.width) << 16),
        height_(uint64_t(view.height) << 16),
        du_(du),
        dv_(dv),
        kernel_(blend.walk),
        factors_(blend.factors) {
    walk_.pitch = int32_t(view.source->width);
    walk_.base = view.source->pixels.data() + size_t(view.y) * size_t(walk_.pitch) + size_t(view.x);
  }

  // Samples the pixels first..end-1 of a screen row: the first pixel centre maps to (u, v) in
  // view pixels and each further pixel adds (du, dv). The row's ends are trimmed where a sample
  // would leave the view; the samples in between lie between the ends, so no read leaves it.
  void Row(uint32_t* row, int first, int end, double u, double v) {
    if (first >= end || !(std::fabs(u) < 1e9) || !(std::fabs(v) < 1e9)) return;
    // Truncation instead of floor only moves a sample that is about to be trimmed anyway.
    const int64_t fu = int64_t(u * double(kFixedOne)) - (u < 0.0);
    const int64_t fv = int64_t(v * double(kFixedOne)) - (v < 0.0);
    // Inside the view: 0 <= coordinate < size, as one unsigned comparison each.
    auto inside = [&](int i) {
      return uint64_t(fu + i * du_) < width_ && uint64_t(fv + i * dv_) < height_;
    };
    int start = 0, count = end - first;
    while (start < count && !inside(start)) ++start;
    while (count > start && !inside(count - 1)) --count;
    if (start >= count) return;
    // Every sample now lies inside the view, so the walk fits 32 bits: coordinates below 2^28,
    // and a step below that too whenever there are two samples or more.
    const int n = count - start;
    walk_.u = int32_t(fu + start * du_);
    walk_.v = int32_t(fv + start * dv_);
    walk_.du = n > 1 ? int32_t(du_) : 0;
    walk_.dv = n > 1 ? int32_t(dv_) : 0;
    kernel_(row + first + start, walk_, n, factors_);
  }

 private:
  uint64_t width_, height_;  // view size, 16.16
  int64_t du_, dv_;          // 16.16 view pixels per screen pixel
  WalkKernel kernel_;
  BlendFactors factors_;
  TextureWalk walk_;  // base and pitch fixed, the rest set per row
};

}  // namespace

// The centres xc of a row where 0 <= slope * xc + offset < limit narrow [lo, hi), given
// reciprocal = 1 / slope, or 0 where the slope is too small to divide by.
static void NarrowTo(double reciprocal, double offset, double limit, double& lo, double& hi) {
  if (reciprocal == 0.0) {
    if (!(offset >= 0.0 && offset < limit)) hi = lo;  // the whole row misses the picture
    return;
  }
  double a = -offset * reciprocal;
  double b = (limit - offset) * reciprocal;
  if (a > b) std::swap(a, b);
  lo = std::max(lo, a);
  hi = std::min(hi, b);
}

static double Reciprocal(double slope) { return std::fabs(slope) < 1e-12 ? 0.0 : 1.0 / slope; }

void Renderer::DrawAffine(const double inverse[6], double top, double bottom, const ImageView& view,
                          int transparent) {
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  int firstRow = 0, endRow = kScreenHeight;
  if (std::isfinite(top) && std::isfinite(bottom)) {
    top = std::clamp(top, -1.0, double(kScreenHeight) + 1.0);
    bottom = std::clamp(bottom, -1.0, double(kScreenHeight) + 1.0);
    firstRow = std::max(0, int(std::floor(top)));
    endRow = std::min(kScreenHeight, int(std::ceil(bottom)));
  }
  // A picture that reaches no row of the screen keeps nothing, as a triangle's does.
  if (firstRow >= endRow) return;
  Affine affine{blend, PictureRect(view), {}};
  std::copy(inverse, inverse + 6, affine.inverse);
  Command c;
  c.kind = Command::Kind::kAffine;
  c.top = int16_t(firstRow);
  c.bottom = int16_t(endRow);
  c.part = Append(affines_, affine, threads_ > 1);
  Submit(c, view.source);
}

void Renderer::DrawImageRotated(int cx, int cy, double scale, double angle, const ImageView& view,
                                int transparent, int mirror) {
  if (view.Empty() || !std::isfinite(scale) || !std::isfinite(angle)) return;
  if (!(std::fabs(scale) > 1e-6)) return;
  const double c = std::cos(angle), s = std::sin(angle);
  const double flip = mirror ? -1.0 : 1.0;
  const double halfW = view.width * 0.5, halfH = view.height * 0.5;
  // Screen point p -> picture point: turn p - centre back by -angle, undo the scale.
  const double inverse[6] = {
      flip * c / scale, flip * s / scale, halfW - flip * (c * cx + s * cy) / scale,
      -s / scale,       c / scale,        halfH - (-s * cx + c * cy) / scale};
  // Rows reached: the turned corners' vertical extent.
  const double extent = (std::fabs(s) * halfW + std::fabs(c) * halfH) * std::fabs(scale);
  DrawAffine(inverse, cy - extent - 1.0, cy + extent + 1.0, view, transparent);
}

void Renderer::DrawImageStretched(int x1, int y1, int x2, int y2, const ImageView& view,
                                  int transparent) {
  if (view.Empty() || x1 == x2 || y1 == y2) return;
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  // Pixel centres inside the box, clipped.
  const int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  const int64_t right = std::min<int64_t>(std::max(x1, x2), kScreenWidth);
  const int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  const int64_t bottom = std::min<int64_t>(std::max(y1, y2), kScreenHeight);
  if (left >= right || top >= bottom) return;
  const bool trim = transparent != 0 && view.source->spans.size() == size_t(view.source->height);
  Command c;
  c.kind = Command::Kind::kStretch;
  c.top = int16_t(top);
  c.bottom = int16_t(bottom);
  c.left = int16_t(left);
  c.count = int16_t(right - left);
  c.part =
      Append(stretches_, Stretch{blend, PictureRect(view), x1, y1, x2, y2, trim}, threads_ > 1);
  Submit(c, view.source);
}

// ---- Quads as two triangles
// ----------------------------------------------------------------------

void Renderer::DrawTriangle(const double* screen, const double* texture, const ImageView& view,
                            const RowBlender& blend) {
  // Affine map from the screen to the picture, solved from the three corner pairs.
  const double e1x = screen[2] - screen[0], e1y = screen[3] - screen[1];
  const double e2x = screen[4] - screen[0], e2y = screen[5] - screen[1];
  const double det = e1x * e2y - e1y * e2x;
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return;  // no area
  const double f1u = texture[2] - texture[0], f1v = texture[3] - texture[1];
  const double f2u = texture[4] - texture[0], f2v = texture[5] - texture[1];
  // alpha = (dx * e2y - dy * e2x) / det, beta = (dy * e1x - dx * e1y) / det, d = p - P0.
  const double ax = e2y / det, ay = -e2x / det, bx = -e1y / det, by = e1x / det;
  Triangle t{blend, PictureRect(view), {}, 0, 0, 0, 0, 0, 0};
  t.uX = ax * f1u + bx * f2u;
  t.uY = ay * f1u + by * f2u;
  t.vX = ax * f1v + bx * f2v;
  t.vY = ay * f1v + by * f2v;
  t.u0 = texture[0] - t.uX * screen[0] - t.uY * screen[1];
  t.v0 = texture[1] - t.vX * screen[0] - t.vY * screen[1];

  // Edges with their upper end first (ties: left end first), so an edge two triangles share is
  // crossed at the same x by both, and the half-open spans meet without gap or overlap.
  for (int k = 0; k < 3; ++k) {
    const double* p = screen + 2 * k;
    const double* q = screen + 2 * ((k + 1) % 3);
    const bool pFirst = p[1] < q[1] || (p[1] == q[1] && p[0] <= q[0]);
    const double* a = pFirst ? p : q;
    const double* b = pFirst ? q : p;
    t.edges[k] = Triangle::Edge{a[0], a[1], b[1], b[0] - a[0], b[1] - a[1]};
  }
  const double top = std::min({screen[1], screen[3], screen[5]});
  const double bottom = std::max({screen[1], screen[3], screen[5]});
  const int firstRow = std::max(0, int(std::floor(std::clamp(top, -1.0, 481.0))));
  const int endRow = std::min(kScreenHeight, int(std::ceil(std::clamp(bottom, -1.0, 481.0))));
  if (firstRow >= endRow) return;
  Command c;
  c.kind = Command::Kind::kTriangle;
  c.top = int16_t(firstRow);
  c.bottom = int16_t(endRow);
  c.part = Append(triangles_, t, threads_ > 1);
  Submit(c, view.source);
}

void Renderer::DrawImageQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                             float y4, const ImageView& view, int transparent) {
  if (view.Empty()) return;
  const double corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  for (double c : corners) {
    if (!std::isfinite(c)) return;
  }
  const RowBlender blend = Blender(transparent == 0, view.source->opaque);
  if (!blend.kernel) return;
  const double w = view.width, h = view.height;
  const double tl[2] = {0, 0}, tr[2] = {w, 0}, br[2] = {w, h}, bl[2] = {0, h};
  const double first[6] = {corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]};
  const double firstTex[6] = {tl[0], tl[1], tr[0], tr[1], br[0], br[1]};
  const double second[6] = {corners[0], corners[1], corners[4], corners[5], corners[6], corners[7]};
  const double secondTex[6] = {tl[0], tl[1], br[0], br[1], bl[0], bl[1]};
  DrawTriangle(first, firstTex, view, blend);
  DrawTriangle(second, secondTex, view, blend);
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

void Renderer::DrawStretchRows(uint32_t* pixels, const Stretch& s, const Command& command, int from,
                               int to) {
  const PictureRect& view = s.view;
  const int left = command.left, count = command.count;
  // Each pixel centre maps to the view column or row it falls on, mirrored when the corners run
  // right to left or bottom to top.
  const double sx = double(view.width) / (double(s.x2) - double(s.x1));
  const double sy = double(view.height) / (double(s.y2) - double(s.y1));
  auto texel = [](double t, int size) { return Floor(std::clamp(t, 0.0, size - 1.0)); };
  int columns[kScreenWidth];
  for (int i = 0; i < count; ++i) {
    columns[i] = texel((double(left + i) + 0.5 - s.x1) * sx, view.width);
  }
  alignas(16) uint32_t samples[kScreenWidth];
  const size_t stride = size_t(view.source->width);
  // With transparency on, a row blends only the run of samples from the first to the last that
  // falls on the row's visible pixels (columns run one way, so the rest are all transparent).
  const std::vector<RowSpan>& spans = view.source->spans;
  int sampledRow = -1;         // view row whose samples the buffer holds
  int first = 0, end = count;  // the samples of that row to blend
  for (int y = from; y < to; ++y) {
    const int sourceRow = texel((double(y) + 0.5 - s.y1) * sy, view.height);
    if (sourceRow != sampledRow) {
      const uint32_t* line =
          view.source->pixels.data() + size_t(view.y + sourceRow) * stride + size_t(view.x);
      first = 0;
      end = count;
      if (s.trim) {
        const RowSpan& span = spans[size_t(view.y + sourceRow)];
        auto visible = [&](int i) {
          const int column = view.x + columns[i];
          return column >= span.first && column < span.end;
        };
        while (first < end && !visible(first)) ++first;
        while (end > first && !visible(end - 1)) --end;
      }
      for (int i = first; i < end; ++i) samples[i] = line[columns[i]];
      sampledRow = sourceRow;
    }
    if (first < end) {
      s.blend.kernel(pixels + size_t(y) * kScreenWidth + size_t(left + first), samples + first,
                     end - first, s.blend.factors);
    }
  }
}

void Renderer::DrawAffineRows(uint32_t* pixels, const Affine& a, int from, int to) {
  const double* inverse = a.inverse;
  const double uReciprocal = Reciprocal(inverse[0]), vReciprocal = Reciprocal(inverse[3]);
  RowSampler sampler(a.view, a.blend, FixedStep(inverse[0]), FixedStep(inverse[3]));
  for (int row = from; row < to; ++row) {
    const double yc = row + 0.5;
    const double uOffset = inverse[1] * yc + inverse[2];
    const double vOffset = inverse[4] * yc + inverse[5];
    double lo = -HUGE_VAL, hi = HUGE_VAL;
    NarrowTo(uReciprocal, uOffset, a.view.width, lo, hi);
    NarrowTo(vReciprocal, vOffset, a.view.height, lo, hi);
    int first = 0, end = 0;
    CentreRange(lo, hi, first, end);
    if (first >= end) continue;
    const double xa = first + 0.5;
    sampler.Row(pixels + size_t(row) * kScreenWidth, first, end, inverse[0] * xa + uOffset,
                inverse[3] * xa + vOffset);
  }
}

void Renderer::DrawTriangleRows(uint32_t* pixels, const Triangle& t, int from, int to) {
  RowSampler sampler(t.view, t.blend, FixedStep(t.uX), FixedStep(t.vX));
  // The spans of a few rows are found first, then drawn: finding them is arithmetic alone, so the
  // rows' divisions overlap one another instead of each waiting on the row drawn before it.
  constexpr int kRowsAtOnce = 16;
  struct Span {
    int row, first, end;
  };
  std::array<Span, kRowsAtOnce> spans;
  for (int rows = from; rows < to; rows += kRowsAtOnce) {
    const int rowsEnd = std::min(to, rows + kRowsAtOnce);
    int count = 0;
    for (int row = rows; row < rowsEnd; ++row) {
      const double yc = row + 0.5;
      double xs[3];
      int crossings = 0;
      for (const Triangle::Edge& e : t.edges) {
        if (e.ay <= yc && yc < e.by) xs[crossings++] = e.ax + (yc - e.ay) * e.dx / e.dy;
      }
      if (crossings < 2) continue;
      int first = 0, end = 0;
      CentreRange(std::min(xs[0], xs[1]), std::max(xs[0], xs[1]), first, end);
      if (first < end) spans[size_t(count++)] = Span{row, first, end};
    }
    for (int i = 0; i < count; ++i) {
      const Span& span = spans[size_t(i)];
      const double xa = span.first + 0.5, yc = span.row + 0.5;
      sampler.Row(pixels + size_t(span.row) * kScreenWidth, span.first, span.end,
                  t.uX * xa + t.uY * yc + t.u0, t.vX * xa + t.vY * yc + t.v0);
    }
  }
}

}  // namespace platform
