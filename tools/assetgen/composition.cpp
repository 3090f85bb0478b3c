// Turns a written plan into notes: reads chord and melody lines, builds bass lines, arpeggios and
// pads from the chords, lets a counter voice follow the melody in harmony, and lays down the drum
// patterns with their fills and crashes.
#include "composition.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace music {
namespace {

// Plays each section once per repeat. The chord line is read first, because the other parts depend
// on it: melodies must span the same number of steps, the harmony voice looks up the chord under
// each lead note, and bass, arpeggio and pad walk the chords directly. Drums need just the style
// and the span. A running step count, in sixteenths from the piece's start, places every note, so
// parts written separately still line up.
constexpr int kStepsPerBar = 16;

struct Chord {
  int step;                // start, sixteenths from the piece's start
  int length;              // sixteenths
  std::vector<int> tones;  // pitch classes, root first
  int bass;                // pitch class of the bass note
};

// In C++ the remainder of a negative number is never positive, so 12 is added before the second
// remainder: -1 becomes 11.
int Mod12(int value) { return ((value % 12) + 12) % 12; }

// Reads a note letter with an optional # or b at `pos`; the pitch class, or -1.
int ReadPitchClass(const std::string& text, std::size_t& pos) {
  static constexpr std::array<int, 7> kLetters = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (pos >= text.size() || text[pos] < 'a' || text[pos] > 'g') {
    if (pos < text.size() && text[pos] >= 'A' && text[pos] <= 'G') {
      const int pc = kLetters[static_cast<std::size_t>(text[pos++] - 'A')];
      if (pos < text.size() && text[pos] == '#') return ++pos, Mod12(pc + 1);
      if (pos < text.size() && text[pos] == 'b') return ++pos, Mod12(pc - 1);
      return pc;
    }
    return -1;
  }
  // The first letter is always the note, so in "bb4" the second b is the flat: 11 - 1 = 10. `pos`
  // then stops at the 4, where the caller reads on.
  const int pc = kLetters[static_cast<std::size_t>(text[pos++] - 'a')];
  if (pos < text.size() && text[pos] == '#') return ++pos, Mod12(pc + 1);
  if (pos < text.size() && text[pos] == 'b') return ++pos, Mod12(pc - 1);
  return pc;
}

std::vector<std::string> Tokens(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> tokens;
  for (std::string token; stream >> token;) tokens.push_back(token);
  return tokens;
}

// Splits "x:n" into x and n (n = `fallback` without a colon).
std::pair<std::string, int> SplitLength(const std::string& token, int fallback) {
  const std::size_t colon = token.find(':');
  if (colon == std::string::npos) return {token, fallback};
  return {token.substr(0, colon), std::stoi(token.substr(colon + 1))};
}

// AddBass takes the third entry as the chord's fifth, so the order within a list matters.
std::vector<int> ChordIntervals(const std::string& quality) {
  if (quality.empty()) return {0, 4, 7};
  if (quality == "m") return {0, 3, 7};
  if (quality == "7") return {0, 4, 7, 10};
  if (quality == "m7") return {0, 3, 7, 10};
  if (quality == "maj7") return {0, 4, 7, 11};
  if (quality == "sus4") return {0, 5, 7};
  if (quality == "sus2") return {0, 2, 7};
  if (quality == "dim") return {0, 3, 6};
  if (quality == "5") return {0, 7};
  throw std::runtime_error("unknown chord quality '" + quality + "'");
}

// Chords follow one another without gaps: from step 32, "Am F:8 G:8" starts at 32, 48 and 56, as a
// token without a length lasts a full bar. A blank line gives an empty list, which Arrange
// rejects.
std::vector<Chord> ReadChords(const std::string& line, int start) {
  std::vector<Chord> chords;
  int step = start;
  for (const std::string& token : Tokens(line)) {
    const auto [name, length] = SplitLength(token, kStepsPerBar);
    std::size_t pos = 0;
    const int root = ReadPitchClass(name, pos);
    if (root < 0) throw std::runtime_error("bad chord '" + token + "'");
    const std::size_t slash = name.find('/', pos);
    // The quality is what lies between the root and the slash or the end: in "Am/E" the root ends
    // at 1 and the slash is at 2, leaving "m".
    const std::string quality = name.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    int bass = root;
    if (slash != std::string::npos) {
      std::size_t bassPos = slash + 1;
      bass = ReadPitchClass(name, bassPos);
      if (bass < 0) throw std::runtime_error("bad bass in chord '" + token + "'");
    }
    Chord chord{step, length, {}, bass};
    for (int interval : ChordIntervals(quality)) chord.tones.push_back(Mod12(root + interval));
    chords.push_back(chord);
    step += length;
  }
  return chords;
}

// Reads a melody line from `start`; every note's velocity leans on the beats.
std::vector<Note> ReadMelody(const std::string& line, int start, int& end) {
  std::vector<Note> notes;
  int step = start;
  int length = 4;
  bool lastWasRest = true;
  for (const std::string& token : Tokens(line)) {
    const auto [name, tokenLength] = SplitLength(token, length);
    // Rests and ties set the carried length too, so a bare note after "r:2" lasts 2 steps.
    length = tokenLength;
    if (name == "r") {
      lastWasRest = true;
    } else if (name == "-") {
      // A tie at the start of the line or after a rest has nothing to hold; it still moves the
      // step on, so it acts as a rest.
      if (!lastWasRest && !notes.empty()) notes.back().length += length;
    } else {
      std::size_t pos = 0;
      const int pc = ReadPitchClass(name, pos);
      if (pc < 0 || pos + 1 != name.size() || name[pos] < '0' || name[pos] > '9')
        throw std::runtime_error("bad note '" + token + "'");
      const int octave = name[pos] - '0';
      // Octaves begin at C: c4 is 12 * 5 + 0 = 60, e5 is 12 * 6 + 4 = 76.
      const int pitch = 12 * (octave + 1) + pc;
      const float velocity = step % 4 == 0 ? 1.0f : 0.85f;
      notes.push_back({static_cast<double>(step), static_cast<double>(length), pitch, velocity});
      lastWasRest = false;
    }
    step += length;
  }
  end = step;
  return notes;
}

// Relies on the chords being in time order: the first one that ends after `step` wins, so a note
// exactly on a boundary gets the new chord. The list must not be empty because of back(), and the
// returned reference lives only as long as the list.
const Chord& ChordAt(const std::vector<Chord>& chords, double step) {
  for (const Chord& chord : chords)
    if (step < chord.step + chord.length) return chord;
  return chords.back();
}

bool Contains(const std::vector<int>& classes, int pitch) {
  return std::find(classes.begin(), classes.end(), Mod12(pitch)) != classes.end();
}

// The note a harmony voice sings under `pitch`: a chord tone a third (or a sixth) below, or on a
// passing note the third below in the key.
int HarmonyBelow(int pitch, const Chord& chord, const std::vector<int>& scale) {
  // Thirds come first, then sixths, and a fourth last. Over Am (9, 0, 4) an e5 at 76 finds the C
  // at 72; an a4 at 69 has no chord tone a third below and drops 9 to 60.
  for (int down : {3, 4, 8, 9, 5})
    if (Contains(chord.tones, pitch - down)) return pitch - down;
  // A b4 at 71 over Am matches none of the distances above; in A minor 68 is outside the key, so
  // 67 is taken.
  for (int down : {3, 4})
    if (Contains(scale, pitch - down)) return pitch - down;
  return pitch - 3;
}

// The lowest pitch of that class at or above `low`, at most 11 higher: from 31, class 9 gives 31 +
// Mod12(-22) = 33.
int PlaceFrom(int low, int pitchClass) { return low + Mod12(pitchClass - low); }

// The position in the bar, not in the chord, chooses the notes, so a chord change in mid-bar does
// not restart the rhythm. Held is the exception and sounds once, at the chord's start. Lengths
// stop a little short of the next note within a chord, which separates repeated pitches.
void AddBass(const Section& section, const std::vector<Chord>& chords, int bassLow, std::vector<Note>& out) {
  for (const Chord& chord : chords) {
    const int root = PlaceFrom(bassLow, chord.bass);
    // For Am this is (4 - 9) mod 12 = 7, for a dim chord 6; a "5" chord has only two tones and
    // takes the plain 7.
    const int fifth = root + Mod12(chord.tones.size() > 2 ? chord.tones[2] - chord.tones[0] : 7);
    for (int s = chord.step; s < chord.step + chord.length; ++s) {
      const int inBar = s % kStepsPerBar;
      const float accent = inBar % 4 == 0 ? 1.0f : 0.8f;
      const double at = s;
      switch (section.bass) {
        case BassStyle::None: break;
        case BassStyle::Held:
          if (s == chord.step) out.push_back({at, chord.length - 0.3, root, 1.0f});
          break;
        case BassStyle::RootFifth:
          if (inBar % 4 == 0) out.push_back({at, 3.4, (inBar / 4) % 2 == 0 ? root : fifth, accent});
          break;
        case BassStyle::Eighths:
          if (inBar % 2 == 0) out.push_back({at, 1.6, root, accent});
          break;
        case BassStyle::OctaveEighths:
          if (inBar % 2 == 0) out.push_back({at, 1.5, (inBar / 2) % 2 == 0 ? root : root + 12, accent});
          break;
        case BassStyle::Gallop:
          if (inBar % 4 != 1) out.push_back({at, inBar % 4 == 0 ? 1.7 : 0.8, root, accent});
          break;
        case BassStyle::Sixteenths:
          out.push_back({at, 0.75, inBar % 4 == 2 ? root + 12 : root, inBar % 4 == 0 ? 1.0f : 0.7f});
          break;
      }
    }
  }
}

// Builds a run of pitches for each chord and reads it in a cycle. The count restarts with the
// chord, so each one opens on its lowest placed tone, while the accents follow the piece's beats.
void AddArpeggio(ArpStyle style, const std::vector<Chord>& chords, int arpLow, std::vector<Note>& out) {
  for (const Chord& chord : chords) {
    std::vector<int> tones;
    for (int pc : chord.tones) tones.push_back(PlaceFrom(arpLow, pc));
    std::sort(tones.begin(), tones.end());
    std::vector<int> run = tones;  // two octaves up, then the top root
    for (int tone : tones) run.push_back(tone + 12);
    // This is the lowest placed tone two octaves up, whether or not it is the root: Am from 60
    // gives 60 64 69 72 76 81 and then 84, a C.
    run.push_back(tones.front() + 24);
    // The way down leaves out both ends, so neither sounds twice in a row when the cycle wraps: a
    // triad's 7 notes become 12. The start index is fixed before the run grows.
    if (style == ArpStyle::UpDown16)
      for (std::size_t i = run.size() - 2; i >= 1; --i) {
        const int tone = run[i];
        run.push_back(tone);
      }
    // Positions in the run, climbing in a zigzag: Am from 60 plays 60 69 64 72 69 76 72 81. The
    // run of a "5" chord has 5 notes, so index 5 wraps to 0 through the remainder.
    static constexpr std::array<std::size_t, 8> kBroken = {0, 2, 1, 3, 2, 4, 3, 5};
    for (int s = chord.step; s < chord.step + chord.length; ++s) {
      const auto local = static_cast<std::size_t>(s - chord.step);
      const float accent = s % 4 == 0 ? 1.0f : 0.75f;
      switch (style) {
        case ArpStyle::None: break;
        case ArpStyle::Up16:
        case ArpStyle::UpDown16: out.push_back({static_cast<double>(s), 0.9, run[local % run.size()], accent}); break;
        case ArpStyle::Up8:
          if (local % 2 == 0) out.push_back({static_cast<double>(s), 1.8, run[(local / 2) % run.size()], accent});
          break;
        case ArpStyle::Broken8:
          if (local % 2 == 0)
            out.push_back({static_cast<double>(s), 1.8, run[kBroken[(local / 2) % kBroken.size()] % run.size()], accent});
          break;
      }
    }
  }
}

// Each tone is placed in the octave from `padLow` on its own, so the root need not be lowest. A
// slash bass does not change the pad.
void AddPad(const std::vector<Chord>& chords, int padLow, std::vector<Note>& out) {
  for (const Chord& chord : chords)
    for (int pc : chord.tones) out.push_back({static_cast<double>(chord.step), chord.length - 0.2, PlaceFrom(padLow, pc), 0.9f});
}

// Each string is one bar with a mark per sixteenth. AddDrums indexes it from 0 to 15 without a
// check, so it must have 16 marks, even for a silent voice.
struct DrumPattern {
  const char* kick;
  const char* snare;
  const char* hat;
  const char* openHat;
};

DrumPattern PatternOf(DrumStyle style) {
  switch (style) {
    case DrumStyle::None: break;
    case DrumStyle::Soft: return {"x.......x.......", "................", "..o...o...o...o.", "................"};
    case DrumStyle::Calm: return {"x.........x.....", "....o.......o...", "o.o.o.o.o.o.o.o.", "................"};
    case DrumStyle::Anthem: return {"x.......x.x.....", "....x.......x...", "x.x.x.x.x.x.x.x.", "................"};
    case DrumStyle::Rock: return {"x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x.", "................"};
    case DrumStyle::Driving: return {"x.....x...x.x...", "....x.......x..o", "xoxoxoxoxoxoxo.o", "..............x."};
    case DrumStyle::Blast: return {"x.x.x.x.x.x.x.x.", "....X..o....X..o", "XoxoXoxoXoxoXoxo", "................"};
    case DrumStyle::HalfTime: return {"x.........x.....", "........x.......", "x.x.x.x.x.x.x.x.", "................"};
    case DrumStyle::Dance: return {"x...x...x...x...", "....x.......x...", "x...x...x...x...", "..x...x...x...x."};
  }
  return {"................", "................", "................", "................"};
}

float Strength(char mark) {
  switch (mark) {
    case 'X': return 1.0f;
    case 'x': return 0.8f;
    case 'o': return 0.45f;
    default: return 0.0f;
  }
}

void AddDrums(const Section& section, int start, int length, std::vector<DrumHit>& out) {
  if (section.drums == DrumStyle::None) return;
  const DrumPattern pattern = PatternOf(section.drums);
  // Without a fill this is the section's end, which the loop never reaches, so the fill branch
  // stays off. With one, 64 steps from 0 fill from step 56.
  const int fillFrom = section.fill ? start + length - 8 : start + length;
  for (int s = start; s < start + length; ++s) {
    const auto inBar = static_cast<std::size_t>(s % kStepsPerBar);
    const double at = s;
    const bool crash = section.crash && s == start;
    // During a fill the pattern's kick survives only at the start and middle of a bar. A crash
    // brings a full kick whether or not the pattern has one there.
    if (float v = Strength(pattern.kick[inBar]); v > 0.0f && (s < fillFrom || inBar % 8 == 0))
      out.push_back({at, Drum::Kick, crash ? 1.0f : v});
    else if (crash)
      out.push_back({at, Drum::Kick, 1.0f});
    if (crash) out.push_back({at, Drum::Crash, 0.9f});
    // The fill replaces the pattern's snare and hats, hence the continue. Its roll rises from 0.55
    // to 0.55 + 0.11 * 3 = 0.88.
    if (s >= fillFrom) {
      const int into = s - fillFrom;  // 0..7: two high toms, two low toms, a rising snare roll
      if (into < 2) out.push_back({at, Drum::HighTom, 0.8f});
      else if (into < 4) out.push_back({at, Drum::LowTom, 0.85f});
      else out.push_back({at, Drum::Snare, 0.55f + 0.11f * static_cast<float>(into - 4)});
      continue;
    }
    if (float v = Strength(pattern.snare[inBar]); v > 0.0f) out.push_back({at, Drum::Snare, v});
    if (float v = Strength(pattern.hat[inBar]); v > 0.0f && !crash) out.push_back({at, Drum::ClosedHat, v});
    if (float v = Strength(pattern.openHat[inBar]); v > 0.0f) out.push_back({at, Drum::OpenHat, v});
  }
}

std::vector<int> ScaleOf(int keyRoot, bool minor) {
  static constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};
  static constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
  std::vector<int> scale;
  for (int interval : minor ? kMinor : kMajor) scale.push_back(Mod12(keyRoot + interval));
  return scale;
}

