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

#include "records/replay_file.h"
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

}  // namespace
