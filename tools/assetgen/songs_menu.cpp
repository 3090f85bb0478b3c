// The pieces around the battles: the heroic title theme (C major with a lifted B flat, brass over
// strings), the calm name-entry piece (D major, seventh chords, flute and electric piano), the
// bright game-clear fanfare (F major, four on the floor) and the short, sad game-over lament
// (C minor, piano alone over a pad).
#include <string>

#include "instruments.h"
#include "songs.h"

namespace songs {

using music::ArpStyle;
using music::BassStyle;
using music::DrumStyle;

// Builds the plan for a major key, so the minor flag is cleared by hand; the pieces in minor keys
// leave it alone. The patches, gains and register values belong to this piece alone, as nothing is
// shared with the other menu pieces.
music::SongPlan Title() {
  music::SongPlan plan;
  plan.beatsPerMinute = 128.0;
  plan.keyRoot = 0;
  plan.minor = false;
  auto& band = plan.instruments;
  band.lead = instruments::Brass();
  band.counter = instruments::Brass();
  // Lead and counter use the same brass patch; this cutoff, in Hz for middle C, gives the counter
  // a tone of its own.
  band.counter.cutoff = 500.0f;
  band.bass = instruments::SawBass();
  band.arp = instruments::Pluck();
  band.pad = instruments::StringPad();
  band.leadGain = 0.36f;
  band.counterGain = 0.2f;
  band.bassGain = 0.2f;
  band.arpGain = 0.16f;
  band.padGain = 0.16f;
  band.arpLow = 60;
  band.padLow = 55;
  band.bassLow = 31;
  plan.drumGain = 0.4f;
  plan.delaySteps = 3.0;
  // B flat is not in the C major scale, so the sixth bar of the tune below plays bb5 to agree with
  // this chord. Changing one means changing the other.
  const std::string verse = "C G Am F C Bb F G";
  const std::string themeA =
      "g4:3 c5:1 c5:4 e5:4 g5:4  g5:6 f5:2 e5:4 d5:4  c5:3 e5:1 a5:4 g5:4 e5:4  f5:8 a5:4 c6:4  "
      "c6:6 b5:2 g5:4 e5:4  f5:6 g5:2 bb5:4 d6:4  c6:6 a5:2 f5:4 a5:4  g5:8 b4:4 d5:4";
  // Eight bars of 16 steps, one for each chord of the section that uses it. The seventh bar, G B D
  // F, spells out its G7.
  const std::string themeB =
      "e5:4 a5:4 c6:6 b5:2  a5:4 f5:4 c5:8  e5:4 g5:4 c6:6 d6:2  b5:8 g5:8  "
      "a5:4 c6:4 e6:6 d6:2  c6:4 a5:4 f5:6 a5:2  g5:4 b5:4 d6:4 f6:4  g6:8 d6:4 b5:4";
  // The sections make 4 + 8 + 8 + 8 = 28 bars, 52.5 s at 1.875 s a bar. The closing G is the
  // dominant of C and leads back to the first chord.
  plan.sections = {
      {"C Bb F G", "", "", false, BassStyle::Held, ArpStyle::Up8, true, DrumStyle::Soft, true, true},
      {verse, themeA, "", false, BassStyle::RootFifth, ArpStyle::Broken8, true, DrumStyle::Anthem, true, true},
      {"Am F C G Am F G7 G", themeB, "", false, BassStyle::Eighths, ArpStyle::Up16, true, DrumStyle::Anthem, true, false},
      {verse, themeA, "", true, BassStyle::OctaveEighths, ArpStyle::Up16, true, DrumStyle::Anthem, true, true},
  };
  return plan;
}

music::SongPlan NameEntry() {
  music::SongPlan plan;
  plan.beatsPerMinute = 96.0;
  plan.keyRoot = 2;
  plan.minor = false;
  auto& band = plan.instruments;
  band.lead = instruments::Flute();
  band.counter = instruments::EPiano();
  band.bass = instruments::SubBass();
  band.arp = instruments::SoftPluck();
  band.pad = instruments::WarmPad();
  band.leadGain = 0.34f;
  band.counterGain = 0.2f;
  band.bassGain = 0.2f;
  band.arpGain = 0.2f;
  band.padGain = 0.08f;
  band.arpLow = 62;
  band.padLow = 54;
  band.bassLow = 33;
  plan.drumGain = 0.4f;
  // At 96 beats a minute a sixteenth lasts 0.156 s, so six steps place the echo about 0.94 s
  // behind the note, slow enough to suit the long notes.
  plan.delaySteps = 6.0;
  plan.delayFeedback = 0.4f;
  plan.delayLevel = 0.35f;
  const std::string themeA =
      "f#5:6 e5:2 d5:4 a4:4  b4:6 c#5:2 d5:4 f#5:4  e5:8 d5:4 b4:4  c#5:12 r:4  "
      "a5:6 f#5:2 e5:4 d5:4  d5:6 c#5:2 b4:4 d5:4  g5:6 f#5:2 e5:4 b4:4  a4:4 c#5:4 e5:8";
  const std::string themeB =
      "b5:6 a5:2 f#5:4 d5:4  c#5:6 e5:2 a5:8  g5:6 f#5:2 e5:4 b4:4  a4:4 c#5:4 e5:4 g5:4  "
      "f#5:6 g5:2 a5:4 b5:4  a5:8 e5:8  g5:4 f#5:4 e5:4 d5:4  c#5:4 e5:4 a4:8";
  // The piece opens on Gmaj7 and A and reaches its home chord, Dmaj7, only in the second section.
  // The last section also ends on A, so the loop returns through the same two-bar lead-in.
  plan.sections = {
      {"Gmaj7 A", "", "", false, BassStyle::Held, ArpStyle::Up8, true, DrumStyle::None, false, false},
      {"Dmaj7 Bm7 Gmaj7 A Dmaj7 Bm7 Em7 A7", themeA, "", true, BassStyle::RootFifth, ArpStyle::Up8, true,
       DrumStyle::Calm, false, false},
      {"Gmaj7 F#m7 Em7 A Gmaj7 F#m7 Em7 A", themeB, "", true, BassStyle::RootFifth, ArpStyle::Broken8, true,
       DrumStyle::Calm, false, false},
  };
  return plan;
}

music::SongPlan GameClear() {
  music::SongPlan plan;
  plan.beatsPerMinute = 140.0;
  plan.keyRoot = 5;
  plan.minor = false;
  auto& band = plan.instruments;
  band.lead = instruments::SawLead();
  // The drive is set on this copy of the patch, so the battle themes' lead is unaffected.
  band.lead.drive = 0.2f;
  band.counter = instruments::Bell();
  band.bass = instruments::SawBass();
  band.arp = instruments::Pluck();
  band.pad = instruments::StringPad();
  band.leadGain = 0.6f;
  band.counterGain = 0.15f;
  band.bassGain = 0.2f;
  band.arpGain = 0.14f;
  band.padGain = 0.14f;
  band.arpLow = 60;
  band.padLow = 57;
  band.bassLow = 29;
  plan.drumGain = 0.35f;
  const std::string themeA =
      "c5:2 f5:2 a5:2 c6:6 a5:2 c6:2  g5:2 e5:2 c5:2 g5:6 e5:2 g5:2  a5:2 f5:2 d5:2 a5:6 f5:2 a5:2  "
      "bb5:8 d6:4 bb5:4  c6:4 a5:2 c6:2 f6:8  e6:4 d6:2 c6:2 g5:8  d6:4 c6:2 bb5:2 f5:4 bb5:4  "
      "c6:2 bb5:2 a5:2 g5:2 e5:4 g5:4";
  const std::string themeB =
      "f5:4 bb5:4 d6:8  c6:4 e6:4 g6:8  a6:6 g6:2 e6:8  f6:4 e6:4 d6:4 a5:4  "
      "bb5:4 d6:4 f6:6 e6:2  g6:8 e6:4 c6:4  f6:8 c6:4 a5:4  f5:4 a5:4 c6:4 r:4";
  // The two-bar opening, Bb and C, leads into the F of the first theme. With 2 + 8 + 8 = 18 bars
  // of about 1.71 s, the loop lasts close to 31 s.
  plan.sections = {
      {"Bb C", "", "", false, BassStyle::OctaveEighths, ArpStyle::Up16, true, DrumStyle::Dance, true, true},
      {"F C Dm Bb F C Bb C", themeA, "", true, BassStyle::OctaveEighths, ArpStyle::Up16, true, DrumStyle::Dance, true, true},
      {"Bb C Am Dm Bb C F F", themeB, "", true, BassStyle::OctaveEighths, ArpStyle::UpDown16, true, DrumStyle::Dance, true, true},
  };
  return plan;
}

// Sets no arpeggio patch, gain or register and no drum gain, because its only section uses
// ArpStyle::None and DrumStyle::None. Turning either on means choosing those values here as well.
music::SongPlan GameOver() {
  music::SongPlan plan;
  plan.beatsPerMinute = 66.0;
  plan.keyRoot = 0;
  auto& band = plan.instruments;
  band.lead = instruments::EPiano();
  band.counter = instruments::EPiano();
  band.bass = instruments::SubBass();
  band.pad = instruments::WarmPad();
  band.leadGain = 0.42f;
  band.counterGain = 0.22f;
  band.bassGain = 0.25f;
  band.padGain = 0.1f;
  band.padLow = 55;
  band.bassLow = 29;
  plan.delaySteps = 3.0;
  // Feedback has to stay below 1 for the echoes to die away; at 0.45, three passes leave about
  // 0.09 of the level.
  plan.delayFeedback = 0.45f;
  plan.delayLevel = 0.35f;
  // The :8 after each chord halves it to eight steps, so four chords fill two bars, the same 32
  // steps as the melody. At 66 beats a minute that is about 7.3 s.
  plan.sections = {
      {"Cm:8 Ab:8 Fm:8 G:8", "g5:6 eb5:2 ab5:4 c5:4  f5:4 eb5:2 d5:2 d5:8", "", true, BassStyle::Held,
       ArpStyle::None, true, DrumStyle::None, false, false},
  };
  return plan;
}

}  // namespace songs
