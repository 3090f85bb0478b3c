// Placeholder until the sound and music generator lands.
#include "audio.h"

void WriteAllAudio(const std::filesystem::path&) {}
