// save.dat: the ranking and the settings in one fixed 456-byte little-endian record. The stored
// record is kept in memory byte for byte as the file image; the live settings are separate
// variables that the configuration screen changes and every other screen reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/files/file_writer.h"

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

// ---- The table of settings ----------------------------------------------------------------------

// The rows of kSettings.
enum SettingId : size_t {
  kWindowModeSetting,
  kMusicVolumeSetting,
  kEffectVolumeSetting,
  kShowFrameRateSetting,
  kUnused447Setting,
  kBrightnessSetting,
  kActionButton1Setting,
  kActionButton2Setting,
  kActionButton3Setting,
  kMusicTestTrackSetting,
  kSettingCount,
};

// How a value is kept: two bytes signed, or one byte.
enum class SettingType : uint8_t { kInt16, kUint8 };

// How the configuration screen keeps a value within low-high after each change.
enum class SettingRange : uint8_t {
  kWrap,    // past one end it comes round to the other
  kClamp,   // held at the ends
  kAsIs,    // not corrected (a toggle, a byte nobody changes)
  kButton,  // a pad button 16, 32 or 64: a stored value that is none reads as the standard one,
            // and the reset entry gives back the button read at start-up
};

constexpr int kNotStored = -1;  // fileOffset of a setting that never reaches save.dat

// One setting: where it lies in save.dat and in the stored record, its live variable, its value
// without a readable save.dat (also the reset entry's but for the buttons), and the range the
// configuration screen keeps.
struct Setting {
  const char* name;
  int fileOffset;  // byte of save.dat, or kNotStored
  SettingType type;
  size_t recordField;  // offsetof the field in SaveRecord (stored settings only)
  void* live;          // the live variable; null for the byte kept only in the record
  int16_t standard;    // without a readable save.dat, and after the reset entry
  int16_t low, high;
  SettingRange range;
};
extern const std::array<Setting, kSettingCount> kSettings;

// The value of a setting as the configuration screen's reset entry gives it back, filled by
// ReadSaveFile: the standard value, or for the buttons the value read at start-up.
extern std::array<int16_t, kSettingCount> settingResets;
// Every setting's standard value.
std::array<int16_t, kSettingCount> StandardSettings();
// The live value of a setting, and a new one for it.
int LiveSetting(SettingId id);
void SetLiveSetting(SettingId id, int value);
// The configuration screen's range rule applied to a live setting.
void KeepSettingInRange(SettingId id);
// True when value lies within the setting's range.
bool SettingInRange(SettingId id, int value);
// The reset entry: every live setting takes its reset value.
void ResetLiveSettings();

// Path of save.dat (the working directory's by default; the installed launcher changes directory).
constexpr const char* kSaveFilePath = "save.dat";

// Reads save.dat into the stored record, the live settings and the reset values. Without a
// readable file: standard settings and an empty ranking.
void ReadSaveFile(const char* path = kSaveFilePath);
// What a save writes: the stored record as it is (leaving the ranking), or with the live settings
// copied into it first (leaving the configuration screen).
enum class SaveScope { kRanking, kRankingAndSettings };
// Writes the stored record with WriteFileSafely (atomically where the folder allows it, through a
// link to its target); the result says whether it was kept, and why not.
platform::WriteResult StoreSaveFile(SaveScope scope, const char* path = kSaveFilePath);
// What save.dat still lacks, against what it last received (read at start-up or written since):
// the settings (with the ranking) when a live setting it keeps has changed, the ranking when only
// the stored record has, nothing when the file holds both as they stand.
std::optional<SaveScope> UnsavedScope();
