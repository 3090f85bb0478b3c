// save.dat: the fixed little-endian record, short and long files, the round trip that keeps every
// byte, settings that reach the file only when leaving the configuration screen, and the atomic
// write that never leaves a damaged file.
#include "records/save_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/temp_dir.h"

namespace {

// Puts chosen byte images into save.dat, loads them with ReadSaveFile, and checks the live
// settings, savedRecord and settingResets before storing and comparing the file byte for byte.
// Those values are globals that outlast a test, so a case reads the file before it stores, or it
// would work on what an earlier case left behind. The paths are relative, which is why the cases
// that touch the disk create their TempDir first. Two cases need no disk: one checks the encoder's
// offsets, the other the settings table.
std::vector<uint8_t> ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening truncates, so a shorter image leaves no tail of the file before it. The stream closes on
// return, so the bytes are out before ReadSaveFile opens the file.
void WriteBytes(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A full image whose every byte differs from its neighbours, with valid-looking settings.
std::vector<uint8_t> PatternImage() {
  std::vector<uint8_t> bytes(kSaveFileSize);
  // The step of 7 wraps in a byte and repeats only after 256 bytes, so a field shifted by a few
  // bytes shows up in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint8_t settings[16] = {8, 0, 3, 0, 7, 0, 1, 0xAB, 55, 0, 32, 0, 64, 0, 16, 0};
  std::copy(std::begin(settings), std::end(settings), bytes.begin() + 440);
  return bytes;
}

TEST(SaveFile, ReadAndWrittenBackUnchangedIsByteIdentical) {
  TempDir dir("save-roundtrip");
  const auto image = PatternImage();
  WriteBytes("save.dat", image);
  ReadSaveFile();
  EXPECT_EQ(windowMode, 8);
  EXPECT_EQ(musicVolume, 3);
  EXPECT_EQ(effectVolume, 7);
  EXPECT_EQ(showFrameRate, 1);
  EXPECT_EQ(brightness, 55);
  EXPECT_EQ(actionButton1, 32);
  EXPECT_EQ(actionButton3, 16);
  EXPECT_EQ(settingResets[kActionButton1Setting], 32)
      << "buttons reset to the values loaded at start-up";
  // The file holds window mode 8, yet its reset value is 9: unlike the buttons, it does not take
  // the loaded value.
  EXPECT_EQ(settingResets[kWindowModeSetting], 9);
  ASSERT_TRUE(StoreSaveFile(SaveScope::kRanking));
  EXPECT_EQ(ReadBytes("save.dat"), image) << "byte 447 and every other byte kept";
}

TEST(SaveFile, LittleEndianFieldsAtTheirOffsets) {
  SaveRecord record;
  record.rankName[1][2] = 0x1234;
  record.rankScore[19] = 0xA1B2C3D4;
  record.rankGrade[0] = 138;
  record.brightness = -2;
  const auto bytes = EncodeSaveRecord(record);
  // Names are eight 16-bit codes per entry, so entry 1, code 2 starts at 2 * (8 + 2) = 20, low
  // byte first.
  EXPECT_EQ(bytes[2 * (8 + 2)], 0x34);
  EXPECT_EQ(bytes[2 * (8 + 2) + 1], 0x12);
  // Scores take four bytes each from 320: entry 19 starts at 320 + 4 * 19 = 396 and ends at 399,
  // just before the grades at 400.
  EXPECT_EQ(bytes[320 + 76], 0xD4);
  EXPECT_EQ(bytes[320 + 79], 0xA1);
  EXPECT_EQ(bytes[400], 138);
  // -2 is 0xFFFE in 16 bits, stored as FE FF.
  EXPECT_EQ(bytes[448], 0xFE);
  EXPECT_EQ(bytes[449], 0xFF);
}

TEST(SaveFile, SettingsReachTheFileOnlyWhenLeavingConfiguration) {
  TempDir dir("save-settings");
  const auto image = PatternImage();
  WriteBytes("save.dat", image);
  ReadSaveFile();
  musicVolume = 10;
  brightness = 20;
  ASSERT_TRUE(StoreSaveFile(SaveScope::kRanking));
  EXPECT_EQ(ReadBytes("save.dat"), image) << "leaving the ranking keeps the stored settings";
  ASSERT_TRUE(StoreSaveFile(SaveScope::kRankingAndSettings));
  const auto written = ReadBytes("save.dat");
  // Stops here on a wrong size, because the comparisons below index into written without a bounds
  // check.
  ASSERT_EQ(written.size(), image.size());
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + 440, written.begin()));
  EXPECT_EQ(written[442], 10);
  EXPECT_EQ(written[448], 20);
  // The spare byte between the frame rate flag and the brightness survives even a save that
  // rewrites the settings.
  EXPECT_EQ(written[447], 0xAB);
}

