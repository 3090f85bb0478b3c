// Replays through the headless runner: a game recorded at one display rate plays back line for line
// and picture for picture at another; the golden replays under tests/replays still verify (any
// change that moves play by one frame fails them); a replay whose play differs ends with status 3;
// a missing or damaged one with status 2 and one line; one whose check --frames stopped before its
// end with status 4; every game lands in replays/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "replays/replay_file.h"
#include "support/runner.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of this test process (builds running their tests at once never share one).
fs::path Scratch(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("zandrelle-replay-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Title: Z on the prompt and on "start" (play from frame 288), then the laser held while the
// ship flies right until the game is lost.
constexpr const char* kLostGame = "282 z\n286 z\n290-2000 right z\n";

class ReplayRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BuiltDataDir() / "logo.wav")) GTEST_SKIP() << "no DATA built";
  }
};

// A state line without its "frame" field: a replay counts its frames from its own start.
std::string WithoutFrame(const std::string& line) {
  const auto comma = line.find(',');
  return comma == std::string::npos ? line : "{" + line.substr(comma + 1);
}

TEST_F(ReplayRunnerTest, RecordedAtOneRatePlaysAlikeAtAnother) {
  // "286 z" starts the game: play begins with frame 287, the replay's frame 0.
  constexpr size_t kFirstPlayFrame = 287;
  for (const auto& [recordHz, playHz] : {std::pair{"60", "144"}, std::pair{"144", "60"}}) {
    SCOPED_TRACE(std::string(recordHz) + " Hz recorded, played at " + playHz);
    const fs::path dir = Scratch(std::string("rates-") + recordHz);
    std::ofstream(dir / "script.txt") << kLostGame;
    // Pictures at three frames of play: early, mid-game, game over.
    const std::vector<size_t> shots = {13, 613, 1613};
    std::vector<std::string> recordArgs = {"--input", "script.txt", "--hz", recordHz, "--frames",
                                           "4000", "--state-every", "1", "--record", "game.zrp"};
    std::vector<std::string> playArgs = {"--replay", "game.zrp", "--hz", playHz,
                                         "--state-every", "1"};
    for (size_t f : shots) {
      const std::string n = std::to_string(f);
      recordArgs.insert(recordArgs.end(),
                        {"--shot", std::to_string(kFirstPlayFrame + f) + ":rec" + n + ".png"});
      playArgs.insert(playArgs.end(), {"--shot", n + ":play" + n + ".png"});
    }
    const auto recorded = RunHeadless(dir, recordArgs);
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    ASSERT_GT(recorded.lines.size(), kFirstPlayFrame);
    ASSERT_EQ(StateField(recorded.lines[kFirstPlayFrame - 2], "scene"), 1);
    ASSERT_EQ(StateField(recorded.lines[kFirstPlayFrame - 1], "scene"), 2);
    const auto played = RunHeadless(dir, playArgs);
    ASSERT_EQ(played.status, 0) << played.errors;

    // The replay starts with the first frame of play and ends with the game-over screen's last.
    ASSERT_FALSE(played.lines.empty());
    ASSERT_LE(kFirstPlayFrame + played.lines.size(), recorded.lines.size());
    for (size_t i = 0; i < played.lines.size(); ++i) {
      ASSERT_EQ(WithoutFrame(played.lines[i]), WithoutFrame(recorded.lines[kFirstPlayFrame + i]))
          << "replay line " << i;
    }
    EXPECT_EQ(StateField(played.lines.back(), "scene"), 7) << "ends where name entry begins";
    for (size_t f : shots) {
      const auto a = FileBytes(dir / ("rec" + std::to_string(f) + ".png"));
      const auto b = FileBytes(dir / ("play" + std::to_string(f) + ".png"));
      ASSERT_FALSE(a.empty()) << f;
      EXPECT_TRUE(a == b) << "picture of play frame " << f;
    }
  }
}

TEST_F(ReplayRunnerTest, GoldenReplaysStillVerify) {
  const fs::path golden = fs::path(ZANDRELLE_SOURCE_DIR) / "tests" / "replays";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(golden)) {
    if (entry.path().extension() != ".zrp") continue;
    ++count;
    SCOPED_TRACE(entry.path().filename().string());
    std::string error;
    const auto replay = ReadReplayFile(entry.path().string(), error);
    ASSERT_TRUE(replay) << error;
    const fs::path dir = Scratch("golden");
    const auto played =
        RunHeadless(dir, {"--replay", entry.path().string(), "--state-every", "60"});
    EXPECT_EQ(played.status, 0) << played.errors;
    ASSERT_FALSE(played.lines.empty());
    EXPECT_EQ(StateField(played.lines.back(), "score"), replay->finalScore);
    // Playing a replay records none.
    EXPECT_FALSE(fs::exists(dir / "replays"));
  }
  EXPECT_EQ(count, 3);
}

