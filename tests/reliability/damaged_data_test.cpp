// DATA damaged one file at a time: a picture or a sound cut to half, filled with noise or emptied,
// and pictures whose headers claim an enormous size. Start-up must end with the one message and
// status 1, with no crash, no sanitizer report and no huge allocation. Each case runs the headless
// runner in a folder whose DATA links to the built files, with the damaged file in its place.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/runner.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMessage = "Error Message!\n画像の読み込みに失敗しました。\n";
// Peak memory a start-up may reach before it stops, in MiB: the whole of DATA decoded is far less;
// one picture of the size some headers below claim would be gigabytes.
constexpr long kPeakLimitMiB = 1536;

using Bytes = std::vector<uint8_t>;

enum class Damage { kHalf, kNoise, kEmpty, kHugeBmp, kHugeJpeg, kJustTooWideBmp, kHugeWavData };

struct DataCase {
  const char* name;
  const char* file;  // under DATA
  Damage damage;
};

const DataCase kCases[] = {
    {"PlayerPictureCutToHalf", "player.bmp", Damage::kHalf},
    {"EnemyPictureOfNoise", "enemy01.bmp", Damage::kNoise},
    {"EffectPictureEmpty", "boss_explode.bmp", Damage::kEmpty},
    {"ShellBmpClaiming60000Square", "ranking_font.bmp", Damage::kHugeBmp},
    {"ShellBmp4097Wide", "items.bmp", Damage::kJustTooWideBmp},
    {"BackgroundJpegClaiming65000Square", "BG[LV3].jpg", Damage::kHugeJpeg},
    {"BackgroundJpegCutToHalf", "BG[TITLE].jpg", Damage::kHalf},
    {"BackgroundJpegOfNoise", "BG[RANKING].jpg", Damage::kNoise},
    {"EffectSoundCutToHalf", "cursor12.wav", Damage::kHalf},
    {"EffectSoundOfNoise", "bom35.wav", Damage::kNoise},
    {"EffectSoundEmpty", "logo.wav", Damage::kEmpty},
    {"EffectSoundClaiming3GB", "cursor05.wav", Damage::kHugeWavData},
    {"MusicCutToHalf", "BGM_Title.mp3", Damage::kHalf},
    {"MusicOfNoise", "BGM_Nameentry.mp3", Damage::kNoise},
    {"MusicEmpty", "BGM_Gameover.mp3", Damage::kEmpty},
};

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}

Bytes Damaged(Bytes bytes, Damage damage) {
  switch (damage) {
    // One byte past the half, so that a file of equal frames is not cut on a frame's edge.
    case Damage::kHalf:
      bytes.resize(bytes.size() / 2 + 1);
      break;
    case Damage::kNoise: {
      std::mt19937 noise(1234);
      for (auto& b : bytes) b = uint8_t(noise());
      break;
    }
    case Damage::kEmpty:
      bytes.clear();
      break;
    case Damage::kHugeBmp:  // width and height of the info header
      Put32(bytes, 18, 60000);
      Put32(bytes, 22, 60000);
      break;
    case Damage::kJustTooWideBmp:
      Put32(bytes, 18, 4097);
      break;
    case Damage::kHugeWavData:  // the size of the data chunk
      for (size_t i = 12; i + 8 <= bytes.size(); ++i) {
        if (bytes[i] == 'd' && bytes[i + 1] == 'a' && bytes[i + 2] == 't' && bytes[i + 3] == 'a') {
          Put32(bytes, i + 4, 0xC9C9C9C9);
          break;
        }
      }
      break;
    case Damage::kHugeJpeg:  // the frame header's height and width
      for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
          bytes[i + 5] = bytes[i + 7] = 0xFD;
          bytes[i + 6] = bytes[i + 8] = 0xE8;
          break;
        }
      }
      break;
  }
  return bytes;
}

struct StartUp {
  int status = -1;
  std::string errors;
  long peakMiB = 0;
};

// The runner for a few frames in `dir`, with a guard against a hang.
StartUp RunStartUp(const fs::path& dir) {
  const fs::path err = dir / "stderr.txt";
  const std::string command =
      "cd '" + dir.string() +
      "' && timeout 300 '" ZANDRELLE_HEADLESS "' --frames 5 >/dev/null 2>'" + err.string() + "'";
  StartUp result;
  const int status = std::system(command.c_str());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  result.peakMiB = usage.ru_maxrss / 1024;
  return result;
}

class DamagedDataTest : public testing::TestWithParam<DataCase> {
 protected:
  void SetUp() override {
    if (!fs::exists(BuiltDataDir() / "logo.wav")) GTEST_SKIP() << "no DATA built";
  }
};

TEST_P(DamagedDataTest, StartUpEndsWithTheOneMessage) {
  const DataCase& c = GetParam();
  const fs::path dir =
      fs::temp_directory_path() / (std::string("zandrelle-damaged-data-") + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir / "DATA");
  for (const auto& entry : fs::directory_iterator(BuiltDataDir())) {
    const fs::path name = entry.path().filename();
    if (name != c.file) fs::create_symlink(entry.path(), dir / "DATA" / name);
  }
  const Bytes original = ReadAll(BuiltDataDir() / c.file);
  ASSERT_FALSE(original.empty()) << c.file;
  const Bytes bytes = Damaged(original, c.damage);
  ASSERT_NE(bytes, original);
  std::ofstream(dir / "DATA" / c.file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  const StartUp run = RunStartUp(dir);
  EXPECT_EQ(run.status, 1) << run.errors;
  // The one message, after one line that names the damaged file; nothing else on standard error.
  const std::string named = "zandrelle: cannot load DATA/" + std::string(c.file) + ": ";
  ASSERT_GT(run.errors.size(), named.size() + std::string(kMessage).size()) << run.errors;
  EXPECT_EQ(run.errors.substr(0, named.size()), named) << run.errors;
  const std::string afterLine = run.errors.substr(run.errors.find('\n') + 1);
  EXPECT_EQ(afterLine, kMessage) << run.errors;
  EXPECT_LT(run.peakMiB, kPeakLimitMiB);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedDataTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DataCase>& info) {
                           return info.param.name;
                         });

}  // namespace
