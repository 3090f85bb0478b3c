// The replay file: a fixed little-endian header (the state the game starts from), the pad states
// and clock steps as runs (run lengths as LEB128 numbers), the sync codes, and a CRC-32 (zlib's)
// over everything before it. The reader trusts nothing: every count is checked against the bytes
// that are left before anything is kept, so a damaged file costs no more memory than its size.
#include "replays/replay_file.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/files/file_bytes.h"
#include "records/background_pictures.h"

namespace {

constexpr char kMagic[4] = {'Z', 'R', 'P', 'L'};
constexpr size_t kEndingOffset = 6;
constexpr size_t kGameVersionOffset = 8;
constexpr size_t kRecordedAtOffset = 8 + kGameVersionBytes;  // then the final score, the frames
constexpr size_t kFrameCountOffset = kRecordedAtOffset + 8 + 4;
// Up to and with the first frame's clock (version 1), and the take-over frame (version 2).
constexpr size_t kHeaderBytesVersion1 = 4116;
constexpr size_t kHeaderBytes = 4120;
constexpr size_t kCrcBytes = 4;
// The smallest file: header, two run counts, no runs, no sync codes, the CRC.
constexpr size_t kSmallestFile = kHeaderBytesVersion1 + 4 + 4 + kCrcBytes;
constexpr size_t kLargestFile = 64u << 20;  // far above a day of play
constexpr int16_t kLargestLevel = 30000;
constexpr float kLargestSpeed = 100000;  // a table entry: pixels per frame for speeds below 100

class Writer {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    for (int i = 0; i < 2; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Varint(uint32_t v) {
    while (v >= 0x80) {
      U8(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    U8(static_cast<uint8_t>(v));
  }
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::vector<uint8_t>& Result() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads from a span; any read past its end marks the reader failed and yields zeros.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Failed() const { return failed_; }
  size_t Left() const { return bytes_.size() - at_; }
  uint8_t U8() { return Take(1) ? bytes_[at_ - 1] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  uint64_t U64() { return Little(8); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  float F32() {
    const uint32_t bits = U32();
    float v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // A LEB128 number of at most five bytes that fits 32 bits.
  uint32_t Varint() {
    uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const uint8_t byte = U8();
      if (failed_) return 0;
      value |= uint64_t(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        if (value > UINT32_MAX) failed_ = true;
        return static_cast<uint32_t>(value);
      }
    }
    failed_ = true;
    return 0;
  }
  void Skip(size_t n) { Take(n); }

 private:
  bool Take(size_t n) {
    if (failed_ || n > Left()) {
      failed_ = true;
      return false;
    }
    at_ += n;
    return true;
  }
  uint64_t Little(int n) {
    if (!Take(size_t(n))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= uint64_t(bytes_[at_ - size_t(n) + size_t(i)]) << (8 * i);
    return v;
  }

  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

// The game's version as the file keeps it (up to the first zero byte), shown and logged as it
// stands: anything but printable ASCII becomes '?'.
std::string PrintableVersion(std::span<const uint8_t> field) {
  std::string text;
  for (const uint8_t c : field) {
    if (c == 0) break;
    text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  return text;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most 4 GB a call; replays are far smaller, but stay exact anyway.
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t part = std::min<size_t>(bytes.size() - at, 1u << 30);
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(part));
    at += part;
  }
  return static_cast<uint32_t>(crc);
}

// Runs of one value each: `frames` frames in all, each run at least minBytes long in the file.
bool ReadRuns(Reader& in, RunList& list, uint32_t frames, bool wideValues, const char* what,
              std::string& error) {
  const uint32_t count = in.U32();
  const size_t minBytes = wideValues ? 2 : 3;  // LEB128 length, then a LEB128 or 16-bit value
  if (in.Failed() || count > in.Left() / minBytes) {
    error = std::string("damaged: its ") + what + " runs run past the end of the file";
    return false;
  }
  uint64_t total = 0;
  auto& runs = list.Runs();
  for (uint32_t i = 0; i < count; ++i) {
    ReplayRun run;
    run.frames = in.Varint();
    run.value = wideValues ? in.Varint() : in.U16();
    if (in.Failed()) {
      error = std::string("damaged: its ") + what + " runs run past the end of the file";
      return false;
    }
    total += run.frames;
    if (run.frames == 0 || total > frames) {
      error = std::string("damaged: its ") + what + " runs claim more frames than the " +
              std::to_string(frames) + " it holds";
      return false;
    }
    runs.push_back(run);
  }
  if (total != frames) {
    error = std::string("damaged: its ") + what + " runs cover " + std::to_string(total) +
            " of its " + std::to_string(frames) + " frames";
    return false;
  }
  list.Recount();
  return true;
}

// Whether a file's first bytes are those of a replay of this format; the reason when not.
bool ReplayStart(std::span<const uint8_t> head, std::string& error) {
  if (head.size() < 6 || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a replay file";
    return false;
  }
  const uint16_t version = static_cast<uint16_t>(head[4] | head[5] << 8);
  if (version < kOldestReplayFormatVersion || version > kReplayFormatVersion) {
    error = "unknown replay format version " + std::to_string(version) + " (this game reads " +
            std::to_string(kOldestReplayFormatVersion) + " to " +
            std::to_string(kReplayFormatVersion) + ")";
    // Every format so far keeps the version of the game that wrote it at the same place.
    if (head.size() >= kGameVersionOffset + kGameVersionBytes) {
      const std::string by = PrintableVersion(head.subspan(kGameVersionOffset, kGameVersionBytes));
      if (!by.empty()) error = "made by version " + by + " of the game, in its " + error;
    }
    return false;
  }
  return true;
}

// The bytes the CRC-32 covers, once the file is known to be a replay of a format this game reads,
// long enough for its header, and unaltered; nothing, with the reason, otherwise.
std::optional<std::span<const uint8_t>> CheckedBody(std::span<const uint8_t> bytes,
                                                    std::string& error) {
  if (!ReplayStart(bytes, error)) return std::nullopt;
  const uint16_t version = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
  if (bytes.size() < kSmallestFile + (version >= 2 ? kHeaderBytes - kHeaderBytesVersion1 : 0)) {
    error = "damaged: truncated (" + std::to_string(bytes.size()) + " bytes)";
    return std::nullopt;
  }
  const auto body = bytes.first(bytes.size() - kCrcBytes);
  Reader crcIn(bytes.subspan(body.size()));
  if (Crc32(body) != crcIn.U32()) {
    error = "damaged: its CRC-32 does not match (truncated or altered)";
    return std::nullopt;
  }
  return body;
}

// The state the game starts from, as the file keeps it after the game's version: from when the
// game ended to the background fade the title left.
void ReadStartingState(Reader& in, Replay& replay) {
  replay.recordedAt = in.U64();
  replay.finalScore = in.U32();
  replay.frameCount = in.U32();
  replay.frameCounter = in.U32();
  replay.sceneStartMillis = in.U32();
  replay.fpsWindowStart = static_cast<int32_t>(in.U32());
  replay.measuredFps = in.F32();
  for (auto& word : replay.randomState) word = in.U64();
  for (auto& button : replay.actionButtons) button = in.I16();
  replay.startLevel = in.I16();
  replay.bgShown = in.I16();
  replay.bgTarget = in.I16();
  replay.bgFadeAlpha = in.I16();
}

// Whether the game can be in the state a replay starts from: buttons among the three, a level,
// backgrounds and a fade within their ranges, and speeds and a frame rate that are numbers.
bool PossibleStartingState(const Replay& replay) {
  const auto isButton = [](int16_t b) { return b == 16 || b == 32 || b == 64; };
  const bool tableOk =
      std::all_of(replay.speedScaleTable.begin(), replay.speedScaleTable.end(),
                  [](float v) { return std::isfinite(v) && v >= 0 && v <= kLargestSpeed; });
  return std::all_of(replay.actionButtons.begin(), replay.actionButtons.end(), isButton) &&
         !(replay.startLevel < 1 || replay.startLevel > kLargestLevel || replay.bgShown < 0 ||
           replay.bgShown >= BackgroundPicture::kCount || replay.bgTarget < 0 ||
           replay.bgTarget >= BackgroundPicture::kCount || replay.bgFadeAlpha < 0 ||
           replay.bgFadeAlpha > 255 || !tableOk || std::isnan(replay.measuredFps));
}

// The frames after the header: the pad runs, the clock runs, then exactly the sync codes that the
// frame count asks for (the caller has checked that the file can hold them).
bool ReadFrames(Reader& in, Replay& replay, std::string& error) {
  const uint64_t syncCount = replay.frameCount / kSyncInterval;
  if (!ReadRuns(in, replay.pads, replay.frameCount, false, "pad", error) ||
      !ReadRuns(in, replay.clockSteps, replay.frameCount, true, "clock", error)) {
    return false;
  }
  if (in.Left() != syncCount * 4) {
    error = "damaged: " + std::to_string(in.Left()) + " bytes where its " +
            std::to_string(syncCount) + " sync codes should be";
    return false;
  }
  replay.syncCodes.resize(syncCount);
  for (auto& code : replay.syncCodes) code = in.U32();
  return true;
}

}  // namespace

const char* ReplayKindName(ReplayKind kind) {
  switch (kind) {
    case ReplayKind::kGame: return "game";
    case ReplayKind::kLevelPractice: return "level practice";
    case ReplayKind::kTakeOver: return "take-over";
  }
  return "game";
}

std::vector<uint8_t> EncodeReplay(const Replay& replay) {
  Writer out;
  out.Bytes(kMagic, sizeof kMagic);
  out.U16(kReplayFormatVersion);
  out.U8(static_cast<uint8_t>(replay.ending));
  out.U8(replay.godMode ? 1 : 0);
  char version[kGameVersionBytes] = {};
  std::memcpy(version, replay.gameVersion.data(),
              std::min(replay.gameVersion.size(), kGameVersionBytes));
  out.Bytes(version, sizeof version);
  out.U64(replay.recordedAt);
  out.U32(replay.finalScore);
  out.U32(replay.frameCount);
  out.U32(replay.frameCounter);
  out.U32(replay.sceneStartMillis);
  out.U32(static_cast<uint32_t>(replay.fpsWindowStart));
  out.F32(replay.measuredFps);
  for (uint64_t word : replay.randomState) out.U64(word);
  for (int16_t button : replay.actionButtons) out.U16(static_cast<uint16_t>(button));
  out.U16(static_cast<uint16_t>(replay.startLevel));
  out.U16(static_cast<uint16_t>(replay.bgShown));
  out.U16(static_cast<uint16_t>(replay.bgTarget));
  out.U16(static_cast<uint16_t>(replay.bgFadeAlpha));
  out.U8(static_cast<uint8_t>(replay.kind));
  out.U8(0);  // reserved
  out.U32(replay.rankingTopScore);
  out.U32(replay.rankingLowestScore);
  for (float entry : replay.speedScaleTable) out.F32(entry);
  out.U32(replay.firstFrameMillis);
  out.U32(replay.takeOverFrame);
  out.U32(static_cast<uint32_t>(replay.pads.Runs().size()));
  for (const auto& run : replay.pads.Runs()) {
    out.Varint(run.frames);
    out.U16(static_cast<uint16_t>(run.value));
  }
  out.U32(static_cast<uint32_t>(replay.clockSteps.Runs().size()));
  for (const auto& run : replay.clockSteps.Runs()) {
    out.Varint(run.frames);
    out.Varint(run.value);
  }
  for (uint32_t code : replay.syncCodes) out.U32(code);
  out.U32(Crc32(out.Result()));
  return std::move(out.Result());
}

std::optional<Replay> DecodeReplay(std::span<const uint8_t> bytes, std::string& error) {
  const auto checked = CheckedBody(bytes, error);
  if (!checked) return std::nullopt;
  const auto body = *checked;
  const uint16_t version = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);

  Replay replay;
  Reader in(body);
  in.Skip(kEndingOffset);
  const uint8_t ending = in.U8();
  const uint8_t flags = in.U8();
  if (ending > static_cast<uint8_t>(ReplayEnding::kGameClear) || flags > 1) {
    error = "damaged: unknown ending or flags";
    return std::nullopt;
  }
  replay.ending = static_cast<ReplayEnding>(ending);
  replay.godMode = flags == 1;
  replay.gameVersion = PrintableVersion(body.subspan(kGameVersionOffset, kGameVersionBytes));
  in.Skip(kGameVersionBytes);
  ReadStartingState(in, replay);
  const uint8_t kind = in.U8();  // 0 in version 1, where the byte was reserved
  in.Skip(1);
  replay.rankingTopScore = in.U32();
  replay.rankingLowestScore = in.U32();
  for (auto& entry : replay.speedScaleTable) entry = in.F32();
  replay.firstFrameMillis = in.U32();
  if (version >= 2) replay.takeOverFrame = in.U32();
  if (kind > static_cast<uint8_t>(ReplayKind::kTakeOver) ||
      (version < 2 && kind != static_cast<uint8_t>(ReplayKind::kGame))) {
    error = "damaged: unknown kind of game " + std::to_string(kind);
    return std::nullopt;
  }
  replay.kind = static_cast<ReplayKind>(kind);

  // The state must be one the game can be in: it is used as it stands, indices included.
  if (!PossibleStartingState(replay)) {
    error = "damaged: its starting state is not one the game can be in";
    return std::nullopt;
  }

  // Every 60 frames keep a 4-byte sync code, so the frame count can be no larger than the file
  // allows; checked before any run is read.
  const uint64_t syncCount = replay.frameCount / kSyncInterval;
  if (syncCount * 4 > in.Left()) {
    error = "damaged: it claims " + std::to_string(replay.frameCount) +
            " frames, more than the file can hold";
    return std::nullopt;
  }
  // A take-over's frame lies within the replay; the other kinds have none.
  if (replay.kind == ReplayKind::kTakeOver ? replay.takeOverFrame > replay.frameCount
                                           : replay.takeOverFrame != 0) {
    error = "damaged: its take-over frame " + std::to_string(replay.takeOverFrame) +
            " does not fit its " + std::to_string(replay.frameCount) + " frames";
    return std::nullopt;
  }
  if (!ReadFrames(in, replay, error)) return std::nullopt;
  return replay;
}

namespace {

// Reads up to `size` bytes at the file's position into bytes (appended); false when fewer came.
bool ReadInto(std::FILE* file, std::vector<uint8_t>& bytes, size_t size) {
  const size_t at = bytes.size();
  bytes.resize(at + size);
  return std::fread(bytes.data() + at, 1, size, file) == size;
}

}  // namespace

std::optional<Replay> ReadReplayFile(const std::string& path, std::string& error) {
  std::FILE* file = platform::OpenPlainFile(path.c_str());
  if (file == nullptr) {
    error = path + (errno == EINVAL ? ": not a replay file (not a plain file)" : ": cannot be read");
    return std::nullopt;
  }
  struct stat info {};
  std::optional<Replay> replay;
  if (::fstat(::fileno(file), &info) != 0 || info.st_size < 0) {
    error = "cannot be read";
  } else if (static_cast<uint64_t>(info.st_size) > kLargestFile) {
    error = "not a replay file (too large)";
  } else {
    // The first bytes tell a replay from anything else before the rest is read.
    const size_t size = static_cast<size_t>(info.st_size);
    std::vector<uint8_t> bytes;
    bytes.reserve(std::min(size, kHeaderBytes));
    // (with the version of the game that wrote it, which a later format's file still tells).
    if (!ReadInto(file, bytes, std::min<size_t>(size, kGameVersionOffset + kGameVersionBytes))) {
      error = "cannot be read";
    } else if (ReplayStart(bytes, error)) {
      bytes.reserve(size);
      if (!ReadInto(file, bytes, size - bytes.size())) {
        error = "cannot be read";
      } else {
        replay = DecodeReplay(bytes, error);
      }
    }
  }
  std::fclose(file);
  if (!replay) error = path + ": " + error;
  return replay;
}

std::optional<ReplayHeader> ReadReplayHeader(const std::string& path) {
  std::FILE* file = platform::OpenPlainFile(path.c_str());
  if (file == nullptr) return std::nullopt;
  struct stat info {};
  std::vector<uint8_t> head;
  const bool read = ::fstat(::fileno(file), &info) == 0 && info.st_size >= 0 &&
                    static_cast<uint64_t>(info.st_size) >= kSmallestFile &&
                    static_cast<uint64_t>(info.st_size) <= kLargestFile &&
                    ReadInto(file, head, kFrameCountOffset + 4);
  std::fclose(file);
  std::string error;
  if (!read || !ReplayStart(head, error) ||
      head[kEndingOffset] > static_cast<uint8_t>(ReplayEnding::kGameClear)) {
    return std::nullopt;
  }
  Reader in(head);
  in.Skip(kRecordedAtOffset);
  ReplayHeader header;
  header.ending = static_cast<ReplayEnding>(head[kEndingOffset]);
  header.recordedAt = in.U64();
  header.finalScore = in.U32();
  header.frameCount = in.U32();
  return header;
}
