// The sound bank's volume arithmetic and the rule that the current music is never restarted.
#include "frame/sound_bank.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "records/save_file.h"

namespace {

// The bank is global, so it is emptied before and after each test. The session is built before
// SetUp and destroyed after TearDown, so both clears run while it exists.
class SoundBankTest : public testing::Test {
 protected:
  platform::RecordingSession session;
  void SetUp() override { ClearSoundBank(); }
  void TearDown() override { ClearSoundBank(); }
  int LastVolume(int handle) const {
    // A later call overwrites an earlier one, so the newest volume wins; -1 means the handle never
    // had one set.
    int volume = -1;
    for (const auto& call : session.Calls("SetSoundVolume")) {
      if (call.handle == handle) volume = static_cast<int>(call.args.at(0));
    }
    return volume;
  }
};

// The first and second entries of a bank the test builds itself.
constexpr Sound kFirst = static_cast<Sound>(0);
constexpr Sound kSecond = static_cast<Sound>(1);

TEST_F(SoundBankTest, EffectVolumeIsBaseTimesSettingOverTen) {
  struct Case {
    int16_t base, setting;
    int expected;
  };
  const int handle = 7;
  // Registration order gives the index: handle 7 becomes kFirst and handle 8 becomes kSecond.
  RegisterEffect(handle, 235);
  RegisterEffect(8, 5);
  // The product is cut to a whole number: 235 * 5 / 10 = 117.5 gives 117, and 5 * 1 / 10 = 0.5
  // gives silence.
  for (const Case c : {Case{235, 0, 0}, {235, 10, 235}, {235, 5, 117}, {5, 5, 2}, {5, 1, 0}}) {
    effectVolume = c.setting;
    PlayEffect(c.base == 235 ? kFirst : kSecond);
    EXPECT_EQ(LastVolume(c.base == 235 ? handle : 8), c.expected)
        << "base " << c.base << " setting " << c.setting;
  }
  const auto starts = session.Calls("StartSound");
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts.back().args.at(0), 1) << "effects play once";
  EXPECT_EQ(starts.back().args.at(1), 1) << "from the start";
}

TEST_F(SoundBankTest, RegistrationGivesEffectsTheirBaseVolumeAtOnce) {
  EXPECT_EQ(RegisterMusic(40), 0);
  EXPECT_EQ(RegisterEffect(41, 120), 1);
  EXPECT_EQ(LastVolume(41), 120);
  EXPECT_EQ(soundVolumes, (std::vector<int16_t>{256, 120}));
}

TEST_F(SoundBankTest, MusicVolumeFollowsTheSetting) {
  struct Case {
    int16_t setting;
    int16_t expected;
  };
  // Music scales from 255, not from the 256 kept in soundVolumes: 255 * 5 / 10 = 127.5 gives 127,
  // where 256 would give 128.
  for (const Case c : {Case{10, 255}, {5, 127}, {1, 25}, {0, 0}}) {
    // Without the clear, the first entry would still be the current music from the case before,
    // and PlayMusic would leave its volume alone.
    ClearSoundBank();
    RegisterMusic(50);
    musicVolume = c.setting;
    PlayMusic(kFirst);
    EXPECT_EQ(appliedMusicVolume, c.expected);
    EXPECT_EQ(LastVolume(50), c.expected);
  }
}

TEST_F(SoundBankTest, CurrentMusicIsNeitherRestartedNorResetAfterAFade) {
  RegisterMusic(60);
  RegisterMusic(61);
  musicVolume = 10;
  PlayMusic(kFirst);
  appliedMusicVolume = 30;  // the game-over fade lowered it
  SetSoundVolume(30, 60);
  // Drops the calls so far, so that the repeated PlayMusic alone is judged.
  session.Clear();
  PlayMusic(kFirst);
  EXPECT_TRUE(session.calls.empty()) << "no stop, no volume, no start";
  EXPECT_EQ(appliedMusicVolume, 30);
  EXPECT_EQ(CurrentMusicIndex(), 0);

  PlayMusic(kSecond);
  const auto stops = session.Calls("StopSound");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].handle, 60);
  const auto starts = session.Calls("StartSound");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].handle, 61);
  EXPECT_EQ(starts[0].args.at(0), 3) << "music loops";
  EXPECT_EQ(CurrentMusicIndex(), 1);
}

}  // namespace
