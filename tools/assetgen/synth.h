// The building blocks of every generated sound and piece of music: a seeded noise source,
// band-limited oscillators, envelopes and filters. Everything runs per sample, in float, at one
// fixed rate; nothing here reads a clock or a global generator, so the same code makes the same
// samples on every run.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;  // samples per second, every file of DATA
constexpr float kPi = 3.14159265358979f;

// Frequency in Hz of a MIDI note number (69 = A4 = 440 Hz); fractional notes bend in between.
float NoteFrequency(float midiNote);
// Whole samples in a stretch of time.
int Samples(double seconds);
// Amplitude from decibels (0 dB = 1).
float DecibelsToGain(float decibels);
// A smooth saturation close to tanh (exact at 0, reaching +-1 at +-3), much cheaper to compute.
inline float SoftClip(float x) {
  if (x <= -3.0f) return -1.0f;
  if (x >= 3.0f) return 1.0f;
  const float square = x * x;
  return x * (27.0f + square) / (27.0f + 9.0f * square);
}

// White noise from our own xorshift generator, -1..1; the seed picks the sequence.
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
  float Next();

 private:
  uint32_t state_;
};

// One oscillator; every call gives one sample and advances by `step` (frequency / sample rate,
// cycles per sample). Saw and pulse are band-limited with polyBLEP corrections at their edges.
class Oscillator {
 public:
  Oscillator() = default;
  explicit Oscillator(float phase) : phase_(phase) {}
  float Saw(float step);
  float Pulse(float step, float width);  // width: share of the cycle spent high, 0..1
  float Triangle(float step);
  float Sine(float step);
  // A sine whose phase is pushed by `phaseOffset` cycles: the carrier of FM tones.
  float SineWithOffset(float step, float phaseOffset);

 private:
  void Advance(float step);
  float phase_ = 0.0f;  // cycles, 0..1
};

// Times in seconds; sustain is a level 0..1. Decay and release fall exponentially (time constants),
// the attack rises linearly.
struct AdsrShape {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 1.0f;
  float release = 0.05f;
};

// An envelope that runs sample by sample: rises, falls to the sustain level, and releases once the
// gate (the note's length) has passed.
class Adsr {
 public:
  Adsr(const AdsrShape& shape, float gateSeconds);
  float Next();
  bool Finished() const { return finished_; }

 private:
  enum class Stage { Attack, Decay, Release };
  Stage stage_ = Stage::Attack;
  float level_ = 0.0f;
  float attackStep_;
  float decayCoefficient_;
  float sustain_;
  float releaseCoefficient_;
  int samplesToRelease_;
  bool finished_ = false;
};

// State-variable filter (trapezoidal, stable at any cutoff) giving low, band and high pass at once.
class Svf {
 public:
  void SetCutoff(float hz, float resonance);  // resonance: 0.5 gentle .. 10 sharp peak (Q)
  float LowPass(float x) { Process(x); return low_; }
  float BandPass(float x) { Process(x); return band_; }
  float HighPass(float x) { Process(x); return high_; }

 private:
  void Process(float x);
  float a1_ = 1.0f, a2_ = 0.0f, a3_ = 0.0f, k_ = 1.4f;
  float ic1_ = 0.0f, ic2_ = 0.0f;
  float low_ = 0.0f, band_ = 0.0f, high_ = 0.0f;
};

// A one-pole smoother: low pass, and high pass as its complement.
class OnePole {
 public:
  void SetCutoff(float hz);
  float LowPass(float x) { state_ += coefficient_ * (x - state_); return state_; }
  float HighPass(float x) { return x - LowPass(x); }

 private:
  float coefficient_ = 1.0f;
  float state_ = 0.0f;
};

// Stretch helpers over whole buffers.
float PeakOf(const std::vector<float>& samples);
float RmsOf(const std::vector<float>& samples);
void Scale(std::vector<float>& samples, float gain);

}  // namespace synth
