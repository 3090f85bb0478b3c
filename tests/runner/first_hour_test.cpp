// What a new player meets in the first hour, played through the runner: a game given up from the
// pause ends through game over into name entry, the entry survives Escape on the ranking screen
// and a restart, settings left with Escape survive too, nothing is written when nothing changed,
// and a save that fails at the end is said.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replays/replay_file.h"
#include "records/save_file.h"
#include "support/runner.h"

namespace {

namespace fs = std::filesystem;

class FirstHourTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BuiltDataDir() / "player.bmp")) GTEST_SKIP() << "no DATA built";
  }
  // A fresh folder for one case.
  static fs::path Folder(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("zandrelle-first-hour-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }
  static RunnerResult Run(const fs::path& dir, const std::string& script,
                          std::vector<std::string> args = {}) {
    std::ofstream(dir / "script.txt") << script;
    args.insert(args.end(), {"--input", (dir / "script.txt").string(), "--state-every", "1"});
    return RunHeadless(dir, args);
  }
  static std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static SaveRecord Saved(const fs::path& dir) {
    SaveRecord record;
    DecodeSaveRecord(Bytes(dir / "save.dat"), record);
    return record;
  }
  // The frame (1-based, as the state lines count) at which the scene first is `scene`; 0 never.
  static long long FirstFrameIn(const RunnerResult& run, int scene) {
    for (const auto& line : run.lines) {
      if (StateField(line, "scene") == scene) return StateField(line, "frame");
    }
    return 0;
  }
};

// The logo ends at frame 280; two confirms open the menu and start a game at 286.
constexpr const char* kStartGame = "282 z\n286 z\n";
// Scores, pauses at 520, gives up with the second button at 540; five seconds of game over, then
// name entry: A, down to the end key, confirm; the ranking; Escape there.
constexpr const char* kGiveUpAndEnterAName =
    "300-500 z up\n520 pause\n540 x\n850 z\n870-930 down\n960 z\n1100 esc\n";

TEST_F(FirstHourTest, GivenUpGameEntersTheRankingWhichSurvivesEscapeAndARestart) {
  const fs::path dir = Folder("give-up");
  const auto run = Run(dir, std::string(kStartGame) + kGiveUpAndEnterAName,
                       {"--record", (dir / "first.zrp").string()});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), 1100u);
  // Paused from 520, given up at 540: the next frame is the last of play, then game over.
  EXPECT_EQ(StateField(run.lines[530], "scene"), 2);
  EXPECT_NE(run.lines[530].find("\"paused\":true"), std::string::npos);
  EXPECT_EQ(StateField(run.lines[539], "lives"), 4) << "still paused, nothing lost yet";
  EXPECT_EQ(FirstFrameIn(run, 5), 541) << "the frame after the give-up ends the game";
  EXPECT_EQ(StateField(run.lines[540], "lives"), -1) << "as if the last ship were lost";
  const long long score = StateField(run.lines[540], "score");
  ASSERT_GT(score, 0);
  EXPECT_EQ(FirstFrameIn(run, 7), 842) << "five seconds of game over, then name entry";
  EXPECT_GT(FirstFrameIn(run, 3), 960) << "the end key leads to the ranking";
  EXPECT_EQ(StateField(run.lines.back(), "scene"), 3) << "Escape comes on the ranking screen";

  // The entry reached save.dat at the end, with the settings as they were.
  const SaveRecord saved = Saved(dir);
  EXPECT_EQ(saved.rankScore[0], static_cast<uint32_t>(score));
  EXPECT_EQ(saved.rankName[0][0], 0) << "the name begins with the first key";
  EXPECT_EQ(saved.rankScore[1], 0u);
  EXPECT_EQ(saved.actionButton2, 32);

  // The replay is kept as a game that entered the ranking, and plays back to the same end.
  std::string error;
  const auto replay = ReadReplayFile((dir / "first.zrp").string(), error);
  ASSERT_TRUE(replay) << error;
  EXPECT_EQ(replay->ending, ReplayEnding::kEnteredRanking);
  EXPECT_EQ(replay->finalScore, static_cast<uint32_t>(score));
  const auto check = RunHeadless(dir, {"--replay", (dir / "first.zrp").string()});
  EXPECT_EQ(check.status, 0) << check.errors;

  // A restart shows the entry as the high score of the next game.
  const auto restart = Run(dir, kStartGame, {"--frames", "300"});
  ASSERT_EQ(restart.status, 0) << restart.errors;
  EXPECT_EQ(StateField(restart.lines.back(), "highScore"), score);
}

