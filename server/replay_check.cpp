#include "replay_check.h"

#include <string>

#include "replays/replay_file.h"

namespace board {

std::optional<Outcome> CheckReplay(std::span<const uint8_t> bytes, const ReplayLimits& limits,
                                   ReplayClaims* claims) {
  // The format's version sits right after the four-byte mark; one this game cannot read is
  // another version, not damage.
  const bool marked =
      bytes.size() >= 6 && bytes[0] == 'Z' && bytes[1] == 'R' && bytes[2] == 'P' && bytes[3] == 'L';
  if (marked) {
    const unsigned format = bytes[4] | bytes[5] << 8;
    if (format < kOldestReplayFormatVersion || format > kReplayFormatVersion) {
      return Refused("version", "a replay of format " + std::to_string(format) +
                                    "; this board reads formats " +
                                    std::to_string(kOldestReplayFormatVersion) + " to " +
                                    std::to_string(kReplayFormatVersion));
    }
  }
  std::string error;
  const auto replay = DecodeReplay(bytes, error);
  if (!replay) return Refused("damaged", "the file is no replay the game can read (" + error + ")");
  const uint64_t millis = ReplayLengthMillis(*replay);
  if (claims) *claims = {replay->finalScore, replay->frameCount, millis, replay->gameVersion};
  if (replay->godMode) {
    return Refused("test_run", "recorded with the ship made unbeatable (a test run): never ranked");
  }
  // Practice is never ranked: a level practice chose where to start, and a take-over played on
  // from a game that may be someone else's.
  if (replay->kind != ReplayKind::kGame) {
    return Refused("practice", std::string("a ") + ReplayKindName(replay->kind) +
                                   " replay: practice is never ranked");
  }
  if (millis > limits.maxPlayMillis || replay->frameCount > limits.maxFrames) {
    return Refused("too_long", "the game lasts " + std::to_string(millis / 60000) +
                                   " minutes; the board verifies games of up to " +
                                   std::to_string(limits.maxPlayMillis / 60000) + " minutes");
  }
  return std::nullopt;
}

}  // namespace board
