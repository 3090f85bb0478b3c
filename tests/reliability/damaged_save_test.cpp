// save.dat damaged in every way a disk, an old version or a curious player could damage it: cut
// short, too long, every field at its extremes. Each file is read as the game reads it (no value is
// clamped at load), then every screen that shows what it holds runs: the title, the ranking
// scrolled through all twenty entries, name entry, the configuration screen, play and game over.
// The table gives each case's outcome: what was read, how rank 1 is shown, and the settings once
// the configuration screen's range rules have run. A read past a table shows in the sanitizer
// build.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame/game_frame.h"
#include "frame/sound_bank.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "records/save_file.h"
#include "shell/shoot_game.h"
#include "support/runner.h"
#include "support/temp_dir.h"

namespace {

constexpr int kNone = -1;  // no glyph drawn

// ---- The file images ----------------------------------------------------------------------------

struct Settings {
  int16_t windowMode = 9, musicVolume = 5, effectVolume = 5;
  uint8_t showFrameRate = 1, spare = 0;
  int16_t brightness = 100, button1 = 16, button2 = 32, button3 = 64;
};

void Put(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A sound record: rank 1 is "HELLO" with 1,234,567 points and grade 130; scores fall by 1000.
std::vector<uint8_t> Image(const Settings& s = {}) {
  std::vector<uint8_t> bytes(kSaveFileSize, 0);
  const std::array<uint16_t, 8> hello = {7, 4, 11, 11, 14, 64, 64, 64};
  for (int e = 0; e < kRankingEntries; ++e) {
    for (int c = 0; c < kNameLength; ++c) Put(bytes, 2 * (8 * e + c), hello[c], 2);
    Put(bytes, 320 + 4 * e, 1'234'567 - 1000 * e, 4);
    Put(bytes, 400 + 2 * e, 130, 2);
  }
  Put(bytes, 440, uint16_t(s.windowMode), 2);
  Put(bytes, 442, uint16_t(s.musicVolume), 2);
  Put(bytes, 444, uint16_t(s.effectVolume), 2);
  bytes[446] = s.showFrameRate;
  bytes[447] = s.spare;
  Put(bytes, 448, uint16_t(s.brightness), 2);
  Put(bytes, 450, uint16_t(s.button1), 2);
  Put(bytes, 452, uint16_t(s.button2), 2);
  Put(bytes, 454, uint16_t(s.button3), 2);
  return bytes;
}

std::vector<uint8_t> Resized(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size, 0xA5);
  return bytes;
}

std::vector<uint8_t> WithName(std::array<uint16_t, 8> codes) {
  auto bytes = Image();
  for (int c = 0; c < kNameLength; ++c) Put(bytes, 2 * c, codes[c], 2);
  return bytes;
}

std::vector<uint8_t> WithRank1(uint32_t score, uint16_t grade) {
  auto bytes = Image();
  Put(bytes, 320, score, 4);
  Put(bytes, 400, grade, 2);
  return bytes;
}

// ---- The table ----------------------------------------------------------------------------------

struct SaveCase {
  std::string name;
  std::vector<uint8_t> bytes;
  Settings read;                       // the live settings after the read
  std::array<int, 8> rank1Name;        // glyphs of rank 1's name on the ranking screen
  std::array<int, 7> rank1Digits;      // its seven digits
  int rank1Grade;                      // its grade glyph, or kNone
  std::array<int16_t, 3> afterConfig;  // windowMode, musicVolume, brightness after one frame
};

const std::array<int, 8> kHello = {7, 4, 11, 11, 14, 64, 64, 64};
const std::array<int, 7> kHelloScore = {1, 2, 3, 4, 5, 6, 7};
const Settings kZero{0, 0, 0, 0, 0, 0, 0, 0, 0};

std::vector<SaveCase> Cases() {
  const Settings low{-32768, -32768, -32768, 255, 255, -32768, -32768, -32768, -32768};
  const Settings high{32767, 32767, 32767, 2, 0, 32767, 32767, 32767, 32767};
  const Settings odd{7, -1, 11, 1, 0, 3, 1, 8, -1};
  return {
      // Sizes: a short file fills the record byte by byte as far as it goes, the rest stays zero
      // (code 0 is a letter, grade 0 is no grade, buttons 0 get their standard ones; 455 bytes keep
      // the low byte of the last button, 64); a long one is read to 456.
      {"Empty", {}, kZero, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}, kNone, {10, 0, 0}},
      {"OneByte",
       Resized(Image(), 1),
       kZero,
       {7, 0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0},
       kNone,
       {10, 0, 0}},
      {"Short455", Resized(Image(), 455), {}, kHello, kHelloScore, 130, {9, 5, 100}},
      {"Exact456", Image(), {}, kHello, kHelloScore, 130, {9, 5, 100}},
      {"Long457", Resized(Image(), 457), {}, kHello, kHelloScore, 130, {9, 5, 100}},
      {"Long100000", Resized(Image(), 100'000), {}, kHello, kHelloScore, 130, {9, 5, 100}},
      // Name codes past the keyboard show as blanks.
      {"NameCodesOutOfRange",
       WithName({104, 105, 0x7FFF, 0x8000, 0xFFFF, 103, 0, 64}),
       {},
       {64, 64, 64, 64, 64, 103, 0, 64},
       kHelloScore,
       130,
       {9, 5, 100}},
      // Grades: 124-137 in their column, 138 wider and further left, anything else not at all.
      {"GradeBelowRange", WithRank1(1'234'567, 123), {}, kHello, kHelloScore, kNone, {9, 5, 100}},
      {"GradeAboveRange", WithRank1(1'234'567, 139), {}, kHello, kHelloScore, kNone, {9, 5, 100}},
      {"GradeAllBits", WithRank1(1'234'567, 0xFFFF), {}, kHello, kHelloScore, kNone, {9, 5, 100}},
      {"GradeWide", WithRank1(1'234'567, 138), {}, kHello, kHelloScore, 138, {9, 5, 100}},
      // Scores beyond seven digits show as 9 999 999.
      {"ScoreAllBits",
       WithRank1(0xFFFFFFFF, 124),
       {},
       kHello,
       {9, 9, 9, 9, 9, 9, 9},
       124,
       {9, 5, 100}},
      {"ScoreEightDigits",
       WithRank1(10'000'000, 124),
       {},
       kHello,
       {9, 9, 9, 9, 9, 9, 9},
       124,
       {9, 5, 100}},
      // Settings at their extremes are used as they come; the configuration screen brings them back
      // into range (a window mode below 8 becomes 10, above 10 becomes 8).
      {"SettingsLowest", Image(low), low, kHello, kHelloScore, 130, {10, 0, 0}},
      {"SettingsHighest", Image(high), high, kHello, kHelloScore, 130, {8, 10, 100}},
      {"SettingsJustOutside", Image(odd), odd, kHello, kHelloScore, 130, {10, 0, 3}},
  };
}

// ---- Running the screens ------------------------------------------------------------------------

class DrivenGame : public ShootGame {
 public:
  using GameFrame::RunScene;
};

class DamagedSaveTest : public testing::TestWithParam<SaveCase> {
 protected:
  void SetUp() override {
    BuildSpeedScaleTable(16.67f);
    frameCounter = 1;
    sceneStartMillis = 0;
    qualifiesForRanking = false;
    SeedRandom(1);
    ClearSoundBank();
    game.LoadResources();
    for (size_t i = 0; i < game.rankingFont.glyphs.size(); ++i)
      rankingGlyph[game.rankingFont.glyphs[i]] = int(i);
    for (size_t i = 0; i < game.config.glyphs.size(); ++i)
      configGlyph[game.config.glyphs[i]] = int(i);
  }
  void TearDown() override { ClearSoundBank(); }

  // Frames of a scene as the main loop runs them; the pads repeat. Returns the calls of the first.
  std::vector<platform::RecordedCall> Run(Scene scene, int frames, std::vector<int> pads) {
    if (game.scene != static_cast<int32_t>(scene)) {
      game.ChangeScene(scene);
      // The title hands its menus over with their own background shown, as after its fade.
      if (scene == Scene::kRanking) game.bgShown = 11;
      if (scene == Scene::kConfig) game.bgShown = 12;
    }
    if (pads.empty()) pads = {0};
    std::vector<platform::RecordedCall> first;
    for (int i = 0; i < frames; ++i) {
      session.Clear();
      session.pad = pads[size_t(i) % pads.size()] & 0xFFFF;
      game.RunScene();
      if (i == 0) first = session.calls;
      SetBlend(BlendMode::kAlpha, static_cast<int>((100 - brightness) * 1.6));
      FillBox(0, 0, 640, 480, MakeColor(0, 0, 0), 1);
      SetBlend(BlendMode::kNone, 0);
      frameCounter += 1;
      PresentFrame();
    }
    return first;
  }

  // The glyph drawn at (x, y) from a table, or kNone.
  static int GlyphAt(const std::vector<platform::RecordedCall>& calls,
                     const std::map<int, int>& table, int x, int y) {
    for (const auto& call : calls) {
      if (call.op != "DrawImage" || call.args.at(0) != x || call.args.at(1) != y) continue;
      if (const auto found = table.find(call.handle); found != table.end()) return found->second;
    }
    return kNone;
  }

  platform::RecordingSession session;
  DrivenGame game;
  std::map<int, int> rankingGlyph;  // handle -> index in rankingFont.glyphs
  std::map<int, int> configGlyph;   // handle -> index in config.glyphs
};

TEST_P(DamagedSaveTest, IsReadAsStoredAndEveryScreenShowsItWithinItsTables) {
  const SaveCase& c = GetParam();
  TempDir dir("damaged-save-" + c.name);
  {
    std::ofstream out("save.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
  }
  ReadSaveFile();
  EXPECT_EQ(windowMode, c.read.windowMode);
  EXPECT_EQ(musicVolume, c.read.musicVolume);
  EXPECT_EQ(effectVolume, c.read.effectVolume);
  EXPECT_EQ(showFrameRate, c.read.showFrameRate);
  EXPECT_EQ(brightness, c.read.brightness);
  // A stored button that is no pad button (0 from a short file, or any other value) is read as the
  // action's standard button, so an idle pad never confirms and every action can be pressed.
  auto live = [](int16_t stored, int16_t standard) {
    return stored == 16 || stored == 32 || stored == 64 ? stored : standard;
  };
  EXPECT_EQ(actionButton1, live(c.read.button1, 16));
  EXPECT_EQ(actionButton2, live(c.read.button2, 32));
  EXPECT_EQ(actionButton3, live(c.read.button3, 64));

  game.scene = -1;
  Run(Scene::kTitle, 8, {actionButton1, 0, kPadDown, 0, actionButton1, 0});

  // Rank 1 as the ranking screen's top row shows it, then all twenty entries by scrolling down.
  const auto page0 = Run(Scene::kRanking, 1, {0});
  std::array<int, 8> name{};
  for (int k = 0; k < 8; ++k) name[k] = GlyphAt(page0, rankingGlyph, 88 + 26 * k, 122);
  EXPECT_EQ(name, c.rank1Name);
  std::array<int, 7> digits{};
  for (int k = 0; k < 7; ++k) digits[k] = GlyphAt(page0, rankingGlyph, 312 + 26 * k, 122) - 52;
  EXPECT_EQ(digits, c.rank1Digits);
  const int grade = c.rank1Grade == 138 ? GlyphAt(page0, rankingGlyph, 508, 122)
                                        : GlyphAt(page0, rankingGlyph, 524, 122);
  EXPECT_EQ(grade, c.rank1Grade);
  for (int page = 0; page <= 10; ++page) {
    game.ranking.page = page;
    // 0x80 is neither a direction nor any case's button: the page stays, the bottom row shows.
    const auto shown = Run(Scene::kRanking, 1, {0x80});
    EXPECT_EQ(GlyphAt(shown, rankingGlyph, 5, 122 + 32 * 9), 104 + page + 9);
  }
  Run(Scene::kRanking, 24, {kPadDown, 0});

  // A game that just beat rank 20: its grade, the name typed, the entry stored and shown.
  game.score = savedRecord.rankScore[kRankingEntries - 1] + 1;
  Run(Scene::kNameEntry, 12, {actionButton1, 0, kPadRight, 0, actionButton2, 0});
  EXPECT_TRUE(game.nameEntry.grade >= 124 && game.nameEntry.grade <= 138);
  game.InsertRankingEntry(game.nameEntry.name, game.score, int16_t(game.nameEntry.grade));
  bool stored = false;
  for (int e = 0; e < kRankingEntries; ++e) {
    bool same = savedRecord.rankScore[e] == game.score;
    for (int k = 0; k < kNameLength; ++k)
      same = same && savedRecord.rankName[e][k] == uint16_t(game.nameEntry.name[k]);
    stored = stored || same;
  }
  EXPECT_TRUE(stored);
  Run(Scene::kRanking, 22, {kPadUp, 0});

  // The configuration screen: out-of-range values show no picture in the first frame, and its
  // range rules bring them back at the end of it.
  game.title.cursor = 0;
  const auto config = Run(Scene::kConfig, 1, {0});
  const int shownWindow = GlyphAt(config, configGlyph, 249, 115);
  EXPECT_TRUE(shownWindow == kNone || (shownWindow >= 8 && shownWindow <= 10));
  if (c.read.windowMode < 8 || c.read.windowMode > 10) {
    EXPECT_EQ(shownWindow, kNone);
  }
  EXPECT_EQ((std::array<int16_t, 3>{windowMode, musicVolume, brightness}), c.afterConfig);
  EXPECT_TRUE(effectVolume >= 0 && effectVolume <= 10);
  std::vector<int> walk;
  for (int entry = 0; entry < 8; ++entry)
    walk.insert(walk.end(), {kPadLeft, 0, kPadRight, 0, kPadDown, 0});
  Run(Scene::kConfig, 48, walk);

  // Play shows rank 1's score as the high score; game over compares with rank 20.
  Run(Scene::kPlay, 60, {kPadRight | kPadUp | actionButton1, actionButton3, 0});
  EXPECT_EQ(game.highScore, savedRecord.rankScore[0]);
  Run(Scene::kGameOver, 2, {});
  EXPECT_EQ(qualifiesForRanking, game.score > savedRecord.rankScore[kRankingEntries - 1]);
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedSaveTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<SaveCase>& info) {
                           return info.param.name;
                         });

// The real program on a few of the damaged files, with a monkey at the pad: it runs every frame
// it is asked to and ends normally.
TEST(DamagedSaveRun, TheWholeGameRunsOnDamagedFiles) {
  if (!std::filesystem::exists(BuiltDataDir() / "logo.wav")) GTEST_SKIP() << "no DATA built";
  for (const SaveCase& c : Cases()) {
    if (c.name != "Empty" && c.name != "Short455" && c.name != "SettingsLowest" &&
        c.name != "SettingsHighest" && c.name != "Long100000") {
      continue;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("zandrelle-damaged-run-" + std::to_string(getpid()) + "-" + c.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "save.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    const auto result =
        RunHeadless(dir, {"--monkey", "5", "--frames", "600", "--state-every", "300"});
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.errors;
    ASSERT_FALSE(result.lines.empty()) << c.name;
    EXPECT_EQ(StateField(result.lines.back(), "frame"), 600) << c.name;
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
