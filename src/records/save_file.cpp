// save.dat: one fixed 456-byte little-endian record with the ranking and the settings, read once
// before the platform starts and written back whole (atomically) when the player returns to the
// title from the ranking or the configuration screen.
#include "records/save_file.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

#include "records/file_writer.h"

SaveRecord savedRecord;
int16_t windowMode = 9;
int16_t musicVolume = 5;
int16_t effectVolume = 5;
uint8_t showFrameRate = 1;
int16_t brightness = 100;
int16_t musicTestTrack = 0;
int16_t actionButton1 = 16;
int16_t actionButton2 = 32;
int16_t actionButton3 = 64;
SettingResets settingResets;

namespace {
constexpr size_t kNamesOffset = 0;
constexpr size_t kScoresOffset = 320;
constexpr size_t kGradesOffset = 400;
constexpr size_t kSettingsOffset = 440;

// Reads little-endian values at byte offsets of a whole file image.
struct ImageReader {
  const std::array<uint8_t, kSaveFileSize>& bytes;
  template <typename T>
  void Read(size_t offset, T& value) const {
    uint64_t raw = 0;
    for (size_t i = 0; i < sizeof(T); ++i) raw |= uint64_t{bytes[offset + i]} << (8 * i);
    value = static_cast<T>(raw);
  }
};

template <typename T>
void Write(std::array<uint8_t, kSaveFileSize>& bytes, size_t offset, T value) {
  const auto raw = static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
  for (size_t i = 0; i < sizeof(T); ++i) bytes[offset + i] = static_cast<uint8_t>(raw >> (8 * i));
}

// The empty ranking a game without a readable save.dat starts with.
SaveRecord EmptyRecord() {
  SaveRecord record;
  for (auto& name : record.rankName) name.fill(kBlankGlyph);
  record.rankGrade.fill(kLowestGrade);
  const SettingResets resets;
  record.windowMode = resets.windowMode;
  record.musicVolume = resets.musicVolume;
  record.effectVolume = resets.effectVolume;
  record.showFrameRate = resets.showFrameRate;
  record.brightness = resets.brightness;
  record.actionButton1 = resets.actionButton1;
  record.actionButton2 = resets.actionButton2;
  record.actionButton3 = resets.actionButton3;
  return record;
}
}  // namespace

void DecodeSaveRecord(std::span<const uint8_t> bytes, SaveRecord& record) {
  // A short image fills the record as far as it goes, byte by byte; the rest reads as zero.
  std::array<uint8_t, kSaveFileSize> image{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), image.size()), image.begin());
  const ImageReader in{image};
  for (int e = 0; e < kRankingEntries; ++e) {
    for (int c = 0; c < kNameLength; ++c) {
      in.Read(kNamesOffset + 2 * (e * kNameLength + c), record.rankName[e][c]);
    }
    in.Read(kScoresOffset + 4 * e, record.rankScore[e]);
    in.Read(kGradesOffset + 2 * e, record.rankGrade[e]);
  }
  in.Read(kSettingsOffset + 0, record.windowMode);
  in.Read(kSettingsOffset + 2, record.musicVolume);
  in.Read(kSettingsOffset + 4, record.effectVolume);
  in.Read(kSettingsOffset + 6, record.showFrameRate);
  in.Read(kSettingsOffset + 7, record.unused447);
  in.Read(kSettingsOffset + 8, record.brightness);
  in.Read(kSettingsOffset + 10, record.actionButton1);
  in.Read(kSettingsOffset + 12, record.actionButton2);
  in.Read(kSettingsOffset + 14, record.actionButton3);
}

std::array<uint8_t, kSaveFileSize> EncodeSaveRecord(const SaveRecord& record) {
  std::array<uint8_t, kSaveFileSize> bytes{};
  for (int e = 0; e < kRankingEntries; ++e) {
    for (int c = 0; c < kNameLength; ++c) {
      Write(bytes, kNamesOffset + 2 * (e * kNameLength + c), record.rankName[e][c]);
    }
    Write(bytes, kScoresOffset + 4 * e, record.rankScore[e]);
    Write(bytes, kGradesOffset + 2 * e, record.rankGrade[e]);
  }
  Write(bytes, kSettingsOffset + 0, record.windowMode);
  Write(bytes, kSettingsOffset + 2, record.musicVolume);
  Write(bytes, kSettingsOffset + 4, record.effectVolume);
  Write(bytes, kSettingsOffset + 6, record.showFrameRate);
  Write(bytes, kSettingsOffset + 7, record.unused447);
  Write(bytes, kSettingsOffset + 8, record.brightness);
  Write(bytes, kSettingsOffset + 10, record.actionButton1);
  Write(bytes, kSettingsOffset + 12, record.actionButton2);
  Write(bytes, kSettingsOffset + 14, record.actionButton3);
  return bytes;
}

void ReadSaveFile(const char* path) {
  // A short file fills the record as far as it goes; the rest keeps the start-up contents (zero).
  // Without a readable file the game starts with an empty ranking and the reset settings.
  std::FILE* file = std::fopen(path, "rb");
  if (file != nullptr) {
    std::array<uint8_t, kSaveFileSize> bytes{};
    const size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    savedRecord = SaveRecord{};
    DecodeSaveRecord(std::span<const uint8_t>(bytes.data(), count), savedRecord);
  } else {
    savedRecord = EmptyRecord();
  }
  windowMode = savedRecord.windowMode;
  musicVolume = savedRecord.musicVolume;
  effectVolume = savedRecord.effectVolume;
  showFrameRate = savedRecord.showFrameRate;
  brightness = savedRecord.brightness;
  musicTestTrack = 0;
  // A button that is no pad button at all (a short or damaged file) would make an idle pad confirm
  // every menu, or leave one that nothing can press: such an action gets its standard button.
  const SettingResets standard;
  auto button = [](int16_t stored, int16_t fallback) {
    return stored == 16 || stored == 32 || stored == 64 ? stored : fallback;
  };
  actionButton1 = button(savedRecord.actionButton1, standard.actionButton1);
  actionButton2 = button(savedRecord.actionButton2, standard.actionButton2);
  actionButton3 = button(savedRecord.actionButton3, standard.actionButton3);
  settingResets = SettingResets{};
  settingResets.actionButton1 = actionButton1;
  settingResets.actionButton2 = actionButton2;
  settingResets.actionButton3 = actionButton3;
}

bool StoreSaveFile(SaveScope scope, const char* path) {
  if (scope == SaveScope::kRankingAndSettings) {
    savedRecord.windowMode = windowMode;
    savedRecord.musicVolume = musicVolume;
    savedRecord.effectVolume = effectVolume;
    savedRecord.showFrameRate = showFrameRate;
    savedRecord.brightness = brightness;
    savedRecord.actionButton1 = actionButton1;
    savedRecord.actionButton2 = actionButton2;
    savedRecord.actionButton3 = actionButton3;
  }
  // Written beside the old file and renamed over it, so an interrupted save never leaves a damaged
  // save.dat. A read-only save.dat, or no save.dat in a folder that cannot be written, leaves the
  // game running with its record in memory; a writable one in such a folder is rewritten in place.
  const auto bytes = EncodeSaveRecord(savedRecord);
  return WriteFileSafely(path, bytes);
}
