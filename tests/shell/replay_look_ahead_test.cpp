// The look-ahead of a watched replay: in the window's waits it plays the replay on unseen, so the
// watcher's later jumps start from a state near where they land.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "frame/game_frame.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "replays/replay_file.h"
#include "replays/play_state.h"
#include "replays/replay_session.h"
#include "replays/replay_game.h"

namespace {

using std::chrono::steady_clock;

struct Watched {
  uint32_t frames = 0;    // frames of the replay
  uint32_t landed = 0;    // sync code of the frame a jump landed on
  bool matched = false;   // the replay played to its end and matched
  std::string problems;   // what the look-ahead disturbed
};

// Watches the first golden replay headless; at the 30th frame shown runs `atFrame` on it, then
// plays on to the end.
Watched Watch(const std::function<void(ReplayGame&, Watched&)>& atFrame) {
  std::string error;
  auto replay =
      ReadReplayFile(ZANDRELLE_SOURCE_DIR "/tests/replays/level1-60hz-name-entry.zrp", error);
  EXPECT_TRUE(replay) << error;
  Watched watched;
  if (!replay) return watched;
  watched.frames = replay->frameCount;
  platform::UseHeadlessBackend(platform::HeadlessConfig{});
  auto game = std::make_unique<ReplayGame>();
  game->replays.recordGames = false;
  game->PlayReplay(std::move(*replay), true);
  int shown = 0;
  game->afterFrame = [&](GameFrame&) {
    if (++shown == 30) atFrame(*game, watched);
    return true;
  };
  game->Run();
  watched.matched = game->replays.verdict.matched && game->replays.verdict.finished;
  return watched;
}

// What a look-ahead must leave as it was.
struct Seen {
  uint32_t code, played, frameCounter, millis;
  bool operator==(const Seen&) const = default;
};
Seen SeenOf(const ReplayGame& game) {
  return Seen{PlaySyncCode(game), game.replays.FramesPlayed(), frameCounter, NowMillis()};
}

TEST(ReplayLookAhead, LeavesTheWatchedGameAsItWasAndAJumpFromItLandsWhereStraightPlayGoes) {
  const auto target = [](const ReplayGame& game) { return game.replays.playing->frameCount - 90; };
  // Straight: the jump plays every frame up to the target.
  const Watched straight = Watch([&](ReplayGame& game, Watched& w) {
    game.replays.SeekTo(game, target(game));
    w.landed = PlaySyncCode(game);
  });
  // Looked ahead in slices of a millisecond, then the same jump.
  const Watched ahead = Watch([&](ReplayGame& game, Watched& w) {
    const Seen before = SeenOf(game);
    const uint32_t last = game.replays.playing->frameCount - 1;
    int slices = 0;
    while (game.replays.LookedAheadTo() < last && slices < 100000) {
      game.replays.LookAhead(game, steady_clock::now() + std::chrono::milliseconds(1));
      ++slices;
      if (!(SeenOf(game) == before)) w.problems += "slice " + std::to_string(slices) + " moved it; ";
    }
    if (slices < 2) w.problems += "the look-ahead ran in one slice; ";
    if (game.replays.LookedAheadTo() != last) w.problems += "it stopped before the last frame; ";
    game.replays.LookAhead(game, steady_clock::now() + std::chrono::seconds(10));
    if (game.replays.LookedAheadTo() != last) w.problems += "it ran past the last frame; ";
    game.replays.SeekTo(game, target(game));
    w.landed = PlaySyncCode(game);
  });
  EXPECT_EQ(ahead.problems, "");
  EXPECT_EQ(ahead.landed, straight.landed);
  EXPECT_TRUE(straight.matched);
  EXPECT_TRUE(ahead.matched) << "the replay still ends, matching, after the look-ahead";
}

}  // namespace

namespace {

// A replay whose recorded clock passes 2^32 ms (two steps of 4.29 billion milliseconds after its first
// minute): its length, the clock at each frame and a jump of ten seconds keep 64 bits.
TEST(ReplayClockWidth, JumpsPastTwoToTheThirtySecondMillisecondsLandTenSecondsOn) {
  std::string error;
  auto replay =
      ReadReplayFile(ZANDRELLE_SOURCE_DIR "/tests/replays/level1-60hz-name-entry.zrp", error);
  ASSERT_TRUE(replay) << error;
  RunList steps;
  RunCursor cursor(replay->clockSteps);
  for (uint32_t f = 0; f < replay->frameCount; ++f) {
    const uint32_t step = cursor.Next();
    steps.Append(f == 10 || f == 11 ? 4'290'000'000u : step);
  }
  replay->clockSteps = steps;
  const uint64_t length = ReplayLengthMillis(*replay);
  ASSERT_GT(length, uint64_t(1) << 32);
  platform::UseHeadlessBackend(platform::HeadlessConfig{});
  auto game = std::make_unique<ReplayGame>();
  game->replays.recordGames = false;
  game->PlayReplay(std::move(*replay), true);
  bool checked = false;
  game->afterFrame = [&](GameFrame&) {
    if (checked) return false;
    checked = true;
    const ReplaySession& session = game->replays;
    EXPECT_EQ(session.LengthMillis(), length);
    const uint64_t here = session.MillisAt(session.FramesPlayed());
    const uint32_t to = session.FrameAfter(10000);
    EXPECT_GE(session.MillisAt(to), here + 10000) << to;
    EXPECT_LT(session.MillisAt(to - 1), here + 10000) << to;
    EXPECT_EQ(session.FrameAfter(-10000), 0u);
    // Past 2^32 ms: the frame after the second long step.
    const uint32_t far = session.FrameAfter(int64_t(1) << 32);
    EXPECT_EQ(far, 11u);
    EXPECT_GT(session.MillisAt(far), uint64_t(1) << 32);
    EXPECT_EQ(session.MillisAt(UINT32_MAX), length);
    return false;
  };
  game->Run();
  EXPECT_TRUE(checked);
}

}  // namespace
