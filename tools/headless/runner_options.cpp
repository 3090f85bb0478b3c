// Parsing of the headless runner's command line and pad script, and the monkey's random pads.
#include "runner_options.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <sstream>

#include "platform/platform.h"

namespace {

// Turns command-line words and pad script text into checked values, and draws the monkey's pads.
// Both parsers read numbers through one strict helper and stop at the first bad item, filling the
// caller's error string and returning nullopt, so a caller gets a complete result or a message. A
// parsed script is a list of frame ranges that the per-frame queries scan afresh, so frames can be
// asked about in any order and repeatedly. The monkey instead moves its state on with each call.
template <typename T>
bool ParseNumber(const std::string& text, T& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that doesn't fit, so the end check is what refuses
  // "12x"; ec catches overflow. An unsigned T also refuses "-1".
  return ec == std::errc() && end == text.data() + text.size();
}

// The pad bits of one key word, or -1 for an unknown word. Escape, pause, replays (R), controls (K)
// and the menu keys enter (Return) and back (a controller's B) are no pad bits; they are noted in
// the line.
int KeyBits(const std::string& word, PadScriptLine& line) {
  if (word == "up") return kPadUp;
  if (word == "down") return kPadDown;
  if (word == "left") return kPadLeft;
  if (word == "right") return kPadRight;
  if (word == "z") return kPadButton1;
  if (word == "x") return kPadButton2;
  if (word == "c") return kPadButton3;
  if (word == "esc") {
    line.escape = true;
    return 0;
  }
  if (word == "pause") {
    line.pause = true;
    return 0;
  }
  if (word == "replays") {
    line.replays = true;
    return 0;
  }
  if (word == "controls") {
    line.controls = true;
    return 0;
  }
  if (word == "enter" || word == "back") {
    // Combined with |= so that "enter back" on one line holds both keys.
    line.menuKeys |= word == "enter" ? kMenuConfirm : kMenuBack;
    return 0;
  }
  if (word == "practice") {
    line.practice = true;
    return 0;
  }
  int raw = 0;
  // Raw bits are decimal only: "0x10" stops at the x and is refused. The lower bound keeps -1 free
  // to mean an unknown word, while 0 is a valid entry that presses nothing.
  if (ParseNumber(word, raw) && raw >= 0 && raw <= 0xFFFF) return raw;
  return -1;
}

}  // namespace

std::optional<PadScript> PadScript::Parse(std::istream& in, std::string& error) {
  PadScript script;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // The comment goes before the words are split, so a line holding only a comment counts as
    // blank. Such lines are skipped but still advance number, which keeps error messages in step
    // with the script's own lines.
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string range;
    if (!(words >> range)) continue;
    PadScriptLine entry;
    const auto dash = range.find('-');
    // "10-20" gives 10 to 20 and "10" gives 10 to 10. "5-", "-5" and "1-2-3" fail in ParseNumber,
    // and "20-10" fails the order check below. The range must be one word: in "10 - 20" the dash
    // would be read as a key.
    const bool rangeOk =
        dash == std::string::npos
            ? ParseNumber(range, entry.from)
            : ParseNumber(range.substr(0, dash), entry.from) &&
                  ParseNumber(range.substr(dash + 1), entry.to);
    if (dash == std::string::npos) entry.to = entry.from;
    if (!rangeOk || entry.to < entry.from) {
      error = "line " + std::to_string(number) + ": bad frame range '" + range + "'";
      return std::nullopt;
    }
    for (std::string word; words >> word;) {
      const int bits = KeyBits(word, entry);
      if (bits < 0) {
        error = "line " + std::to_string(number) + ": unknown key '" + word + "'";
        return std::nullopt;
      }
      entry.pad |= bits;
    }
    script.lines_.push_back(entry);
  }
  return script;
}

// With lines "0-9 up" and "5 z", frame 5 yields both bits and frame 6 only up. A frame outside
// every range yields 0.
int PadScript::PadAt(uint32_t frame) const {
  int pad = 0;
  for (const auto& line : lines_) {
    if (frame >= line.from && frame <= line.to) pad |= line.pad;
  }
  return pad;
}

bool PadScript::EscapeAt(uint32_t frame) const {
  for (const auto& line : lines_) {
    if (line.escape && frame >= line.from && frame <= line.to) return true;
  }
  return false;
}

// Looks at the whole script, not one frame, so the answer stays the same throughout a run and
// every state line has the same fields.
bool PadScript::UsesPause() const {
  return std::any_of(lines_.begin(), lines_.end(), [](const PadScriptLine& l) { return l.pause; });
}

bool PadScript::ReplaysAt(uint32_t frame) const {
  for (const auto& line : lines_) {
    if (line.replays && frame >= line.from && frame <= line.to) return true;
  }
  return false;
}

bool PadScript::ControlsAt(uint32_t frame) const {
  for (const auto& line : lines_) {
    if (line.controls && frame >= line.from && frame <= line.to) return true;
  }
  return false;
}

bool PadScript::PracticeAt(uint32_t frame) const {
  for (const auto& line : lines_) {
    if (line.practice && frame >= line.from && frame <= line.to) return true;
  }
  return false;
}

int PadScript::MenuKeysAt(uint32_t frame) const {
  int keys = 0;
  for (const auto& line : lines_) {
    if (frame >= line.from && frame <= line.to) keys |= line.menuKeys;
  }
  return keys;
}

