// The sound bank: sounds registered in a fixed order at start-up and played by index, effects at
// the effect-volume setting, one looped music at a time at the music-volume setting.
#include "frame/sound_bank.h"

#include <cstddef>

#include "platform/platform.h"
#include "records/save_file.h"

// Keeps two parallel vectors, handle and base volume, that grow together, so one index serves
// both. Registering returns the new entry's index, and the Play functions take a Sound as that
// index, so sounds must be registered in Sound's order. The current music is remembered by handle,
// not by index.
std::vector<int32_t> soundHandles;
std::vector<int16_t> soundVolumes;
int32_t currentMusic = -1;
uint32_t currentMusicSince = 0;
int16_t appliedMusicVolume = 0;

namespace {
constexpr int16_t kMusicMarker = 256;  // stored volume of a music entry, which uses none
constexpr int kPlayOnce = 1;
constexpr int kPlayLoop = 3;

bool ValidIndex(int16_t index) {
  return index >= 0 && static_cast<size_t>(index) < soundHandles.size();
}
}  // namespace

int32_t RegisterMusic(int32_t handle) {
  soundHandles.push_back(handle);
  soundVolumes.push_back(kMusicMarker);
  return static_cast<int32_t>(soundHandles.size()) - 1;
}

int32_t RegisterEffect(int32_t handle, int16_t baseVolume) {
  SetSoundVolume(baseVolume, handle);
  soundHandles.push_back(handle);
  soundVolumes.push_back(baseVolume);
  return static_cast<int32_t>(soundHandles.size()) - 1;
}

void PlayEffect(Sound sound) {
  const auto index = static_cast<int16_t>(sound);
  if (!ValidIndex(index)) return;
  const int32_t handle = soundHandles[index];
  // Integer arithmetic drops the fraction: base 15 at setting 5 gives 75 / 10 = 7.
  const auto volume = static_cast<int16_t>(soundVolumes[index] * effectVolume / 10);
  SetSoundVolume(volume, handle);
  StartSound(handle, kPlayOnce, 1);
}

void PlayMusic(Sound music) {
  const auto index = static_cast<int16_t>(music);
  if (!ValidIndex(index)) return;
  const int32_t handle = soundHandles[index];
  // Asking again for the current piece lets it play on, and leaves its volume as it was.
  if (handle == currentMusic) return;
  StopSound(currentMusic);
  // Maps a setting of 0-10 to 0-255, cut to a whole number: 5 gives 127.
  appliedMusicVolume = static_cast<int16_t>(static_cast<int>(musicVolume * 25.5));
  currentMusic = handle;
  currentMusicSince = NowMillis();
  SetSoundVolume(appliedMusicVolume, handle);
  StartSound(handle, kPlayLoop, 1);
}

int32_t SoundHandle(Sound sound) {
  const auto index = static_cast<int16_t>(sound);
  return ValidIndex(index) ? soundHandles[index] : -1;
}

int16_t SoundIndexOf(int32_t handle) {
  for (size_t i = 0; i < soundHandles.size(); ++i) {
    if (soundHandles[i] == handle) return static_cast<int16_t>(i);
  }
  return -1;
}

int16_t CurrentMusicIndex() { return SoundIndexOf(currentMusic); }

void StopAllSounds() {
  for (const int32_t handle : soundHandles) StopSound(handle);
  // Without this reset, PlayMusic would take the stopped piece for the current one and return
  // early.
  currentMusic = -1;
}

// Only forgets the handles, without stopping their sounds; the next registration gets index 0
// again.
void ClearSoundBank() {
  soundHandles.clear();
  soundVolumes.clear();
  currentMusic = -1;
  appliedMusicVolume = 0;
}
