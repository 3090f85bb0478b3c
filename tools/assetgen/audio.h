// Every sound effect (WAV) and piece of music (MP3) of DATA.
#pragma once

#include <filesystem>

void WriteAllAudio(const std::filesystem::path& dataDir);