TEST_F(ReplayRunnerTest, AReplayThatNoLongerMatchesEndsWithStatus3) {
  const fs::path golden =
      fs::path(ZANDRELLE_SOURCE_DIR) / "tests" / "replays" / "level1-60hz-name-entry.zrp";
  std::string error;
  auto replay = ReadReplayFile(golden.string(), error);
  ASSERT_TRUE(replay) << error;
  const fs::path dir = Scratch("mismatch");
  struct Case {
    const char* what;
    void (*change)(Replay&);
  };
  const Case cases[] = {
      {"the generator", [](Replay& r) { r.randomState[0] ^= 1; }},
      {"the final score", [](Replay& r) { r.finalScore += 1; }},
      {"a pad state", [](Replay& r) { r.pads.Runs()[r.pads.Runs().size() / 2].value ^= 0x08; }},
  };
  for (const Case& c : cases) {
    Replay changed = *replay;
    c.change(changed);
    const auto bytes = EncodeReplay(changed);
    std::ofstream(dir / "changed.zrp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const auto played = RunHeadless(dir, {"--replay", "changed.zrp"});
    EXPECT_EQ(played.status, 3) << c.what;
    EXPECT_NE(played.errors.find("no longer matches"), std::string::npos) << played.errors;
  }
}

// A check that --frames stops before the replay's end verified nothing past that frame: it is no
// success, whether the replay would have matched or not (a changed final score shows only at the
// end).
TEST_F(ReplayRunnerTest, ACheckStoppedBeforeTheReplaysEndIsNoSuccess) {
  const fs::path golden =
      fs::path(ZANDRELLE_SOURCE_DIR) / "tests" / "replays" / "level1-60hz-name-entry.zrp";
  std::string error;
  auto replay = ReadReplayFile(golden.string(), error);
  ASSERT_TRUE(replay) << error;
  const fs::path dir = Scratch("unfinished");
  Replay tampered = *replay;
  tampered.finalScore += 1000;
  for (const auto& [name, r] : {std::pair{"as recorded", *replay}, std::pair{"score", tampered}}) {
    const auto bytes = EncodeReplay(r);
    std::ofstream(dir / (std::string(name) + ".zrp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::string all = std::to_string(replay->frameCount);
  const struct {
    const char* file;
    std::string frames;  // empty: no --frames
    int status;
    const char* said;  // on standard error; null: nothing
  } cases[] = {
      {"as recorded.zrp", "", 0, nullptr},
      {"as recorded.zrp", all, 0, nullptr},
      {"as recorded.zrp", "300", 4, "up to frame 300 of " },
      {"score.zrp", "", 3, "no longer matches"},
      {"score.zrp", "300", 4, "up to frame 300 of "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " --frames " + c.frames);
    std::vector<std::string> args = {"--replay", c.file};
    if (!c.frames.empty()) args.insert(args.end(), {"--frames", c.frames});
    const auto played = RunHeadless(dir, args);
    EXPECT_EQ(played.status, c.status) << played.errors;
    if (c.said == nullptr) {
      EXPECT_EQ(played.errors, "");
    } else {
      EXPECT_NE(played.errors.find(c.said), std::string::npos) << played.errors;
    }
  }
}

TEST_F(ReplayRunnerTest, MissingOrDamagedReplayEndsWithStatus2AndOneLine) {
  const fs::path dir = Scratch("damaged");
  auto bytes = FileBytes(fs::path(ZANDRELLE_SOURCE_DIR) / "tests" / "replays" /
                         "level1-60hz-name-entry.zrp");
  bytes[bytes.size() / 2] ^= 0x10;
  std::ofstream(dir / "flipped.zrp", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  for (const char* file : {"missing.zrp", "flipped.zrp"}) {
    const auto played = RunHeadless(dir, {"--replay", file, "--state-every", "1"});
    EXPECT_EQ(played.status, 2) << file;
    EXPECT_TRUE(played.lines.empty()) << file;
    EXPECT_EQ(std::count(played.errors.begin(), played.errors.end(), '\n'), 1) << played.errors;
    EXPECT_NE(played.errors.find(file), std::string::npos) << played.errors;
  }
}

TEST_F(ReplayRunnerTest, EveryGameIsWrittenToTheReplaysFolder) {
  const fs::path dir = Scratch("folder");
  std::ofstream(dir / "script.txt") << kLostGame;
  // A lost game to its end; then the same game cut short by the runner's last frame.
  for (const char* frames : {"2300", "1000"}) {
    const auto run = RunHeadless(dir, {"--input", "script.txt", "--frames", frames});
    ASSERT_EQ(run.status, 0) << run.errors;
  }
  std::vector<std::pair<ReplayEnding, uint32_t>> games;
  for (const auto& entry : fs::directory_iterator(dir / "replays")) {
    const std::string name = entry.path().filename().string();
    // YYYYMMDD-HHMMSS-SCORE.zrp
    EXPECT_TRUE(name.size() >= 21 && name[8] == '-' && name[15] == '-') << name;
    EXPECT_EQ(entry.path().extension(), ".zrp");
    std::string error;
    const auto replay = ReadReplayFile(entry.path().string(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_NE(name.find("-" + std::to_string(replay->finalScore) + ".zrp"), std::string::npos);
    games.emplace_back(replay->ending, replay->frameCount);
  }
  std::sort(games.begin(), games.end());
  ASSERT_EQ(games.size(), 2u);
  EXPECT_EQ(games[0].first, ReplayEnding::kCutShort);
  EXPECT_EQ(games[0].second, 1000u - 287u) << "frames 287-999 were play";
  EXPECT_EQ(games[1].first, ReplayEnding::kEnteredRanking);
}

// The replays screen through the runner: R on the title, Z on the newest replay, then the watched
// replay's jumps. The frame a jump lands on runs as it does when the replay is played straight
// to it: the same state line and the same picture (marks over play included), and the sync codes
// after it still match.
TEST_F(ReplayRunnerTest, AJumpLandsWhereStraightPlayGoes) {
  const fs::path golden =
      fs::path(ZANDRELLE_SOURCE_DIR) / "tests" / "replays" / "level1-60hz-name-entry.zrp";
  std::string error;
  const auto replay = ReadReplayFile(golden.string(), error);
  ASSERT_TRUE(replay) << error;
  // The recorded clock of each frame, from the first: jumps go by it.
  std::vector<uint64_t> times(1, 0);
  RunCursor steps(replay->clockSteps);
  steps.Next();
  for (uint32_t f = 1; f < replay->frameCount; ++f) times.push_back(times.back() + steps.Next());
  const auto jump = [&](uint32_t from, int64_t millis) {
    const int64_t want = std::max<int64_t>(0, int64_t(times[from]) + millis);
    return uint32_t(std::lower_bound(times.begin(), times.end(), uint64_t(want)) - times.begin());
  };

  const fs::path dir = Scratch("jumps");
  fs::create_directories(dir / "replays");
  fs::copy_file(golden, dir / "replays" / golden.filename());
  // R on the title's prompt, the fade, Z on the list: the replay's frame 0 runs in loop frame 331.
  constexpr uint32_t kFirst = 331;
  constexpr uint32_t kRight = 700, kLeft = 1000;  // loop frames of the two jumps
  const uint32_t a = kRight - kFirst;                // replay frame shown before the jump on
  const uint32_t landOn = jump(a, 10000);
  const uint32_t b = landOn + (kLeft - kRight);      // and before the jump back
  const uint32_t landBack = jump(b, -10000);
  ASSERT_GT(landOn, a + 590);
  ASSERT_LT(landBack, b - 590);
  ASSERT_LT(landBack, landOn) << "the jump back goes behind the first landing: a rewind";
  std::ofstream(dir / "straight.txt") << "282 replays\n330 z\n";
  std::ofstream(dir / "jumps.txt") << "282 replays\n330 z\n"
                                   << kRight << " right\n" << kLeft << " left\n";
  constexpr uint32_t kCompared = 40;
  const std::string frames = std::to_string(kFirst + replay->frameCount + 40);
  auto straight = RunHeadless(dir, {"--input", "straight.txt", "--state-every", "1", "--frames",
                                    frames, "--shot", std::to_string(kFirst + landOn + 5) + ":s1.png",
                                    "--shot", std::to_string(kFirst + landBack + 5) + ":s2.png"});
  ASSERT_EQ(straight.status, 0) << straight.errors;
  auto jumped = RunHeadless(dir, {"--input", "jumps.txt", "--state-every", "1", "--frames", frames,
                                  "--shot", std::to_string(kRight + 5) + ":j1.png", "--shot",
                                  std::to_string(kLeft + 5) + ":j2.png"});
  ASSERT_EQ(jumped.status, 0) << jumped.errors;
  ASSERT_GT(straight.lines.size(), kFirst + landOn + kCompared);
  EXPECT_EQ(StateField(straight.lines[kFirst - 1], "scene"), 9) << "the list before";
  EXPECT_EQ(StateField(straight.lines[kFirst], "scene"), 2) << "the replay's first frame";
  for (uint32_t j = 0; j < kCompared; ++j) {
    ASSERT_EQ(WithoutFrame(jumped.lines[kRight + j]),
              WithoutFrame(straight.lines[kFirst + landOn + j]))
        << "frame " << j << " after the jump on";
    ASSERT_EQ(WithoutFrame(jumped.lines[kLeft + j]),
              WithoutFrame(straight.lines[kFirst + landBack + j]))
        << "frame " << j << " after the jump back";
  }
  EXPECT_TRUE(FileBytes(dir / "s1.png") == FileBytes(dir / "j1.png")) << "picture after the jump on";
  EXPECT_TRUE(FileBytes(dir / "s2.png") == FileBytes(dir / "j2.png")) << "picture after the jump back";
  // Both replays played to their end without a mismatch and came back to the list.
  for (const auto* run : {&straight, &jumped}) {
    EXPECT_EQ(run->errors.find("no longer matches"), std::string::npos) << run->errors;
    EXPECT_EQ(StateField(run->lines.back(), "scene"), 9);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "replays"), fs::directory_iterator()), 1)
      << "watching records no game";
}

// X leaves a watched replay for the list, and X there fades back to the title; a game started
// then is recorded as every game is.
TEST_F(ReplayRunnerTest, LeavingAWatchedReplayGivesTheGameBack) {
  const fs::path golden =
      fs::path(ZANDRELLE_SOURCE_DIR) / "tests" / "replays" / "level1-60hz-name-entry.zrp";
  const fs::path dir = Scratch("leaving");
  fs::create_directories(dir / "replays");
  fs::copy_file(golden, dir / "replays" / golden.filename());
  std::ofstream(dir / "script.txt") << "282 replays\n330 z\n500 x\n520 x\n560 z\n564 z\n";
  const auto run = RunHeadless(dir, {"--input", "script.txt", "--state-every", "1", "--frames", "700"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), 700u);
  EXPECT_EQ(StateField(run.lines[499], "scene"), 2);
  EXPECT_EQ(StateField(run.lines[500], "scene"), 9) << "X: back to the list at once";
  EXPECT_EQ(StateField(run.lines[520], "scene"), 9) << "X on the list: the fade";
  EXPECT_EQ(StateField(run.lines[540], "scene"), 1) << "the title after 17 frames";
  EXPECT_EQ(StateField(run.lines[565], "scene"), 2) << "Z, Z: a game starts as always";
  EXPECT_EQ(StateField(run.lines[565], "score"), 0);
  EXPECT_EQ(StateField(run.lines[565], "lives"), 5);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "replays"), fs::directory_iterator()), 2)
      << "the game played after watching is recorded";
}

// A replay recorded on a display of another rate (the half-step mode at 120 Hz) and watched from
// the list at 60 Hz plays its own game, jumps included: its sync codes keep matching.
TEST_F(ReplayRunnerTest, AReplayOfAnotherRateWatchedFromTheListMatches) {
  const fs::path golden = fs::path(ZANDRELLE_SOURCE_DIR) / "tests" / "replays" / "level11-120hz.zrp";
  const fs::path dir = Scratch("other-rate");
  fs::create_directories(dir / "replays");
  fs::copy_file(golden, dir / "replays" / golden.filename());
  std::ofstream(dir / "script.txt") << "282 replays\n330 z\n500 right\n700 left\n";
  const auto run =
      RunHeadless(dir, {"--input", "script.txt", "--state-every", "100", "--frames", "1500"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("no longer matches"), std::string::npos) << run.errors;
  ASSERT_EQ(run.lines.size(), 15u);
  EXPECT_EQ(StateField(run.lines.back(), "scene"), 2);
}

}  // namespace
