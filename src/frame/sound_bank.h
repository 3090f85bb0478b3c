// The sound bank: every loaded sound under a fixed small index (0-23), effects played at a volume
// that follows the effect-volume setting, music looped one piece at a time at the music volume.
// The table of sound files (sound_files.h) gives each index its file; Sound names the indices.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/sound_files.h"

extern std::vector<int32_t> soundHandles;  // entry i is the sound of index i
extern std::vector<int16_t> soundVolumes;  // base volume 0-255 of each entry; 256 for music
extern int32_t currentMusic;               // the music now playing (or last started), -1 at first
extern uint32_t currentMusicSince;         // NowMillis when it started
extern int16_t appliedMusicVolume;         // platform volume last given to the current music

int32_t RegisterMusic(int32_t handle);
int32_t RegisterEffect(int32_t handle, int16_t baseVolume);
void PlayEffect(Sound sound);
void PlayMusic(Sound music);
// The platform handle of a registered sound, or -1.
int32_t SoundHandle(Sound sound);
int16_t CurrentMusicIndex();
// The index of the first entry whose handle is `handle`, or -1.
int16_t SoundIndexOf(int32_t handle);
// Stops every sound of the bank, music too (the next PlayMusic starts its piece afresh).
void StopAllSounds();
// Empties the bank (tests start from a clean bank).
void ClearSoundBank();
