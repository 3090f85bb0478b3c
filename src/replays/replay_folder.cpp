// The replays/ folder: names from the end time and score, atomic writes, and the pruning that
// keeps it from growing without end (a game that entered the ranking is never pruned).
#include "replays/replay_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/file_writer.h"

namespace fs = std::filesystem;

namespace {
constexpr const char* kReplayExtension = ".zrp";
// The most replays of one second and one score: names up to -1000.
constexpr int kCopiesOfOneName = 1000;

// Says each folder problem once per run.
void SayOnce(const std::string& message) {
  static std::set<std::string> said;
  if (said.insert(message).second) std::fprintf(stderr, "zandrelle: %s\n", message.c_str());
}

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
  const auto bytes = EncodeReplay(replay);
  // Two games may end in the same second with the same score (the runner is quick, and two
  // instances of the game may share the folder): each takes a name no file has, and a name taken
  // meanwhile by another instance is never written over.
  for (int n = 1; n <= kCopiesOfOneName; ++n) {
    const fs::path path =
        fs::path(folder) / (stem + (n > 1 ? "-" + std::to_string(n) : "") + kReplayExtension);
    const auto written = platform::WriteNewFileSafely(path.string(), bytes);
    if (written.nameTaken) continue;
    if (!written) {
      error = written.path + ": " + written.reason;
      return {};
    }
    PruneReplayFolder(folder);
    return path.string();
  }
  error = (fs::path(folder) / (stem + kReplayExtension)).string() + ": not saved: " +
          std::to_string(kCopiesOfOneName) + " replays of that second and score are already kept";
  std::fprintf(stderr, "zandrelle: %s\n", error.c_str());
  return {};
}

std::string ReplayFolderProblem(const std::string& folder) {
  std::error_code code;
  const auto status = fs::status(folder, code);
  if (code || !fs::exists(status)) return {};  // made with the first replay
  if (!fs::is_directory(status)) return "the folder " + folder + " is a file: no game is kept";
  // A folder that cannot be listed hides every replay and is never pruned; one that cannot be
  // written keeps no game.
  fs::directory_iterator listing(folder, code);
  if (code) {
    return "the folder " + folder + " cannot be read (" + code.message() +
           "): replays are neither listed nor removed";
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    return "the folder " + folder + " cannot be written (" + std::strerror(errno) +
           "): no game is kept";
  }
  return {};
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
    const auto copy = Digits(rest.substr(dash + 1), kCopiesOfOneName);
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
    uint64_t recordedAt = 0;  // when its game ended, from its first bytes
    bool ranked = false;
  };
  std::error_code code;
  std::vector<Candidate> replays;
  fs::directory_iterator it(folder, code);
  if (code) {
    if (code != std::errc::no_such_file_or_directory) SayOnce(ReplayFolderProblem(folder));
    return;
  }
  for (fs::directory_iterator end; !code && it != end; it.increment(code)) {
    // A link is never the game's own: it writes plain files.
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
    if (!ParseReplayName(it->path().filename().string())) continue;
    // Only what begins as a replay of this format may be the game's own: the rest is not read.
    if (const auto head = ReadReplayHeader(it->path().string())) {
      replays.push_back({it->path(), head->recordedAt, false});
    }
  }
  // Writes of the game's own cut short (a killed game) leave temporary files behind.
  platform::RemoveLeftTemporaries(folder, [](std::string_view target) {
    return ParseReplayName(target).has_value();
  });
  if (replays.size() <= keep) return;
  // Newest first: by when the game ended (a copied file's time of last write tells nothing), then
  // by name.
  std::sort(replays.begin(), replays.end(), [](const Candidate& a, const Candidate& b) {
    return a.recordedAt != b.recordedAt ? a.recordedAt > b.recordedAt
                                        : a.path.filename().string() > b.path.filename().string();
  });
  // Only what reads whole as a replay of this format is the game's own, and counts.
  size_t own = 0;
  for (const Candidate& candidate : replays) {
    std::string error;
    const auto replay = ReadReplayFile(candidate.path.string(), error);
    if (!replay) continue;
    if (++own > keep && replay->ending != ReplayEnding::kEnteredRanking) {
      fs::remove(candidate.path, code);
    }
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
      entry.kind = replay->kind;
      entry.frameCount = replay->frameCount;
      entry.lengthMillis = ReplayLengthMillis(*replay);
      entry.gameVersion = replay->gameVersion;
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
