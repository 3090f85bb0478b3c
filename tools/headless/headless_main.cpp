// The headless runner: the real game on the headless backend, driven by a pad script and/or a
// monkey or by a replay, printing state lines, writing screenshots and a sound log. Exit status 0
// when the program ended or the frames ran out, 1 after a load failure, 2 for bad options, an
// unreadable script or a damaged replay, 3 when a replay no longer matches the game, 4 when
// --frames stopped a replay check before the replay's end (nothing past that frame was checked).
// `--version` prints the version and ends with 0. `--verdict FILE` with `--replay` also writes
// what the check came to as one JSON object (the score board reads it).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "frame/version.h"
#include "game_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "replays/replay_file.h"
#include "replays/replay_game.h"
#include "runner_options.h"
#include "shell/shoot_game.h"

namespace {
constexpr int kBadUsage = 2;
constexpr int kLoadFailed = 1;
constexpr int kReplayMismatch = 3;
constexpr int kReplayUnfinished = 4;

bool WriteVerdict(const std::string& path, const std::string& json) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << json << '\n';
  out.close();
  if (!out) {
    std::fprintf(stderr, "zandrelle-headless: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = ParseRunnerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "zandrelle-headless: %s\n", error.c_str());
    return kBadUsage;
  }
  if (options->version) {
    std::printf("zandrelle-headless %s\n", kGameVersion);
    return 0;
  }
  PadScript script;
  if (options->inputPath) {
    std::ifstream in(*options->inputPath);
    if (!in) {
      std::fprintf(stderr, "zandrelle-headless: cannot read %s\n", options->inputPath->c_str());
      return kBadUsage;
    }
    auto parsed = PadScript::Parse(in, error);
    if (!parsed) {
      std::fprintf(stderr, "zandrelle-headless: %s: %s\n", options->inputPath->c_str(),
                   error.c_str());
      return kBadUsage;
    }
    script = std::move(*parsed);
  }

  std::optional<Replay> replay;
  if (options->replayPath) {
    replay = ReadReplayFile(*options->replayPath, error);
    if (!replay) {
      std::fprintf(stderr, "zandrelle-headless: %s\n", error.c_str());
      if (options->verdictPath) WriteVerdict(*options->verdictPath, UnreadableVerdictJson(error));
      return kBadUsage;
    }
  }

  if (replay && options->takeOverFrame && *options->takeOverFrame >= replay->frameCount) {
    std::fprintf(stderr, "zandrelle-headless: --take-over %u: the replay has %u frames\n",
                 *options->takeOverFrame, replay->frameCount);
    return kBadUsage;
  }

  auto game = std::make_unique<ReplayGame>();
  // Practice is offered only in runs that ask for it: the others show and keep what they did.
  if (options->practiceLevel || options->takeOverFrame || script.UsesPractice()) {
    game->OfferPractice();
  }
  if (options->practiceLevel) {
    game->practice.everyGameAt = static_cast<int16_t>(*options->practiceLevel);
  }
  game->player.godMode = options->god;
  if (options->level) game->enemyManager.startLevel = static_cast<int16_t>(*options->level);
  if (options->recordPath) game->replays.firstGamePath = *options->recordPath;
  if (replay) {
    game->PlayReplay(std::move(*replay), false);
    // Verification needs the game's state and sounds only; pictures only when a shot asks.
    if (options->shots.empty()) SkipPixelWork(true);
    if (options->takeOverFrame) {
      game->replays.takeOverAt = *options->takeOverFrame;  // then the script plays on
    } else {
      script = PadScript{};  // the replay's pads, and no pause, decide
    }
  }

  std::unique_ptr<Monkey> monkey;
  if (options->monkeySeed) monkey = std::make_unique<Monkey>(*options->monkeySeed);
  // The monkey's pad for the frame in progress, drawn once per frame whatever the game reads.
  int monkeyPad = monkey ? monkey->Next() : 0;

  // Main-loop frames completed. The script's frames count these: they are frameCounter's values
  // in a run without pause, and go on while a pause holds frameCounter still.
  uint32_t loopFrames = 0;
  int64_t pauseServedIn = -1;  // the frame whose pause press was handed out

  platform::HeadlessConfig config;
  config.hz = options->hz;
  config.pad = [&] { return script.PadAt(loopFrames) | monkeyPad; };
  config.frame = [&] { return loopFrames; };
  config.pauseRequests = [&] {
    if (!script.PausePressedAt(loopFrames) || pauseServedIn == loopFrames) return 0;
    pauseServedIn = loopFrames;
    return kPauseToggle;
  };
  config.keyDown = [&](int key) {
    if (key == kKeyControls) return script.ControlsAt(loopFrames) ? 1 : 0;
    if (key == kKeyPractice) return script.PracticeAt(loopFrames) ? 1 : 0;
    return key == kKeyReplays && script.ReplaysAt(loopFrames) ? 1 : 0;
  };
  config.menuKeys = [&] { return script.MenuKeysAt(loopFrames); };
  if (options->soundLogPath) config.soundLogPath = *options->soundLogPath;
  config.soundIndex = [](int handle) { return static_cast<int>(SoundIndexOf(handle)); };
  platform::UseHeadlessBackend(config);
  SeedRandom(options->seed);

  bool printedLast = false;
  game->afterFrame = [&](GameFrame&) {
    const uint32_t done = ++loopFrames;  // frames completed; the one just presented is done - 1
    if (const auto shot = options->shots.find(done - 1); shot != options->shots.end()) {
      for (const auto& path : shot->second) platform::SavePresentedFrame(path.c_str());
    }
    printedLast = false;
    if (options->stateEvery != 0 && done % options->stateEvery == 0) {
      // Flushed at once, so that a reader of a pipe sees each frame as it is done.
      std::cout << StateJson(*game, done, script.UsesPause()) << std::endl;
      printedLast = true;
    }
    if (monkey) monkeyPad = monkey->Next();
    if (options->frames && done >= *options->frames) return false;
    // Escape in the script acts at the top of its frame, as a held Escape key does.
    return !script.EscapeAt(done);
  };

  const int result = game->Run();
  if (game->loadFailed || result == -1) return kLoadFailed;
  if (options->recordPath && !game->replays.firstGameWritten) {
    std::fprintf(stderr, "zandrelle-headless: no game was played to record into %s\n",
                 options->recordPath->c_str());
  }
  if (options->stateEvery != 0 && !printedLast && loopFrames > 0) {
    std::cout << StateJson(*game, loopFrames, script.UsesPause()) << '\n';
  }
  std::cout.flush();
  // A take-over ends the check: what came before it matched (or it would not have been taken).
  if (options->takeOverFrame && !game->replays.playing && game->replays.verdict.matched) return 0;
  // The check of --replay; a replay watched from the replays screen is no check.
  if (options->replayPath && game->replays.playing) {
    if (options->verdictPath && !WriteVerdict(*options->verdictPath, VerdictJson(*game))) {
      return kBadUsage;
    }
    const ReplayVerdict& verdict = game->replays.verdict;
    if (!verdict.matched) return kReplayMismatch;
    if (!verdict.finished) {
      // Stopped by --frames: the sync codes and the final score past here were never compared.
      std::fprintf(stderr,
                   "zandrelle-headless: the replay was checked up to frame %u of %u only, not to "
                   "its end\n",
                   game->replays.FramesPlayed(), game->replays.playing->frameCount);
      return kReplayUnfinished;
    }
  }
  return 0;
}
