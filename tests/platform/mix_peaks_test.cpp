// The loudest moment of a fight through the real mixer: the level-21 music at music volume 10 and
// every loud effect at effects volume 10 (bomb, boss blast, ship explosion, hyper, hits, locks,
// shots), each sound on all its voices, started again every few frames for two seconds, into
// SDL's disk audio driver. No sample of what reaches the device may stand at full scale. Prints
// the figures: samples at full scale, the peak and the level of the whole. The mixer writes as fast
// as it mixes, so the fight is paced by the output written, not by the clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "frame/sound_files.h"
#include "platform/media/mixer_sounds.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVoices = 3;              // as the game loads its sounds
constexpr int kFightFrames = 120;       // two seconds at 60 frames a second
constexpr double kOutputRate = 44100;   // frames of output a second
constexpr uintmax_t kFrameBytes = 2 * sizeof(float);  // two channels of 32-bit floats

// What starts in each frame of the fight: every frame the small sounds of a busy fight, every
// sixth the big ones again.
std::vector<Sound> StartsInFrame(int frame) {
  std::vector<Sound> starts = {Sound::kHit, Sound::kLock, Sound::kLaser, Sound::kSmallBlast,
                               Sound::kEnemyShot, Sound::kVolley, Sound::kPickup};
  if (frame % 6 == 0) {
    starts.insert(starts.end(), {Sound::kBombBlast, Sound::kBossExplosion, Sound::kExplosion,
                                 Sound::kHyper, Sound::kChime, Sound::kLoudLaser});
  }
  return starts;
}

struct Figures {
  size_t samples = 0;
  size_t fullScale = 0;
  double peak = 0;
  double rms = 0;
};

Figures Measure(const std::vector<float>& samples) {
  Figures f;
  f.samples = samples.size();
  double sum = 0;
  for (const float s : samples) {
    const double a = std::fabs(s);
    if (a >= 1.0) f.fullScale += 1;
    f.peak = std::max(f.peak, a);
    sum += a * a;
  }
  if (!samples.empty()) f.rms = std::sqrt(sum / static_cast<double>(samples.size()));
  return f;
}

// `bytes` of the file's samples from `from`, as amplitudes (full scale 1).
std::vector<float> ReadSamples(const fs::path& path, uintmax_t from, uintmax_t bytes) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  std::vector<float> samples(static_cast<size_t>(bytes) / sizeof(float));
  in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
  samples.resize(static_cast<size_t>(in.gcount()) / sizeof(float));
  return samples;
}

double Decibels(double amplitude) { return amplitude > 0 ? 20 * std::log10(amplitude) : -999; }

TEST(MixPeaks, TheLoudestMomentNeverReachesFullScale) {
  const fs::path data = fs::path(ZANDRELLE_BINARY_DIR) / "DATA";
  if (!fs::exists(data / "bom35.wav")) GTEST_SKIP() << "DATA not generated";
  const fs::path out = fs::temp_directory_path() / ("zandrelle-mix-" + std::to_string(::getpid()));
  fs::remove(out);
  platform::MixerSounds sounds;
  ASSERT_TRUE(sounds.OpenIntoFile(out.string()));

  std::map<Sound, int> handles;
  for (const SoundFile& file : kSoundFiles) {
    const int handle = sounds.Load((data / SoundFileName(file.sound)).string(), kVoices);
    ASSERT_GE(handle, 0) << file.path;
    // Effects volume 10 plays each effect at its base volume; music volume 10 is 255.
    sounds.SetVolume(handle, file.baseVolume == kMusicVolume ? 255 : file.baseVolume);
    handles[file.sound] = handle;
  }
  // What the driver wrote so far is the silence of the loading: the fight starts here. Each of
  // its frames starts once the output has reached it.
  const auto written = [&] {
    std::error_code error;
    const uintmax_t size = fs::file_size(out, error);
    return error ? uintmax_t{0} : size;
  };
  const uintmax_t start = written() / kFrameBytes * kFrameBytes;
  const auto bytesAt = [&](int frame) {
    return start + static_cast<uintmax_t>(frame * kOutputRate / 60) * kFrameBytes;
  };
  sounds.Start(handles[Sound::kBattleMusic3], 3, 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int frame = 0;
  while (frame <= kFightFrames && std::chrono::steady_clock::now() < deadline) {
    const uintmax_t now = written();
    if (frame < kFightFrames && now >= bytesAt(frame)) {
      for (const Sound s : StartsInFrame(frame)) {
        for (int v = 0; v < kVoices; ++v) sounds.Start(handles[s], 1, 1);
      }
      frame += 1;
    } else if (frame == kFightFrames && now >= bytesAt(kFightFrames + 30)) {
      frame += 1;  // half a second after the last start: the tails are in
    } else {
      std::this_thread::yield();
    }
  }
  sounds.Close();
  ASSERT_GT(frame, kFightFrames) << "the disk driver wrote too little in a minute";

  // The fight and its tails, as the device would get them.
  const std::vector<float> samples = ReadSamples(out, start, bytesAt(kFightFrames + 30) - start);
  fs::remove(out);
  const Figures f = Measure(samples);
  std::printf("mix at effects 10, music 10: %zu samples at full scale of %zu; peak %.2f dBFS, "
              "level %.1f dBFS RMS\n",
              f.fullScale, f.samples, Decibels(f.peak), Decibels(f.rms));
  EXPECT_GT(f.rms, 0.01) << "the mix is not silent";
  EXPECT_EQ(f.fullScale, 0u);
  EXPECT_LT(f.peak, 1.0);
}

}  // namespace
