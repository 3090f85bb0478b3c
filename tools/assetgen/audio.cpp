// Writes every sound effect (WAV) and piece of music (MP3) of DATA. Each effect is brought to a
// peak level chosen for the base volume the game plays it at: sounds played very softly (a base
// volume of 5 to 20) are made as loud as the file allows, the loud ones keep headroom. The pieces
// of music are rendered and encoded two at a time, one on each core.
#include "audio.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <future>
#include <vector>

#include "audio_files.h"
#include "effects_audio.h"
#include "frame/sound_files.h"
#include "songs.h"
#include "synth.h"

namespace {

struct EffectFile {
  Sound sound;           // the sound whose file this is (kSoundFiles gives its name)
  Channels (*make)();    // the generator
  float drive;           // saturation that packs the sound denser: 1 none, 3 strong
  float peakDecibels;    // level of the loudest sample, dB below full scale
};

// The game plays these at the base volumes of kSoundFiles (bom35 235 and 96, don18_c 8, gun11_r
// 15, hit_p07 20, power33 75, shoot22 15, weapon00 12, shoot23_a 17 and 255, pyoro65 5, mecha34
// 240, cursor12 120, _bom35 90, power32 255, cursor05 48, logo 128) scaled by the effect volume:
// the softly played ones are packed dense and peak near full scale to stay audible over the music.
// A file the game loads twice (bom35, shoot23_a) is made once, for its first sound.
constexpr EffectFile kEffects[] = {
    {Sound::kExplosion, effects::ShipExplosion, 1.0f, -1.5f},
    {Sound::kSmallBlast, effects::SmallExplosion, 2.5f, -1.0f},
    {Sound::kEnemyShot, effects::EnemyShot, 2.0f, -1.0f},
    {Sound::kHit, effects::Hit, 2.0f, -1.0f},
    {Sound::kChime, effects::LevelUp, 1.0f, -2.0f},
    {Sound::kVolley, effects::VolleyLaunch, 2.0f, -1.0f},
    {Sound::kPickup, effects::ItemPickup, 1.5f, -1.0f},
    {Sound::kLaser, effects::Laser, 2.0f, -1.0f},
    {Sound::kRipple, effects::Ripple, 2.5f, -1.0f},
    {Sound::kMenuConfirm, effects::MenuConfirm, 1.0f, -3.0f},
    {Sound::kMenuCursor, effects::MenuCursor, 1.0f, -4.0f},
    {Sound::kBossExplosion, effects::BossExplosion, 1.5f, -1.0f},
    {Sound::kHyper, effects::HyperStart, 1.5f, -3.0f},
    {Sound::kLock, effects::LockOn, 1.5f, -2.0f},
    {Sound::kLogoChime, effects::LogoChime, 1.0f, -3.0f},
};

float PeakOf(const Channels& channels) {
  float peak = 0.0f;
  for (const auto& channel : channels) peak = std::max(peak, synth::PeakOf(channel));
  return peak;
}

// Brings the loudest sample to full scale, saturates by `drive`, then sets the final peak.
void Level(Channels& channels, float drive, float peakDecibels) {
  const float rawPeak = PeakOf(channels);
  if (rawPeak <= 0.0f) return;
  for (auto& channel : channels) synth::Scale(channel, 1.0f / rawPeak);
  if (drive > 1.0f)
    for (auto& channel : channels)
      for (float& s : channel) s = synth::SoftClip(drive * s);
  const float gain = synth::DecibelsToGain(peakDecibels) / PeakOf(channels);
  for (auto& channel : channels) synth::Scale(channel, gain);
}

}  // namespace

void WriteAllAudio(const std::filesystem::path& dataDir) {
  const auto started = std::chrono::steady_clock::now();

  // The music first, in the background: it is most of the work.
  const std::vector<Piece>& pieces = AllPieces();
  std::vector<std::future<void>> encoders;
  for (std::size_t worker = 0; worker < 2; ++worker) {
    encoders.push_back(std::async(std::launch::async, [&pieces, &dataDir, worker] {
      for (std::size_t i = worker; i < pieces.size(); i += 2)
        WriteMp3(dataDir / SoundFileName(pieces[i].sound), RenderPiece(pieces[i]),
                 kMusicKilobitsPerSecond);
    }));
  }

  for (const EffectFile& effect : kEffects) {
    Channels samples = effect.make();
    Level(samples, effect.drive, effect.peakDecibels);
    WriteWav(dataDir / SoundFileName(effect.sound), samples);
  }
  for (auto& encoder : encoders) encoder.get();

  const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
  std::printf("assetgen: %zu sounds and %zu pieces of music in %.2f s\n", std::size(kEffects),
              pieces.size(), elapsed.count());
}