TEST(SaveFile, UnsavedScopeFollowsWhatTheFileLastReceived) {
  TempDir dir("save-unsaved");
  WriteBytes("save.dat", PatternImage());
  ReadSaveFile();
  EXPECT_FALSE(UnsavedScope()) << "just read";
  musicTestTrack = 3;
  EXPECT_FALSE(UnsavedScope()) << "the music test is never saved";
  savedRecord.rankScore[19] += 1;
  EXPECT_EQ(UnsavedScope(), SaveScope::kRanking);
  ASSERT_TRUE(StoreSaveFile(SaveScope::kRanking));
  EXPECT_FALSE(UnsavedScope());
  effectVolume = 9;
  // The ranking was just saved, so only a setting differs; the answer is still the scope that
  // covers both.
  EXPECT_EQ(UnsavedScope(), SaveScope::kRankingAndSettings);
  ASSERT_TRUE(StoreSaveFile(SaveScope::kRanking));
  EXPECT_EQ(UnsavedScope(), SaveScope::kRankingAndSettings) << "the ranking alone left them out";
  ASSERT_TRUE(StoreSaveFile(SaveScope::kRankingAndSettings));
  EXPECT_FALSE(UnsavedScope());
  // A write that fails leaves the change unsaved.
  brightness = 5;
  // A folder under the file's name makes the save fail whatever rights the test runs with. It
  // stays empty so that the plain remove further down can clear it.
  std::filesystem::remove("save.dat");
  std::filesystem::create_directory("save.dat");
  EXPECT_FALSE(StoreSaveFile(SaveScope::kRankingAndSettings));
  EXPECT_EQ(UnsavedScope(), SaveScope::kRankingAndSettings);
  // Buttons a damaged file did not hold are corrected on reading, which is no change to save.
  std::filesystem::remove("save.dat");
  WriteBytes("save.dat", std::vector<uint8_t>(kSaveFileSize, 0));
  ReadSaveFile();
  EXPECT_EQ(actionButton1, 16);
  EXPECT_FALSE(UnsavedScope());
}

TEST(SaveFile, FilesOfAnySizeAreReadSafely) {
  TempDir dir("save-sizes");
  struct Case {
    size_t size;
    int16_t expectedWindowMode;
  };
  // A short file fills the record as far as it goes, the rest stays zero; a long one is cut.
  for (const Case c : {Case{0, 0}, {1, 0}, {441, 8}, {455, 8}, {456, 8}, {457, 8}, {100000, 8}}) {
    auto bytes = PatternImage();
    // Cuts the image or pads it with 0xEE. At 441 bytes only the low byte of the window mode is
    // left, and with a zero high byte it still reads as 8.
    bytes.resize(c.size, 0xEE);
    WriteBytes("save.dat", bytes);
    ReadSaveFile();
    EXPECT_EQ(windowMode, c.expectedWindowMode) << c.size << " bytes";
    // Byte by byte: a button cut off reads as 0, which no pad can be, so it gets its standard one.
    EXPECT_EQ(actionButton3, c.size >= 455 ? 16 : 64) << c.size << " bytes";
  }
}

