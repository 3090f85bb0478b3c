// Oscillators, envelopes, filters and noise for the sound generator (see synth.h).
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Equal temperament around A4: note 69 gives 440 Hz and note 60 about 261.6 Hz. Fractions are
// allowed, so detuning can be given in parts of a semitone.
float NoteFrequency(float midiNote) { return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f); }

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * kSampleRate)); }

float DecibelsToGain(float decibels) { return std::pow(10.0f, decibels / 20.0f); }

// A xorshift generator: the same starting state repeats the same noise. The state must not be 0,
// because these steps turn 0 into 0 and the output would stay silent.
float NoiseSource::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(static_cast<int32_t>(state_)) * (1.0f / 2147483648.0f);
}

namespace {

// The polyBLEP residual that rounds off a jump of the waveform at phase 0.
float PolyBlep(float t, float dt) {
  // Just after the jump the residual climbs from -1 to 0 over one step, and just before it from 0
  // to 1. With dt = 0.01 and t = 0.005 it is -0.25.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

}  // namespace

void Oscillator::Advance(float step) {
  phase_ += step;
  phase_ -= std::floor(phase_);
}

float Oscillator::Saw(float step) {
  const float value = 2.0f * phase_ - 1.0f - PolyBlep(phase_, step);
  Advance(step);
  return value;
}

float Oscillator::Pulse(float step, float width) {
  float value = phase_ < width ? 1.0f : -1.0f;
  value += PolyBlep(phase_, step);
  // Shifts the phase so that the falling edge lies at 0: with width 0.25, phase 0.30 becomes 0.05.
  // The edge goes down, so its residual is subtracted.
  float falling = phase_ + 1.0f - width;
  falling -= std::floor(falling);
  value -= PolyBlep(falling, step);
  Advance(step);
  return value;
}

float Oscillator::Triangle(float step) {
  // The triangle has corners but no jumps, so it needs no PolyBlep.
  const float value = 4.0f * std::fabs(phase_ - 0.5f) - 1.0f;
  Advance(step);
  return value;
}

float Oscillator::Sine(float step) {
  const float value = std::sin(2.0f * kPi * phase_);
  Advance(step);
  return value;
}

float Oscillator::SineWithOffset(float step, float phaseOffset) {
  const float value = std::sin(2.0f * kPi * (phase_ + phaseOffset));
  Advance(step);
  return value;
}

// The attack is linear; decay and release are time constants, with about 37% of the distance left
// after each. The floor of one sample keeps zero times from dividing by 0.
Adsr::Adsr(const AdsrShape& shape, float gateSeconds)
    : attackStep_(1.0f / std::max(1.0f, shape.attack * kSampleRate)),
      decayCoefficient_(std::exp(-1.0f / std::max(1.0f, shape.decay * kSampleRate))),
      sustain_(shape.sustain),
      releaseCoefficient_(std::exp(-1.0f / std::max(1.0f, shape.release * kSampleRate))),
      samplesToRelease_(std::max(1, Samples(gateSeconds))) {}

float Adsr::Next() {
  // The countdown also runs during attack and decay, so a short note releases from whatever level
  // it has reached.
  if (stage_ != Stage::Release && --samplesToRelease_ <= 0) stage_ = Stage::Release;
  switch (stage_) {
    case Stage::Attack:
      level_ += attackStep_;
      if (level_ >= 1.0f) {
        level_ = 1.0f;
        stage_ = Stage::Decay;
      }
      break;
    case Stage::Decay:
      level_ = sustain_ + (level_ - sustain_) * decayCoefficient_;
      // With no sustain the note is over once it has decayed, even if its gate is still open.
      if (sustain_ <= 0.0f && level_ < 1e-3f) {
        level_ = 0.0f;
        finished_ = true;
      }
      break;
    case Stage::Release:
      level_ *= releaseCoefficient_;
      if (level_ < 1e-3f) {
        level_ = 0.0f;
        finished_ = true;
      }
      break;
  }
  return level_;
}

void Svf::SetCutoff(float hz, float resonance) {
  // The tangent below grows without bound at half the sample rate, so the cutoff stops short of
  // it.
  const float limited = std::clamp(hz, 10.0f, 0.45f * kSampleRate);
  const float g = std::tan(kPi * limited / kSampleRate);
  k_ = 1.0f / std::max(0.5f, resonance);
  a1_ = 1.0f / (1.0f + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

void Svf::Process(float x) {
  const float v3 = x - ic2_;
  const float v1 = a1_ * ic1_ + a2_ * v3;
  const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  low_ = v2;
  band_ = v1;
  high_ = x - k_ * v1 - v2;
}

void OnePole::SetCutoff(float hz) {
  coefficient_ = 1.0f - std::exp(-2.0f * kPi * std::clamp(hz, 1.0f, 0.49f * kSampleRate) / kSampleRate);
}

float PeakOf(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

float RmsOf(const std::vector<float>& samples) {
  if (samples.empty()) return 0.0f;
  double sum = 0.0;
  // Summed in double, as a float total over a long loop would lose the small squares.
  for (float s : samples) sum += static_cast<double>(s) * s;
  return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

void Scale(std::vector<float>& samples, float gain) {
  for (float& s : samples) s *= gain;
}

}  // namespace synth
