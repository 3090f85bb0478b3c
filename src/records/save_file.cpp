// save.dat: one fixed 456-byte little-endian record with the ranking and the settings, read once
// before the platform starts and written back whole (atomically) when the player returns to the
// title from the ranking or the configuration screen. The settings are one table: where each lies
// in the file, its standard value and its range; reading, writing and the reset all go by it.
#include "records/save_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/files/file_bytes.h"


// The settings part of save.dat (bytes 440-455), and the music-test track that is never saved.
// clang-format off
//   name              file byte  type                 field of SaveRecord                 live variable   std  low high range
const std::array<Setting, kSettingCount> kSettings{{
    {"windowMode",     440, SettingType::kInt16, offsetof(SaveRecord, windowMode),     &windowMode,     9,   8, 10,  SettingRange::kWrap},
    {"musicVolume",    442, SettingType::kInt16, offsetof(SaveRecord, musicVolume),    &musicVolume,    5,   0, 10,  SettingRange::kClamp},
    {"effectVolume",   444, SettingType::kInt16, offsetof(SaveRecord, effectVolume),   &effectVolume,   5,   0, 10,  SettingRange::kClamp},
    {"showFrameRate",  446, SettingType::kUint8, offsetof(SaveRecord, showFrameRate),  &showFrameRate,  1,   0, 1,   SettingRange::kAsIs},
    {"unused447",      447, SettingType::kUint8, offsetof(SaveRecord, unused447),      nullptr,         0,   0, 255, SettingRange::kAsIs},
    {"brightness",     448, SettingType::kInt16, offsetof(SaveRecord, brightness),     &brightness,     100, 0, 100, SettingRange::kClamp},
    {"actionButton1",  450, SettingType::kInt16, offsetof(SaveRecord, actionButton1),  &actionButton1,  16,  16, 64, SettingRange::kButton},
    {"actionButton2",  452, SettingType::kInt16, offsetof(SaveRecord, actionButton2),  &actionButton2,  32,  16, 64, SettingRange::kButton},
    {"actionButton3",  454, SettingType::kInt16, offsetof(SaveRecord, actionButton3),  &actionButton3,  64,  16, 64, SettingRange::kButton},
    {"musicTestTrack", kNotStored, SettingType::kInt16, 0,                             &musicTestTrack, 0,   0, 4,   SettingRange::kWrap},
}};
// clang-format on

namespace {
int16_t Standard(SettingId id) { return kSettings[id].standard; }
}  // namespace

SaveRecord savedRecord;
int16_t windowMode = Standard(kWindowModeSetting);
int16_t musicVolume = Standard(kMusicVolumeSetting);
int16_t effectVolume = Standard(kEffectVolumeSetting);
uint8_t showFrameRate = static_cast<uint8_t>(Standard(kShowFrameRateSetting));
int16_t brightness = Standard(kBrightnessSetting);
int16_t musicTestTrack = Standard(kMusicTestTrackSetting);
int16_t actionButton1 = Standard(kActionButton1Setting);
int16_t actionButton2 = Standard(kActionButton2Setting);
int16_t actionButton3 = Standard(kActionButton3Setting);
std::array<int16_t, kSettingCount> settingResets = StandardSettings();

namespace {
constexpr size_t kNamesOffset = 0;
// What save.dat last received: the stored record's image and the live settings it was made from.
std::array<uint8_t, kSaveFileSize> fileImage{};
std::array<int, kSettingCount> fileSettings{};

std::array<int, kSettingCount> LiveSettings() {
  std::array<int, kSettingCount> values{};
  for (size_t i = 0; i < kSettingCount; ++i) values[i] = LiveSetting(static_cast<SettingId>(i));
  return values;
}
constexpr size_t kScoresOffset = 320;
constexpr size_t kGradesOffset = 400;
}  // namespace

namespace {

int GetValue(const void* at, SettingType type) {
  if (type == SettingType::kUint8) return *static_cast<const uint8_t*>(at);
  return *static_cast<const int16_t*>(at);
}

void SetValue(void* at, SettingType type, int value) {
  if (type == SettingType::kUint8) {
    *static_cast<uint8_t*>(at) = static_cast<uint8_t>(value);
  } else {
    *static_cast<int16_t*>(at) = static_cast<int16_t>(value);
  }
}

void* RecordField(SaveRecord& record, const Setting& s) {
  return reinterpret_cast<unsigned char*>(&record) + s.recordField;
}
const void* RecordField(const SaveRecord& record, const Setting& s) {
  return reinterpret_cast<const unsigned char*>(&record) + s.recordField;
}

bool Stored(const Setting& s) { return s.fileOffset != kNotStored; }

size_t ByteSize(SettingType type) { return type == SettingType::kUint8 ? 1 : 2; }

// A stored button that is no pad button at all (a short or damaged file) would make an idle pad
// confirm every menu, or leave one that nothing can press.
bool IsPadButton(int value) { return value == 16 || value == 32 || value == 64; }

// Reads little-endian values at byte offsets of a whole file image.
struct ImageReader {
  const std::array<uint8_t, kSaveFileSize>& bytes;
  uint64_t Raw(size_t offset, size_t size) const {
    uint64_t raw = 0;
    for (size_t i = 0; i < size; ++i) raw |= uint64_t{bytes[offset + i]} << (8 * i);
    return raw;
  }
  template <typename T>
  void Read(size_t offset, T& value) const {
    value = static_cast<T>(Raw(offset, sizeof(T)));
  }
};

void WriteRaw(std::array<uint8_t, kSaveFileSize>& bytes, size_t offset, size_t size, uint64_t raw) {
  for (size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<uint8_t>(raw >> (8 * i));
}

template <typename T>
void Write(std::array<uint8_t, kSaveFileSize>& bytes, size_t offset, T value) {
  WriteRaw(bytes, offset, sizeof(T),
           static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value)));
}

