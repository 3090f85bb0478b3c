// The generated sounds of DATA: every file of the sound bank exists; the effects are 16-bit PCM
// WAVs at 44.1 kHz, short, loud enough for the soft base volumes they are played at and never
// clipped; the music pieces are 44.1 kHz stereo MP3s whose frames chain to the end, carrying the
// info tag that lets the player loop them without a gap, each of the length its use wants.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/sound_files.h"
#include "platform/media/sound_check.h"

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(ZANDRELLE_BINARY_DIR) / "DATA";

std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

class GeneratedSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kData / "logo.wav")) GTEST_SKIP() << "no DATA built";
  }
};

// The generator writes the file of every entry of the game's table of sound files.
TEST_F(GeneratedSounds, EveryFileOfTheSoundBankExists) {
  for (const SoundFile& file : kSoundFiles) {
    EXPECT_TRUE(fs::is_regular_file(kData / SoundFileName(file.sound))) << file.path;
  }
}

struct EffectCase {
  const char* name;
  double maxSeconds;
};

// Short effects, except the boss's break-up and the logo chime, which may ring longer.
const EffectCase kEffects[] = {
    {"bom35.wav", 2.0},    {"don18_c.wav", 1.0},   {"gun11_r.wav", 0.5},  {"hit_p07.wav", 0.5},
    {"power33.wav", 1.5},  {"shoot22.wav", 1.0},   {"weapon00.wav", 0.5}, {"shoot23_a.wav", 0.25},
    {"pyoro65.wav", 0.5},  {"mecha34.wav", 1.0},   {"cursor12.wav", 0.3}, {"_bom35.wav", 4.0},
    {"power32.wav", 2.0},  {"cursor05.wav", 0.5},  {"logo.wav", 4.0},
};

TEST_F(GeneratedSounds, EffectsAreShortUnclippedPcmWavsLoudEnoughToHear) {
  constexpr int kCeiling = 29205;  // -1 dBFS
  constexpr int kFloor = 11627;    // -9 dBFS: played at base volumes down to 5, quieter would vanish
  for (const EffectCase& effect : kEffects) {
    SCOPED_TRACE(effect.name);
    const std::vector<uint8_t> b = ReadFile(kData / effect.name);
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(Le16(b, 20), 1);  // integer PCM
    const uint16_t channels = Le16(b, 22);
    EXPECT_TRUE(channels == 1 || channels == 2);
    EXPECT_EQ(Le32(b, 24), 44100u);
    EXPECT_EQ(Le32(b, 28), 44100u * channels * 2);
    EXPECT_EQ(Le16(b, 32), channels * 2);
    EXPECT_EQ(Le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const uint32_t dataBytes = Le32(b, 40);
    ASSERT_EQ(dataBytes, b.size() - 44);
    const double seconds = dataBytes / (2.0 * channels * 44100.0);
    EXPECT_GT(seconds, 0.03);
    EXPECT_LE(seconds, effect.maxSeconds);
    int peak = 0;
    for (size_t at = 44; at + 1 < b.size(); at += 2)
      peak = std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(Le16(b, at)))));
    EXPECT_LE(peak, kCeiling);
    EXPECT_GE(peak, kFloor);
    // The sound ends in silence rather than a click.
    EXPECT_LT(std::abs(static_cast<int16_t>(Le16(b, b.size() - 2))), 300);
  }
}

struct Mp3Header {
  bool valid = false;
  int bitrateKbps = 0;
  int sampleRate = 0;
  bool mono = false;
  size_t frameBytes = 0;
};

// An MPEG-1 Layer III frame header at `at`.
Mp3Header ReadMp3Header(const std::vector<uint8_t>& b, size_t at) {
  static constexpr int kBitrates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kRates[] = {44100, 48000, 32000, 0};
  Mp3Header h;
  if (at + 4 > b.size() || b[at] != 0xFF || (b[at + 1] & 0xFE) != 0xFA) return h;  // sync, MPEG-1, layer III
  h.bitrateKbps = kBitrates[b[at + 2] >> 4];
  h.sampleRate = kRates[(b[at + 2] >> 2) & 3];
  if (h.bitrateKbps == 0 || h.sampleRate == 0) return h;
  h.mono = (b[at + 3] >> 6) == 3;
  h.frameBytes = static_cast<size_t>(144 * h.bitrateKbps * 1000 / h.sampleRate + ((b[at + 2] >> 1) & 1));
  h.valid = true;
  return h;
}

struct MusicCase {
  const char* name;
  double minSeconds;
  double maxSeconds;
};

const MusicCase kMusic[] = {
    {"BGM_Title.mp3", 45.0, 60.0},         {"BGM_Battle[01-10].mp3", 45.0, 90.0},
    {"BGM_Battle[11-20].mp3", 45.0, 90.0}, {"BGM_Battle[21-ED].mp3", 45.0, 90.0},
    {"BGM_Nameentry.mp3", 45.0, 60.0},     {"BGM_Gameclear.mp3", 20.0, 40.0},
    {"BGM_Gameover.mp3", 6.0, 8.0},
};

TEST_F(GeneratedSounds, MusicIsStereoMp3WithGaplessLoopInformation) {
  for (const MusicCase& piece : kMusic) {
    SCOPED_TRACE(piece.name);
    const std::vector<uint8_t> b = ReadFile(kData / piece.name);
    ASSERT_TRUE(platform::Mp3FramesIntact(b));
    const Mp3Header first = ReadMp3Header(b, 0);  // no ID3 tag: the file starts with a frame
    ASSERT_TRUE(first.valid);
    EXPECT_EQ(first.sampleRate, 44100);
    EXPECT_FALSE(first.mono);

    size_t frames = 0;
    for (size_t at = 0; at < b.size(); ++frames) {
      const Mp3Header h = ReadMp3Header(b, at);
      ASSERT_TRUE(h.valid) << "frame " << frames;
      EXPECT_EQ(h.sampleRate, 44100);
      at += h.frameBytes;
    }

    // The first frame carries the info tag (after the 32 bytes of stereo side information) with the
    // encoder's delay and padding, from which a gapless decoder plays exactly the loop.
    ASSERT_GT(b.size(), 200u);
    ASSERT_EQ(std::string(b.begin() + 36, b.begin() + 40), "Info");
    ASSERT_EQ(std::string(b.begin() + 156, b.begin() + 160), "LAME");
    const size_t delay = static_cast<size_t>(b[177] << 4 | b[178] >> 4);
    const size_t padding = static_cast<size_t>((b[178] & 0x0F) << 8 | b[179]);
    const double seconds = static_cast<double>((frames - 1) * 1152 - delay - padding) / 44100.0;
    EXPECT_GE(seconds, piece.minSeconds);
    EXPECT_LE(seconds, piece.maxSeconds);
  }
}

}  // namespace
