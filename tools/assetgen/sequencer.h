// The music sequencer: instruments described as patches, notes placed on a grid of sixteenth
// steps, drum hits, and the renderer that plays them all into one stereo loop with a ping-pong
// delay. A piece is rendered a little longer than its loop and the overhang (release tails and
// echoes) is folded back onto its start, so the loop point is seamless.
#pragma once

#include <vector>

#include "audio_files.h"
#include "synth.h"

namespace music {

// One synthesised instrument: a mix of band-limited oscillators (optionally detuned copies, or a
// two-operator FM sine), a resonant low pass with its own envelope, and an amplitude envelope.
struct Patch {
  float saw = 0.0f;          // level of the sawtooth
  float square = 0.0f;       // level of the pulse wave
  float pulseWidth = 0.5f;   // share of the pulse cycle spent high
  float triangle = 0.0f;     // level of the triangle
  float sine = 0.0f;         // level of the sine (the FM carrier when fmIndex > 0)
  float subSquare = 0.0f;    // level of a square one octave down
  int unison = 1;            // copies of the oscillators, spread over detuneCents
  float detuneCents = 0.0f;  // spread between the outermost copies
  float fmRatio = 1.0f;      // modulator frequency / carrier frequency
  float fmIndex = 0.0f;      // modulation depth at the note's start, in cycles
  float fmDecay = 0.3f;      // seconds, time constant of the fall of the depth
  float cutoff = 18000.0f;   // Hz, filter cutoff with the filter envelope at 0, for middle C
  float cutoffEnv = 0.0f;    // Hz added at the filter envelope's peak
  float keyTrack = 0.0f;     // 1 = the cutoff follows the pitch fully, 0 = fixed
  float resonance = 0.7f;    // filter Q
  synth::AdsrShape amp{};
  synth::AdsrShape filter{};
  float vibratoCents = 0.0f;  // depth of the vibrato once it has faded in
  float vibratoHz = 5.5f;
  float vibratoDelay = 0.25f;  // seconds before the vibrato is at full depth
  float drive = 0.0f;          // saturation after the filter: 0 none, 2 strong
  float level = 1.0f;          // output scale
};

// A note on the step grid: `step` and `length` in sixteenths of a bar of 4/4 from the piece's start.
struct Note {
  double step;
  double length;
  int pitch;       // MIDI note number
  float velocity;  // 0..1
};

struct Track {
  Patch patch;
  std::vector<Note> notes;
  float gain = 1.0f;
  float pan = 0.0f;        // -1 left .. 1 right
  float spread = 0.0f;     // successive notes alternate this far either side of pan
  float delaySend = 0.0f;  // share of the track sent to the delay
};

enum class Drum { Kick, Snare, ClosedHat, OpenHat, Crash, HighTom, LowTom };

struct DrumHit {
  double step;
  Drum drum;
  float velocity;  // 0..1
};

struct Arrangement {
  double beatsPerMinute = 120.0;
  int steps = 0;  // length of the loop in sixteenths
  std::vector<Track> tracks;
  std::vector<DrumHit> drums;
  float drumGain = 1.0f;
  float kickPunch = 1.0f;      // the kick's weight: 1 normal, more for a harder piece
  double delaySteps = 3.0;     // echo time in sixteenths
  float delayFeedback = 0.35f;
  float delayLevel = 0.3f;
};

// The loop, exactly `steps` sixteenths long, stereo, not yet levelled.
Channels Render(const Arrangement& arrangement);

// Sample position of a step (rounded), for a tempo.
long StepToSample(double step, double beatsPerMinute);

}  // namespace music
