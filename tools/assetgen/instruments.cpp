// Instrument patches shared by the pieces of music. Levels here balance the instruments against
// one another at equal track gain; each piece then sets its own mix.
#include "instruments.h"

namespace instruments {

// Like the other functions here, this starts from a default Patch and sets only some fields; the
// rest follow Patch's own defaults, so changing those can alter many instruments at once. The
// patch is returned by value, so a piece can adjust its copy freely.
music::Patch SawLead() {
  music::Patch p;
  p.saw = 0.7f;
  p.square = 0.35f;
  p.unison = 2;
  p.detuneCents = 12.0f;
  p.cutoff = 1600.0f;
  p.cutoffEnv = 3800.0f;
  p.keyTrack = 0.5f;
  p.resonance = 1.2f;
  p.amp = {0.005f, 0.3f, 0.75f, 0.1f};
  p.filter = {0.003f, 0.22f, 0.3f, 0.12f};
  p.vibratoCents = 18.0f;
  p.vibratoHz = 5.6f;
  p.vibratoDelay = 0.25f;
  p.drive = 0.6f;
  return p;
}

music::Patch Brass() {
  music::Patch p;
  p.saw = 1.0f;
  p.unison = 3;
  p.detuneCents = 14.0f;
  p.cutoff = 700.0f;
  p.cutoffEnv = 3000.0f;
  p.keyTrack = 0.6f;
  p.resonance = 0.9f;
  p.amp = {0.03f, 0.4f, 0.8f, 0.15f};
  // The filter's first time is twice that of amp, 0.06 against 0.03, so the brightness swells in
  // behind the loudness.
  p.filter = {0.06f, 0.4f, 0.5f, 0.2f};
  p.vibratoCents = 14.0f;
  p.vibratoHz = 5.2f;
  p.vibratoDelay = 0.35f;
  p.drive = 0.3f;
  return p;
}

music::Patch Flute() {
  music::Patch p;
  p.triangle = 0.6f;
  p.sine = 0.6f;
  p.amp = {0.045f, 0.4f, 0.85f, 0.18f};
  p.vibratoCents = 22.0f;
  p.vibratoHz = 5.0f;
  p.vibratoDelay = 0.3f;
  return p;
}

music::Patch EPiano() {
  music::Patch p;
  p.sine = 1.0f;
  // A ratio of 1 keeps the FM sidebands on the harmonics of the note.
  p.fmRatio = 1.0f;
  p.fmIndex = 0.35f;
  p.fmDecay = 0.35f;
  p.triangle = 0.15f;
  p.amp = {0.002f, 0.7f, 0.2f, 0.3f};
  return p;
}

music::Patch Bell() {
  music::Patch p;
  p.sine = 1.0f;
  // A ratio of 3.5 puts the first sidebands at 2.5 and 4.5 times the note, off the harmonic
  // series, which gives the metallic ring.
  p.fmRatio = 3.5f;
  p.fmIndex = 0.45f;
  p.fmDecay = 0.25f;
  p.amp = {0.001f, 0.8f, 0.0f, 0.5f};
  return p;
}

music::Patch Pluck() {
  music::Patch p;
  p.square = 0.8f;
  p.pulseWidth = 0.3f;
  p.cutoff = 900.0f;
  p.cutoffEnv = 3500.0f;
  p.keyTrack = 0.5f;
  p.resonance = 1.5f;
  // With a third value of 0 the note dies away even while held.
  p.amp = {0.001f, 0.12f, 0.0f, 0.08f};
  p.filter = {0.001f, 0.08f, 0.0f, 0.08f};
  return p;
}

music::Patch SoftPluck() {
  music::Patch p;
  p.triangle = 1.0f;
  p.amp = {0.002f, 0.25f, 0.0f, 0.2f};
  return p;
}

music::Patch SawBass() {
  music::Patch p;
  p.saw = 0.8f;
  p.subSquare = 0.5f;
  p.cutoff = 320.0f;
  p.cutoffEnv = 1400.0f;
  p.keyTrack = 0.3f;
  p.resonance = 1.3f;
  p.amp = {0.002f, 0.2f, 0.7f, 0.04f};
  p.filter = {0.001f, 0.12f, 0.15f, 0.05f};
  p.drive = 0.8f;
  return p;
}

music::Patch SubBass() {
  music::Patch p;
  p.triangle = 0.7f;
  p.sine = 0.6f;
  p.amp = {0.01f, 0.5f, 0.7f, 0.1f};
  return p;
}

music::Patch WarmPad() {
  music::Patch p;
  p.saw = 1.0f;
  p.unison = 3;
  p.detuneCents = 18.0f;
  p.cutoff = 1100.0f;
  p.cutoffEnv = 600.0f;
  p.amp = {0.35f, 1.0f, 0.85f, 0.6f};
  p.filter = {0.8f, 1.0f, 0.6f, 0.6f};
  return p;
}

music::Patch StringPad() {
  music::Patch p;
  p.saw = 0.7f;
  p.square = 0.3f;
  p.pulseWidth = 0.4f;
  p.unison = 3;
  p.detuneCents = 22.0f;
  // Twice WarmPad's cutoff, which makes this the brighter of the two pads.
  p.cutoff = 2200.0f;
  p.amp = {0.15f, 1.0f, 0.9f, 0.4f};
  p.vibratoCents = 6.0f;
  p.vibratoHz = 4.5f;
  return p;
}

}  // namespace instruments
