// The replays/ folder: names from the end time and score, atomic writes, and the pruning that
// keeps it from growing without end (a game that entered the ranking is never pruned).
#include "records/replay_folder.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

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

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string temporary = path + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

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
  if (!WriteFileAtomically(path.string(), bytes)) {
    error = "cannot write " + path.string();
    return {};
  }
  PruneReplayFolder(folder);
  return path.string();
}

void PruneReplayFolder(const std::string& folder, size_t keep) {
  std::error_code code;
  std::vector<fs::path> replays;
  for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
    if (it->path().extension() == kReplayExtension && it->is_regular_file(code)) {
      replays.push_back(it->path());
    }
  }
  if (replays.size() <= keep) return;
  // Newest first: by the time of last write (the end of the game), then by name.
  auto written = [&](const fs::path& p) {
    std::error_code ignored;
    return fs::last_write_time(p, ignored);
  };
  std::sort(replays.begin(), replays.end(), [&](const fs::path& a, const fs::path& b) {
    const auto ta = written(a), tb = written(b);
    return ta != tb ? ta > tb : a.filename().string() > b.filename().string();
  });
  for (size_t i = keep; i < replays.size(); ++i) {
    if (PeekReplayEnding(replays[i].string()) == ReplayEnding::kEnteredRanking) continue;
    fs::remove(replays[i], code);
  }
}
