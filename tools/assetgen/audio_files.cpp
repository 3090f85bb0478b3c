// WAV and MP3 writers for the generated sounds (see audio_files.h).
#include "audio_files.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "synth.h"

namespace {

// The clamp comes first because converting a float outside the int16_t range is undefined. Scaling
// by 32767 on both sides keeps silence at 0 and makes -1.0 become -32767, so -32768 is not
// produced; 0.5 gives 16383.5, which rounds to 16384.
int16_t ToPcm16(float sample) {
  const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
  return static_cast<int16_t>(scaled);
}

// Emits the lowest byte first, so 44100 (0xAC44) with size 4 becomes 44 AC 00 00. The size must
// not exceed 4, since a 32-bit value cannot be shifted further.
void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies exactly four characters without the terminator, so the tag must have at least that many.
void PutTag(std::vector<uint8_t>& bytes, const char* tag) { bytes.insert(bytes.end(), tag, tag + 4); }

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // One check is enough for both steps: a stream that failed to open stays failed through the
  // write.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

// A wanted count of 0 accepts any number of channels except none. Both writers take the frame
// count from the first channel and index the others by it, so unequal lengths have to be refused
// here.
void CheckChannels(const Channels& channels, std::size_t wanted, const std::filesystem::path& path) {
  if (channels.empty() || (wanted != 0 && channels.size() != wanted))
    throw std::runtime_error("wrong channel count for " + path.string());
  for (const auto& channel : channels)
    if (channel.size() != channels.front().size())
      throw std::runtime_error("channels of unequal length for " + path.string());
}

// LAME keeps a few tables that it fills on first use; creating encoders one at a time keeps two
// pieces encoding side by side safe.
std::mutex lameSetupMutex;

// Closes the encoder on every way out of WriteMp3, including the throws.
struct LameDeleter {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

}  // namespace

void WriteWav(const std::filesystem::path& path, const Channels& channels) {
  CheckChannels(channels, 0, path);
  const auto channelCount = static_cast<uint32_t>(channels.size());
  const auto frames = static_cast<uint32_t>(channels.front().size());
  // Two bytes per sample: one second of stereo is 44100 * 2 * 2 = 176400 bytes.
  const uint32_t dataBytes = frames * channelCount * 2;
  std::vector<uint8_t> bytes;
  bytes.reserve(44 + dataBytes);
  PutTag(bytes, "RIFF");
  // The RIFF size leaves out its own tag and size field, so it is the 44 header bytes minus 8,
  // plus the samples.
  PutLittleEndian(bytes, 36 + dataBytes, 4);
  PutTag(bytes, "WAVE");
  PutTag(bytes, "fmt ");
  PutLittleEndian(bytes, 16, 4);                                       // size of the format block
  PutLittleEndian(bytes, 1, 2);                                        // integer PCM
  PutLittleEndian(bytes, channelCount, 2);
  PutLittleEndian(bytes, synth::kSampleRate, 4);
  PutLittleEndian(bytes, synth::kSampleRate * channelCount * 2, 4);   // bytes per second
  PutLittleEndian(bytes, channelCount * 2, 2);                         // bytes per frame
  PutLittleEndian(bytes, 16, 2);                                       // bits per sample
  PutTag(bytes, "data");
  PutLittleEndian(bytes, dataBytes, 4);
  // Samples are interleaved by frame: for stereo, left 0, right 0, left 1, right 1.
  for (uint32_t i = 0; i < frames; ++i)
    for (const auto& channel : channels)
      PutLittleEndian(bytes, static_cast<uint16_t>(ToPcm16(channel[i])), 2);
  WriteBytes(path, bytes);
}

void WriteMp3(const std::filesystem::path& path, const Channels& stereo, int kilobitsPerSecond) {
  CheckChannels(stereo, 2, path);
  std::unique_ptr<lame_global_flags, LameDeleter> flags;
  {
    // The lock covers setup only and is released before encoding, so several pieces can still
    // encode in parallel.
    std::lock_guard lock(lameSetupMutex);
    flags.reset(lame_init());
    if (!flags) throw std::runtime_error("LAME: cannot start the encoder");
    lame_set_in_samplerate(flags.get(), synth::kSampleRate);
    lame_set_out_samplerate(flags.get(), synth::kSampleRate);
    lame_set_num_channels(flags.get(), 2);
    lame_set_mode(flags.get(), JOINT_STEREO);
    lame_set_VBR(flags.get(), vbr_off);
    lame_set_brate(flags.get(), kilobitsPerSecond);
    lame_set_quality(flags.get(), 7);
    // Makes LAME reserve the first frame, which the tag copied in at the end replaces.
    lame_set_bWriteVbrTag(flags.get(), 1);
    // With no ID3 data in front, the reserved frame sits at offset 0, where the final copy expects
    // it.
    lame_set_write_id3tag_automatic(flags.get(), 0);
    // The settings above take effect here, so they must all be made before this call.
    if (lame_init_params(flags.get()) < 0) throw std::runtime_error("LAME: bad settings");
  }

  const std::size_t frames = stereo[0].size();
  std::vector<short> left(frames), right(frames);
  std::transform(stereo[0].begin(), stereo[0].end(), left.begin(), ToPcm16);
  std::transform(stereo[1].begin(), stereo[1].end(), right.begin(), ToPcm16);

  // LAME's documented worst case is 1.25 bytes per sample plus 7200; the 4096 is extra room. For
  // 44100 frames this gives 55125 + 7200 + 4096 = 66421 bytes.
  std::vector<uint8_t> mp3(frames * 5 / 4 + 7200 + 4096);
  constexpr std::size_t kChunk = 1 << 16;  // frames handed to the encoder per call
  std::size_t written = 0;
  for (std::size_t start = 0; start < frames; start += kChunk) {
    // The last chunk may be short: 100000 frames go in as 65536 and then 34464.
    const int count = static_cast<int>(std::min(kChunk, frames - start));
    const int result = lame_encode_buffer(flags.get(), left.data() + start, right.data() + start,
                                          count, mp3.data() + written,
                                          static_cast<int>(mp3.size() - written));
    if (result < 0) throw std::runtime_error("LAME: encoding failed for " + path.string());
    // The result may be 0 while the encoder is still gathering samples, so the output position
    // advances by bytes returned, not by frames fed.
    written += static_cast<std::size_t>(result);
  }
  // Drains the samples still held inside the encoder; without it the end of the piece would be cut
  // off.
  const int tail = lame_encode_flush(flags.get(), mp3.data() + written,
                                     static_cast<int>(mp3.size() - written));
  if (tail < 0) throw std::runtime_error("LAME: flush failed for " + path.string());
  written += static_cast<std::size_t>(tail);
  mp3.resize(written);

  // The first frame was held free for the info tag; now that the stream is known, fill it in.
  std::vector<uint8_t> tag(2880);
  const std::size_t tagSize = lame_get_lametag_frame(flags.get(), tag.data(), tag.size());
  // LAME returns 0 when there is no tag and the size it needs when the buffer is too small, so
  // both cases are caught before copying.
  if (tagSize == 0 || tagSize > tag.size() || tagSize > mp3.size())
    throw std::runtime_error("LAME: no info tag for " + path.string());
  std::copy_n(tag.begin(), tagSize, mp3.begin());
  WriteBytes(path, mp3);
}
