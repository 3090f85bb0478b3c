// Sound loading and volume: the perceptual gain, the MP3 frame check that makes a damaged piece of
// music fail at load, and WAV effects that fail when empty or cut short.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backends_wav.h"
#include "platform/files/file_bytes.h"
#include "platform/media/mixer_sounds.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "platform/media/sound_check.h"

namespace {

namespace fs = std::filesystem;

TEST(SoundVolume, PerceptualGainIsMonotonicSilentAtZeroAndAudibleAtFive) {
  EXPECT_EQ(platform::MixVolume(0), 0);
  EXPECT_EQ(platform::MixVolume(-3), 0);
  EXPECT_EQ(platform::MixVolume(255), 128);
  EXPECT_EQ(platform::MixVolume(1000), 128);
  // sqrt(v / 255): a quarter of the power is half the amplitude.
  EXPECT_NEAR(platform::MixVolume(64), 64, 1);
  // The curve is 128 * sqrt(v / 255), so 5 gives about 17.9. A linear scale would give only 2.5,
  // close to silence.
  EXPECT_GE(platform::MixVolume(5), 16);  // the quietest base volume of the game's effects
  EXPECT_GE(platform::MixVolume(1), 1);
  for (int v = 1; v <= 255; ++v) EXPECT_GE(platform::MixVolume(v), platform::MixVolume(v - 1));
}

// Three MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes each.
std::vector<uint8_t> Mp3Frames(int count) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    const size_t at = bytes.size();
    // The length is 144 * 128000 / 44100 = 417.9, cut to 417 because the header asks for no
    // padding byte. The body stays zero, as the check is about where frames begin and end.
    bytes.resize(at + 417, 0);
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xFB;
    bytes[at + 2] = 0x90;
    bytes[at + 3] = 0x44;
  }
  return bytes;
}

TEST(Mp3Check, AcceptsWholeFramesWithTagsRefusesDamage) {
  const auto whole = Mp3Frames(3);
  EXPECT_TRUE(platform::Mp3FramesIntact(whole));

  // An ID3v2 tag has a ten-byte header whose last bytes hold the size of what follows, here 5. The
  // check must skip 15 bytes to find the first frame.
  std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 5, 1, 2, 3, 4, 5};
  tagged.insert(tagged.end(), whole.begin(), whole.end());
  // An ID3v1 tag is a fixed block of 128 bytes at the very end, so these bytes must not be taken
  // for a damaged frame.
  std::vector<uint8_t> id3v1(128, 0);
  id3v1[0] = 'T';
  id3v1[1] = 'A';
  id3v1[2] = 'G';
  tagged.insert(tagged.end(), id3v1.begin(), id3v1.end());
  EXPECT_TRUE(platform::Mp3FramesIntact(tagged));

  auto truncated = whole;
  // The last frame keeps 317 of its 417 bytes. Its header is still whole, so only comparing the
  // frame's length with the bytes left reveals the cut.
  truncated.resize(truncated.size() - 100);
  EXPECT_FALSE(platform::Mp3FramesIntact(truncated));

  auto broken = whole;
  broken[417] = 0x12;  // the second frame's sync is gone
  EXPECT_FALSE(platform::Mp3FramesIntact(broken));

  // Without a single frame there is nothing to play, so empty input counts as damaged.
  EXPECT_FALSE(platform::Mp3FramesIntact({}));
  const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(platform::Mp3FramesIntact(text));
}

TEST(Mp3Check, TheGamesMusicPassesAndStreams) {
  const fs::path data = fs::path(ZANDRELLE_BINARY_DIR) / "DATA";
  // The music is made by the build, so a tree without it skips the test and does not fail.
  if (!fs::exists(data / "BGM_Gameover.mp3")) GTEST_SKIP() << "DATA not generated";
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().extension() != ".mp3") continue;
    const std::vector<uint8_t> bytes =
        platform::ReadWholeFile(entry.path().c_str(), size_t(1) << 30);
    EXPECT_TRUE(platform::Mp3FramesIntact(bytes)) << entry.path();
  }
  platform::MixerSounds sounds;
  ASSERT_TRUE(sounds.Open(false));
  const int music = sounds.Load((data / "BGM_Gameover.mp3").string(), 3);
  ASSERT_GE(music, 0);
  EXPECT_TRUE(sounds.IsMusic(music));
  sounds.SetVolume(music, 127);
  sounds.Start(music, 3, 1);
  EXPECT_EQ(sounds.VoicesPlaying(music), 1);
  EXPECT_EQ(sounds.MixerVolume(music), platform::MixVolume(127));
  // The volume is changed without a new Start, and the next check expects the playing music to
  // have followed at once.
  sounds.SetVolume(music, 5);  // the game-over fade lowers the music while it plays
  EXPECT_EQ(sounds.MixerVolume(music), platform::MixVolume(5));
  sounds.Stop(music);
  EXPECT_EQ(sounds.VoicesPlaying(music), 0);
}

class SoundFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zandrelle-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }
  fs::path dir_;
};

TEST_F(SoundFiles, BrokenFilesFailAtLoad) {
  const auto good = testwav::Wav(4000);
  auto cut = good;
  // Only the end is removed, so the header still announces the full length and the loader has to
  // notice that the data falls short.
  cut.resize(cut.size() - 3000);
  auto mp3Cut = Mp3Frames(4);
  mp3Cut.resize(mp3Cut.size() - 10);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool loads;
  };
  const std::vector<Case> cases = {
      {"good.wav", good, true},
      {"empty.wav", {}, false},
      {"cut.wav", cut, false},
      {"noise.wav", std::vector<uint8_t>(500, 0x5A), false},
      {"cut.mp3", mp3Cut, false},
      {"empty.mp3", {}, false},
  };
  platform::RecordingSession session(true);
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.bytes);
    // A handle of 0 is valid, so success is tested as zero or more and not as non-zero.
    EXPECT_EQ(LoadSoundFile(path.c_str(), 3, -1) >= 0, c.loads) << c.name;
  }
}

TEST_F(SoundFiles, VoicesAndVolumesOnTheDummyDevice) {
  platform::MixerSounds sounds;
  ASSERT_TRUE(sounds.Open(false));
  // The tone is long enough that no voice runs out by itself while the test counts those still
  // playing.
  const std::string path = Write("tone.wav", testwav::Wav(22050 * 5));  // five seconds
  const int first = sounds.Load(path, 3);
  // Loading the same file twice gives two independent sounds. The test relies on this below, where
  // voices and stops of first must leave second untouched.
  const int second = sounds.Load(path, 3);
  ASSERT_GE(first, 0);
  EXPECT_NE(first, second);
  EXPECT_FALSE(sounds.IsMusic(first));
  // Three voices sound at once; a fourth and fifth start take voices over instead of failing.
  for (int i = 0; i < 5; ++i) sounds.Start(first, 1, 1);
  EXPECT_EQ(sounds.VoicesPlaying(first), 3);
  EXPECT_EQ(sounds.VoicesPlaying(second), 0);
  // fromStart 0 leaves a sound that is playing alone.
  sounds.Start(second, 3, 1);
  // Restarting from the beginning is not wanted here, so the call must neither add a second voice
  // nor end the one in progress.
  sounds.Start(second, 3, 0);
  EXPECT_EQ(sounds.VoicesPlaying(second), 1);
  // A volume change reaches the plays in progress.
  EXPECT_EQ(sounds.MixerVolume(first), 128);
  sounds.SetVolume(first, 64);
  EXPECT_EQ(sounds.MixerVolume(first), platform::MixVolume(64));
  sounds.SetVolume(first, 0);
  EXPECT_EQ(sounds.MixerVolume(first), 0);
  sounds.Stop(first);
  EXPECT_EQ(sounds.VoicesPlaying(first), 0);
  EXPECT_EQ(sounds.VoicesPlaying(second), 1);
  // A handle that was never given out must be ignored; the test passes this step simply by getting
  // through it.
  sounds.Stop(12345);
  sounds.Release();
  EXPECT_EQ(sounds.VoicesPlaying(second), 0);
  // Release drops all sounds and their handles, so numbering starts again at 0. Handles kept from
  // before must not be used after it, as they may come to mean another sound.
  EXPECT_EQ(sounds.Load(path, 3), 0);
  sounds.Close();
}

}  // namespace