// A fight under way when the pause comes: in the update after the give-up, shots already on
// their way would still hit and score. The game must end with the score the pause showed.
TEST_F(FirstHourTest, GivingUpEndsWithTheScoreThePauseShowed) {
  const fs::path dir = Folder("give-up-score");
  const auto run =
      Run(dir, "300-305 z\n330-335 z\n340-699 z\n700 pause\n760-765 x\n", {"--frames", "800"});
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.lines.size(), 800u);
  EXPECT_NE(run.lines[700].find("\"paused\":true"), std::string::npos);
  const long long paused = StateField(run.lines[700], "score");
  ASSERT_GT(paused, 0);
  EXPECT_EQ(FirstFrameIn(run, 5), 761) << "the frame after the give-up ends the game";
  for (size_t i = 700; i < run.lines.size(); ++i) {
    EXPECT_EQ(StateField(run.lines[i], "score"), paused) << "frame " << i + 1;
  }
}

TEST_F(FirstHourTest, SettingsLeftWithEscapeSurvive) {
  const fs::path dir = Folder("settings");
  // Menu, down twice to the configuration, confirm; after its fade, right on the window mode
  // (9 to 10) and down, right on the music volume (5 to 6); then Escape on that screen.
  const auto run = Run(dir, std::string("282 z\n290 down\n300 down\n310 z\n") +
                                "360 right\n380 down\n400 right\n450 esc\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(StateField(run.lines.back(), "scene"), 4);
  const SaveRecord saved = Saved(dir);
  EXPECT_EQ(saved.windowMode, 10);
  EXPECT_EQ(saved.musicVolume, 6);
  EXPECT_EQ(saved.rankScore[0], 0u);
  EXPECT_EQ(saved.rankName[0][0], kBlankGlyph);
}

TEST_F(FirstHourTest, NothingIsWrittenWhenNothingChanged) {
  // Without save.dat: the title, a visit to the configuration left unchanged, a game lost at once.
  const fs::path dir = Folder("unchanged");
  const auto idle = Run(dir, "282 z\n290 down\n300 down\n310 z\n400 esc\n");
  ASSERT_EQ(idle.status, 0) << idle.errors;
  EXPECT_EQ(StateField(idle.lines.back(), "scene"), 4);
  EXPECT_FALSE(fs::exists(dir / "save.dat"));
  const auto unscored = Run(dir, std::string(kStartGame) + "320 pause\n330 x\n", {"--frames", "700"});
  ASSERT_EQ(unscored.status, 0) << unscored.errors;
  EXPECT_EQ(StateField(unscored.lines.back(), "scene"), 1) << "no score: back to the title";
  EXPECT_FALSE(fs::exists(dir / "save.dat"));

  // With one: the file is not touched, even by a run that ends elsewhere than the title.
  const SaveRecord standard = [] {
    ReadSaveFile("/nonexistent/save.dat");
    return savedRecord;
  }();
  const auto bytes = EncodeSaveRecord(standard);
  std::ofstream(dir / "save.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(dir / "save.dat", old);
  const auto ranking = Run(dir, "282 z\n290 down\n300 z\n400 esc\n");
  ASSERT_EQ(ranking.status, 0) << ranking.errors;
  EXPECT_EQ(StateField(ranking.lines.back(), "scene"), 3);
  EXPECT_EQ(fs::last_write_time(dir / "save.dat"), old);
  EXPECT_TRUE(ranking.errors.empty()) << ranking.errors;
}

TEST_F(FirstHourTest, ASaveThatFailsAtTheEndIsSaid) {
  const fs::path dir = Folder("blocked");
  fs::create_directories(dir / "save.dat" / "inside");  // a folder where the file would go
  const auto run = Run(dir, std::string(kStartGame) + kGiveUpAndEnterAName);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("cannot write save.dat at the end: the ranking changed since it was "
                            "last written is lost"),
            std::string::npos)
      << run.errors;
  EXPECT_TRUE(fs::is_directory(dir / "save.dat" / "inside"));
}

}  // namespace
