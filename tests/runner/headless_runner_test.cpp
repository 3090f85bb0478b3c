// The headless runner's contract: options, the pad script, state lines with every field, repeatable
// runs, and the exit statuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/version.h"
#include "runner_options.h"
#include "support/runner.h"

namespace {

// Checks the runner from the inside and the outside: the script parser, option parser and monkey
// input are called directly, while whole programs are started in a folder and judged by exit
// status, output lines and the files they leave. Each such test takes its own folder name from
// Scratch, which adds the process id so that test programs running side by side do not meet;
// Scratch only builds the path, so a test that writes a script creates the folder first. Script
// frames count from 0 and state lines from 1: script frame 600 is the line with frame 601, at
// index 600.
std::filesystem::path Scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("zandrelle-runner-" + std::to_string(getpid()) + "-" + name);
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

TEST(PadScript, PauseTogglesWhereTheKeyGoesDown) {
  std::istringstream text("10 pause\n20-25 pause\n26 pause z\n");
  std::string error;
  const auto script = PadScript::Parse(text, error);
  ASSERT_TRUE(script) << error;
  // The key is held from 20 through 26, over two script lines, so 20 is the only press among them.
  // Frame 26 starts a new line but no new press, though PauseAt still reports the key as down.
  for (uint32_t frame : {9u, 11u, 19u, 21u, 25u, 26u, 27u}) {
    EXPECT_FALSE(script->PausePressedAt(frame)) << frame;
  }
  EXPECT_TRUE(script->PausePressedAt(10));
  EXPECT_TRUE(script->PausePressedAt(20));
  EXPECT_TRUE(script->PauseAt(26));
  EXPECT_EQ(script->PadAt(26), 0x10) << "pause is no pad bit";
}

TEST(PadScript, MalformedLinesAreRefused) {
  // In order: a frame that is no number, a range running backwards, an unknown key, a negative
  // frame, a range without an end, and pad bits too large for 16 bits.
  for (const char* bad : {"x z\n", "5-3 z\n", "1 jump\n", "-4 z\n", "3-\n", "1 70000\n"}) {
    std::istringstream text(bad);
    std::string error;
    EXPECT_FALSE(PadScript::Parse(text, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(RunnerOptions, BadOptionsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"},          {"--frames", "ten"}, {"--hz", "0"}, {"--shot", "12"},
      {"--shot", "a:b.png"}, {"--level", "0"},    {"--unknown"}, {"--seed", "-1"}};
  for (const auto& args : bad) {
    std::string error;
    EXPECT_FALSE(ParseRunnerOptions(args, error)) << args[0];
  }
  std::string error;
  // Two shots of the same frame are both kept, so one frame can be written to two files.
  const auto good = ParseRunnerOptions({"--frames", "5", "--shot", "3:a.png", "--shot", "3:b.png",
                                        "--god", "--level", "12", "--monkey", "9"},
                                       error);
  ASSERT_TRUE(good) << error;
  EXPECT_EQ(good->shots.at(3).size(), 2u);
  EXPECT_EQ(*good->level, 12);
}

TEST(Monkey, SameSeedSamePadsHeldOneToThirtyFrames) {
  Monkey a(5), b(5);
  // No pad equals -1, so the first one always counts as a change. Holds of at most 30 frames make
  // at least 100 of them in 3000 frames; the bound, 3000 / 31 = 96, leaves a little room for
  // neighbouring holds with the same pad.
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

// Both programs name the build's one version and end at once, touching nothing in their folder.
TEST(Version, BothProgramsPrintTheBuildsVersion) {
  const auto dir = Scratch("version");
  std::filesystem::remove_all(dir);
  // The last argument keeps DATA out of the folder. The version must print without it, and the
  // check for an empty folder below relies on it.
  const RunnerResult runner = RunHeadless(dir, {"--version"}, false);
  EXPECT_EQ(runner.status, 0) << runner.errors;
  EXPECT_EQ(runner.lines,
            std::vector<std::string>{std::string("zandrelle-headless ") + kGameVersion});
  const std::string game = (std::filesystem::path(ZANDRELLE_BINARY_DIR) / "zandrelle").string();
  FILE* pipe = ::popen(("cd '" + dir.string() + "' && '" + game + "' --version").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[256] = {};
  // Reads before closing, since pclose waits for the program to end and gives its exit status. One
  // byte more than the expected line would show up in the comparison, because the length read is
  // compared too.
  const size_t length = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(std::string(buffer, length), std::string("zandrelle ") + kGameVersion + "\n");
  EXPECT_EQ(std::string(kGameVersion), std::to_string(kGameVersionMajor) + "." +
                                           std::to_string(kGameVersionMinor) + "." +
                                           std::to_string(kGameVersionPatch));
  // This file comes from the test's own capture of standard error, not from the programs, so it
  // goes before the folder is checked.
  std::filesystem::remove(dir / "stderr.txt");
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "--version wrote into its folder";
  std::filesystem::remove_all(dir);
}

class HeadlessRunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    // One picture stands for the whole built DATA folder. A skip in SetUp also keeps the test body
    // from running, so a build without DATA reports skipped tests and not failed ones.
    if (!std::filesystem::exists(BuiltDataDir() / "player.bmp")) GTEST_SKIP() << "no DATA built";
  }
};

TEST_F(HeadlessRunnerTest, StateLinesCarryEveryFieldAndRepeatExactly) {
  const std::vector<std::string> args = {"--frames", "600", "--state-every", "1"};
  // Two separate folders, so that the second run cannot find anything the first one left behind.
  const auto first = RunHeadless(Scratch("state-a"), args);
  const auto second = RunHeadless(Scratch("state-b"), args);
  ASSERT_EQ(first.status, 0) << first.errors;
  ASSERT_EQ(first.lines.size(), 600u);
  EXPECT_EQ(first.lines, second.lines);
  for (const char* field :
       {"frame",   "scene",      "level",    "shownLevel",  "score",    "highScore",
        "lives",   "bombs",      "power",    "gauge",       "ship",     "shipLife",
        "enemies", "enemyShots", "shots",    "homingShots", "locks",    "effects",
        "items",   "boss",       "bossLife", "bgShown",     "bgTarget", "bgFadeAlpha",
        "music",   "measuredFps"}) {
    // The quotes and the colon belong to the search: without them "ship" would already be found
    // inside "shipLife".
    EXPECT_NE(first.lines[0].find(std::string("\"") + field + "\":"), std::string::npos) << field;
  }
  EXPECT_EQ(StateField(first.lines[0], "frame"), 1);
  EXPECT_EQ(StateField(first.lines[599], "frame"), 600);
}

TEST_F(HeadlessRunnerTest, ExitStatuses) {
  // Status 2 means the runner could not accept its command line or script; status 1 means it
  // started and then failed to load its data.
  EXPECT_EQ(RunHeadless(Scratch("bad-option"), {"--bogus"}).status, 2);
  EXPECT_EQ(RunHeadless(Scratch("bad-script"), {"--input", "/nonexistent/script"}).status, 2);
  const auto noData = RunHeadless(Scratch("no-data"), {"--frames", "5"}, false);
  EXPECT_EQ(noData.status, 1);
  EXPECT_NE(noData.errors.find("画像の読み込みに失敗しました。"), std::string::npos)
      << "the message goes to standard error: " << noData.errors;
  EXPECT_NE(noData.errors.find("zandrelle: cannot load DATA/player.bmp: "
                               "No such file or directory\n"),
            std::string::npos)
      << "one line names the file and the reason: " << noData.errors;
}

TEST_F(HeadlessRunnerTest, EscapeInTheScriptEndsTheProgram) {
  const auto dir = Scratch("escape");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "script.txt") << "40 esc\n";
  // With a line only every 1000 frames, none is due in a run of 40. The one expected here shows
  // that the last frame is printed whatever the interval.
  const auto result =
      RunHeadless(dir, {"--input", (dir / "script.txt").string(), "--state-every", "1000"});
  ASSERT_EQ(result.status, 0) << result.errors;
  ASSERT_FALSE(result.lines.empty());
  EXPECT_EQ(StateField(result.lines.back(), "frame"), 40) << "frames 0-39 ran";
}

// A state line without the fields a pause may change: the frame, the pause and (from the clock's
// whole milliseconds around the held time) the measured frame rate.
std::string WithoutPauseFields(std::string line) {
  for (const char* field : {"\"frame\":", ",\"measuredFps\":", ",\"paused\":"}) {
    const auto at = line.find(field);
    if (at == std::string::npos) continue;
    const auto end = line.find_first_of(",}", at + std::strlen(field));
    line.erase(at, end - at);
  }
  return line;
}

TEST_F(HeadlessRunnerTest, PauseHoldsEveryFieldButTheFrameAndPlayGoesOnWhereItStood) {
  const auto dir = Scratch("pause");
  std::filesystem::create_directories(dir);
  // The same keys stay down from 300 to 900, and the comparison depends on it. After the pause the
  // game is 100 frames behind the script, so a key changing at 750 would reach the paused run 100
  // frames of play earlier than the plain one.
  const std::string play = "282 z\n286 z\n300-900 up z\n";
  std::ofstream(dir / "plain.txt") << play;
  // The second press is held for three frames but toggles once, at 700. If each held frame
  // toggled, play would stop and start again.
  std::ofstream(dir / "paused.txt") << play << "600 pause\n700-702 pause\n";
  auto run = [&](const char* script, const char* log) {
    return RunHeadless(dir, {"--input", (dir / script).string(), "--frames", "900", "--state-every",
                             "1", "--sound-log", (dir / log).string()});
  };
  const auto plain = run("plain.txt", "plain.log");
  const auto paused = run("paused.txt", "paused.log");
  ASSERT_EQ(plain.status, 0) << plain.errors;
  ASSERT_EQ(paused.status, 0) << paused.errors;
  ASSERT_EQ(plain.lines.size(), 900u);
  ASSERT_EQ(paused.lines.size(), 900u);
  ASSERT_EQ(StateField(plain.lines[599], "scene"), 2) << "in play when the pause comes";
  for (size_t i = 0; i < 900; ++i) {
    const bool held = i >= 600 && i < 700;  // frames 600-699 are shown paused
    EXPECT_EQ(StateField(paused.lines[i], "frame"), static_cast<long long>(i + 1));
    EXPECT_NE(paused.lines[i].find(held ? "\"paused\":true}" : "\"paused\":false}"),
              std::string::npos)
        << i;
    // A run that never presses the pause key prints the lines it printed before pause existed.
    EXPECT_EQ(plain.lines[i].find("\"paused\""), std::string::npos) << i;
    // Before the pause, during it (standing at the last frame played) and after it (a hundred
    // frames later), the paused run is the plain run.
    const size_t same = i < 600 ? i : (held ? 599 : i - 100);
    EXPECT_EQ(WithoutPauseFields(paused.lines[i]), WithoutPauseFields(plain.lines[same])) << i;
    if (i < 600) {
      // Up to the pause the whole line has to match, frame and measured rate included: the closing
      // brace is taken off and the paused field put in before it.
      const std::string& before = plain.lines[i];
      EXPECT_EQ(paused.lines[i], before.substr(0, before.size() - 1) + ",\"paused\":false}") << i;
    }
  }
  // Not a sound while paused, and the same sounds a hundred frames later.
  auto sounds = [&](const char* log, uint32_t from, uint32_t to, uint32_t shift) {
    std::ifstream in(dir / log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      const uint32_t frame = static_cast<uint32_t>(std::stoul(line));
      if (frame >= from && frame < to) {
        lines.push_back(std::to_string(frame + shift) + line.substr(line.find(' ')));
      }
    }
    return lines;
  };
  EXPECT_TRUE(sounds("paused.log", 600, 700, 0).empty());
  EXPECT_EQ(sounds("paused.log", 0, 600, 0), sounds("plain.log", 0, 600, 0));
  const auto after = sounds("paused.log", 700, 900, 0);
  // Without this check two silent stretches would pass the comparison below. That one moves plain
  // frames 600 to 799 on to 700 to 899.
  EXPECT_FALSE(after.empty());
  EXPECT_EQ(after, sounds("plain.log", 600, 800, 100));
}

}  // namespace
