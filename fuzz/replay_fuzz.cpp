// Fuzz target: any bytes as a replay file. The reader must refuse what is damaged with a reason,
// never read past its input, and keep memory within a small multiple of it; what it accepts must
// play out frame by frame and encode again to a file it accepts. Each input is also tried with its
// CRC-32 made right, so that mutations reach the checks behind the CRC.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "replays/replay_file.h"

namespace {

void Check(std::span<const uint8_t> bytes) {
  std::string error;
  const auto replay = DecodeReplay(bytes, error);
  if (!replay) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return;
  }
  // Every frame of the replay, as playing it reads them.
  RunCursor pads(replay->pads), clock(replay->clockSteps);
  uint32_t sum = 0;
  for (uint32_t f = 0; f < replay->frameCount; ++f) sum += pads.Next() + clock.Next();
  if (replay->syncCodes.size() != replay->frameCount / kSyncInterval) std::abort();
  const auto again = EncodeReplay(*replay);
  if (!DecodeReplay(again, error)) std::abort();
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  Check(bytes);
  if (size >= 8) {
    std::vector<uint8_t> sealed(data, data + size);
    const uLong crc = crc32(0L, sealed.data(), static_cast<uInt>(size - 4));
    for (int i = 0; i < 4; ++i) sealed[size - 4 + size_t(i)] = static_cast<uint8_t>(crc >> (8 * i));
    Check(sealed);
  }
  return 0;
}
