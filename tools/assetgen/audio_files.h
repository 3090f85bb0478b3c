// Writing finished sound to DATA: effects as 16-bit PCM WAV files, music as MP3 through LAME.
// Samples arrive as float (full scale 1.0) per channel; both writers round them the same way, so
// the same samples always give the same bytes.
#pragma once

#include <filesystem>
#include <vector>

// One buffer per channel (1 = mono, 2 = stereo), all of the same length.
using Channels = std::vector<std::vector<float>>;

// A canonical RIFF/WAVE file: 44.1 kHz, 16 bits per sample, as many channels as given.
void WriteWav(const std::filesystem::path& path, const Channels& channels);

// A constant-bit-rate MP3 of a stereo piece, 44.1 kHz, with a LAME info tag up front that tells
// gapless decoders the encoder's delay and padding, so a loop over the exact sample count stays
// seamless. No ID3 tag.
void WriteMp3(const std::filesystem::path& path, const Channels& stereo, int kilobitsPerSecond);