// The empty ranking a game without a readable save.dat starts with.
SaveRecord EmptyRecord() {
  SaveRecord record;
  for (auto& name : record.rankName) name.fill(kBlankGlyph);
  record.rankGrade.fill(kLowestGrade);
  for (const Setting& s : kSettings) {
    if (Stored(s)) SetValue(RecordField(record, s), s.type, s.standard);
  }
  return record;
}
}  // namespace

std::array<int16_t, kSettingCount> StandardSettings() {
  std::array<int16_t, kSettingCount> values{};
  for (size_t i = 0; i < kSettingCount; ++i) values[i] = kSettings[i].standard;
  return values;
}

int LiveSetting(SettingId id) {
  const Setting& s = kSettings[id];
  return s.live != nullptr ? GetValue(s.live, s.type) : 0;
}

void SetLiveSetting(SettingId id, int value) {
  const Setting& s = kSettings[id];
  if (s.live != nullptr) SetValue(s.live, s.type, value);
}

bool SettingInRange(SettingId id, int value) {
  return value >= kSettings[id].low && value <= kSettings[id].high;
}

void KeepSettingInRange(SettingId id) {
  const Setting& s = kSettings[id];
  const int value = LiveSetting(id);
  if (s.range == SettingRange::kWrap) {
    if (value < s.low) SetLiveSetting(id, s.high);
    if (value > s.high) SetLiveSetting(id, s.low);
  } else if (s.range == SettingRange::kClamp) {
    SetLiveSetting(id, std::clamp<int>(value, s.low, s.high));
  }
}

void ResetLiveSettings() {
  for (size_t i = 0; i < kSettingCount; ++i) {
    SetLiveSetting(static_cast<SettingId>(i), settingResets[i]);
  }
}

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
  for (const Setting& s : kSettings) {
    if (!Stored(s)) continue;
    const uint64_t raw = in.Raw(static_cast<size_t>(s.fileOffset), ByteSize(s.type));
    SetValue(RecordField(record, s), s.type, static_cast<int>(raw));
  }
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
  for (const Setting& s : kSettings) {
    if (!Stored(s)) continue;
    const int value = GetValue(RecordField(record, s), s.type);
    const uint64_t raw =
        s.type == SettingType::kUint8 ? static_cast<uint8_t>(value) : static_cast<uint16_t>(value);
    WriteRaw(bytes, static_cast<size_t>(s.fileOffset), ByteSize(s.type), raw);
  }
  return bytes;
}

void ReadSaveFile(const char* path) {
  // A short file fills the record as far as it goes; the rest keeps the start-up contents (zero).
  // Without a readable file the game starts with an empty ranking and the standard settings.
  std::FILE* file = platform::OpenPlainFile(path);
  if (file == nullptr && errno == EINVAL) {
    std::fprintf(stderr, "zandrelle: %s: not a plain file, the game starts with an empty ranking\n",
                 path);
  }
  if (file != nullptr) {
    std::array<uint8_t, kSaveFileSize> bytes{};
    const size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    savedRecord = SaveRecord{};
    DecodeSaveRecord(std::span<const uint8_t>(bytes.data(), count), savedRecord);
  } else {
    savedRecord = EmptyRecord();
  }
  for (size_t i = 0; i < kSettingCount; ++i) {
    const Setting& s = kSettings[i];
    if (s.live == nullptr) continue;
    int value = Stored(s) ? GetValue(RecordField(savedRecord, s), s.type) : s.standard;
    if (s.range == SettingRange::kButton && !IsPadButton(value)) value = s.standard;
    SetValue(s.live, s.type, value);
    settingResets[i] = static_cast<int16_t>(s.range == SettingRange::kButton ? value : s.standard);
  }
  fileImage = EncodeSaveRecord(savedRecord);
  fileSettings = LiveSettings();
}

