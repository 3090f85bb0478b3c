// Whole-program runs of the headless runner through the shell: logo, title menu and quit with its
// fade and exit status; and start-up ending with the message when one file of DATA is missing,
// with nothing loaded after it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/runner.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zandrelle-shell-" + std::to_string(getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

class ShellScenarioTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(BuiltDataDir() / "logo.wav")) GTEST_SKIP() << "no DATA built";
  }
};

TEST_F(ShellScenarioTest, QuitFromTheTitleEndsTheProgramAfterItsFade) {
  const fs::path dir = Scratch("quit");
  // The logo runs frames 0-279; the title's first frame (280) never acts.
  std::ofstream(dir / "script.txt") << "282 z      # prompt -> menu\n"
                                       "284 up     # entry 0 wraps to quit\n"
                                       "286 z      # choose quit\n";
  const auto result = RunHeadless(dir, {"--input", (dir / "script.txt").string(), "--state-every",
                                        "1", "--sound-log", (dir / "sounds.txt").string()});
  ASSERT_EQ(result.status, 0) << result.errors;
  ASSERT_FALSE(result.lines.empty());
  // Fade in frames 287-303, the switch to quit in frame 304, which still completes.
  EXPECT_EQ(StateField(result.lines.back(), "frame"), 305);
  EXPECT_EQ(StateField(result.lines.back(), "scene"), 8);
  // Line i is the state after frame i: the logo hands over to the title during frame 279.
  EXPECT_EQ(StateField(result.lines[278], "scene"), 0);
  EXPECT_EQ(StateField(result.lines[279], "scene"), 1);
  EXPECT_EQ(StateField(result.lines[286], "bgTarget"), 10) << "the fade starts a frame later";
  EXPECT_EQ(StateField(result.lines[287], "bgTarget"), 13);
  EXPECT_EQ(StateField(result.lines[303], "bgFadeAlpha"), 255);

  // The chime once at frame 0, the title music from frame 280.
  std::ifstream log(dir / "sounds.txt");
  int chimes = 0;
  bool titleMusic = false;
  for (std::string op; log;) {
    long frame = -1;
    int index = -1, volume = -1;
    if (!(log >> frame >> op >> index >> volume)) break;
    if (index == 23) {
      ++chimes;
      EXPECT_EQ(frame, 0);
    }
    if (index == 0 && op == "loop") {
      titleMusic = true;
      EXPECT_EQ(frame, 280);
    }
  }
  EXPECT_EQ(chimes, 1);
  EXPECT_TRUE(titleMusic);
}

// A game started and left alone until its last ship is lost: the game-over screen lasts five
// seconds of the clock whatever the display's refresh rate, then name entry (the ranking is empty).
TEST_F(ShellScenarioTest, GameOverLastsFiveSecondsAt60And120Hz) {
  for (const int hz : {60, 120}) {
    const fs::path dir = Scratch("game-over-" + std::to_string(hz));
    std::ofstream(dir / "script.txt") << "282 z\n286 z\n";
    const auto result =
        RunHeadless(dir, {"--input", (dir / "script.txt").string(), "--hz", std::to_string(hz),
                          "--frames", "8000", "--state-every", "1"});
    ASSERT_EQ(result.status, 0) << result.errors;
    size_t first = 0, overFrames = 0;
    for (size_t i = 0; i < result.lines.size(); ++i) {
      if (StateField(result.lines[i], "scene") != 5) continue;
      if (overFrames == 0) first = i;
      ++overFrames;
    }
    ASSERT_GT(overFrames, 0u) << hz << " Hz: the game never ended";
    ASSERT_LT(first + overFrames, result.lines.size());
    EXPECT_EQ(StateField(result.lines[first + overFrames], "scene"), 7) << hz << " Hz";
    EXPECT_EQ(StateField(result.lines[first], "lives"), -1);
    const double seconds = overFrames / static_cast<double>(hz);
    EXPECT_GE(seconds, 5.0) << hz << " Hz";
    EXPECT_LE(seconds, 5.0 + 2.0 / hz) << hz << " Hz";
  }
}

TEST_F(ShellScenarioTest, AMissingFileEndsStartUpWithTheMessage) {
  for (const std::string missing : {"not_install.bmp", "logo.wav"}) {
    const fs::path dir = Scratch("missing");
    fs::create_directory(dir / "DATA");
    for (const auto& entry : fs::directory_iterator(BuiltDataDir())) {
      const std::string name = entry.path().filename().string();
      if (name != missing) fs::create_symlink(entry.path(), dir / "DATA" / name);
    }
    const auto result = RunHeadless(dir, {"--frames", "5", "--state-every", "1"});
    EXPECT_EQ(result.status, 1) << missing;
    EXPECT_NE(result.errors.find("Error Message!"), std::string::npos) << result.errors;
    EXPECT_TRUE(result.lines.empty()) << "no frame ran";
  }
}

}  // namespace
