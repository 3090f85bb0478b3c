// Renders an arrangement: every note of every track through its patch, every drum hit from the
// kit, a ping-pong delay fed by the tracks' sends, and the overhang past the loop's end folded
// back onto its start.
#include "sequencer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

#include "drum_kit.h"

namespace music {
namespace {

using synth::kSampleRate;

constexpr double kOverhangSeconds = 4.0;  // rendered past the loop's end, then folded back
constexpr int kFilterUpdate = 16;         // samples between changes of a note's filter cutoff
constexpr float kMiddleC = 261.63f;       // Hz, where the patch's cutoff applies unchanged
constexpr float kCentsToRatio = 0.000577623f;  // ln 2 / 1200: small pitch changes as a ratio

struct StereoGain {
  float left;
  float right;
};

StereoGain PanGains(float pan) {
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * synth::kPi * 0.25f;
  return {std::cos(angle), std::sin(angle)};
}

// One sounding copy of the oscillators of a patch.
struct UnisonVoice {
  synth::Oscillator saw, pulse, triangle;
  float ratio;  // detune as a frequency ratio
};

// Renders one note at full velocity, mono, through its release; `out` is overwritten.
void RenderNote(const Patch& patch, int pitch, long gateSamples, std::vector<float>& out) {
  const float gateSeconds = static_cast<float>(gateSamples) / kSampleRate;
  const float releaseSeconds = std::max(patch.amp.release, 0.001f) * 7.0f;  // to -60 dB
  out.assign(static_cast<std::size_t>(synth::Samples(gateSeconds + releaseSeconds)), 0.0f);

  const float hz = synth::NoteFrequency(static_cast<float>(pitch));
  std::vector<UnisonVoice> voices(static_cast<std::size_t>(std::max(1, patch.unison)));
  for (std::size_t k = 0; k < voices.size(); ++k) {
    const float phase = std::fmod(0.37f * static_cast<float>(k) + 0.11f * static_cast<float>(pitch), 1.0f);
    voices[k].saw = voices[k].pulse = voices[k].triangle = synth::Oscillator(phase);
    const float share = voices.size() == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(voices.size() - 1) - 0.5f;
    voices[k].ratio = std::exp2(patch.detuneCents * share / 1200.0f);
  }
  const float unisonScale = 1.0f / std::sqrt(static_cast<float>(voices.size()));
  synth::Oscillator carrier, modulator, sub, vibrato;
  synth::Adsr amp(patch.amp, gateSeconds);
  synth::Adsr filterEnvelope(patch.filter, gateSeconds);
  synth::Svf filter;
  const bool filtered = patch.cutoff + patch.cutoffEnv < 17000.0f;
  const float keyScale = std::pow(hz / kMiddleC, patch.keyTrack);
  const float fmDecay = std::exp(-1.0f / (std::max(0.001f, patch.fmDecay) * kSampleRate));
  float fmIndex = patch.fmIndex;
  const float driveNormaliser = patch.drive > 0.0f ? 1.0f / synth::SoftClip(1.0f + patch.drive) : 1.0f;

  for (std::size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    float pitchRatio = 1.0f;
    if (patch.vibratoCents > 0.0f) {
      const float fadeIn = std::clamp((t - patch.vibratoDelay * 0.5f) / (patch.vibratoDelay * 0.5f), 0.0f, 1.0f);
      pitchRatio += patch.vibratoCents * fadeIn * kCentsToRatio * vibrato.Sine(patch.vibratoHz / kSampleRate);
    }
    const float step = hz * pitchRatio / kSampleRate;
    float sample = 0.0f;
    for (UnisonVoice& voice : voices) {
      const float voiceStep = step * voice.ratio;
      if (patch.saw > 0.0f) sample += patch.saw * voice.saw.Saw(voiceStep);
      if (patch.square > 0.0f) sample += patch.square * voice.pulse.Pulse(voiceStep, patch.pulseWidth);
      if (patch.triangle > 0.0f) sample += patch.triangle * voice.triangle.Triangle(voiceStep);
    }
    sample *= unisonScale;
    if (patch.sine > 0.0f) {
      float offset = 0.0f;
      if (patch.fmIndex > 0.0f) {
        offset = fmIndex * modulator.Sine(step * patch.fmRatio);
        fmIndex *= fmDecay;
      }
      sample += patch.sine * carrier.SineWithOffset(step, offset);
    }
    if (patch.subSquare > 0.0f) sample += patch.subSquare * sub.Pulse(step * 0.5f, 0.5f);

    const float filterLevel = filterEnvelope.Next();
    if (filtered) {
      if (i % kFilterUpdate == 0)
        filter.SetCutoff((patch.cutoff + patch.cutoffEnv * filterLevel) * keyScale, patch.resonance);
      sample = filter.LowPass(sample);
    }
    if (patch.drive > 0.0f) sample = synth::SoftClip(sample * (1.0f + patch.drive)) * driveNormaliser;
    out[i] = sample * amp.Next() * patch.level;
    if (amp.Finished()) {
      out.resize(i + 1);
      break;
    }
  }
}

// Adds `source` into `target` from `start`, wherever it fits.
void MixInto(std::vector<float>& target, long start, const std::vector<float>& source, float gain) {
  if (start < 0) return;
  const auto first = static_cast<std::size_t>(start);
  if (first >= target.size()) return;
  const std::size_t count = std::min(source.size(), target.size() - first);
  for (std::size_t i = 0; i < count; ++i) target[first + i] += source[i] * gain;
}

// The ping-pong echo: the send enters on the left, each repeat crosses to the other side, darker.
void AddDelay(const Arrangement& arrangement, const std::vector<float>& send, Channels& out) {
  const auto delay = static_cast<std::size_t>(StepToSample(arrangement.delaySteps, arrangement.beatsPerMinute));
  if (delay == 0 || arrangement.delayLevel <= 0.0f) return;
  std::vector<float> lineLeft(send.size(), 0.0f), lineRight(send.size(), 0.0f);
  synth::OnePole darkLeft, darkRight;
  darkLeft.SetCutoff(3500.0f);
  darkRight.SetCutoff(3500.0f);
  for (std::size_t i = 0; i < send.size(); ++i) {
    const float wetLeft = i >= delay ? lineLeft[i - delay] : 0.0f;
    const float wetRight = i >= delay ? lineRight[i - delay] : 0.0f;
    lineLeft[i] = send[i] + arrangement.delayFeedback * darkLeft.LowPass(wetRight);
    lineRight[i] = arrangement.delayFeedback * darkRight.LowPass(wetLeft);
    out[0][i] += wetLeft * arrangement.delayLevel;
    out[1][i] += wetRight * arrangement.delayLevel;
  }
}

}  // namespace

long StepToSample(double step, double beatsPerMinute) {
  const double samplesPerStep = kSampleRate * 60.0 / beatsPerMinute / 4.0;
  return std::lround(step * samplesPerStep);
}

Channels Render(const Arrangement& arrangement) {
  const auto loop = static_cast<std::size_t>(StepToSample(arrangement.steps, arrangement.beatsPerMinute));
  const std::size_t total = loop + static_cast<std::size_t>(synth::Samples(kOverhangSeconds));
  Channels out{std::vector<float>(total, 0.0f), std::vector<float>(total, 0.0f)};
  std::vector<float> send(total, 0.0f);

  for (const Track& track : arrangement.tracks) {
    // A note of the same pitch and length always sounds the same (velocity only scales it), and
    // the pieces repeat a lot: each distinct note is rendered once.
    std::map<std::pair<int, long>, std::vector<float>> rendered;
    bool alternate = false;
    for (const Note& note : track.notes) {
      const long start = StepToSample(note.step, arrangement.beatsPerMinute);
      const long gate = StepToSample(note.step + note.length, arrangement.beatsPerMinute) - start;
      auto [entry, isNew] = rendered.try_emplace({note.pitch, gate});
      if (isNew) RenderNote(track.patch, note.pitch, gate, entry->second);
      const std::vector<float>& voice = entry->second;
      const float pan = track.pan + (alternate ? track.spread : -track.spread);
      alternate = !alternate;
      const StereoGain gains = PanGains(pan);
      const float gain = track.gain * note.velocity;
      MixInto(out[0], start, voice, gains.left * gain);
      MixInto(out[1], start, voice, gains.right * gain);
      if (track.delaySend > 0.0f) MixInto(send, start, voice, track.delaySend * gain);
    }
  }

  const DrumKit kit(arrangement.kickPunch);
  for (const DrumHit& hit : arrangement.drums) {
    const StereoGain gains = PanGains(DrumKit::Pan(hit.drum));
    const long start = StepToSample(hit.step, arrangement.beatsPerMinute);
    const float gain = hit.velocity * arrangement.drumGain;
    MixInto(out[0], start, kit.Sound(hit.drum), gains.left * gain);
    MixInto(out[1], start, kit.Sound(hit.drum), gains.right * gain);
  }

  AddDelay(arrangement, send, out);

  // Fold the overhang onto the start: what rings past the end sounds again after the loop point.
  for (auto& channel : out) {
    for (std::size_t i = loop; i < total; ++i) channel[(i - loop) % loop] += channel[i];
    channel.resize(loop);
  }
  return out;
}

}  // namespace music
