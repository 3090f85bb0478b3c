// The replays/ folder: names from the end time and score, atomic writes, and the pruning that
// keeps it from growing without end (a game that entered the ranking is never pruned).
#include "records/replay_folder.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_writer.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kReplayExtension = ".zrp";

std::string NameStem(const Replay& replay) {
  const std::time_t when = static_cast<std::time_t>(replay.recordedAt);
  char stamp[32] = "00000000-000000";
  std::tm local{};
  if (localtime_r(&when, &local) != nullptr) {
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  }
  return std::string(stamp) + "-" + std::to_string(replay.finalScore);
}
}  // namespace

std::string StoreReplay(const std::string& folder, const Replay& replay, std::string& error) {
  std::error_code code;
  fs::create_directories(folder, code);
  const std::string stem = NameStem(replay);
  // Two games may end in the same second with the same score (the runner is quick).
  fs::path path;
  for (int n = 1;; ++n) {
    path = fs::path(folder) / (stem + (n > 1 ? "-" + std::to_string(n) : "") + kReplayExtension);
    if (!fs::exists(path, code) || n > 1000) break;
  }
  const auto bytes = EncodeReplay(replay);
  if (const auto written = platform::WriteFileSafely(path.string(), bytes); !written) {
    error = written.path + ": " + written.reason;
    return {};
  }
  PruneReplayFolder(folder);
  return path.string();
}

namespace {

// The number the digits spell; nothing unless all of them (at least one) are digits and it fits.
std::optional<uint64_t> Digits(std::string_view text, uint64_t most) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ReplayName> ParseReplayName(std::string_view name) {
  constexpr std::string_view kExtension = ".zrp";
  // YYYYMMDD-HHMMSS- is 16 characters; a score of at least one digit and the extension follow.
  if (name.size() < 16 + 1 + kExtension.size() || !name.ends_with(kExtension) || name[8] != '-' ||
      name[15] != '-') {
    return std::nullopt;
  }
  const auto date = Digits(name.substr(0, 8), 99999999);
  const auto time = Digits(name.substr(9, 6), 999999);
  std::string_view rest = name.substr(16, name.size() - 16 - kExtension.size());
  ReplayName parts;
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    const auto copy = Digits(rest.substr(dash + 1), 1001);
    if (!copy || *copy < 2 || rest[dash + 1] == '0') return std::nullopt;
    parts.copy = int(*copy);
    rest = rest.substr(0, dash);
  }
  const auto score = Digits(rest, UINT32_MAX);
  // The score as std::to_string writes it: no leading zero.
  if (!date || !time || !score || (rest.size() > 1 && rest[0] == '0')) return std::nullopt;
  parts.year = int(*date / 10000);
  parts.month = int(*date / 100 % 100);
  parts.day = int(*date % 100);
  parts.hour = int(*time / 10000);
  parts.minute = int(*time / 100 % 100);
  parts.second = int(*time % 100);
  parts.score = uint32_t(*score);
  // A real date and time, or the stamp the game writes when the local time is unknown.
  const bool unknownTime = *date == 0 && *time == 0;
  if (!unknownTime && (parts.month < 1 || parts.month > 12 || parts.day < 1 || parts.day > 31 ||
                       parts.hour > 23 || parts.minute > 59 || parts.second > 60)) {
    return std::nullopt;
  }
  return parts;
}

void PruneReplayFolder(const std::string& folder, size_t keep) {
  struct Candidate {
    fs::path path;
    fs::file_time_type written;  // read once, before sorting
  };
  std::error_code code;
  std::vector<Candidate> replays;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    // A link is never the game's own: it writes plain files.
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
    if (!ParseReplayName(it->path().filename().string())) continue;
    replays.push_back({it->path(), it->last_write_time(ignored)});
  }
  if (replays.size() <= keep) return;
  // Only what reads whole as a replay of this format is the game's own, and counts.
  std::vector<std::pair<Candidate, bool>> own;  // with whether its game entered the ranking
  for (Candidate& candidate : replays) {
    std::string error;
    const auto replay = ReadReplayFile(candidate.path.string(), error);
    if (replay) own.emplace_back(std::move(candidate), replay->ending == ReplayEnding::kEnteredRanking);
  }
  if (own.size() <= keep) return;
  // Newest first: by the time of last write (the end of the game), then by name.
  std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) {
    return a.first.written != b.first.written
               ? a.first.written > b.first.written
               : a.first.path.filename().string() > b.first.path.filename().string();
  });
  for (size_t i = keep; i < own.size(); ++i) {
    if (!own[i].second) fs::remove(own[i].first.path, code);
  }
}

std::string ReasonWithoutPath(const std::string& path, const std::string& error) {
  const std::string prefix = path + ": ";
  return error.starts_with(prefix) ? error.substr(prefix.size()) : error;
}

std::vector<ReplayListing> ListReplays(const std::string& folder) {
  std::vector<ReplayListing> list;
  std::error_code code;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (it->path().extension() != kReplayExtension || !it->is_regular_file(code)) continue;
    ReplayListing& entry = list.emplace_back();
    entry.path = it->path().string();
    entry.fileName = it->path().filename().string();
    std::string error;
    if (const auto replay = ReadReplayFile(entry.path, error)) {
      entry.readable = true;
      entry.recordedAt = replay->recordedAt;
      entry.finalScore = replay->finalScore;
      entry.startLevel = replay->startLevel;
      entry.ending = replay->ending;
      entry.frameCount = replay->frameCount;
      entry.lengthMillis = ReplayLengthMillis(*replay);
      continue;
    }
    entry.reason = ReasonWithoutPath(entry.path, error);
    std::error_code ignored;
    const auto written = fs::last_write_time(it->path(), ignored);
    if (!ignored) {
      const auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
      entry.recordedAt = static_cast<uint64_t>(
          std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since).count()));
    }
  }
  std::sort(list.begin(), list.end(), [](const ReplayListing& a, const ReplayListing& b) {
    return a.recordedAt != b.recordedAt ? a.recordedAt > b.recordedAt : a.fileName > b.fileName;
  });
  return list;
}
