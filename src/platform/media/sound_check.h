// Checks a music file before it is streamed: SDL2_mixer reads an MP3 only while it plays, so a
// truncated or damaged file would otherwise fail (or go silent) long after loading. The check walks
// the MPEG audio frame headers from the first frame to the end of the file without decoding.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// True when the bytes are MPEG audio frames (after an optional ID3v2 tag, before optional ID3v1
// and APEv2 tags) whose headers chain from the first frame exactly to the end: at least one frame,
// no garbage between frames, the last frame complete.
bool Mp3FramesIntact(std::span<const uint8_t> bytes);

// True when the bytes are a RIFF/WAVE file whose chunks all lie within the file and that holds a
// "fmt " and a "data" chunk. Checked before the mixer sees the file, which would otherwise allocate
// whatever size a damaged data chunk claims before finding the file short.
bool WavChunksIntact(std::span<const uint8_t> bytes);

// True when the path names an MP3 file by its extension (case ignored).
bool IsMp3Path(const std::string& path);

}  // namespace platform