namespace {

// Holds the lock of save.dat's folder while it lives: another instance of the game in the same
// folder reads, merges and writes save.dat only after this one has. Nothing is held where the
// folder cannot be opened (the write goes on unguarded, as it would alone).
class FolderLock {
 public:
  explicit FolderLock(const char* path) {
    std::string folder = path;
    const auto slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// The record save.dat holds now, when it can be read.
std::optional<SaveRecord> ReadRecordNow(const char* path) {
  std::FILE* file = platform::OpenPlainFile(path);
  if (file == nullptr) return std::nullopt;
  std::array<uint8_t, kSaveFileSize> bytes{};
  const size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  SaveRecord record{};
  DecodeSaveRecord(std::span<const uint8_t>(bytes.data(), count), record);
  return record;
}

struct RankingEntry {
  std::array<uint16_t, kNameLength> name{};
  uint32_t score = 0;
  uint16_t grade = 0;
  bool operator==(const RankingEntry&) const = default;
};

std::vector<RankingEntry> Entries(const SaveRecord& record) {
  std::vector<RankingEntry> entries;
  for (int e = 0; e < kRankingEntries; ++e) {
    entries.push_back({record.rankName[e], record.rankScore[e], record.rankGrade[e]});
  }
  return entries;
}

// What this instance would write (ours), merged into what another instance wrote to save.dat
// (theirs) since this one last read or wrote it (base): the entries this instance added to the
// ranking enter theirs as a game entering the ranking would (above the entries of equal score,
// and only above the lowest), and each setting this instance changed replaces theirs.
SaveRecord Merge(const SaveRecord& base, const SaveRecord& ours, const SaveRecord& theirs) {
  std::vector<RankingEntry> added = Entries(ours);
  for (const RankingEntry& known : Entries(base)) {
    if (const auto found = std::find(added.begin(), added.end(), known); found != added.end()) {
      added.erase(found);
    }
  }
  std::vector<RankingEntry> ranking = Entries(theirs);
  for (const RankingEntry& entry : added) {
    if (entry.score <= ranking.back().score) continue;
    const auto above = std::find_if(ranking.begin(), ranking.end(),
                                    [&](const RankingEntry& e) { return e.score <= entry.score; });
    ranking.insert(above, entry);
    ranking.pop_back();
  }
  SaveRecord merged = theirs;
  for (int e = 0; e < kRankingEntries; ++e) {
    merged.rankName[e] = ranking[size_t(e)].name;
    merged.rankScore[e] = ranking[size_t(e)].score;
    merged.rankGrade[e] = ranking[size_t(e)].grade;
  }
  for (const Setting& s : kSettings) {
    if (!Stored(s)) continue;
    const int mine = GetValue(RecordField(ours, s), s.type);
    if (mine != GetValue(RecordField(base, s), s.type)) SetValue(RecordField(merged, s), s.type, mine);
  }
  return merged;
}

}  // namespace

platform::WriteResult StoreSaveFile(SaveScope scope, const char* path) {
  if (scope == SaveScope::kRankingAndSettings) {
    for (const Setting& s : kSettings) {
      if (Stored(s) && s.live != nullptr) {
        SetValue(RecordField(savedRecord, s), s.type, GetValue(s.live, s.type));
      }
    }
  }
  // Another instance of the game in the same folder may have written save.dat since this one read
  // it: what it wrote is merged in rather than written over, under the folder's lock.
  const FolderLock lock(path);
  if (const auto now = ReadRecordNow(path); now && EncodeSaveRecord(*now) != fileImage) {
    SaveRecord base{};
    DecodeSaveRecord(fileImage, base);
    savedRecord = Merge(base, savedRecord, *now);
    // The settings now stored are the ones in force (the other instance's where this one changed
    // none), so that a later save does not put back this instance's older ones.
    for (size_t i = 0; i < kSettingCount; ++i) {
      const Setting& s = kSettings[i];
      if (!Stored(s) || s.live == nullptr) continue;
      int value = GetValue(RecordField(savedRecord, s), s.type);
      if (s.range == SettingRange::kButton && !IsPadButton(value)) value = s.standard;
      SetValue(s.live, s.type, value);
    }
    scope = SaveScope::kRankingAndSettings;
  }
  // Written beside the old file and renamed over it, so an interrupted save never leaves a damaged
  // save.dat. A read-only save.dat, or no save.dat in a folder that cannot be written, leaves the
  // game running with its record in memory; a writable one in such a folder is rewritten in place.
  const auto bytes = EncodeSaveRecord(savedRecord);
  platform::WriteResult written = platform::WriteFileSafely(path, bytes);
  if (!written) return written;
  fileImage = bytes;
  if (scope == SaveScope::kRankingAndSettings) fileSettings = LiveSettings();
  return written;
}

std::optional<SaveScope> UnsavedScope() {
  const std::array<int, kSettingCount> live = LiveSettings();
  for (size_t i = 0; i < kSettingCount; ++i) {
    if (Stored(kSettings[i]) && live[i] != fileSettings[i]) return SaveScope::kRankingAndSettings;
  }
  if (EncodeSaveRecord(savedRecord) != fileImage) return SaveScope::kRanking;
  return std::nullopt;
}
