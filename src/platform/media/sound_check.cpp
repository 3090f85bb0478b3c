// MPEG-1, 2 and 2.5 audio frame walking (layers I-III). Free-format frames (bitrate index 0) have no
// length in their header and are refused; the game's music never uses them.
#include "platform/media/sound_check.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

// An ID3v2 footer is as long as the header, so this size serves for both.
constexpr size_t kId3v2HeaderSize = 10;
constexpr size_t kId3v1Size = 128;
constexpr size_t kApeFooterSize = 32;

// Bitrates in kbit/s by [MPEG-1 ? 0 : 1][layer 1-3 - 1][index].
constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
constexpr int kSampleRates[3] = {44100, 48000, 32000};  // MPEG-1; halved for 2, quartered for 2.5

// Length in bytes of the frame whose 4-byte header starts at p, or 0 when it is no valid header.
size_t FrameLength(const uint8_t* p) {
  // Eleven set bits mark the start of an MPEG audio frame.
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return 0;
  const int version = (p[1] >> 3) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
  const int layerBits = (p[1] >> 1) & 3;  // 1 layer III, 2 layer II, 3 layer I
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  const int padding = (p[2] >> 1) & 1;
  // Reserved or unusable field values stop here, which also keeps the table lookups below in
  // range: a rate index of 3 would read past kSampleRates.
  if (version == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return 0;
  }
  const int layer = 4 - layerBits;
  const bool mpeg1 = version == 3;
  const long bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000L;
  const long rate = kSampleRates[rateIndex] >> (version == 3 ? 0 : (version == 2 ? 1 : 2));
  if (layer == 1) return static_cast<size_t>((12 * bitrate / rate + padding) * 4);
  // Layer III frames of MPEG-2 and 2.5 hold half as many samples, hence half the factor. With 144,
  // 128 kbit/s at 44100 Hz gives 417 bytes, or 418 with padding.
  const long perSlot = (layer == 3 && !mpeg1) ? 72 : 144;
  return static_cast<size_t>(perSlot * bitrate / rate + padding);
}

}  // namespace

bool Mp3FramesIntact(std::span<const uint8_t> bytes) {
  size_t begin = 0;
  size_t end = bytes.size();
  if (end >= kId3v2HeaderSize && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
    // The tag size keeps seven bits in a byte: the bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257.
    const size_t tagSize = (size_t(bytes[6] & 0x7F) << 21) | (size_t(bytes[7] & 0x7F) << 14) |
                           (size_t(bytes[8] & 0x7F) << 7) | size_t(bytes[9] & 0x7F);
    const bool footer = (bytes[5] & 0x10) != 0;
    begin = kId3v2HeaderSize + tagSize + (footer ? kId3v2HeaderSize : 0);
    // Without this, end - begin below would wrap round to a huge size.
    if (begin > end) return false;
  }
  // ID3v1 is taken off first because it is the last thing in a file; an APEv2 footer can only be
  // found at the end once it is gone.
  if (end - begin >= kId3v1Size && std::equal(bytes.begin() + long(end - kId3v1Size),
                                               bytes.begin() + long(end - kId3v1Size + 3),
                                               "TAG")) {
    end -= kId3v1Size;
  }
  if (end - begin >= kApeFooterSize &&
      std::equal(bytes.begin() + long(end - kApeFooterSize),
                 bytes.begin() + long(end - kApeFooterSize + 8), "APETAGEX")) {
    const uint8_t* f = bytes.data() + end - kApeFooterSize;
    const size_t tagSize = size_t(f[12]) | size_t(f[13]) << 8 | size_t(f[14]) << 16 |
                           size_t(f[15]) << 24;
    // The APE size field covers the items and the footer but not the optional header, which adds
    // another 32 bytes.
    const bool hasHeader = (f[23] & 0x80) != 0;
    const size_t whole = tagSize + (hasHeader ? kApeFooterSize : 0);
    if (whole > end - begin) return false;
    end -= whole;
  }
  size_t frames = 0;
  size_t at = begin;
  while (at < end) {
    if (end - at < 4) return false;
    const size_t length = FrameLength(bytes.data() + at);
    // An invalid header gives length 0, which would keep the walk in place forever; the second
    // test catches a last frame that is cut off.
    if (length < 4 || length > end - at) return false;
    at += length;
    ++frames;
  }
  return frames > 0;
}

bool WavChunksIntact(std::span<const uint8_t> bytes) {
  auto word = [&](size_t at) {
    return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
           uint32_t{bytes[at + 3]} << 24;
  };
  auto tag = [&](size_t at, const char* name) { return std::memcmp(&bytes[at], name, 4) == 0; };
  if (bytes.size() < 12 || !tag(0, "RIFF") || !tag(8, "WAVE")) return false;
  bool format = false, data = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    // Held in 64 bits so that a claimed size near 4 GiB cannot wrap the sum in the next test.
    const uint64_t size = word(at + 4);
    if (at + 8 + size > bytes.size()) return false;
    format = format || tag(at, "fmt ");
    data = data || tag(at, "data");
    // A chunk of 5 bytes moves on by 8 + 5 + 1 = 14. A last chunk without its padding byte still
    // passes, as the test above leaves padding out.
    at += 8 + size + (size & 1);  // chunks are padded to even sizes
  }
  return format && data;
}

bool IsMp3Path(const std::string& path) {
  if (path.size() < 4) return false;
  std::string extension = path.substr(path.size() - 4);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".mp3";
}

}  // namespace platform
