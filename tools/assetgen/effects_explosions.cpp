// Explosions and impacts: low-passed noise bursts whose brightness falls away, a sine thump that
// drops in pitch, and crackles in the tail, saturated a little for weight. The ship explosion and
// the boss's break-up are stereo, with different noise on each side; the small ones are mono.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects_audio.h"
#include "synth.h"

namespace effects {
namespace {

using synth::kSampleRate;

constexpr int kFilterUpdate = 16;  // samples between changes of a moving filter's cutoff

struct Blast {
  float seconds;      // length of the burst
  float cutoffStart;  // Hz, low pass on the noise at the start
  float cutoffEnd;    // Hz, where the low pass settles
  float cutoffFall;   // seconds, time constant of the fall from start to end
  float bodyDecay;    // seconds, time constant of the noise's loudness
  float thumpStart;   // Hz, pitch of the thump at the start
  float thumpEnd;     // Hz, pitch it drops to
  float thumpFall;    // seconds, time constant of the drop
  float thumpDecay;   // seconds, time constant of the thump's loudness
  float thumpLevel;   // loudness of the thump against the noise (1 = equal)
  float crackles;     // crackles per second at the start, thinning out with the body
  float drive;        // saturation: 1 gentle, 3 heavy
};

// Adds one burst into `out` from sample `offset`, scaled by `gain`.
void AddBlast(std::vector<float>& out, int offset, const Blast& blast, uint32_t seed, float gain) {
  synth::NoiseSource noise(seed);
  synth::NoiseSource crackleNoise(seed * 7919u + 13u);
  synth::Svf body;
  synth::OnePole crackleTone;
  crackleTone.SetCutoff(2500.0f);
  synth::Oscillator thump;
  const int length = synth::Samples(blast.seconds);
  const int fadeStart = length * 8 / 10;
  float crackleLevel = 0.0f;
  const float crackleDecay = std::exp(-1.0f / (0.004f * kSampleRate));
  const float normaliser = std::tanh(blast.drive);
  for (int i = 0; i < length && offset + i < static_cast<int>(out.size()); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    if (i % kFilterUpdate == 0) {
      const float cutoff =
          blast.cutoffEnd + (blast.cutoffStart - blast.cutoffEnd) * std::exp(-t / blast.cutoffFall);
      body.SetCutoff(cutoff, 0.8f);
    }
    const float bodyEnvelope = std::min(1.0f, t / 0.002f) * std::exp(-t / blast.bodyDecay);
    float sample = body.LowPass(noise.Next()) * bodyEnvelope * 1.6f;

    const float pitch =
        blast.thumpEnd + (blast.thumpStart - blast.thumpEnd) * std::exp(-t / blast.thumpFall);
    sample += thump.Sine(pitch / kSampleRate) * blast.thumpLevel * std::exp(-t / blast.thumpDecay) *
              std::min(1.0f, t / 0.001f);

    const float crackleChance = blast.crackles / kSampleRate * std::exp(-t / (blast.bodyDecay * 2));
    if ((crackleNoise.Next() + 1.0f) * 0.5f < crackleChance)
      crackleLevel = 0.5f + 0.5f * std::fabs(crackleNoise.Next());
    crackleLevel *= crackleDecay;
    sample += crackleTone.HighPass(crackleNoise.Next()) * crackleLevel * bodyEnvelope * 2.0f;

    sample = std::tanh(blast.drive * sample) / normaliser;
    if (i > fadeStart) sample *= static_cast<float>(length - i) / static_cast<float>(length - fadeStart);
    out[static_cast<std::size_t>(offset + i)] += sample * gain;
  }
}

std::vector<float> Silence(float seconds) { return std::vector<float>(synth::Samples(seconds), 0.0f); }

constexpr Blast kShipBlast{1.7f, 7000.0f, 260.0f, 0.35f, 0.42f, 140.0f, 38.0f, 0.18f, 0.45f,
                           0.9f, 70.0f, 2.2f};

}  // namespace

Channels ShipExplosion() {
  Channels out{Silence(kShipBlast.seconds), Silence(kShipBlast.seconds)};
  AddBlast(out[0], 0, kShipBlast, 101u, 1.0f);
  AddBlast(out[1], 0, kShipBlast, 202u, 1.0f);
  return out;
}

Channels SmallExplosion() {
  constexpr Blast kSmall{0.5f, 5500.0f, 380.0f, 0.09f, 0.11f, 170.0f, 55.0f, 0.05f, 0.12f,
                         0.8f, 120.0f, 2.8f};
  Channels out{Silence(kSmall.seconds)};
  AddBlast(out[0], 0, kSmall, 303u, 1.0f);
  return out;
}

Channels BossExplosion() {
  // A chain of bursts that grows, then one great blast and a rumble that rolls on.
  constexpr float kSeconds = 3.2f;
  constexpr Blast kBurst{0.8f, 6000.0f, 500.0f, 0.12f, 0.16f, 150.0f, 60.0f, 0.06f, 0.15f,
                         0.7f, 90.0f, 2.5f};
  constexpr Blast kGreat{2.4f, 8000.0f, 180.0f, 0.5f, 0.6f, 110.0f, 30.0f, 0.3f, 0.7f,
                         1.0f, 60.0f, 2.4f};
  struct Burst {
    float at;    // seconds from the start
    float gain;  // loudness
    float pan;   // -1 left .. 1 right
  };
  constexpr Burst kChain[] = {{0.00f, 0.55f, -0.5f}, {0.22f, 0.60f, 0.6f}, {0.40f, 0.65f, -0.2f},
                              {0.55f, 0.70f, 0.4f}};
  Channels out{Silence(kSeconds), Silence(kSeconds)};
  uint32_t seed = 404u;
  for (const Burst& burst : kChain) {
    const int at = synth::Samples(burst.at);
    AddBlast(out[0], at, kBurst, seed++, burst.gain * std::sqrt(0.5f * (1.0f - burst.pan)));
    AddBlast(out[1], at, kBurst, seed++, burst.gain * std::sqrt(0.5f * (1.0f + burst.pan)));
  }
  const int greatAt = synth::Samples(0.75f);
  AddBlast(out[0], greatAt, kGreat, 505u, 1.0f);
  AddBlast(out[1], greatAt, kGreat, 606u, 1.0f);
  return out;
}

Channels Hit() {
  // A hard metallic tick: a few inharmonic partials over a click and a short low knock.
  constexpr float kSeconds = 0.16f;
  constexpr float kPartials[] = {1730.0f, 2610.0f, 3920.0f, 5270.0f};
  constexpr float kPartialLevels[] = {0.5f, 0.35f, 0.25f, 0.15f};
  std::vector<float> out = Silence(kSeconds);
  synth::NoiseSource noise(707u);
  synth::OnePole bright;
  bright.SetCutoff(3000.0f);
  synth::Oscillator knock;
  std::array<synth::Oscillator, 4> ring{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    float metal = 0.0f;
    for (std::size_t p = 0; p < ring.size(); ++p)
      metal += ring[p].Sine(kPartials[p] / kSampleRate) * kPartialLevels[p];
    float sample = metal * std::exp(-t / 0.028f);
    sample += bright.HighPass(noise.Next()) * std::exp(-t / 0.004f) * 0.8f;
    const float knockPitch = 240.0f + 260.0f * std::exp(-t / 0.01f);
    sample += knock.Triangle(knockPitch / kSampleRate) * std::exp(-t / 0.025f) * 0.7f;
    out[i] = std::tanh(1.5f * sample);
  }
  return Channels{out};
}

}  // namespace effects