TEST(SaveFile, ButtonsThatAreNoPadButtonGetTheirStandardOnes) {
  TempDir dir("save-buttons");
  struct Case {
    int16_t stored[3];
    int16_t live[3];
  };
  // Each button is judged alone: 48 is 16 + 32, not one button, so it falls back. In the last case
  // the middle 0 becomes 32 although the first button is 32 already.
  const Case cases[] = {{{0, 0, 0}, {16, 32, 64}},
                        {{-1, 32767, 48}, {16, 32, 64}},
                        {{64, 64, 16}, {64, 64, 16}},  // real buttons stay, even repeated
                        {{32, 0, 16}, {32, 32, 16}}};
  for (const Case& c : cases) {
    auto bytes = PatternImage();
    for (int i = 0; i < 3; ++i) {
      // Low byte first, as in the file: -1 becomes FF FF and 48 becomes 30 00.
      bytes[450 + 2 * i] = static_cast<uint8_t>(c.stored[i] & 0xFF);
      bytes[451 + 2 * i] = static_cast<uint8_t>((c.stored[i] >> 8) & 0xFF);
    }
    WriteBytes("save.dat", bytes);
    ReadSaveFile();
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::array<int16_t, 3>{actionButton1, actionButton2, actionButton3}),
              (std::array<int16_t, 3>{c.live[0], c.live[1], c.live[2]}))
        << c.stored[0] << " " << c.stored[1] << " " << c.stored[2];
    EXPECT_EQ(settingResets[kActionButton1Setting], actionButton1);
    ASSERT_TRUE(StoreSaveFile(SaveScope::kRanking));
    EXPECT_EQ(ReadBytes("save.dat"), bytes) << "the stored record keeps what the file held";
  }
}

TEST(SaveFile, MissingFileStartsWithResetValuesAndAnEmptyRanking) {
  TempDir dir("save-missing");
  // A missing file differs from an empty one: here the window mode starts at 9, while a file of 0
  // bytes gives 0.
  ReadSaveFile();
  EXPECT_EQ(windowMode, 9);
  EXPECT_EQ(musicVolume, 5);
  EXPECT_EQ(brightness, 100);
  EXPECT_EQ(actionButton1, 16);
  EXPECT_EQ(actionButton2, 32);
  EXPECT_EQ(actionButton3, 64);
  for (int e = 0; e < kRankingEntries; ++e) {
    EXPECT_EQ(savedRecord.rankScore[e], 0u);
    EXPECT_EQ(savedRecord.rankGrade[e], 124);
    for (uint16_t c : savedRecord.rankName[e]) EXPECT_EQ(c, kBlankGlyph);
  }
}

TEST(SaveFile, SaveDatThatIsAFolderIsLeftAloneAndReportsFailure) {
  TempDir dir("save-blocked");
  std::filesystem::create_directory("save.dat");
  // The inner folder makes save.dat non-empty, so a plain remove could not clear it out of the way
  // either.
  std::filesystem::create_directory("save.dat/inside");
  ReadSaveFile();
  EXPECT_FALSE(StoreSaveFile(SaveScope::kRanking));
  EXPECT_TRUE(std::filesystem::is_directory("save.dat/inside"));
  EXPECT_FALSE(std::filesystem::exists("save.dat.tmp"));
}

TEST(SaveFile, SettingsTableCoversTheSettingsBytesOnceWithStandardsInRange) {
  // Bytes 440-455 hold the settings: every byte belongs to exactly one stored setting, so no
  // setting overwrites another and none is lost.
  std::array<int, kSaveFileSize> owners{};
  for (const Setting& s : kSettings) {
    if (s.fileOffset == kNotStored) continue;
    // Any type other than kUint8 counts as two bytes, so a wider type would need its own size
    // here.
    const int size = s.type == SettingType::kUint8 ? 1 : 2;
    for (int b = 0; b < size; ++b) owners[static_cast<size_t>(s.fileOffset + b)] += 1;
  }
  // Byte 447 needs an owner too, and an entry that reached below 440, into the ranking, would fail
  // here.
  for (int b = 0; b < kSaveFileSize; ++b)
    EXPECT_EQ(owners[static_cast<size_t>(b)], b >= 440 ? 1 : 0) << b;
  // The index doubles as the SettingId, so the table must keep the order of the ids.
  for (size_t i = 0; i < kSettingCount; ++i) {
    EXPECT_TRUE(SettingInRange(static_cast<SettingId>(i), kSettings[i].standard))
        << kSettings[i].name;
  }
}

}  // namespace
