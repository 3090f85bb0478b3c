// Hints that name the keys that act: the generator's picture for today's keys, the hint fonts for
// any other.
#include "frame/key_hints.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "platform/platform.h"
#include "records/save_file.h"

namespace {

constexpr int kLayers = 2;  // each glyph whole, then its fill alone
constexpr int kGlyphs = 64;

struct Fonts {
  std::array<std::array<int32_t, kLayers * kGlyphs>, 3> glyphs{};
  int32_t band = -1;
  bool cut = false;
};
Fonts fonts;

const sheet::HintFontSheet& FontSheet(HintFont font) {
  switch (font) {
    case HintFont::kBar: return sheet::kHintBarFont;
    case HintFont::kLabel: return sheet::kHintLabelFont;
    case HintFont::kPrompt: break;
  }
  return sheet::kHintPromptFont;
}

// A key's name as the fonts write it: in capitals; nothing for a name with a sign they lack.
std::optional<std::string> Written(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string out;
  for (const char c : name) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper < sheet::kHintFirstChar || upper >= sheet::kHintFirstChar + kGlyphs) {
      return std::nullopt;
    }
    out += upper;
  }
  return out;
}

// The keys a hint may name, in one order: spelt out by ActingKeyNames, compared with today's by
// TodaysKeysAct.
namespace hint_key {
enum : size_t { kButton1, kButton2, kButton3, kPause, kUp, kLeft, kDown, kRight, kLeave, kTakeOver,
                kCount };
}  // namespace hint_key

std::array<int, hint_key::kCount> HintBindings() {
  return {actionButton1, actionButton2, actionButton3, kPauseKeyBinding, kPadUp,
          kPadLeft,      kPadDown,      kPadRight,     kPadButton2,      kPadButton1};
}

// The name of each of those keys among today's keys, as the fonts write it.
const std::array<std::string_view, hint_key::kCount>& TodaysNames() {
  static const sheet::hint::KeyNames today;
  static const std::array<std::string_view, hint_key::kCount> names = {
      today.button1, today.button2, today.button3, today.pause, "UP",
      "LEFT",        "DOWN",        "RIGHT",       today.leave, today.takeOver};
  return names;
}

}  // namespace

void CutHintFonts(int32_t sheetImage) {
  if (sheetImage == -1) return;
  for (const HintFont font : {HintFont::kBar, HintFont::kLabel, HintFont::kPrompt}) {
    const sheet::HintFontSheet& f = FontSheet(font);
    auto& glyphs = fonts.glyphs[static_cast<size_t>(font)];
    for (int layer = 0; layer < kLayers; ++layer) {
      for (int i = 0; i < kGlyphs; ++i) {
        const SheetRect r = f.Glyph(layer, i);
        glyphs[layer * kGlyphs + i] = CutSubImage(r.x, r.y, r.width, r.height, sheetImage);
      }
    }
  }
  const SheetRect& band = sheet::kHintBarBand;
  fonts.band = CutSubImage(band.x, band.y, band.width, band.height, sheetImage);
  fonts.cut = true;
}

std::optional<std::string> ActingName(int binding) {
  if (!ControllerUsedLast()) return Written(BoundKeyName(binding));
  // The d-pad's buttons by their direction.
  std::string button = BoundButtonName(binding);
  if (button.starts_with("DP")) button = button.substr(2);
  return Written(button);
}

