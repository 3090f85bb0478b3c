// The frame benchmark: whole frames of real play, timed one by one. The real ShootGame runs on the
// headless backend from start-up and is taken straight into a game at level 20 (each destroyed boss
// followed by another of level 20) with power 9999 and the ship never destroyed. The laser is held
// while the ship sweeps up and down, so the lock-on sight feeds homing volleys, and a bomb goes off
// whenever homing shots and light bullets are out and no bomb is running. A frame is one turn of
// the main loop: pump, clear, the play scene's update and drawing, the frame-rate measurement, the
// darkening box and the present into memory. It prints the median and the 99th percentile per
// frame over every play frame and over the heaviest ones (light-bullet sprays, a formation and a
// chaser volley out, 20 or more homing shots with their ribbons and a bomb all at once), also as
// multiples of one copy of the 640 x 480 framebuffer, and what filled the screen.
// Run it as the game runs, on every core it may use (the renderer's helper thread draws bands of
// a frame while the game makes it; taskset -c 1 before it gives one core's figures):
// bench_frame [FOLDER_WITH_DATA] [PLAY_FRAMES] [GAMES] [narrow|eight|wide].
// With a fifth argument, bench_frame FOLDER 0 0 wide ITEMS [once|banded|shared], it only records
// the first heaviest frame with ITEMS items or more and draws its calls again and again, at once
// and banded (one thread, then one per processor it may use): the same work every time, so the
// least time shows the renderer's own cost even on a busy machine. Two more last arguments tell
// where that frame's time goes: `calls` times its calls drawn at once, by operation and picture
// size; `hidden` counts the visible pixels of its pictures drawn straight that pictures drawn
// later hide with opaque pixels, the work that hidden-pixel culling could leave out.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "effects/effect_manager.h"
#include "enemies/enemy_kinds.h"
#include "frame/game_frame.h"
#include "platform/backend.h"
#include "platform/render/blend_kernels.h"
#include "platform/headless/headless.h"
#include "platform/media/image_store.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "platform/render/renderer.h"
#include "shell/shoot_game.h"

