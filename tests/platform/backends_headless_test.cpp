// The headless backend's contract with the runner: the virtual clock, the pad it is served, the
// sound log's "frame op index volume" lines, and the presented frame written as a PNG.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/backends_wav.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("zandrelle-headless-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  // The platform is ended while its backend is still set and the directory still exists. Tests
  // that have already called PlatformEnd reach it a second time here, so a repeated end has to be
  // harmless.
  void TearDown() override {
    PlatformEnd();
    platform::SetActiveBackend(nullptr);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(Headless, ClockAdvancesOneVirtualFramePerPresent) {
  struct Case {
    int hz;
    std::vector<uint32_t> millis;  // before the first present, then after each
  };
  // The time is presents * 1000 / hz, rounded down from the total and not summed from rounded
  // steps. At 60 Hz the third present gives 50, where three steps of 16 would give 48; at 120 Hz
  // it gives 25, not 24.
  for (const Case& c : {Case{60, {0, 16, 33, 50, 66}}, Case{120, {0, 8, 16, 25, 33}}}) {
    platform::HeadlessConfig config;
    config.hz = c.hz;
    platform::UseHeadlessBackend(config);
    ASSERT_EQ(PlatformInit(), 0);
    std::vector<uint32_t> seen = {NowMillis()};
    for (int i = 0; i < 4; ++i) {
      PresentFrame();
      seen.push_back(NowMillis());
    }
    EXPECT_EQ(seen, c.millis) << c.hz << " Hz";
    // Four presents are already done, so this brings the total to 30: 500 ms at 60 Hz and 250 ms
    // at 120 Hz.
    for (int i = 4; i < 30; ++i) PresentFrame();
    EXPECT_EQ(NowMillis(), 30000u / uint32_t(c.hz));  // the calibration's 30 frames average right
    PlatformEnd();
  }
}

TEST_F(Headless, SoundLogLinesAndPad) {
  const fs::path wav = dir_ / "blip.wav";
  const auto bytes = testwav::Wav(2000);
  std::ofstream(wav, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  uint32_t frame = 0;
  platform::HeadlessConfig config;
  config.pad = [] { return kPadLeft | kPadButton1; };
  config.frame = [&] { return frame; };
  config.soundLogPath = (dir_ / "sound.log").string();
  config.soundIndex = [](int handle) { return handle + 10; };
  platform::UseHeadlessBackend(config);
  ASSERT_EQ(PlatformInit(), 0);
  EXPECT_EQ(ReadPad(0x1001), kPadLeft | kPadButton1);
  const int a = LoadSoundFile(wav.string().c_str(), 3, -1);
  const int b = LoadSoundFile(wav.string().c_str(), 3, -1);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(LoadSoundFile((dir_ / "missing.wav").string().c_str(), 3, -1), -1);
  StartSound(a, 1, 1);  // never given a volume: full
  frame = 7;
  // The volume of 300 is logged as 255. Setting a volume writes no line of its own; the later 40
  // shows up only in the stop line, which carries the volume in force at that moment.
  SetSoundVolume(300, b);
  StartSound(b, 3, 1);
  SetSoundVolume(40, b);
  StopSound(b);
  StopSound(-1);  // ignored, not logged
  StartSound(-1, 1, 1);
  // Ending the platform before the log is opened means the check does not depend on lines being
  // written out while it runs.
  PlatformEnd();

  std::ifstream in(dir_ / "sound.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_EQ(log.str(), "0 play " + std::to_string(a + 10) + " 255\n" +
                           "7 loop " + std::to_string(b + 10) + " 255\n" +
                           "7 stop " + std::to_string(b + 10) + " 40\n");
}

TEST_F(Headless, SavesTheFrameAsPresented) {
  platform::UseHeadlessBackend({});
  ASSERT_EQ(PlatformInit(), 0);
  FillBox(0, 0, 10, 10, MakeColor(255, 0, 0), 1);
  PresentFrame();
  ClearScreen();  // the next frame's drawing does not reach the saved picture
  const fs::path png = dir_ / "shot.png";
  ASSERT_TRUE(platform::SavePresentedFrame(png.string().c_str()));
  std::ifstream in(png, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  // A PNG file starts with the byte 0x89, so the three letters are found from the second byte on.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_GT(fs::file_size(png), 100u);
  EXPECT_FALSE(platform::SavePresentedFrame((dir_ / "no/such/dir/x.png").string().c_str()));
}

}  // namespace