std::optional<sheet::hint::KeyNames> ActingKeyNames() {
  const auto bindings = HintBindings();
  std::array<std::string, hint_key::kCount> acting;
  for (size_t i = 0; i < hint_key::kCount; ++i) {
    auto name = ActingName(bindings[i]);
    if (!name) return std::nullopt;
    acting[i] = std::move(*name);
  }
  const std::string& up = acting[hint_key::kUp];
  const std::string& left = acting[hint_key::kLeft];
  const std::string& down = acting[hint_key::kDown];
  const std::string& right = acting[hint_key::kRight];
  sheet::hint::KeyNames names;
  names.button1 = acting[hint_key::kButton1];
  names.button2 = acting[hint_key::kButton2];
  names.button3 = acting[hint_key::kButton3];
  names.pause = acting[hint_key::kPause];
  names.leave = acting[hint_key::kLeave];
  names.takeOver = acting[hint_key::kTakeOver];
  const bool pad = ControllerUsedLast();
  if (up != "UP" || left != "LEFT" || down != "DOWN" || right != "RIGHT") {
    names.move = up + "/" + left + "/" + down + "/" + right;
  } else if (pad) {
    names.move = "D-PAD";
  }
  if (pad) {
    names.replays = "BACK";
    names.controls = "Y";
    names.deleting = "Y";
    names.practice = "X";
  }
  if (up != "UP" || down != "DOWN") names.upDown = up + "/" + down;
  if (left != "LEFT" || right != "RIGHT") names.leftRight = left + "/" + right;
  return names;
}

std::string ActingHint(const char* words) {
  const auto names = ActingKeyNames();
  return sheet::hint::Expand(words, names ? *names : sheet::hint::KeyNames{});
}

namespace {

// Whether the keys that act are today's, which the generator's pictures name: the usual case,
// asked every frame a hint shows, so answered from the bound names without writing any out.
bool TodaysKeysAct() {
  if (ControllerUsedLast()) return false;
  const auto bindings = HintBindings();
  const auto& today = TodaysNames();
  for (size_t i = 0; i < hint_key::kCount; ++i) {
    const std::string bound = BoundKeyName(bindings[i]);
    if (!std::ranges::equal(bound, today[i], [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) == b;
        })) {
      return false;
    }
  }
  return true;
}

}  // namespace

void DrawKeyHint(int32_t picture, int x, int y, const char* words, const HintPlace& place) {
  if (!fonts.cut || TodaysKeysAct()) {
    DrawImage(x, y, picture, 1);
    return;
  }
  const std::string text = ActingHint(words);
  if (text == sheet::hint::Expand(words, {})) {
    DrawImage(x, y, picture, 1);
    return;
  }
  DrawHintText(text, x, y, place);
}

bool HintFontsCut() { return fonts.cut; }

void DrawHintText(const std::string& words, int x, int y, const HintPlace& place) {
  if (!fonts.cut) return;
  std::string text;
  for (const char c : words) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper >= sheet::kHintFirstChar && upper < sheet::kHintFirstChar + kGlyphs) text += upper;
  }
  const sheet::HintFontSheet& f = FontSheet(place.font);
  const auto& glyphs = fonts.glyphs[static_cast<size_t>(place.font)];
  int width = 0;
  for (const char c : text) width += f.advance[static_cast<size_t>(c - sheet::kHintFirstChar)];
  int left = place.x + place.margin;
  if (place.align == HintAlign::kCenter) left = place.x + (place.width - width) / 2;
  if (place.align == HintAlign::kRight) left = place.x + place.width - place.margin - width;
  if (place.band) DrawImage(x, y, fonts.band, 1);
  // Every glyph whole first, then every fill, so no outline covers a neighbour's fill.
  for (int layer = 0; layer < kLayers; ++layer) {
    int pen = left;
    for (const char c : text) {
      const auto index = static_cast<size_t>(c - sheet::kHintFirstChar);
      if (c != ' ') DrawImage(pen - f.pad, place.y, glyphs[layer * kGlyphs + index], 1);
      pen += f.advance[index];
    }
  }
}

char HintGlyphCharacter(int32_t handle) {
  if (!fonts.cut || handle == -1) return 0;
  for (const auto& font : fonts.glyphs) {
    for (int i = 0; i < kGlyphs; ++i) {
      if (font[static_cast<size_t>(i)] == handle) return static_cast<char>(sheet::kHintFirstChar + i);
    }
  }
  return 0;
}
