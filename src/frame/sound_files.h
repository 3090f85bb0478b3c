// The sound bank's files: every sound index of the game (Sound), the file it is loaded from and the
// base volume it is played at. Pure data: the sound bank loads by this table, and the sound
// generator (tools/assetgen) writes each file it names, so a file name is written here only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Sound-bank indices. The numbers are the game's own (and the runner's sound log shows them).
enum class Sound : int16_t {
  kTitleMusic = 0,
  kBattleMusic1 = 1,  // levels 1-10
  kGameClearMusic = 2,
  kGameOverMusic = 3,
  kExplosion = 4,   // ship explosion, blue blast
  kSmallBlast = 5,  // small, debris, large and scatter explosions
  kEnemyShot = 6,
  kHit = 7,
  kChime = 8,  // level up, extra ship or bomb
  kVolley = 9,
  kPickup = 10,
  kLaser = 11,
  kRipple = 12,
  kMenuConfirm = 13,
  kMenuCursor = 14,
  kBossExplosion = 15,
  kBombBlast = 16,
  kBattleMusic2 = 17,  // levels 11-20
  kHyper = 18,
  kLoudLaser = 19,     // loaded, never played
  kBattleMusic3 = 20,  // levels 21 and above
  kLock = 21,
  kNameEntryMusic = 22,
  kLogoChime = 23,
};

constexpr int16_t kMusicVolume = -1;  // marks a music entry in the table below

struct SoundFile {
  Sound sound;
  const char* path;
  int16_t baseVolume;  // 0-255 for an effect, kMusicVolume for music
};

// The sound bank in index order: the place of each file here is its index everywhere in the game.
// bom35.wav and shoot23_a.wav are loaded twice, as independent sounds with their own volumes.
inline constexpr auto kSoundFiles = std::to_array<SoundFile>({
    {Sound::kTitleMusic, "DATA/BGM_Title.mp3", kMusicVolume},
    {Sound::kBattleMusic1, "DATA/BGM_Battle[01-10].mp3", kMusicVolume},
    {Sound::kGameClearMusic, "DATA/BGM_Gameclear.mp3", kMusicVolume},
    {Sound::kGameOverMusic, "DATA/BGM_Gameover.mp3", kMusicVolume},
    {Sound::kExplosion, "DATA/bom35.wav", 235},
    {Sound::kSmallBlast, "DATA/don18_c.wav", 8},
    {Sound::kEnemyShot, "DATA/gun11_r.wav", 15},
    {Sound::kHit, "DATA/hit_p07.wav", 20},
    {Sound::kChime, "DATA/power33.wav", 75},
    {Sound::kVolley, "DATA/shoot22.wav", 15},
    {Sound::kPickup, "DATA/weapon00.wav", 12},
    {Sound::kLaser, "DATA/shoot23_a.wav", 17},
    {Sound::kRipple, "DATA/pyoro65.wav", 5},
    {Sound::kMenuConfirm, "DATA/mecha34.wav", 240},
    {Sound::kMenuCursor, "DATA/cursor12.wav", 120},
    {Sound::kBossExplosion, "DATA/_bom35.wav", 90},
    {Sound::kBombBlast, "DATA/bom35.wav", 96},
    {Sound::kBattleMusic2, "DATA/BGM_Battle[11-20].mp3", kMusicVolume},
    {Sound::kHyper, "DATA/power32.wav", 255},
    {Sound::kLoudLaser, "DATA/shoot23_a.wav", 255},
    {Sound::kBattleMusic3, "DATA/BGM_Battle[21-ED].mp3", kMusicVolume},
    {Sound::kLock, "DATA/cursor05.wav", 48},
    {Sound::kNameEntryMusic, "DATA/BGM_Nameentry.mp3", kMusicVolume},
    {Sound::kLogoChime, "DATA/logo.wav", 128},
});

constexpr bool SoundFilesInIndexOrder() {
  for (size_t i = 0; i < kSoundFiles.size(); ++i) {
    if (static_cast<size_t>(kSoundFiles[i].sound) != i) return false;
  }
  return true;
}
static_assert(SoundFilesInIndexOrder(), "each Sound names its own row of kSoundFiles");

// The sounds are loaded from the game's DATA folder; the generator writes into its own.
inline constexpr std::string_view kSoundFolder = "DATA/";

constexpr const SoundFile& SoundFileOf(Sound sound) {
  return kSoundFiles[static_cast<size_t>(sound)];
}

// The name of a sound's file within DATA.
constexpr std::string_view SoundFileName(Sound sound) {
  return std::string_view(SoundFileOf(sound).path).substr(kSoundFolder.size());
}

constexpr bool SoundFilesInDataFolder() {
  for (const SoundFile& file : kSoundFiles) {
    if (!std::string_view(file.path).starts_with(kSoundFolder)) return false;
  }
  return true;
}
static_assert(SoundFilesInDataFolder(), "every sound is loaded from DATA");
