// Practice through the headless runner: a replay taken over at frame N is, up to N, the replay
// itself and from there the script's game, and the take-over replay it writes verifies whole from
// frame 0 with that game's final score; a level practice (from --practice, or chosen on the title
// among the levels reached) is recorded as a practice replay that verifies, never reaches the name
// entry, the ranking or save.dat's high score, and starts again from the pause as a new replay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replays/replay_file.h"
#include "replays/replay_folder.h"
#include "support/runner.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("zandrelle-practice-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

const fs::path kGolden =
    fs::path(ZANDRELLE_SOURCE_DIR) / "tests" / "replays" / "level1-60hz-name-entry.zrp";

// The title's prompt and its start entry (play from frame 288), then the laser held while the
// ship flies right until the game is lost.
constexpr const char* kLostGame = "282 z\n286 z\n290-2000 right z\n";

class PracticeRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BuiltDataDir() / "logo.wav")) GTEST_SKIP() << "no DATA built";
  }
};

bool AnyScene(const std::vector<std::string>& lines, int scene) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return StateField(l, "scene") == scene; });
}

}  // namespace

TEST_F(PracticeRunnerTest, ATakeOverIsTheReplayUpToItsFrameThenTheScriptsGame) {
  std::string error;
  const auto golden = ReadReplayFile(kGolden.string(), error);
  ASSERT_TRUE(golden) << error;
  for (const uint32_t n : {0u, 61u, 700u}) {
    SCOPED_TRACE("take-over at frame " + std::to_string(n));
    ASSERT_LT(n + 200, golden->frameCount);
    const fs::path dir = Scratch("take-over-" + std::to_string(n));
    // The player flies up and down, firing, where the replay's player did otherwise.
    std::ofstream(dir / "script.txt") << n << "-" << n + 400 << " up z\n"
                                      << n + 401 << "-" << n + 900 << " down c\n";
    const uint32_t frames = n + 1200;
    const auto watched = RunHeadless(
        dir, {"--replay", kGolden.string(), "--state-every", "1", "--frames",
              std::to_string(n + 200)});
    ASSERT_EQ(watched.status, 4) << watched.errors;  // stopped short of the replay's end
    const auto took = RunHeadless(
        dir, {"--replay", kGolden.string(), "--take-over", std::to_string(n), "--input",
              "script.txt", "--state-every", "1", "--frames", std::to_string(frames), "--record",
              "took.zrp"});
    ASSERT_EQ(took.status, 0) << took.errors;
    ASSERT_EQ(took.lines.size(), frames);
    // Up to frame N, exactly the replay's states; from there another game.
    for (uint32_t f = 0; f < n; ++f) ASSERT_EQ(took.lines[f], watched.lines[f]) << "frame " << f + 1;
    bool differs = false;
    for (uint32_t f = n; f < n + 200; ++f) differs = differs || took.lines[f] != watched.lines[f];
    EXPECT_TRUE(differs);
    // The script's up: the ship rises through the first live frames (or stays at the top).
    const auto shipY = [](const std::string& line) {
      const auto at = line.find("\"ship\":[");
      return std::stod(line.substr(line.find(',', at) + 1));
    };
    EXPECT_LT(shipY(took.lines[n + 60]), shipY(took.lines[n]) + 0.01);
    if (n > 0) {
      EXPECT_EQ(took.lines[n - 1], watched.lines[n - 1]);
    }

    // The replay it wrote: a take-over at N that verifies from frame 0, state for state.
    const auto written = ReadReplayFile((dir / "took.zrp").string(), error);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(written->kind, ReplayKind::kTakeOver);
    EXPECT_EQ(written->takeOverFrame, n);
    EXPECT_EQ(written->frameCount, frames);
    EXPECT_EQ(written->finalScore, uint32_t(StateField(took.lines.back(), "score")));
    const auto verified = RunHeadless(dir, {"--replay", "took.zrp", "--state-every", "1"});
    ASSERT_EQ(verified.status, 0) << verified.errors;
    EXPECT_EQ(verified.lines, took.lines);
  }
}

// A state line without its "frame" field (the runner's frames go on through a pause and a restart).
std::string WithoutFrame(const std::string& line) {
  const auto comma = line.find(',');
  return comma == std::string::npos ? line : "{" + line.substr(comma + 1);
}