namespace {

using Clock = std::chrono::steady_clock;

// Processor time of the calling thread, in microseconds: what a frame costs on one core, without
// the time other processes of a shared machine held it.
double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

constexpr int kPadFire = 0x10;  // button 1 (Z), the laser with the standard buttons
constexpr int kPadBomb = 0x40;  // button 3 (C), a bomb while the gauge is below full
constexpr int kPadUp = 0x8, kPadDown = 0x1;
constexpr int kSweepFrames = 45;  // frames of each way of the ship's sweep
constexpr int16_t kBenchLevel = 20;
constexpr int16_t kFullPower = 9999;
constexpr int kPlayStartFrame = 2;  // frames of the logo before the bench enters a game

// What one timed frame held.
struct FrameSample {
  double micros = 0;      // the main loop's turn that drew this frame, wall clock
  double cpuMicros = 0;   // the same turn in processor time of this thread (no preemption)
  size_t enemyShots = 0;  // aimed shots, rings and light bullets
  size_t lightBullets = 0;
  size_t chasers = 0;    // enemy kind 1
  size_t formation = 0;  // formation members
  size_t homingShots = 0;
  size_t effects = 0;
  size_t items = 0;
  double spritePixels = 0;  // area of the effect and item pictures drawn (their boxes)
  std::array<int, kEffectKinds> effectsByKind{};
  bool bomb = false;
  int16_t level = 0;
};

// The animations of the two light bullets among the enemy shots.
bool IsLightBullet(const MoverRecord& shot) { return shot.animIndex == 2 || shot.animIndex == 3; }

// Heaviest scene: everything the game can throw at the renderer in one frame at once.
constexpr size_t kHeavyHoming = 20, kHeavyLightBullets = 20;
bool IsHeaviest(const FrameSample& s) {
  return s.bomb && s.homingShots >= kHeavyHoming && s.lightBullets >= kHeavyLightBullets &&
         s.chasers > 0 && s.formation > 0;
}

FrameSample Observe(const ShootGame& game, double micros) {
  FrameSample s;
  s.micros = micros;
  s.enemyShots = game.enemyManager.enemyShots.size();
  for (const MoverRecord& shot : game.enemyManager.enemyShots)
    s.lightBullets += IsLightBullet(shot);
  bool boss = true;
  for (const MoverRecord& enemy : game.enemyManager.enemies) {
    if (boss) {  // the first record is the boss
      boss = false;
      continue;
    }
    s.chasers += EnemyKindOf(enemy) == EnemyKind::kChaser;
    s.formation += EnemyKindOf(enemy) == EnemyKind::kFormation;
  }
  s.homingShots = game.player.homingShots.size();
  s.effects = game.effectManager.effects.size();
  s.items = game.effectManager.items.size();
  const EffectManager& fx = game.effectManager;
  for (const MoverRecord& effect : fx.effects) {
    const EffectSheet& sheet = fx.effectSheets[static_cast<size_t>(effect.timer) % kEffectKinds];
    s.spritePixels += sheet.cellWidth * sheet.cellHeight;
    ++s.effectsByKind[static_cast<size_t>(effect.timer) % kEffectKinds];
  }
  constexpr double kAuraPixels = 80 * 80;  // extra-ship and bomb items carry an aura
  for (const MoverRecord& item : fx.items) {
    s.spritePixels += item.width * item.height + (item.timer <= 1 ? kAuraPixels : 0);
  }
  s.bomb = game.player.bombActive;
  s.level = game.enemyManager.level;
  return s;
}

// One whole game from start-up: samples of every play frame after the first `settle` ones.
std::vector<FrameSample> RunGame(uint32_t seed, int playFrames, int settle) {
  auto game = std::make_unique<ShootGame>();
  game->enemyManager.startLevel = kBenchLevel;
  game->player.godMode = true;
  int pad = 0;
  platform::HeadlessConfig config;
  config.pad = [&pad] { return pad; };
  platform::UseHeadlessBackend(config);
  SeedRandom(seed);

  std::vector<FrameSample> samples;
  samples.reserve(static_cast<size_t>(playFrames));
  int played = 0;
  Clock::time_point last = Clock::now();
  double lastCpu = ThreadCpuMicros();
  game->afterFrame = [&](GameFrame&) {
    const Clock::time_point now = Clock::now();
    const double micros = std::chrono::duration<double, std::micro>(now - last).count();
    const double cpuMicros = ThreadCpuMicros() - lastCpu;
    if (game->scene == static_cast<int32_t>(Scene::kPlay)) {
      if (played >= settle) {
        samples.push_back(Observe(*game, micros));
        samples.back().cpuMicros = cpuMicros;
      }
      ++played;
      // The next frame: full power, fire held while the ship sweeps up and down so that its
      // sight keeps locking enemies. Each boss destroyed is followed by another of level 20
      // rather than 21.
      Player& player = game->player;
      player.power = kFullPower;
      pad = kPadFire | ((played / kSweepFrames) % 2 == 0 ? kPadUp : kPadDown);
      EnemyManager& enemies = game->enemyManager;
      if (enemies.level > kBenchLevel) enemies.level = enemies.shownLevel = kBenchLevel;
      // The bomb goes off once the rest of the heavy scene is out, so that they overlap.
      const FrameSample out = Observe(*game, 0);
      if (!player.bombActive && !player.hyperActive && out.homingShots >= kHeavyHoming &&
          out.lightBullets >= kHeavyLightBullets) {
        player.bombs = 3;
        player.gauge = 0;  // below full, C sets off a bomb rather than hyper mode
        pad |= kPadBomb;
      }
    } else if (frameCounter >= kPlayStartFrame) {
      game->ChangeScene(Scene::kPlay);
    }
    // The bench's own bookkeeping stays outside the next frame's time.
    lastCpu = ThreadCpuMicros();
    last = Clock::now();
    return played < settle + playFrames;
  };
  if (game->Run() != 0 || game->loadFailed) {
    std::fprintf(stderr, "bench_frame: the game did not start (is DATA in the working folder?)\n");
    std::exit(1);
  }
  return samples;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index =
      std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
  return values[index];
}

// Median time of one copy of the 640 x 480 ARGB framebuffer, in microseconds.
double FramebufferCopyMicros() {
  constexpr size_t kPixels = 640 * 480;
  std::vector<uint32_t> from(kPixels, 0xFF203040u), to(kPixels);
  std::vector<double> times;
  for (int i = 0; i < 2000; ++i) {
    from[static_cast<size_t>(i) % kPixels] += 1;
    const Clock::time_point t0 = Clock::now();
    std::memcpy(to.data(), from.data(), kPixels * sizeof(uint32_t));
    asm volatile("" : : "r"(to.data()) : "memory");
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  return Percentile(times, 0.5);
}

void Report(const char* name, const std::vector<FrameSample>& samples, double copyMicros) {
  if (samples.empty()) {
    std::printf("%s: no frames\n", name);
    return;
  }
  std::vector<double> wall, cpu, pixels;
  for (const FrameSample& s : samples) {
    wall.push_back(s.micros);
    cpu.push_back(s.cpuMicros);
    pixels.push_back(s.spritePixels);
  }
  std::printf("%s: %zu frames, effect and item pictures median %.2f Mpixel\n", name, samples.size(),
              Percentile(pixels, 0.5) / 1e6);
  auto line = [&](const char* clock, const std::vector<double>& t) {
    const double median = Percentile(t, 0.5), p99 = Percentile(t, 0.99);
    std::printf(
        "  %-14s median %8.1f us (%5.1fx copy)   p99 %8.1f us (%5.1fx copy)   max %8.1f us\n",
        clock, median, median / copyMicros, p99, p99 / copyMicros,
        *std::max_element(t.begin(), t.end()));
  };
  line("processor time", cpu);
  line("wall clock", wall);
}

// One heavy frame's drawing calls, recorded from the real game, with the pictures they name.
struct RecordedFrame {
  std::vector<platform::RecordedCall> calls;
  std::map<int, platform::ImageView> views;
  size_t items = 0, effects = 0;

  // The picture behind a recorded handle, or nullptr (not drawn).
  const platform::ImageView* View(int handle) const {
    const auto found = views.find(handle);
    return found == views.end() ? nullptr : &found->second;
  }
};

// Plays level 20 as RunGame does, under a recording session, up to the first frame that holds the
// heaviest scene with at least `items` items.
RecordedFrame RecordHeavyFrame(size_t items) {
  RecordedFrame frame;
  platform::RecordingSession session(true);
  auto game = std::make_unique<ShootGame>();
  game->enemyManager.startLevel = kBenchLevel;
  game->player.godMode = true;
  SeedRandom(1);
  int played = 0;
  game->afterFrame = [&](GameFrame&) {
    if (game->scene != static_cast<int32_t>(Scene::kPlay)) {
      if (frameCounter >= kPlayStartFrame) game->ChangeScene(Scene::kPlay);
      session.Clear();
      return true;
    }
    const FrameSample out = Observe(*game, 0);
    if (IsHeaviest(out) && out.items >= items) {
      frame.calls = session.calls;
      for (const platform::RecordedCall& call : frame.calls) {
        if (const platform::ImageView* view = platform::SharedImages().Get(call.handle)) {
          frame.views[call.handle] = *view;
        }
      }
      frame.items = out.items;
      frame.effects = out.effects;
      return false;
    }
    session.Clear();
    ++played;
    Player& player = game->player;
    player.power = kFullPower;
    session.pad = kPadFire | ((played / kSweepFrames) % 2 == 0 ? kPadUp : kPadDown);
    EnemyManager& enemies = game->enemyManager;
    if (enemies.level > kBenchLevel) enemies.level = enemies.shownLevel = kBenchLevel;
    if (!player.bombActive && !player.hyperActive && out.homingShots >= kHeavyHoming &&
        out.lightBullets >= kHeavyLightBullets) {
      player.bombs = 3;
      player.gauge = 0;
      session.pad |= kPadBomb;
    }
    return played < 20000;
  };
  game->Run();
  return frame;
}

// The recorded frame drawn again and again by renderers of each kind: the least and the median
// time of one whole frame (all its drawings and the reading of its pixels), in microseconds. Being
// the same work each time, the least time is the one least disturbed by the rest of the machine.
void ReplayFrame(const RecordedFrame& frame, const std::string& only) {
  if (frame.calls.empty()) {
    std::printf("replayed heavy frame: none recorded\n");
    return;
  }
  std::printf("replayed heavy frame: %zu calls, %zu items, %zu effects\n", frame.calls.size(),
              frame.items, frame.effects);
  auto view = [&frame](int handle) { return frame.View(handle); };
  using platform::Renderer;
  auto time = [&](const char* name, Renderer& renderer) {
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
      const double start = ThreadCpuMicros();
      platform::ReplayDrawing(frame.calls, renderer, view);
      asm volatile("" : : "r"(renderer.Pixels().data()) : "memory");
      times.push_back(ThreadCpuMicros() - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-26s least %8.1f us   median %8.1f us (processor time of this thread)\n", name,
                times.front(), times[times.size() / 2]);
  };
  auto wall = [&](const char* name, Renderer& renderer) {
    std::vector<double> times;
    for (int i = 0; i < 60; ++i) {
      const Clock::time_point start = Clock::now();
      platform::ReplayDrawing(frame.calls, renderer, view);
      asm volatile("" : : "r"(renderer.Pixels().data()) : "memory");
      times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("  %-26s least %8.1f us   median %8.1f us (wall clock)\n", name, times.front(),
                times[times.size() / 2]);
  };
  if (only.empty() || only == "once") {
    Renderer atOnce;
    time("at once", atOnce);
  }
  if (only.empty() || only == "banded") {
    Renderer banded(Renderer::Drawing::kBanded, 1);
    time("banded, 1 thread", banded);
  }
  if (only.empty() || only == "shared") {
    Renderer shared(Renderer::Drawing::kBanded);
    char name[64];
    std::snprintf(name, sizeof name, "banded, %d threads", shared.Threads());
    wall(name, shared);
  }
}

// What a recorded call is, for the breakdowns: its operation, and for a picture its size and the
// blend mode it was drawn in.
std::string CallKind(const RecordedFrame& frame, const platform::RecordedCall& call) {
  const platform::ImageView* view = frame.View(call.handle);
  if (call.op.rfind("Draw", 0) != 0 || !view) return call.op;
  char kind[80];
  std::snprintf(kind, sizeof kind, "%s %dx%d mode %d", call.op.c_str(), view->width, view->height,
                call.blendMode);
  return kind;
}

// The recorded frame's calls drawn at once, each timed on its own: per kind of call, the least
// time over 30 passes of the sum of its calls, largest first. Each timing's own cost (the least
// time of an empty one) is taken off.
void TimeCalls(const RecordedFrame& frame) {
  auto view = [&frame](int handle) { return frame.View(handle); };
  double clockCost = 1e9;
  for (int i = 0; i < 1000; ++i) {
    const Clock::time_point start = Clock::now();
    clockCost = std::min(clockCost,
                         std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::map<std::string, int> calls;
  std::vector<std::string> kinds;
  for (const platform::RecordedCall& call : frame.calls) {
    kinds.push_back(CallKind(frame, call));
    ++calls[kinds.back()];
  }
  platform::Renderer renderer;
  std::map<std::string, double> least;
  for (int pass = 0; pass < 30; ++pass) {
    std::map<std::string, double> sum;
    for (size_t i = 0; i < frame.calls.size(); ++i) {
      const Clock::time_point start = Clock::now();
      platform::ReplayDrawing(std::span(&frame.calls[i], 1), renderer, view);
      sum[kinds[i]] +=
          std::chrono::duration<double, std::micro>(Clock::now() - start).count() - clockCost;
    }
    for (const auto& [kind, micros] : sum) {
      least[kind] = pass == 0 ? micros : std::min(least[kind], micros);
    }
  }
  std::vector<std::pair<double, std::string>> largest;
  double total = 0;
  for (const auto& [kind, micros] : least) {
    largest.emplace_back(micros, kind);
    total += micros;
  }
  std::sort(largest.rbegin(), largest.rend());
  std::printf("the recorded frame's calls drawn at once (least of 30 passes), %.0f us in all:\n",
              total);
  for (const auto& [micros, kind] : largest) {
    if (micros < 0.002 * total) break;
    std::printf("  %-36s %5d calls %8.1f us %5.1f %% %8.0f ns a call\n", kind.c_str(), calls[kind],
                micros, 100 * micros / total, 1000 * micros / calls[kind]);
  }
}

// The visible pixels of the recorded frame's pictures drawn straight (DrawImage), and of them
// those that a straight picture drawn later hides with an opaque pixel in a blend that replaces
// what is under it: pixels whose drawing changes nothing that is shown. Other calls are left out
// (turned, stretched and quad pictures are counted as neither hidden nor hiding).
void CountHidden(const RecordedFrame& frame) {
  constexpr int kWidth = platform::kScreenWidth, kHeight = platform::kScreenHeight;
  std::vector<bool> hidden(size_t(kWidth) * kHeight, false);  // by a picture drawn after
  std::map<std::string, std::array<double, 2>> counts;        // visible, hidden
  for (auto call = frame.calls.rbegin(); call != frame.calls.rend(); ++call) {
    const platform::ImageView* picture = frame.View(call->handle);
    if (call->op != "DrawImage" || call->args.size() != 3 || !picture) continue;
    const platform::ImageView& view = *picture;
    const int x = int(call->args[0]), y = int(call->args[1]);
    const bool transparent = call->args[2] != 0;
    const bool replaces = call->blendMode == 0 || (call->blendMode == 1 && call->blendParam == 255);
    std::array<double, 2>& count = counts[CallKind(frame, *call)];
    for (int row = std::max(0, -y); row < view.height && y + row < kHeight; ++row) {
      for (int column = std::max(0, -x); column < view.width && x + column < kWidth; ++column) {
        const uint32_t pixel = view.At(column, row);
        if (transparent && pixel == 0) continue;
        const size_t at = size_t(y + row) * kWidth + size_t(x + column);
        ++count[0];
        count[1] += hidden[at];
        if (replaces && (!transparent || pixel >= 0xFF000000u)) hidden[at] = true;
      }
    }
  }
  std::array<double, 2> all{};
  std::printf("visible pixels of the recorded frame's straight pictures, and those hidden:\n");
  for (const auto& [kind, count] : counts) {
    std::printf("  %-36s %9.0f %9.0f  %5.1f %%\n", kind.c_str(), count[0], count[1],
                100 * count[1] / std::max(1.0, count[0]));
    all[0] += count[0];
    all[1] += count[1];
  }
  std::printf("  %-36s %9.0f %9.0f  %5.1f %%\n", "all", all[0], all[1],
              100 * all[1] / std::max(1.0, all[0]));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ZANDRELLE_BINARY_DIR;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 6000;
  const int seeds = argc > 3 ? std::atoi(argv[3]) : 3;
  // "narrow" as the fourth argument keeps to the four-pixel kernels, "eight" to the eight-pixel
  // ones, for comparison; anything else uses the widest this processor has.
  const std::string width = argc > 4 ? argv[4] : "";
  const int pixels = platform::UseKernelWidth(width == "narrow" ? 4 : width == "eight" ? 8 : 16);
  std::printf("row kernels: %d pixels at a time\n", pixels);
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "bench_frame: cannot enter %s\n", folder.c_str());
    return 1;
  }
  if (argc > 5) {  // the replay alone: a sixth argument gives the least items of its frame
    const RecordedFrame frame = RecordHeavyFrame(static_cast<size_t>(std::atoi(argv[5])));
    const std::string only = argc > 6 ? argv[6] : "";
    if (only == "calls") {
      TimeCalls(frame);
    } else if (only == "hidden") {
      CountHidden(frame);
    } else {
      ReplayFrame(frame, only);
    }
    return 0;
  }
  constexpr int kSettle = 120;  // the ship's entry and the first volley
  std::vector<FrameSample> all;
  for (int seed = 1; seed <= seeds; ++seed) {
    const auto run = RunGame(static_cast<uint32_t>(seed), frames, kSettle);
    all.insert(all.end(), run.begin(), run.end());
  }
  const double copyMicros = FramebufferCopyMicros();

  std::vector<FrameSample> level20, heaviest;
  FrameSample peak;
  for (const FrameSample& s : all) {
    if (s.level == kBenchLevel) level20.push_back(s);
    if (IsHeaviest(s)) heaviest.push_back(s);
    peak.enemyShots = std::max(peak.enemyShots, s.enemyShots);
    peak.lightBullets = std::max(peak.lightBullets, s.lightBullets);
    peak.chasers = std::max(peak.chasers, s.chasers);
    peak.formation = std::max(peak.formation, s.formation);
    peak.homingShots = std::max(peak.homingShots, s.homingShots);
    peak.effects = std::max(peak.effects, s.effects);
    peak.items = std::max(peak.items, s.items);
    peak.level = std::max(peak.level, s.level);
  }
  std::printf("framebuffer copy (640 x 480 x 4 bytes): %.1f us\n", copyMicros);
  std::printf(
      "peaks: %zu enemy shots (%zu light bullets), %zu chasers, %zu formation members, "
      "%zu homing shots, %zu effects, %zu items, level up to %d\n",
      peak.enemyShots, peak.lightBullets, peak.chasers, peak.formation, peak.homingShots,
      peak.effects, peak.items, peak.level);
  // How full the screen was: the median and the 99th percentile of each count.
  auto spread = [&](const char* name, auto field) {
    std::vector<double> v;
    for (const FrameSample& s : all) v.push_back(static_cast<double>(field(s)));
    std::printf("  %-14s median %6.0f  p99 %6.0f\n", name, Percentile(v, 0.5), Percentile(v, 0.99));
  };
  spread("light bullets", [](const FrameSample& s) { return s.lightBullets; });
  spread("enemy shots", [](const FrameSample& s) { return s.enemyShots; });
  spread("chasers", [](const FrameSample& s) { return s.chasers; });
  spread("formation", [](const FrameSample& s) { return s.formation; });
  spread("homing shots", [](const FrameSample& s) { return s.homingShots; });
  spread("effects", [](const FrameSample& s) { return s.effects; });
  spread("items", [](const FrameSample& s) { return s.items; });
  spread("bomb running", [](const FrameSample& s) { return s.bomb ? 1 : 0; });
  spread("kilopixels", [](const FrameSample& s) { return s.spritePixels / 1000; });
  const auto slowest = std::max_element(
      all.begin(), all.end(), [](const auto& a, const auto& b) { return a.micros < b.micros; });
  if (slowest != all.end()) {
    std::printf(
        "slowest frame %.1f us: %zu light bullets, %zu chasers, %zu formation, %zu homing, "
        "%zu items, effects by kind:",
        slowest->micros, slowest->lightBullets, slowest->chasers, slowest->formation,
        slowest->homingShots, slowest->items);
    for (const int n : slowest->effectsByKind) std::printf(" %d", n);
    std::printf("\n");
  }
  Report("every play frame", all, copyMicros);
  Report("level 20", level20, copyMicros);
  Report("heaviest (all of it at once)", heaviest, copyMicros);
  return 0;
}
