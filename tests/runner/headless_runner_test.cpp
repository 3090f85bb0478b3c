// The headless runner's contract: options, the pad script, state lines with every field, repeatable
// runs, and the exit statuses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "runner_options.h"
#include "support/runner.h"

namespace {

std::filesystem::path Scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("zandrelle-runner-" + name);
}

TEST(PadScript, RangesCombineAndCommentsAreIgnored) {
  std::istringstream text(
      "# title\n"
      "0-9 z\n"
      "5 up right   # overlap\n"
      "12 96\n"
      "20-21 esc\n");
  std::string error;
  const auto script = PadScript::Parse(text, error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(script->PadAt(0), 0x10);
  EXPECT_EQ(script->PadAt(5), 0x10 | 0x8 | 0x4);
  EXPECT_EQ(script->PadAt(10), 0);
  EXPECT_EQ(script->PadAt(12), 96);
  EXPECT_FALSE(script->EscapeAt(19));
  EXPECT_TRUE(script->EscapeAt(21));
  EXPECT_EQ(script->PadAt(20), 0) << "escape is not a pad bit";
}

TEST(PadScript, MalformedLinesAreRefused) {
  for (const char* bad : {"x z\n", "5-3 z\n", "1 jump\n", "-4 z\n", "3-\n", "1 70000\n"}) {
    std::istringstream text(bad);
    std::string error;
    EXPECT_FALSE(PadScript::Parse(text, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(RunnerOptions, BadOptionsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"}, {"--frames", "ten"}, {"--hz", "0"}, {"--shot", "12"}, {"--shot", "a:b.png"},
      {"--level", "0"}, {"--unknown"}, {"--seed", "-1"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(ParseRunnerOptions(args, error)) << args[0];
  }
  std::string error;
  const auto good = ParseRunnerOptions({"--frames", "5", "--shot", "3:a.png", "--shot", "3:b.png",
                                        "--god", "--level", "12", "--monkey", "9"},
                                       error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->shots.at(3).size(), 2u);
  EXPECT_EQ(*good->level, 12);
}

TEST(Monkey, SameSeedSamePadsHeldOneToThirtyFrames) {
  Monkey a(5), b(5);
  int changes = 0, previous = -1;
  for (int i = 0; i < 3000; ++i) {
    const int pad = a.Next();
    EXPECT_EQ(pad, b.Next());
    EXPECT_EQ(pad & ~0x7F, 0);
    if (pad != previous) ++changes;
    previous = pad;
  }
  EXPECT_GT(changes, 3000 / 31);
}

class HeadlessRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(BuiltDataDir() / "player.bmp")) GTEST_SKIP() << "no DATA built";
  }
};

TEST_F(HeadlessRunnerTest, StateLinesCarryEveryFieldAndRepeatExactly) {
  const std::vector<std::string> args = {"--frames", "600", "--state-every", "1"};
  const auto first = RunHeadless(Scratch("state-a"), args);
  const auto second = RunHeadless(Scratch("state-b"), args);
  ASSERT_EQ(first.status, 0) << first.errors;
  ASSERT_EQ(first.lines.size(), 600u);
  EXPECT_EQ(first.lines, second.lines);
  for (const char* field :
       {"frame", "scene", "level", "shownLevel", "score", "highScore", "lives", "bombs", "power",
        "gauge", "ship", "shipLife", "enemies", "enemyShots", "shots", "homingShots", "locks",
        "effects", "items", "boss", "bossLife", "bgShown", "bgTarget", "bgFadeAlpha", "music",
        "measuredFps"}) {
    EXPECT_NE(first.lines[0].find(std::string("\"") + field + "\":"), std::string::npos) << field;
  }
  EXPECT_EQ(StateField(first.lines[0], "frame"), 1);
  EXPECT_EQ(StateField(first.lines[599], "frame"), 600);
}

TEST_F(HeadlessRunnerTest, ExitStatuses) {
  EXPECT_EQ(RunHeadless(Scratch("bad-option"), {"--bogus"}).status, 2);
  EXPECT_EQ(RunHeadless(Scratch("bad-script"), {"--input", "/nonexistent/script"}).status, 2);
  const auto noData = RunHeadless(Scratch("no-data"), {"--frames", "5"}, false);
  EXPECT_EQ(noData.status, 1);
  EXPECT_FALSE(noData.errors.empty()) << "the message goes to standard error";
}

TEST_F(HeadlessRunnerTest, EscapeInTheScriptEndsTheProgram) {
  const auto dir = Scratch("escape");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "script.txt") << "40 esc\n";
  const auto result =
      RunHeadless(dir, {"--input", (dir / "script.txt").string(), "--state-every", "1000"});
  ASSERT_EQ(result.status, 0) << result.errors;
  ASSERT_FALSE(result.lines.empty());
  EXPECT_EQ(StateField(result.lines.back(), "frame"), 40) << "frames 0-39 ran";
}

}  // namespace
