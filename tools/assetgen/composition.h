// How a piece is written down: sections of bars with a chord per bar, a melody in a short text
// form, and the styles of bass, arpeggio, pad and drums that accompany it. Arrange turns the plan
// into the notes and drum hits of the sequencer.
//
// Melodies: tokens separated by spaces, each a note, a rest or a tie with a length in sixteenths:
// "e5:4" (E in octave 5 for a quarter; C4 is middle C), "c#6:2", "bb4:6", "r:4" (rest), "-:2"
// (holds the previous note longer). A token without ":n" keeps the previous length.
// Chords: one token per bar, or "Am:8" for a part of a bar; qualities "" "m" "7" "m7" "maj7"
// "sus4" "sus2" "dim" "5", and "/E" for another bass note.
#pragma once

#include <string>
#include <vector>

#include "sequencer.h"

namespace music {

enum class BassStyle { None, Held, RootFifth, Eighths, OctaveEighths, Gallop, Sixteenths };
enum class ArpStyle { None, Up16, UpDown16, Up8, Broken8 };
enum class DrumStyle { None, Soft, Calm, Anthem, Rock, Driving, Blast, HalfTime, Dance };

struct Section {
  std::string chords;
  std::string lead;             // "" = the lead rests
  std::string counter;          // a second melody ("" = none; see harmony)
  bool harmony = false;         // with no counter: the counter voice follows the lead a third or so below
  BassStyle bass = BassStyle::Eighths;
  ArpStyle arp = ArpStyle::None;
  bool pad = false;
  DrumStyle drums = DrumStyle::None;
  bool fill = false;            // a drum fill in the last bar
  bool crash = false;           // a crash cymbal on the first beat
  int repeats = 1;              // the whole section played this many times
};

struct Instrumentation {
  Patch lead, counter, bass, arp, pad;
  float leadGain = 0.5f, counterGain = 0.3f, bassGain = 0.5f, arpGain = 0.2f, padGain = 0.2f;
  int arpLow = 60;   // MIDI note at or below which the arpeggio starts
  int padLow = 55;   // the pad's chords are voiced from here up one octave
  int bassLow = 31;  // the bass's roots lie within one octave from here
};

struct SongPlan {
  double beatsPerMinute = 120.0;
  int keyRoot = 9;      // pitch class of the key's tonic (0 = C)
  bool minor = true;
  std::vector<Section> sections;
  Instrumentation instruments;
  float drumGain = 0.6f;
  float kickPunch = 1.0f;
  double delaySteps = 3.0;
  float delayFeedback = 0.35f;
  float delayLevel = 0.3f;
};

// Notes and hits of the whole plan; throws std::runtime_error when a melody or chord line does not
// fit its section (a slip in the writing).
Arrangement Arrange(const SongPlan& plan);

}  // namespace music
