// save.dat: the ranking and the settings in one fixed 456-byte little-endian record. The stored
// record is kept in memory byte for byte as the file image; the live settings are separate
// variables that the configuration screen changes and every other screen reads.
#pragma once

#include <array>
#include <cstdint>
#include <span>

constexpr int kRankingEntries = 20;
constexpr int kNameLength = 8;
constexpr int kSaveFileSize = 456;
constexpr int16_t kBlankGlyph = 64;      // name glyph of an empty place
constexpr uint16_t kLowestGrade = 124;   // glyph codes of the grades: 124 the lowest ...
constexpr uint16_t kHighestGrade = 138;  // ... 138 the highest

// The file image, field by field (the file's byte layout is produced by Encode/Decode).
struct SaveRecord {
  std::array<std::array<uint16_t, kNameLength>, kRankingEntries> rankName{};  // glyph codes 0-103
  std::array<uint32_t, kRankingEntries> rankScore{};  // descending; entry 0 is the best
  std::array<uint16_t, kRankingEntries> rankGrade{};  // glyph codes 124-138
  int16_t windowMode = 0;     // 8 three-quarter window, 9 window, 10 full screen
  int16_t musicVolume = 0;    // 0-10
  int16_t effectVolume = 0;   // 0-10
  uint8_t showFrameRate = 0;  // 1 shows the frame rate during play
  uint8_t unused447 = 0;      // never interpreted; written back as read
  int16_t brightness = 0;     // 0-100 in steps of 5
  int16_t actionButton1 = 0;  // pad bit 16, 32 or 64
  int16_t actionButton2 = 0;
  int16_t actionButton3 = 0;
};

// Decodes up to 456 bytes; the bytes past the end of a short image read as zero.
void DecodeSaveRecord(std::span<const uint8_t> bytes, SaveRecord& record);
std::array<uint8_t, kSaveFileSize> EncodeSaveRecord(const SaveRecord& record);

// The stored record and the live settings.
extern SaveRecord savedRecord;
extern int16_t windowMode;
extern int16_t musicVolume;
extern int16_t effectVolume;
extern uint8_t showFrameRate;
extern int16_t brightness;
extern int16_t musicTestTrack;
extern int16_t actionButton1;
extern int16_t actionButton2;
extern int16_t actionButton3;

// Reset values used by the configuration screen's reset entry.
struct SettingResets {
  int16_t windowMode = 9;
  int16_t musicVolume = 5;
  int16_t effectVolume = 5;
  uint8_t showFrameRate = 1;
  int16_t brightness = 100;
  int16_t musicTestTrack = 0;
  int16_t actionButton1 = 16;
  int16_t actionButton2 = 32;
  int16_t actionButton3 = 64;
};
extern SettingResets settingResets;

// Path of save.dat (the working directory's by default; the installed launcher changes directory).
constexpr const char* kSaveFilePath = "save.dat";

// Reads save.dat into the stored record, the live settings and the reset values. Without a
// readable file: reset values, buttons 16/32/64 and an empty ranking.
void ReadSaveFile(const char* path = kSaveFilePath);
// What a save writes: the stored record as it is (leaving the ranking), or with the live settings
// copied into it first (leaving the configuration screen).
enum class SaveScope { kRanking, kRankingAndSettings };
// Writes the stored record with WriteFileSafely (atomically where the folder allows it, through a
// link to its target). False when the file could not be written.
bool StoreSaveFile(SaveScope scope, const char* path = kSaveFilePath);
