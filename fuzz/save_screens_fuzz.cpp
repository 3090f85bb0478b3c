// Fuzz target: any bytes become save.dat, read as the game reads it at start-up, and then every
// screen that shows what the file holds runs a few frames on a backend that draws nothing: the
// title, the ranking scrolled through all twenty entries, name entry and a new entry inserted, the
// configuration screen with each entry changed, a few frames of play and the game-over screen.
// Bytes past the 456 of the record (which the reader ignores) drive the pad; shorter inputs use a
// fixed walk through each screen.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "frame/game_frame.h"
#include "frame/load_failure.h"
#include "frame/sound_bank.h"
#include "input_file.h"
#include "platform/backend.h"
#include "platform/platform.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"

namespace {

// The game with the main loop's per-frame dispatch opened up.
class DrivenGame : public ShootGame {
 public:
  using GameFrame::RunScene;
};

// Pads of one screen: from the input's tail when it has one, else from the screen's own walk.
class PadFeed {
 public:
  PadFeed(std::span<const uint8_t> tail) : tail_(tail) {}
  int Next(const std::vector<int>& walk) {
    if (!tail_.empty()) return tail_[at_++ % tail_.size()] & 0x7F;
    return walk.empty() ? 0 : walk[at_++ % walk.size()] & 0xFFFF;
  }
  void Restart() { at_ = 0; }

 private:
  std::span<const uint8_t> tail_;
  size_t at_ = 0;
};

// Presses and releases, as a player does: every press is followed by a frame without input.
std::vector<int> Taps(std::initializer_list<int> pads) {
  std::vector<int> walk;
  for (int pad : pads) {
    walk.push_back(pad);
    walk.push_back(0);
  }
  return walk;
}


}  // namespace

// A backend that only serves the pad and a clock: pictures are stand-ins of the right size (no
// file is decoded), sounds are handles, and no call is recorded. Every platform call the screens
// make still runs through the forwarding layer, with the pixel work switched off there.
class FuzzBackend final : public platform::Backend {
 public:
  int pad = 0;

  int Init(const platform::WindowSettings&) override { return 0; }
  void End() override {}
  int PumpMessages() override { return 0; }
  void Present(const uint32_t*) override { millis_ += 16; }
  int ReadPad() override { return pad; }
  int IsKeyDown(int) override { return 0; }
  uint32_t NowMillis() override { return millis_; }
  int LoadSound(const char*, int) override { return nextSound_++; }
  void StartSound(int, int, int) override {}
  void StopSound(int) override {}
  void SetSoundVolume(int, int) override {}
  void ReleaseSounds() override { nextSound_ = 0; }
  void ShowErrorMessage(const char*, const char*) override {}
  bool DecodesFiles() const override { return false; }

 private:
  uint32_t millis_ = 0;
  int nextSound_ = 0;
};

// The backend and the game live for the whole run: loading every picture afresh for each input
// would cost far more than the frames. Each input starts from the entry hooks, which reset every
// screen's working state and the game's lists, as a new visit of each screen does.
namespace {
FuzzBackend* backend = nullptr;
DrivenGame* game = nullptr;
}  // namespace

// Each input allocates little, and the same little every time: a quarantine of 16 MB still holds
// the freed blocks of hundreds of inputs for the use-after-free checks, and the memory handed out
// again stays in the cache instead of fresh pages being touched (256 MB by default).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // save.dat is read and written in the working directory: the run gets a folder of its own (so
  // corpus and artifact paths given to the run must be absolute; scripts/fuzz gives them so).
  static std::string folder;
  folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
           "/zandrelle-fuzz-save-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr || ::chdir(folder.c_str()) != 0) std::abort();
  std::atexit([] { std::filesystem::remove_all(folder); });
  BuildSpeedScaleTable(16.67f);
  backend = new FuzzBackend();
  platform::SetActiveBackend(backend);
  SkipPixelWork(true);
  ClearSoundBank();
  game = new DrivenGame();
  // The game without its replays (they have a target of their own): a game recorded and written to
  // replays/ after every input, and the folder read again to prune it, would cost more than the
  // screens.
  try {
    game->LoadResources();
  } catch (const LoadFailure&) {
    std::abort();  // stand-ins never fail
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteInputFile(kSaveFilePath, data, size)) std::abort();
  const std::span<const uint8_t> bytes(data, size);
  PadFeed pads(size > kSaveFileSize ? bytes.subspan(kSaveFileSize) : std::span<const uint8_t>());

  frameCounter = 0;
  sceneStartMillis = 0;
  measuredFps = 0;
  qualifiesForRanking = false;
  currentMusic = -1;
  appliedMusicVolume = 0;
  SeedRandom(1);
  ReadSaveFile();

  auto run = [&](Scene scene, int frames, const std::vector<int>& walk) {
    if (game->scene != static_cast<int32_t>(scene)) {
      game->ChangeScene(scene);
      // The title hands its menus over with their own background shown, as after its fade.
      if (scene == Scene::kRanking) game->bgShown = 11;
      if (scene == Scene::kConfig) game->bgShown = 12;
    }
    pads.Restart();
    for (int i = 0; i < frames; ++i) {
      backend->pad = pads.Next(walk);
      game->RunScene();
      // The main loop's darkening box for the brightness setting.
      SetBlend(BlendMode::kAlpha, static_cast<int>((100 - brightness) * 1.6));
      FillBox(0, 0, 640, 480, MakeColor(0, 0, 0), 1);
      SetBlend(BlendMode::kNone, 0);
      frameCounter += 1;
      PresentFrame();
    }
  };

  game->scene = -1;
  run(Scene::kTitle, 6, Taps({actionButton1, kPadDown, actionButton1}));
  // Down ten times shows entries 11-20; then back to the top.
  std::vector<int> scroll;
  for (int i = 0; i < 10; ++i) scroll.insert(scroll.end(), {kPadDown, 0});
  for (int i = 0; i < 3; ++i) scroll.insert(scroll.end(), {kPadUp, 0});
  run(Scene::kRanking, 26, scroll);

  // A game that just entered the ranking, then the name typed and stored.
  game->score = savedRecord.rankScore[kRankingEntries - 1] + 1;
  run(Scene::kNameEntry, 14,
      Taps({actionButton1, kPadRight, actionButton1, actionButton2, kPadDown, actionButton1}));
  game->InsertRankingEntry(game->nameEntry.name, game->score,
                           static_cast<int16_t>(game->nameEntry.grade));
  run(Scene::kRanking, 4, Taps({kPadDown}));
  // Back to the title writes save.dat; then every configuration entry once to each side.
  run(Scene::kRanking, 20, {actionButton2, 0});
  game->title.cursor = 0;
  std::vector<int> config;
  for (int entry = 0; entry < 8; ++entry) {
    config.insert(config.end(), {kPadLeft, 0, kPadRight, 0, kPadRight, 0, kPadDown, 0});
  }
  run(Scene::kConfig, 66, config);
  run(Scene::kConfig, 20, {actionButton2, 0});
  run(Scene::kPlay, 6, {actionButton1 | kPadRight, actionButton3});
  run(Scene::kGameOver, 3, {});
  // The game's movers go with the input that made them, as the next game's start would take them:
  // an input that left more of them than the one before would look like a leak and be run again
  // with a leak check.
  game->player.shipParts.clear();
  game->player.shots.clear();
  game->player.homingShots.clear();
  game->enemyManager.enemies.clear();
  game->enemyManager.enemyShots.clear();
  game->enemyManager.lockList.clear();
  game->effectManager.ResetEffects();
  return 0;
}