TEST_F(PracticeRunnerTest, ARestartedTakeOverPlaysAgainFromTheFrameTakenOver) {
  constexpr uint32_t kAt = 500;
  const fs::path dir = Scratch("take-over-restart");
  // Live from frame 500 with nothing pressed; paused at 600; C down at 610 and up at 611, where
  // the game restarts; then nothing pressed again. Escape ends the run at 900.
  std::ofstream(dir / "script.txt") << "600 pause\n610 c\n900 esc\n";
  const auto run = RunHeadless(dir, {"--replay", kGolden.string(), "--take-over",
                                     std::to_string(kAt), "--input", "script.txt",
                                     "--state-every", "1"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_GE(run.lines.size(), 800u);
  // The frames after the restart are the frames after the take-over (up to the pause), one for one.
  for (uint32_t k = 0; k < 600 - kAt; ++k) {
    ASSERT_EQ(WithoutFrame(run.lines[611 + k]), WithoutFrame(run.lines[kAt + k])) << "k " << k;
  }
  // Two take-over replays: the one the restart cut short, and the one Escape cut short; both
  // verify from frame 0 and hold the frames taken over.
  const auto listed = ListReplays((dir / "replays").string());
  ASSERT_EQ(listed.size(), 2u);
  std::string error;
  for (const auto& entry : listed) {
    SCOPED_TRACE(entry.fileName);
    const auto replay = ReadReplayFile(entry.path, error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->kind, ReplayKind::kTakeOver);
    EXPECT_EQ(replay->takeOverFrame, kAt);
    EXPECT_EQ(RunHeadless(dir, {"--replay", entry.path}).status, 0);
  }
}

TEST_F(PracticeRunnerTest, ATakeOverPastTheReplaysEndIsRefused) {
  const fs::path dir = Scratch("take-over-late");
  const auto run = RunHeadless(dir, {"--replay", kGolden.string(), "--take-over", "99999999"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("--take-over"), std::string::npos) << run.errors;
  EXPECT_EQ(RunHeadless(dir, {"--take-over", "5"}).status, 2);  // no replay to take over
}

TEST_F(PracticeRunnerTest, ALevelPracticeIsRecordedAndNeverRanked) {
  struct Case {
    const char* how;
    std::vector<std::string> args;
    const char* levelFile;  // practice.ini before the run, if any
    const char* script;
    int16_t level;
  };
  const std::vector<Case> cases = {
      {"--practice 3", {"--practice", "3"}, nullptr, kLostGame, 3},
      // L on the menu opens the choice at the level reached (5); Left makes it 4, Z starts.
      {"chosen on the title",
       {},
       "# kept by the game\nlevel_reached = 5\n",
       "282 z\n290 practice\n300 left\n310 z\n320-2000 right z\n",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const fs::path dir = Scratch(std::string("level-") + std::to_string(c.level));
    std::ofstream(dir / "script.txt") << c.script;
    if (c.levelFile != nullptr) std::ofstream(dir / "practice.ini") << c.levelFile;
    std::vector<std::string> args = {"--input", "script.txt", "--frames", "4000", "--state-every",
                                     "1", "--record", "practice.zrp"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunHeadless(dir, args);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The game was lost with points scored, and went back to the title, never to the name entry.
    ASSERT_TRUE(AnyScene(run.lines, 5));  // game over
    EXPECT_FALSE(AnyScene(run.lines, 7));
    EXPECT_EQ(StateField(run.lines.back(), "scene"), 1);
    long long best = 0;
    for (const auto& line : run.lines) {
      best = std::max(best, StateField(line, "score"));
      EXPECT_EQ(StateField(line, "highScore"), 0);
    }
    EXPECT_GT(best, 0);
    EXPECT_FALSE(fs::exists(dir / "save.dat"));

    std::string error;
    const auto replay = ReadReplayFile((dir / "practice.zrp").string(), error);
    ASSERT_TRUE(replay) << error;
    EXPECT_EQ(replay->kind, ReplayKind::kLevelPractice);
    EXPECT_EQ(replay->startLevel, c.level);
    EXPECT_EQ(replay->ending, ReplayEnding::kGameOver);
    EXPECT_EQ(replay->finalScore, uint32_t(best));
    const auto verified = RunHeadless(dir, {"--replay", "practice.zrp"});
    EXPECT_EQ(verified.status, 0) << verified.errors;
    // The file of the level reached is as it was: a practice reaches nothing.
    if (c.levelFile != nullptr) {
      std::ifstream in(dir / "practice.ini");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.levelFile);
    }
  }
  // The same game without practice enters the ranking: what the cases above would show if a
  // practice counted.
  const fs::path dir = Scratch("level-ranked");
  std::ofstream(dir / "script.txt") << kLostGame;
  const auto ranked =
      RunHeadless(dir, {"--input", "script.txt", "--frames", "4000", "--state-every", "1",
                        "--level", "3"});
  ASSERT_EQ(ranked.status, 0) << ranked.errors;
  EXPECT_TRUE(AnyScene(ranked.lines, 7));
}

TEST_F(PracticeRunnerTest, TheLevelReachedIsKeptAndALevelPracticeRestartsFromThePause) {
  const fs::path dir = Scratch("restart");
  // A game of the player's own at level 2 (the runner's --level; L pressed in play only offers
  // practice) notes level 2 once it is over; a practice then starts there from the title, is
  // paused, restarted with C, and lost.
  std::ofstream(dir / "script.txt") << kLostGame << "1000 practice\n";
  const auto first = RunHeadless(dir, {"--input", "script.txt", "--frames", "3000", "--level", "2"});
  ASSERT_EQ(first.status, 0) << first.errors;
  std::ifstream kept(dir / "practice.ini");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(kept), {}).find("level_reached = 2\n"),
            std::string::npos);
  fs::remove_all(dir / "replays");
  std::ofstream(dir / "script.txt")
      << "282 z\n290 practice\n300 z\n400-600 up z\n700 pause\n720 c\n900-3000 right z\n";
  const auto run = RunHeadless(dir, {"--input", "script.txt", "--frames", "4500",
                                     "--state-every", "1"});
  ASSERT_EQ(run.status, 0) << run.errors;
  // The restart: the score goes back to 0, in play.
  ASSERT_GT(run.lines.size(), 722u);
  EXPECT_EQ(StateField(run.lines[400], "level"), 2);
  // C goes down in frame 720 and up in 721, where the game starts again.
  EXPECT_GT(StateField(run.lines[720], "score"), 0);
  EXPECT_EQ(StateField(run.lines[721], "score"), 0);
  EXPECT_EQ(StateField(run.lines[721], "scene"), 2);
  // Two practice replays: the one cut short by the restart and the one lost; both verify.
  const auto listed = ListReplays((dir / "replays").string());
  ASSERT_EQ(listed.size(), 2u);
  for (const auto& entry : listed) {
    SCOPED_TRACE(entry.fileName);
    EXPECT_EQ(entry.kind, ReplayKind::kLevelPractice);
    EXPECT_EQ(entry.startLevel, 2);
    EXPECT_EQ(RunHeadless(dir, {"--replay", entry.path}).status, 0);
  }
}
