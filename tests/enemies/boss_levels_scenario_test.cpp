// A whole game through the headless runner: an invincible ship that fires all the time and sweeps
// the field wears bosses down one after another; each new boss is one level higher with 15 more
// life, and the score only grows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/runner.h"

namespace {

TEST(BossLevelsScenario, AnAutofiringShipClimbsLevelsAgainstEverStrongerBosses) {
  if (!std::filesystem::exists(BuiltDataDir() / "enemy01.bmp")) GTEST_SKIP() << "no DATA built";
  const auto dir = std::filesystem::temp_directory_path() / ("zandrelle-enemies-levels-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "autofire.txt");
    // Taps of Z through the logo and title, then Z held while sweeping up and down.
    for (int f = 20; f < 800; f += 10) script << f << " z\n";
    script << "800-12000 z\n800-860 right\n";
    for (int f = 860; f < 12000; f += 120) {
      script << f << "-" << f + 59 << " up\n" << f + 60 << "-" << f + 119 << " down\n";
    }
  }
  const auto result =
      RunHeadless(dir, {"--frames", "10000", "--god", "--seed", "3", "--input",
                        (dir / "autofire.txt").string(), "--state-every", "10"});
  ASSERT_EQ(result.status, 0) << result.errors;
  ASSERT_FALSE(result.lines.empty());
  long long level = 1, score = 0;
  std::vector<long long> newBossLife;
  for (const std::string& line : result.lines) {
    const long long nowLevel = StateField(line, "level");
    const long long nowScore = StateField(line, "score");
    EXPECT_GE(nowScore, score);
    EXPECT_EQ(StateField(line, "shipLife"), 1);  // god mode
    if (nowLevel != level) {
      EXPECT_EQ(nowLevel, level + 1);
      newBossLife.push_back(StateField(line, "bossLife"));
    }
    level = nowLevel;
    score = nowScore;
  }
  EXPECT_GE(level, 3);
  ASSERT_GE(newBossLife.size(), 2u);
  EXPECT_EQ(newBossLife[0], 15 * (2 + 13));
  EXPECT_EQ(newBossLife[1], 15 * (3 + 13));
}

}  // namespace