int LengthOf(const std::vector<Chord>& chords) {
  int length = 0;
  for (const Chord& chord : chords) length += chord.length;
  return length;
}

}  // namespace

Arrangement Arrange(const SongPlan& plan) {
  const Instrumentation& kit = plan.instruments;
  Arrangement arrangement;
  arrangement.beatsPerMinute = plan.beatsPerMinute;
  arrangement.drumGain = plan.drumGain;
  arrangement.kickPunch = plan.kickPunch;
  arrangement.delaySteps = plan.delaySteps;
  arrangement.delayFeedback = plan.delayFeedback;
  arrangement.delayLevel = plan.delayLevel;
  Track lead{kit.lead, {}, kit.leadGain, 0.0f, 0.0f, 0.25f};
  Track counter{kit.counter, {}, kit.counterGain, -0.2f, 0.0f, 0.2f};
  Track bass{kit.bass, {}, kit.bassGain, 0.0f, 0.0f, 0.0f};
  Track arp{kit.arp, {}, kit.arpGain, 0.15f, 0.35f, 0.35f};
  Track pad{kit.pad, {}, kit.padGain, 0.0f, 0.45f, 0.12f};
  const std::vector<int> scale = ScaleOf(plan.keyRoot, plan.minor);

  int step = 0;
  int sectionNumber = 0;
  for (const Section& section : plan.sections) {
    ++sectionNumber;
    // The lines are parsed anew for each repeat because notes carry absolute steps. A count of 0
    // or less leaves the section out.
    for (int repeat = 0; repeat < section.repeats; ++repeat) {
      const std::vector<Chord> chords = ReadChords(section.chords, step);
      if (chords.empty()) throw std::runtime_error("section " + std::to_string(sectionNumber) + " has no chords");
      const int length = LengthOf(chords);
      for (const std::string* line : {&section.lead, &section.counter}) {
        if (line->empty()) continue;
        int end = 0;
        std::vector<Note> notes = ReadMelody(*line, step, end);
        // Rests count too, so four full-bar chords need exactly 64 steps of melody. A longer line
        // would run into the next section, since `step` advances by the chords' length.
        if (end != step + length)
          throw std::runtime_error("section " + std::to_string(sectionNumber) + ": a melody of " +
                                   std::to_string(end - step) + " steps over " + std::to_string(length));
        std::vector<Note>& target = line == &section.lead ? lead.notes : counter.notes;
        target.insert(target.end(), notes.begin(), notes.end());
        // The harmony steps in only when no counter is written, so the two never overlap in the
        // counter track within a section.
        if (line == &section.lead && section.harmony && section.counter.empty())
          for (const Note& note : notes)
            counter.notes.push_back({note.step, note.length, HarmonyBelow(note.pitch, ChordAt(chords, note.step), scale),
                                     note.velocity});
      }
      AddBass(section, chords, kit.bassLow, bass.notes);
      AddArpeggio(section.arp, chords, kit.arpLow, arp.notes);
      if (section.pad) AddPad(chords, kit.padLow, pad.notes);
      // A copy, so the flags can be narrowed for this repeat while the plan stays as it is: the
      // fill goes to the last repeat and the crash to the first.
      Section drums = section;
      drums.fill = section.fill && repeat == section.repeats - 1;
      drums.crash = section.crash && repeat == 0;
      AddDrums(drums, step, length, arrangement.drums);
      step += length;
    }
  }
  arrangement.steps = step;
  // Tracks without notes are dropped and the rest keep this order. Their contents can be moved out
  // because the locals are not used again.
  for (Track* track : {&pad, &bass, &arp, &counter, &lead})
    if (!track->notes.empty()) arrangement.tracks.push_back(std::move(*track));
  return arrangement;
}

}  // namespace music
