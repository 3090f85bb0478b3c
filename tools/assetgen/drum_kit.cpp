// Drum sounds from oscillators and noise: the kick a sine falling in pitch with a click, the snare
// a tuned body under a band of noise, hats and crash from high-passed noise mixed with a cluster of
// detuned squares (a metallic shimmer), the toms pitched sines with a touch of noise.
#include "drum_kit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace music {
namespace {

using synth::kSampleRate;

// Renders each drum sample by sample into its own buffer, as oscillators and filtered noise shaped
// by exponential decays. Pitches are passed to the oscillators as a fraction of the sample rate.
// Kick, snare and toms end in tanh, which rounds off peaks and keeps them within -1 to 1, while
// hats and crash are scaled by a level instead. The constructor fills one slot per drum, and the
// noise seeds are fixed, so the same punch gives the same kit.
std::vector<float> Kick(float punch) {
  std::vector<float> out(synth::Samples(0.42));
  synth::Oscillator body;
  synth::NoiseSource noise(9001u);
  synth::OnePole click;
  click.SetCutoff(4000.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    // At punch 1 the pitch falls from 166 Hz toward 46 Hz, with about a third of the extra 120 Hz
    // left after 35 ms. More punch starts it higher.
    const float hz = 46.0f + 120.0f * punch * std::exp(-t / 0.035f);
    float sample = body.Sine(hz / kSampleRate) * std::exp(-t / (0.16f + 0.04f * punch));
    sample += click.HighPass(noise.Next()) * std::exp(-t / 0.003f) * 0.5f;
    // A straight fade over the last 400 samples. The exponential never quite reaches zero, so
    // without it the buffer would end in a small jump, heard as a click.
    const float tail = std::min(1.0f, static_cast<float>(out.size() - i) / 400.0f);
    out[i] = std::tanh(sample * (1.2f + 0.6f * punch)) * tail;
  }
  return out;
}

std::vector<float> Snare(float punch) {
  std::vector<float> out(synth::Samples(0.32));
  synth::Oscillator body, overtone;
  synth::NoiseSource noise(9002u);
  synth::Svf band;
  band.SetCutoff(3200.0f, 0.6f);
  synth::OnePole air;
  air.SetCutoff(600.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    // A short drop from 225 to 175 Hz gives the stroke its attack; the overtone follows at 1.6
    // times this pitch.
    const float hz = 175.0f + 50.0f * std::exp(-t / 0.02f);
    float sample = (body.Triangle(hz / kSampleRate) + 0.5f * overtone.Sine(hz * 1.6f / kSampleRate)) *
                   std::exp(-t / 0.05f) * 0.6f;
    const float rattle = air.HighPass(band.BandPass(noise.Next()) * 1.5f + noise.Next() * 0.25f);
    // Punch makes the rattle both longer and louder: at 1 it decays over 0.1 s with a gain of 1.2.
    sample += rattle * std::exp(-t / (0.08f + 0.02f * punch)) * (0.9f + 0.3f * punch);
    const float tail = std::min(1.0f, static_cast<float>(out.size() - i) / 400.0f);
    out[i] = std::tanh(sample * 1.3f) * tail;
  }
  return out;
}

// Hats and crash: noise and six detuned squares above a high pass.
std::vector<float> Metal(float seconds, float decay, float highPassHz, uint32_t seed, float level) {
  // Used at four times these values, so about 821 to 3200 Hz. The ratios are not whole numbers,
  // which makes the sum clang rather than sound as one note.
  constexpr float kSquares[] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
  std::vector<float> out(synth::Samples(seconds));
  std::array<synth::Oscillator, 6> squares{};
  synth::NoiseSource noise(seed);
  synth::Svf highPass, presence;
  highPass.SetCutoff(highPassHz, 0.7f);
  presence.SetCutoff(highPassHz * 1.4f, 1.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    float metal = 0.0f;
    for (std::size_t s = 0; s < squares.size(); ++s)
      metal += squares[s].Pulse(kSquares[s] * 4.0f / kSampleRate, 0.5f);
    const float raw = noise.Next() * 0.8f + metal * 0.12f;
    const float bright = highPass.HighPass(raw) + 0.5f * presence.BandPass(raw);
    // The level climbs from zero over 0.8 ms before the decay takes over, so the sound does not
    // start with a step.
    const float envelope = std::min(1.0f, t / 0.0008f) * std::exp(-t / decay);
    const float tail = std::min(1.0f, static_cast<float>(out.size() - i) / 400.0f);
    out[i] = bright * envelope * tail * level;
  }
  return out;
}

std::vector<float> Tom(float startHz, float endHz, uint32_t seed) {
  std::vector<float> out(synth::Samples(0.45));
  synth::Oscillator body;
  synth::NoiseSource noise(seed);
  synth::OnePole soft;
  soft.SetCutoff(1500.0f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    // Glides from `startHz` to `endHz`: the high tom begins at 240 Hz and settles toward 165.
    const float hz = endHz + (startHz - endHz) * std::exp(-t / 0.06f);
    float sample = body.Sine(hz / kSampleRate) * std::exp(-t / 0.2f);
    sample += soft.LowPass(noise.Next()) * std::exp(-t / 0.03f) * 0.5f;
    const float tail = std::min(1.0f, static_cast<float>(out.size() - i) / 400.0f);
    out[i] = std::tanh(sample * 1.4f) * tail;
  }
  return out;
}

}  // namespace

// Slots are indexed by the enum's value, just as Sound reads them, so a new drum needs a larger
// array and a line here. Punch shapes only the kick and snare. The open hat differs from the
// closed one mainly in its decay, 0.16 s against 0.02.
DrumKit::DrumKit(float punch) {
  sounds_[static_cast<std::size_t>(Drum::Kick)] = Kick(punch);
  sounds_[static_cast<std::size_t>(Drum::Snare)] = Snare(punch);
  sounds_[static_cast<std::size_t>(Drum::ClosedHat)] = Metal(0.09f, 0.02f, 7500.0f, 9003u, 0.7f);
  sounds_[static_cast<std::size_t>(Drum::OpenHat)] = Metal(0.5f, 0.16f, 7000.0f, 9004u, 0.6f);
  sounds_[static_cast<std::size_t>(Drum::Crash)] = Metal(3.0f, 0.6f, 4500.0f, 9005u, 0.75f);
  sounds_[static_cast<std::size_t>(Drum::HighTom)] = Tom(240.0f, 165.0f, 9006u);
  sounds_[static_cast<std::size_t>(Drum::LowTom)] = Tom(150.0f, 100.0f, 9007u);
}

// Kick and snare fall to the default and stay in the centre.
float DrumKit::Pan(Drum drum) {
  switch (drum) {
    case Drum::ClosedHat:
    case Drum::OpenHat: return 0.3f;
    case Drum::Crash: return -0.35f;
    case Drum::HighTom: return -0.25f;
    case Drum::LowTom: return 0.25f;
    default: return 0.0f;
  }
}

}  // namespace music
