// The frame benchmark: whole frames of real play, timed one by one. The real ShootGame runs on the
// headless backend from start-up, is taken straight into a game at level 20 with power 9999, the
// ship never destroyed, the laser held (so the lock-on sight feeds homing volleys) and a bomb set
// off whenever none is running. A frame is one turn of the main loop: pump, clear, the play
// scene's update and drawing, the frame-rate measurement, the darkening box and the present into
// memory. It prints the median and the 99th percentile per frame, over every play frame and over
// the heaviest ones (light-bullet sprays, a formation and a chaser volley out, homing shots with
// their ribbons and a bomb all at once), each also as a multiple of one copy of the 640 x 480
// framebuffer. Run it on one core: taskset -c 1 bench_frame [DATA_PARENT] [FRAMES] [SEEDS].
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/game_frame.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "shell/shoot_game.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPadFire = 0x10;  // button 1 (Z), the laser with the standard buttons
constexpr int kPadBomb = 0x40;  // button 3 (C), a bomb while the gauge is below full
constexpr int16_t kBenchLevel = 20;
constexpr int16_t kFullPower = 9999;
constexpr int kPlayStartFrame = 2;  // frames of the logo before the bench enters a game

// What one timed frame held.
struct FrameSample {
  double micros = 0;       // the main loop's turn that drew this frame
  size_t enemyShots = 0;   // aimed shots, rings and light bullets
  size_t lightBullets = 0;
  size_t chasers = 0;      // enemy kind 1
  size_t formation = 0;    // formation members
  size_t homingShots = 0;
  size_t effects = 0;
  bool bomb = false;
  int16_t level = 0;
};

// Enemy kinds, and the animations of the two light bullets among the enemy shots.
constexpr int16_t kChaserKind = 1;
constexpr int16_t kFormationKind = 5;
bool IsLightBullet(const MoverRecord& shot) { return shot.animIndex == 2 || shot.animIndex == 3; }

// Heaviest scene: everything the game can throw at the renderer in one frame at once.
bool IsHeaviest(const FrameSample& s) {
  return s.bomb && s.homingShots >= 20 && s.lightBullets >= 10 && s.chasers >= 4 && s.formation >= 4;
}

FrameSample Observe(const ShootGame& game, double micros) {
  FrameSample s;
  s.micros = micros;
  s.enemyShots = game.enemyManager.enemyShots.size();
  for (const MoverRecord& shot : game.enemyManager.enemyShots) s.lightBullets += IsLightBullet(shot);
  bool boss = true;
  for (const MoverRecord& enemy : game.enemyManager.enemies) {
    if (boss) {  // the first record is the boss
      boss = false;
      continue;
    }
    s.chasers += enemy.kind == kChaserKind;
    s.formation += enemy.kind == kFormationKind;
  }
  s.homingShots = game.player.homingShots.size();
  s.effects = game.effectManager.effects.size();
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
  game->afterFrame = [&](GameFrame&) {
    const Clock::time_point now = Clock::now();
    const double micros = std::chrono::duration<double, std::micro>(now - last).count();
    if (game->scene == static_cast<int32_t>(Scene::kPlay)) {
      if (played >= settle) samples.push_back(Observe(*game, micros));
      ++played;
      // The next frame: full power, fire held, a fresh bomb whenever the last one has ended.
      Player& player = game->player;
      player.power = kFullPower;
      pad = kPadFire;
      if (!player.bombActive && !player.hyperActive) {
        player.bombs = 3;
        player.gauge = 0;  // below full, C sets off a bomb rather than hyper mode
        pad |= kPadBomb;
      }
    } else if (frameCounter >= kPlayStartFrame) {
      game->ChangeScene(static_cast<int32_t>(Scene::kPlay));
    }
    last = Clock::now();  // the bench's own bookkeeping stays outside the next frame's time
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
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * (values.size() - 1) + 0.5));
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
  std::vector<double> micros;
  for (const FrameSample& s : samples) micros.push_back(s.micros);
  if (micros.empty()) {
    std::printf("%-34s  no frames\n", name);
    return;
  }
  const double median = Percentile(micros, 0.5), p99 = Percentile(micros, 0.99);
  std::printf("%-34s %7zu frames  median %7.1f us (%5.1fx copy)  p99 %7.1f us (%5.1fx copy)  max %7.1f us\n",
              name, micros.size(), median, median / copyMicros, p99, p99 / copyMicros,
              *std::max_element(micros.begin(), micros.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ZANDRELLE_BINARY_DIR;
  const int frames = argc > 2 ? std::atoi(argv[2]) : 6000;
  const int seeds = argc > 3 ? std::atoi(argv[3]) : 3;
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "bench_frame: cannot enter %s\n", folder.c_str());
    return 1;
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
    peak.level = std::max(peak.level, s.level);
  }
  std::printf("framebuffer copy (640 x 480 x 4 bytes): %.1f us\n", copyMicros);
  std::printf("peaks: %zu enemy shots (%zu light bullets), %zu chasers, %zu formation members, "
              "%zu homing shots, %zu effects, level up to %d\n",
              peak.enemyShots, peak.lightBullets, peak.chasers, peak.formation, peak.homingShots,
              peak.effects, peak.level);
  Report("every play frame", all, copyMicros);
  Report("level 20", level20, copyMicros);
  Report("heaviest (all of it at once)", heaviest, copyMicros);
  return 0;
}
