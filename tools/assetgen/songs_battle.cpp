// The three battle themes, fast and in minor keys, each harder than the one before: the first in
// A minor at 150 beats a minute with a rock beat, the second in E minor at 160 with a galloping
// bass and sixteenth hats, the third in D minor at 172 with driving sixteenth bass, double kicks
// and the melody in two voices throughout.
#include <string>

#include "instruments.h"
#include "songs.h"

namespace songs {
namespace {

using music::ArpStyle;
using music::BassStyle;
using music::DrumStyle;
using music::Section;

// Sets up the sound that the three battle themes share. It assigns whole patches, every gain and
// the drum gain, so a theme has to call it before making changes of its own; called afterwards it
// would wipe out BattleThree's drive or BattleTwo's drum gain. The gains matter as a balance
// between the parts, since RenderPiece scales the finished loop to the loudness listed for the
// piece.
void BattleInstruments(music::SongPlan& plan) {
  auto& band = plan.instruments;
  band.lead = instruments::SawLead();
  band.counter = instruments::SawLead();
  // The counter starts from the same patch as the lead but is an object of its own, so its filter
  // and vibrato can be set without touching the lead.
  band.counter.cutoff = 1100.0f;
  band.counter.vibratoCents = 10.0f;
  band.bass = instruments::SawBass();
  band.arp = instruments::Pluck();
  band.pad = instruments::WarmPad();
  band.leadGain = 0.55f;
  band.counterGain = 0.3f;
  band.bassGain = 0.2f;
  band.arpGain = 0.16f;
  band.padGain = 0.12f;
  // Read as MIDI notes these are A3, E3 and E1; the bass value lies 24 semitones, two octaves,
  // under the pad's.
  band.arpLow = 57;
  band.padLow = 52;
  band.bassLow = 28;
  plan.drumGain = 0.43f;
}

}  // namespace

music::SongPlan BattleOne() {
  music::SongPlan plan;
  plan.beatsPerMinute = 150.0;
  // Counted in semitones above C, so 9 is A; the other pieces use 0 for C, 2 for D, 4 for E and 5
  // for F.
  plan.keyRoot = 9;
  BattleInstruments(plan);
  // At 150 beats a minute a sixteenth lasts 60 / 150 / 4 = 0.1 s, so three of them put the echo
  // 0.3 s behind the note.
  plan.delaySteps = 3.0;
  const std::string verse = "Am F G Em Am F G E";
  // Each entry is a note and its length in sixteenths, and the lengths in a bar add up to 16: the
  // first bar is 4 + 2 + 2 + 6 + 2. A changed length has to be made up within its bar, or the rest
  // of the tune slides against the eight one-bar chords of the verse. The G sharp near the end is
  // the third of the closing E chord.
  const std::string themeA =
      "a4:4 c5:2 e5:2 a5:6 g5:2  f5:4 e5:2 c5:2 a4:8  g4:2 b4:2 d5:4 g5:4 f5:2 d5:2  e5:8 b4:4 d5:4 "
      "c5:2 b4:2 a4:4 e5:4 a5:4  c6:6 b5:2 a5:4 f5:4  g5:4 f5:2 e5:2 d5:4 b4:4  g#4:4 b4:4 e5:8";
  const std::string themeB =
      "a5:3 g5:3 f5:2 c5:4 f5:4  g5:3 f5:3 d5:2 b4:4 d5:4  e5:2 f5:2 g5:2 a5:2 c6:4 b5:2 a5:2  e5:12 r:4 "
      "f5:2 a5:2 c6:4 a5:2 f5:2 c5:4  d5:2 g5:2 b5:4 a5:2 g5:2 d5:4  e5:4 g#5:4 b5:4 d6:4  e6:8 d6:2 c6:2 b5:4";
  const std::string bridge =
      "d5:8 f5:8  e5:8 g5:8  a5:8 c6:8  b5:8 d6:8  f5:4 e5:4 d5:8  g5:4 f5:4 e5:8  a5:4 g5:4 f5:4 a5:4 "
      "g#5:4 b5:4 e6:8";
  // Rows are filled by position, and neighbouring flags can be swapped without the compiler
  // noticing. The sections hold 4 + 8 + 8 + 8 + 8 + 4 = 40 bars, 64 s at 1.6 s a bar. The last
  // chord, E, is the dominant of A minor and leads back into the opening Am when the piece loops.
  plan.sections = {
      {"Am F G E", "", "", false, BassStyle::Eighths, ArpStyle::Broken8, false, DrumStyle::Rock, true, true},
      {verse, themeA, "", false, BassStyle::OctaveEighths, ArpStyle::Broken8, false, DrumStyle::Rock, true, true},
      {"F G Am Am F G E7 E", themeB, "", false, BassStyle::Eighths, ArpStyle::Up16, true, DrumStyle::Rock, true, false},
      {verse, themeA, "", true, BassStyle::OctaveEighths, ArpStyle::Up16, false, DrumStyle::Rock, true, true},
      {"Dm Em F G Dm Em F E", bridge, "", true, BassStyle::RootFifth, ArpStyle::Up8, true, DrumStyle::HalfTime, true, true},
      {"Am F G E", "", "", false, BassStyle::OctaveEighths, ArpStyle::Up16, true, DrumStyle::Rock, true, true},
  };
  return plan;
}

music::SongPlan BattleTwo() {
  music::SongPlan plan;
  plan.beatsPerMinute = 160.0;
  plan.keyRoot = 4;
  BattleInstruments(plan);
  // The kick gets more weight while the drums as a whole are turned down from the shared 0.43.
  plan.kickPunch = 1.2f;
  plan.drumGain = 0.38f;
  plan.delaySteps = 3.0;
  plan.delayFeedback = 0.4f;
  const std::string verse = "Em C D Bm Em C Am B7";
  const std::string themeA =
      "e5:2 e5:2 g5:2 b5:4 a5:2 g5:2 f#5:2  e5:2 g5:2 c6:6 b5:2 g5:4  f#5:2 a5:2 d6:4 c6:2 a5:2 f#5:4  "
      "b5:8 f#5:4 d5:4  e5:2 g5:2 b5:2 e6:6 d6:2 b5:2  c6:4 b5:2 a5:2 g5:4 e5:4  "
      "a5:2 b5:2 c6:4 b5:2 a5:2 g5:2 f#5:2  d#5:4 f#5:4 b5:8";
  // The first two bars are each split 3 + 3 + 2 twice over, which sets the accents of the tune
  // against the even beat. A rest such as r:4 counts toward the 16 steps of its bar.
  const std::string themeB =
      "g5:3 e5:3 c5:2 g5:3 e5:3 c6:2  a5:3 f#5:3 d5:2 a5:3 f#5:3 d6:2  b5:4 g5:2 e5:2 b5:2 e6:2 d6:2 b5:2  "
      "e6:12 r:4  c6:2 b5:2 g5:2 e5:2 c6:2 b5:2 g5:2 e6:2  d6:2 c6:2 a5:2 f#5:2 d6:2 c6:2 a5:2 f#6:2  "
      "f#6:4 d#6:4 b5:4 a5:4  b5:8 r:8";
  const std::string themeC =
      "d6:6 b5:2 g5:8  a5:6 f#5:2 d5:8  e5:2 f#5:2 g5:2 a5:2 b5:8  c6:4 b5:4 g5:4 e5:4  "
      "a5:6 c6:2 e6:8  d6:6 b5:2 f#5:8  g5:4 a5:4 b5:4 c6:4  b5:4 d#6:4 f#6:8";
  // These are 44 bars of 1.5 s, 66 s in all, closing on B7 to lead back to Em.
  plan.sections = {
      {"Em Em C D", "", "", false, BassStyle::Gallop, ArpStyle::Up16, false, DrumStyle::Driving, true, true},
      {verse, themeA, "", false, BassStyle::Gallop, ArpStyle::Up16, false, DrumStyle::Driving, true, true},
      {"C D Em Em C D B7 B", themeB, "", false, BassStyle::OctaveEighths, ArpStyle::UpDown16, true, DrumStyle::Driving, true, false},
      {verse, themeA, "", true, BassStyle::Gallop, ArpStyle::Up16, false, DrumStyle::Driving, true, true},
      {"Am Bm C D", "", "", false, BassStyle::Held, ArpStyle::Up8, true, DrumStyle::HalfTime, true, true},
      {"G D Em C Am Bm C B7", themeC, "", true, BassStyle::Eighths, ArpStyle::Up16, true, DrumStyle::Driving, true, true},
      {"Em C D B7", "", "", false, BassStyle::Gallop, ArpStyle::UpDown16, true, DrumStyle::Driving, true, true},
  };
  return plan;
}

music::SongPlan BattleThree() {
  music::SongPlan plan;
  plan.beatsPerMinute = 172.0;
  plan.keyRoot = 2;
  BattleInstruments(plan);
  // Only the lead's own patch changes here; the counter is a separate patch and keeps the drive it
  // came with.
  plan.instruments.lead.drive = 1.0f;
  plan.instruments.bass.drive = 1.3f;
  plan.instruments.leadGain = 0.52f;
  plan.instruments.counterGain = 0.32f;
  plan.kickPunch = 1.4f;
  plan.drumGain = 0.27f;
  plan.delaySteps = 3.0;
  plan.delayFeedback = 0.4f;
  const std::string verse = "Dm Bb C A Dm Bb Gm A";
  const std::string themeA =
      "d5:2 f5:2 a5:2 d6:4 c6:2 a5:2 f5:2  bb5:4 a5:2 f5:2 d5:4 f5:4  e5:2 g5:2 c6:4 bb5:2 g5:2 e5:4  "
      "c#6:6 e6:2 a5:8  d6:2 c6:2 a5:2 f5:2 a5:2 d6:2 f6:4  f6:2 e6:2 d6:4 bb5:4 d6:4  "
      "g5:2 a5:2 bb5:2 c6:2 d6:4 bb5:4  a5:2 c#6:2 e6:4 a6:8";
  const std::string themeB =
      "g5:6 bb5:2 d6:8  f6:6 e6:2 d6:4 a5:4  bb5:3 c6:3 d6:2 f6:4 d6:4  e6:4 c6:4 g5:4 e5:4  "
      "d6:3 bb5:3 g5:2 d6:3 bb5:3 g6:2  f6:3 d6:3 a5:2 f6:3 d6:3 a6:2  g6:4 e6:4 c#6:4 a5:4  "
      "e6:2 c#6:2 a5:2 e5:2 a5:8";
  const std::string themeC =
      "a6:4 f6:2 d6:2 a5:4 d6:4  g6:4 e6:2 c6:2 g5:4 c6:4  f6:4 d6:2 bb5:2 f5:4 bb5:4  e6:4 c#6:2 a5:2 e6:4 g6:4  "
      "f6:2 e6:2 d6:2 e6:2 f6:4 a6:4  g6:2 f6:2 e6:2 f6:2 g6:4 e6:4  d6:2 c6:2 bb5:2 c6:2 d6:4 f6:4  "
      "e6:8 c#6:4 a5:4";
  // In the two sections built on sixteen-step notes, the closing "-:16" accounts for the fourth
  // bar, so the melody is as long as its four chords.
  plan.sections = {
      {"Dm Bb C A", "", "", false, BassStyle::Sixteenths, ArpStyle::UpDown16, false, DrumStyle::Blast, true, true},
      {verse, themeA, "", true, BassStyle::Sixteenths, ArpStyle::Up16, false, DrumStyle::Blast, true, true},
      {"Gm Dm Bb C Gm Dm A A7", themeB, "", true, BassStyle::OctaveEighths, ArpStyle::UpDown16, true, DrumStyle::Blast, true, true},
      {verse, themeA, "", true, BassStyle::Sixteenths, ArpStyle::Up16, true, DrumStyle::Blast, true, true},
      {"Bb C Dm Dm", "d6:16 e6:16 f6:16 -:16", "", true, BassStyle::Held, ArpStyle::Up8, true, DrumStyle::HalfTime, false, true},
      {"Bb C A A", "f6:16 g6:16 e6:16 -:16", "", true, BassStyle::Eighths, ArpStyle::Up16, true, DrumStyle::Driving, true, false},
      {"Dm C Bb A Dm C Bb A", themeC, "", true, BassStyle::Sixteenths, ArpStyle::UpDown16, true, DrumStyle::Blast, true, true},
      {"Dm Bb C A Gm Bb A A7", "", "", false, BassStyle::Sixteenths, ArpStyle::Up16, true, DrumStyle::Blast, true, true},
  };
  return plan;
}

}  // namespace songs
