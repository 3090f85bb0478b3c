// Shots, pick-ups and interface sounds: tones that sweep in pitch or step through a chord, with
// short envelopes, and the logo's bell chime (FM). Sounds played many times a second (the laser,
// the ripple) are kept short and soft-edged; the menu sounds are bright and clean.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects_audio.h"
#include "synth.h"

namespace effects {
namespace {

using synth::kSampleRate;

enum class Wave { Sine, Triangle, Square, NarrowPulse, Saw };

struct Tone {
  float at;          // seconds from the start of the sound
  float seconds;     // length, the last 5 ms faded out
  float startHz;     // pitch at the start
  float endHz;       // pitch reached after sweepSeconds, held from then on
  float sweepSeconds;
  Wave wave;
  float attack;      // seconds, linear rise
  float decay;       // seconds, time constant of the fall after the attack (0 = held)
  float level;
  float vibratoHz = 0.0f;
  float vibratoDepth = 0.0f;  // share of the pitch, e.g. 0.02
};

// Adds one tone whose pitch moves exponentially (evenly in musical pitch) from start to end.
void AddTone(std::vector<float>& out, const Tone& tone) {
  synth::Oscillator oscillator;
  synth::Oscillator vibrato;
  const int first = synth::Samples(tone.at);
  const int length = synth::Samples(tone.seconds);
  const int fade = synth::Samples(0.005);
  const float ratio = tone.endHz / tone.startHz;
  for (int i = 0; i < length && first + i < static_cast<int>(out.size()); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    float hz = tone.startHz * std::pow(ratio, std::min(1.0f, t / std::max(1e-4f, tone.sweepSeconds)));
    if (tone.vibratoDepth > 0.0f) hz *= 1.0f + tone.vibratoDepth * vibrato.Sine(tone.vibratoHz / kSampleRate);
    const float step = hz / kSampleRate;
    float sample = 0.0f;
    switch (tone.wave) {
      case Wave::Sine: sample = oscillator.Sine(step); break;
      case Wave::Triangle: sample = oscillator.Triangle(step); break;
      case Wave::Square: sample = oscillator.Pulse(step, 0.5f); break;
      case Wave::NarrowPulse: sample = oscillator.Pulse(step, 0.25f); break;
      case Wave::Saw: sample = oscillator.Saw(step); break;
    }
    float envelope = t < tone.attack ? t / tone.attack : 1.0f;
    if (tone.decay > 0.0f && t >= tone.attack) envelope = std::exp(-(t - tone.attack) / tone.decay);
    if (i > length - fade) envelope *= static_cast<float>(length - i) / static_cast<float>(fade);
    out[static_cast<std::size_t>(first + i)] += sample * envelope * tone.level;
  }
}

// Adds a burst of filtered noise: band pass around `centreHz`, decaying with `decay` seconds.
void AddNoise(std::vector<float>& out, float at, float seconds, float centreHz, float decay,
              float level, uint32_t seed) {
  synth::NoiseSource noise(seed);
  synth::Svf band;
  band.SetCutoff(centreHz, 1.2f);
  const int first = synth::Samples(at);
  const int length = synth::Samples(seconds);
  for (int i = 0; i < length && first + i < static_cast<int>(out.size()); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float envelope = std::min(1.0f, t / 0.001f) * std::exp(-t / decay) *
                           std::min(1.0f, static_cast<float>(length - i) / 64.0f);
    out[static_cast<std::size_t>(first + i)] += band.BandPass(noise.Next()) * envelope * level;
  }
}

// Smooths off the highest overtones of a whole sound.
void Soften(std::vector<float>& samples, float cutoffHz) {
  synth::OnePole filter;
  filter.SetCutoff(cutoffHz);
  for (float& s : samples) s = filter.LowPass(s);
}

std::vector<float> Silence(float seconds) { return std::vector<float>(synth::Samples(seconds), 0.0f); }

float Hz(int midiNote) { return synth::NoteFrequency(static_cast<float>(midiNote)); }

}  // namespace

Channels EnemyShot() {
  std::vector<float> out = Silence(0.24f);
  AddTone(out, {0.0f, 0.24f, 1500.0f, 240.0f, 0.17f, Wave::NarrowPulse, 0.001f, 0.075f, 0.6f});
  AddTone(out, {0.0f, 0.24f, 760.0f, 120.0f, 0.17f, Wave::Triangle, 0.001f, 0.09f, 0.5f});
  AddNoise(out, 0.0f, 0.05f, 3000.0f, 0.012f, 0.8f, 11u);
  Soften(out, 5000.0f);
  return Channels{out};
}

Channels LevelUp() {
  // A quick rising arpeggio up two octaves of C major, the top note ringing with vibrato.
  constexpr int kNotes[] = {72, 76, 79, 84, 88, 91};
  constexpr float kStep = 0.05f;
  std::vector<float> out = Silence(0.85f);
  float at = 0.0f;
  for (int note : kNotes) {
    AddTone(out, {at, 0.2f, Hz(note), Hz(note), 0.0f, Wave::Square, 0.002f, 0.06f, 0.3f});
    AddTone(out, {at, 0.2f, Hz(note - 12), Hz(note - 12), 0.0f, Wave::Triangle, 0.002f, 0.08f, 0.3f});
    at += kStep;
  }
  AddTone(out, {at, 0.85f - at, Hz(96), Hz(96), 0.0f, Wave::Square, 0.004f, 0.18f, 0.3f, 7.0f, 0.012f});
  AddTone(out, {at, 0.85f - at, Hz(84), Hz(84), 0.0f, Wave::Triangle, 0.004f, 0.22f, 0.35f, 7.0f, 0.012f});
  Soften(out, 7000.0f);
  return Channels{out};
}

Channels VolleyLaunch() {
  // A machine letting go: a rising growl and a rush of air.
  std::vector<float> out = Silence(0.42f);
  AddTone(out, {0.0f, 0.42f, 150.0f, 820.0f, 0.28f, Wave::Saw, 0.01f, 0.14f, 0.45f});
  AddTone(out, {0.0f, 0.42f, 153.0f, 835.0f, 0.28f, Wave::Saw, 0.01f, 0.14f, 0.45f});
  AddTone(out, {0.0f, 0.3f, 75.0f, 300.0f, 0.25f, Wave::Square, 0.005f, 0.1f, 0.35f});
  AddNoise(out, 0.0f, 0.42f, 1800.0f, 0.16f, 1.4f, 22u);
  Soften(out, 3500.0f);
  return Channels{out};
}

Channels ItemPickup() {
  std::vector<float> out = Silence(0.15f);
  AddTone(out, {0.0f, 0.06f, Hz(88), Hz(88), 0.0f, Wave::Square, 0.001f, 0.04f, 0.4f});
  AddTone(out, {0.045f, 0.105f, Hz(95), Hz(95), 0.0f, Wave::Square, 0.001f, 0.04f, 0.4f});
  AddTone(out, {0.045f, 0.105f, Hz(83), Hz(83), 0.0f, Wave::Triangle, 0.001f, 0.05f, 0.35f});
  Soften(out, 6000.0f);
  return Channels{out};
}

Channels Laser() {
  // Fired up to fifteen times a second: a short falling zap with no hard edges.
  std::vector<float> out = Silence(0.1f);
  AddTone(out, {0.0f, 0.1f, 2600.0f, 650.0f, 0.08f, Wave::Square, 0.001f, 0.035f, 0.5f});
  AddTone(out, {0.0f, 0.1f, 1300.0f, 330.0f, 0.08f, Wave::Sine, 0.001f, 0.045f, 0.6f});
  Soften(out, 6000.0f);
  return Channels{out};
}

Channels Ripple() {
  // A wobbling rise that follows the wave up the screen.
  std::vector<float> out = Silence(0.22f);
  AddTone(out, {0.0f, 0.22f, 520.0f, 1500.0f, 0.2f, Wave::Triangle, 0.004f, 0.09f, 0.8f, 26.0f, 0.07f});
  AddTone(out, {0.0f, 0.22f, 1040.0f, 3000.0f, 0.2f, Wave::Sine, 0.004f, 0.06f, 0.25f, 26.0f, 0.07f});
  return Channels{out};
}

Channels MenuConfirm() {
  // A mechanical latch followed by a bright rising fifth.
  std::vector<float> out = Silence(0.4f);
  AddNoise(out, 0.0f, 0.03f, 2500.0f, 0.006f, 1.2f, 33u);
  AddTone(out, {0.0f, 0.12f, Hz(79), Hz(79), 0.0f, Wave::Square, 0.002f, 0.06f, 0.25f});
  AddTone(out, {0.0f, 0.12f, Hz(67), Hz(67), 0.0f, Wave::Triangle, 0.002f, 0.07f, 0.3f});
  AddTone(out, {0.06f, 0.34f, Hz(86), Hz(86), 0.0f, Wave::Square, 0.002f, 0.1f, 0.22f});
  AddTone(out, {0.06f, 0.34f, Hz(91), Hz(91), 0.0f, Wave::Triangle, 0.002f, 0.12f, 0.3f});
  Soften(out, 8000.0f);
  return Channels{out};
}

Channels MenuCursor() {
  std::vector<float> out = Silence(0.07f);
  AddTone(out, {0.0f, 0.07f, 1760.0f, 1480.0f, 0.03f, Wave::NarrowPulse, 0.001f, 0.022f, 0.5f});
  AddTone(out, {0.0f, 0.07f, 880.0f, 740.0f, 0.03f, Wave::Triangle, 0.001f, 0.025f, 0.4f});
  Soften(out, 7000.0f);
  return Channels{out};
}

Channels HyperStart() {
  // Power gathering: a resonant saw sweep climbing three octaves, then a bright chord bursting.
  constexpr float kSeconds = 1.5f;
  constexpr float kRise = 0.85f;  // seconds until the burst
  std::vector<float> out = Silence(kSeconds);
  synth::Oscillator sawA, sawB;
  synth::Svf filter;
  const int riseLength = synth::Samples(kRise);
  for (int i = 0; i < riseLength; ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float share = t / kRise;
    const float hz = 110.0f * std::pow(8.0f, share);
    if (i % 16 == 0) filter.SetCutoff(300.0f * std::pow(20.0f, share), 4.0f);
    const float raw = sawA.Saw(hz / kSampleRate) + sawB.Saw(hz * 1.007f / kSampleRate);
    const float envelope = (0.2f + 0.8f * share) * std::min(1.0f, (riseLength - i) / 400.0f);
    out[static_cast<std::size_t>(i)] = std::tanh(filter.LowPass(raw) * 0.6f) * envelope * 0.7f;
  }
  constexpr int kChord[] = {81, 85, 88, 93};
  for (int note : kChord) {
    AddTone(out, {kRise, kSeconds - kRise, Hz(note), Hz(note), 0.0f, Wave::Square, 0.003f, 0.25f, 0.16f, 6.0f, 0.01f});
    AddTone(out, {kRise, kSeconds - kRise, Hz(note - 12), Hz(note - 12), 0.0f, Wave::Saw, 0.003f, 0.3f, 0.12f});
  }
  AddNoise(out, kRise, 0.5f, 6000.0f, 0.12f, 0.9f, 44u);
  AddTone(out, {kRise, 0.4f, 180.0f, 45.0f, 0.2f, Wave::Sine, 0.001f, 0.15f, 0.8f});
  Soften(out, 9000.0f);
  return Channels{out};
}

Channels LockOn() {
  // Two short high beeps: target acquired.
  std::vector<float> out = Silence(0.13f);
  AddTone(out, {0.0f, 0.045f, Hz(96), Hz(96), 0.0f, Wave::Square, 0.001f, 0.02f, 0.4f});
  AddTone(out, {0.06f, 0.07f, Hz(100), Hz(100), 0.0f, Wave::Square, 0.001f, 0.025f, 0.4f});
  AddTone(out, {0.0f, 0.13f, Hz(84), Hz(84), 0.0f, Wave::Sine, 0.001f, 0.04f, 0.3f});
  Soften(out, 7000.0f);
  return Channels{out};
}

Channels LogoChime() {
  // Four bell strokes rising through G major (FM: a modulator at 3.5 times the carrier, its depth
  // dying away faster than the tone), spread across the stereo field with a soft echo.
  constexpr float kSeconds = 2.8f;
  struct Stroke {
    float at;    // seconds
    int note;    // MIDI
    float pan;   // -1 left .. 1 right
  };
  constexpr Stroke kStrokes[] = {{0.0f, 79, -0.5f}, {0.12f, 86, 0.5f}, {0.24f, 91, -0.2f},
                                 {0.36f, 95, 0.3f}};
  Channels out{Silence(kSeconds), Silence(kSeconds)};
  for (const Stroke& stroke : kStrokes) {
    synth::Oscillator carrier, modulator, body;
    const float hz = Hz(stroke.note);
    const float left = std::sqrt(0.5f * (1.0f - stroke.pan));
    const float right = std::sqrt(0.5f * (1.0f + stroke.pan));
    const int first = synth::Samples(stroke.at);
    for (int i = 0; first + i < static_cast<int>(out[0].size()); ++i) {
      const float t = static_cast<float>(i) / kSampleRate;
      const float index = 0.3f * std::exp(-t / 0.3f) + 0.05f;
      const float mod = modulator.Sine(hz * 3.5f / kSampleRate) * index;
      const float bell = carrier.SineWithOffset(hz / kSampleRate, mod);
      const float warm = body.Sine(hz * 0.5f / kSampleRate) * 0.25f * std::exp(-t / 0.5f);
      const float envelope = std::min(1.0f, t / 0.002f) * std::exp(-t / 0.7f) * 0.3f;
      const float sample = (bell + warm) * envelope;
      out[0][static_cast<std::size_t>(first + i)] += sample * left;
      out[1][static_cast<std::size_t>(first + i)] += sample * right;
    }
  }
  // The echo: each side hears the other a little later and softer.
  constexpr float kEchoSeconds = 0.19f;
  constexpr float kEchoLevel = 0.3f;
  const auto delay = static_cast<std::size_t>(synth::Samples(kEchoSeconds));
  for (std::size_t i = out[0].size(); i-- > delay;) {
    const float fromLeft = out[0][i - delay], fromRight = out[1][i - delay];
    out[0][i] += fromRight * kEchoLevel;
    out[1][i] += fromLeft * kEchoLevel;
  }
  const std::size_t fade = static_cast<std::size_t>(synth::Samples(0.3));
  for (auto& channel : out)
    for (std::size_t i = channel.size() - fade; i < channel.size(); ++i)
      channel[i] *= static_cast<float>(channel.size() - i) / static_cast<float>(fade);
  return out;
}

}  // namespace effects