bool PadScript::UsesPractice() const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [](const PadScriptLine& l) { return l.practice; });
}

// PausePressedAt compares this with the frame before, so ranges that touch, such as 5-6 and 7-9,
// make one press at frame 5.
bool PadScript::PauseAt(uint32_t frame) const {
  for (const auto& line : lines_) {
    if (line.pause && frame >= line.from && frame <= line.to) return true;
  }
  return false;
}

std::optional<RunnerOptions> ParseRunnerOptions(const std::vector<std::string>& args,
                                                std::string& error) {
  RunnerOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    // Advances i past the value, so the loop resumes at the next option. name stays bound to the
    // option itself and still names it in errors. The next argument is taken whatever it looks
    // like, even another option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // The type of out sets the accepted range, as ParseNumber is instantiated for it.
    auto number = [&](auto& out) {
      std::string text;
      if (!value(text)) return false;
      if (!ParseNumber(text, out)) {
        error = name + ": bad number '" + text + "'";
        return false;
      }
      return true;
    };
    std::string text;
    if (name == "--version") {
      options.version = true;
    } else if (name == "--frames") {
      uint64_t frames = 0;
      if (!number(frames)) return std::nullopt;
      options.frames = frames;
    } else if (name == "--seed") {
      if (!number(options.seed)) return std::nullopt;
    } else if (name == "--hz") {
      if (!number(options.hz)) return std::nullopt;
      if (options.hz < 1 || options.hz > 1000) {
        error = "--hz must be 1 to 1000";
        return std::nullopt;
      }
    } else if (name == "--input") {
      if (!value(text)) return std::nullopt;
      options.inputPath = text;
    } else if (name == "--state-every") {
      if (!number(options.stateEvery)) return std::nullopt;
    } else if (name == "--shot") {
      if (!value(text)) return std::nullopt;
      // Splits at the first colon, so "120:a:b.png" is frame 120 and path "a:b.png".
      const auto colon = text.find(':');
      uint32_t frame = 0;
      if (colon == std::string::npos || colon + 1 == text.size() ||
          !ParseNumber(text.substr(0, colon), frame)) {
        error = "--shot needs FRAME:PATH";
        return std::nullopt;
      }
      // Repeated shots of one frame add up; a repeated single-value option replaces the earlier
      // value.
      options.shots[frame].push_back(text.substr(colon + 1));
    } else if (name == "--sound-log") {
      if (!value(text)) return std::nullopt;
      options.soundLogPath = text;
    } else if (name == "--monkey") {
      uint32_t seed = 0;
      if (!number(seed)) return std::nullopt;
      options.monkeySeed = seed;
    } else if (name == "--god") {
      options.god = true;
    } else if (name == "--level") {
      int level = 0;
      if (!number(level)) return std::nullopt;
      // The runner narrows the level to int16_t, and this bound keeps it within that type.
      if (level < 1 || level > 30000) {
        error = "--level must be 1 to 30000";
        return std::nullopt;
      }
      options.level = level;
    } else if (name == "--practice") {
      int level = 0;
      if (!number(level)) return std::nullopt;
      if (level < 1 || level > 30000) {
        error = "--practice must be a level from 1 to 30000";
        return std::nullopt;
      }
      options.practiceLevel = level;
    } else if (name == "--take-over") {
      uint32_t frame = 0;
      if (!number(frame)) return std::nullopt;
      options.takeOverFrame = frame;
    } else if (name == "--record") {
      if (!value(text)) return std::nullopt;
      options.recordPath = text;
    } else if (name == "--replay") {
      if (!value(text)) return std::nullopt;
      options.replayPath = text;
    } else if (name == "--verdict") {
      if (!value(text)) return std::nullopt;
      options.verdictPath = text;
    } else {
      error = "unknown option '" + name + "'";
      return std::nullopt;
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (options.takeOverFrame && !options.replayPath) {
    error = "--take-over needs --replay";
    return std::nullopt;
  }
  return options;
}

uint32_t Monkey::NextRandom() {
  // xorshift64*: small, fast and the same on every machine.
  state_ ^= state_ >> 12;
  // These shifts would keep a zero state at zero forever; the constructor's + 1 starts seed 0 at
  // 1.
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  // The product is only the output and isn't stored back; its upper 32 bits are returned.
  return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
}

// Each new hold uses two draws when resting and three otherwise, so an added or reordered draw
// changes the pads every seed produces.
int Monkey::Next() {
  if (heldFrames_ == 0) {
    // The menus act on one key pressed alone after a frame without input, so the monkey rests a
    // quarter of the time and presses a single key another quarter; the rest are any combination.
    const uint32_t choice = NextRandom() % 4;
    if (choice == 0) {
      pad_ = 0;
    } else if (choice == 1) {
      // Shifts of 0 to 6 pick one of the same seven bits that the 0x7F mask below covers.
      pad_ = 1 << (NextRandom() % 7);
    } else {
      pad_ = static_cast<int>(NextRandom() & 0x7F);
    }
    heldFrames_ = 1 + static_cast<int>(NextRandom() % 30);
  }
  // Counts the current call as well: a hold of 1 drops to 0 here, and the next call draws anew.
  --heldFrames_;
  return pad_;
}
