// Hints that name keys: today's keys draw the generator's picture call for call; a button swap or
// zandrelle.ini's bindings draw the same words with the keys that act, from the hint fonts, in the
// picture's place.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frame/key_hints.h"
#include "platform/platform.h"
#include "platform/recording/recording.h"
#include "records/save_file.h"

namespace {

class KeyHintsTest : public testing::Test {
 protected:
  platform::RecordingSession session;
  void SetUp() override {
    actionButton1 = 16;
    actionButton2 = 32;
    actionButton3 = 64;
    CutHintFonts(session.MakeImage(sheet::kHintSheetWidth, sheet::kHintSheetHeight));
  }
  void TearDown() override {
    actionButton1 = 16;
    actionButton2 = 32;
    actionButton3 = 64;
  }
  // The left edges where a line of `text` puts its glyphs' cells (spaces draw none), starting at
  // pen position `left`, in the font.
  static std::vector<double> CellLefts(const std::string& text, int left,
                                       const sheet::HintFontSheet& font) {
    std::vector<double> lefts;
    int pen = left;
    for (char c : text) {
      const int advance = font.advance[static_cast<size_t>(c - sheet::kHintFirstChar)];
      if (c != ' ') lefts.push_back(pen - font.pad);
      pen += advance;
    }
    return lefts;
  }
  static int Width(const std::string& text, const sheet::HintFontSheet& font) {
    int width = 0;
    for (char c : text) width += font.advance[static_cast<size_t>(c - sheet::kHintFirstChar)];
    return width;
  }
};

constexpr int kPicture = 4242;

TEST_F(KeyHintsTest, TodaysKeysDrawThePictureCallForCall) {
  // Today's keys, and an ini that binds more keys to the same actions or other keys behind the
  // first ones, name the same keys.
  session.keyNames = {{kPadUp, "Up"}, {kPadButton1, "z"}};
  for (const char* words : {sheet::hint::kPrompt, sheet::hint::kTitleHelp,
                            sheet::hint::kBackToTitle, sheet::hint::kNameEntryHelp}) {
    session.Clear();
    DrawKeyHint(kPicture, 0, 456, words, kTitleHelpPlace);
    ASSERT_EQ(session.calls.size(), 1u) << words;
    EXPECT_EQ(session.calls[0].op, "DrawImage");
    EXPECT_EQ(session.calls[0].handle, kPicture);
    EXPECT_EQ(session.calls[0].args, (std::vector<double>{0, 456, 1}));
  }
}

// The picture stands exactly while the words it shows read the same with the keys that act: a key
// the words do not name changes nothing, any key or a controller they name brings the fonts.
TEST_F(KeyHintsTest, ThePictureStandsWhileItsWordsReadTheSame) {
  struct Case {
    std::map<int, std::string> keyNames;
    bool controllerLast;
    const char* words;
    bool picture;
  };
  const std::vector<Case> cases = {
      {{}, false, sheet::hint::kTitleHelp, true},
      {{{kPadButton1, "z"}, {kPadLeft, "left"}}, false, sheet::hint::kTitleHelp, true},
      {{}, true, sheet::hint::kPrompt, false},
      {{{kPauseKeyBinding, "Q"}}, false, sheet::hint::kBackToTitle, true},
      {{{kPauseKeyBinding, "Q"}}, false, sheet::hint::kResume, false},
      {{{kPadUp, "W"}}, false, sheet::hint::kPrompt, true},
      {{{kPadUp, "W"}}, false, sheet::hint::kTitleHelp, false},
      {{{kPadButton3, "V"}}, false, sheet::hint::kNameEntryHelp, true},
      {{{kPadButton1, "ZZ"}}, false, sheet::hint::kPrompt, false},
      {{{kPadButton2, "Ä"}}, false, sheet::hint::kBackToTitle, true},  // no name the fonts write
  };
  for (const Case& c : cases) {
    session.keyNames = c.keyNames;
    session.controllerLast = c.controllerLast;
    session.Clear();
    DrawKeyHint(kPicture, 0, 456, c.words, kTitleHelpPlace);
    ASSERT_FALSE(session.calls.empty()) << c.words;
    EXPECT_EQ(session.calls.size() == 1 && session.calls[0].handle == kPicture, c.picture)
        << c.words;
  }
  session.controllerLast = false;
  // Words that name every key: any one key moved brings the fonts.
  const char* every = "{1}{2}{3}{P}{MOVE}{UD}{LR}{LEAVE}{R}{K}{DEL}{L}{TAKE}";
  for (const int binding : {kPadUp, kPadDown, kPadLeft, kPadRight, kPadButton1, kPadButton2,
                            kPadButton3, kPauseKeyBinding}) {
    session.keyNames = {{binding, "Q"}};
    session.Clear();
    DrawKeyHint(kPicture, 0, 456, every, kTitleHelpPlace);
    ASSERT_FALSE(session.calls.empty()) << binding;
    EXPECT_NE(session.calls[0].handle, kPicture) << binding;
  }
}

// Placeholders anywhere in the words, and braces that hold none, read as written.
TEST(HintWords, PlaceholdersAnywhereAndOtherBraces) {
  sheet::hint::KeyNames names;
  names.button1 = "Q";
  names.deleting = "BACKSPACE";
  const std::pair<const char*, std::string> cases[] = {
      {"", ""},
      {"{1}", "Q"},
      {"{1}{DEL}", "QBACKSPACE"},
      {"PUSH {1}", "PUSH Q"},
      {"{ {1} }", "{ Q }"},
      {"{{1}}", "{Q}"},
      {"{X}: {DEL", "{X}: {DEL"},
      {"A{", "A{"},
  };
  for (const auto& [words, expected] : cases) {
    EXPECT_EQ(sheet::hint::Expand(words, names), expected) << words;
  }
}

TEST_F(KeyHintsTest, TheWordsNameTheKeysThatAct) {
  struct Case {
    int16_t button1, button2;
    std::map<int, std::string> keyNames;  // zandrelle.ini's first keys
    const char* words;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {16,
       32,
       {},
       sheet::hint::kTitleHelp,
       "ARROWS: MOVE     Z: SELECT     R: REPLAYS     K: CONTROLS     ESC: QUIT"},
      // The configuration screen's swap: the second button now confirms, the first goes back.
      {32,
       16,
       {},
       sheet::hint::kTitleHelp,
       "ARROWS: MOVE     X: SELECT     R: REPLAYS     K: CONTROLS     ESC: QUIT"},
      {32, 16, {}, sheet::hint::kPrompt, "PUSH X KEY"},
      {32, 16, {}, sheet::hint::kBackToTitle, "Z: BACK TO TITLE"},
      {64, 16, {}, sheet::hint::kNameEntryHelp, "ARROWS: CHOOSE   C: ENTER   Z: DELETE"},
      {16, 32, {}, sheet::hint::kReplaysDeleteHelp,
       "UP/DOWN: CHOOSE   LEFT/RIGHT: PAGE   Z: WATCH   DEL: DELETE   X: BACK"},
      // zandrelle.ini: key_button1 = Space, key_pause = Pause, W/A/S/D leading the directions.
      {16, 32, {{kPadButton1, "Space"}}, sheet::hint::kPrompt, "PUSH SPACE KEY"},
      {16, 32, {{kPauseKeyBinding, "Pause"}}, sheet::hint::kResume, "PAUSE: RESUME"},
      {32,
       16,
       {{kPadButton2, "Left Shift"}},
       sheet::hint::kTitleHelp,
       "ARROWS: MOVE     LEFT SHIFT: SELECT     R: REPLAYS     K: CONTROLS     ESC: QUIT"},
      {16,
       32,
       {{kPadUp, "W"}, {kPadLeft, "A"}, {kPadDown, "S"}, {kPadRight, "D"}},
       sheet::hint::kNameEntryHelp,
       "W/A/S/D: CHOOSE   Z: ENTER   X: DELETE"},
      // A key the fonts cannot write (or none bound) leaves today's words.
      {16, 32, {{kPadButton1, "{"}}, sheet::hint::kPrompt, "PUSH Z KEY"},
      {16, 32, {{kPadButton2, ""}}, sheet::hint::kBackToTitle, "X: BACK TO TITLE"},
  };
  for (const Case& c : cases) {
    actionButton1 = c.button1;
    actionButton2 = c.button2;
    session.keyNames = c.keyNames;
    EXPECT_EQ(ActingHint(c.words), c.expected) << c.words;
  }
}

// After a controller's button the hints name the controller's buttons (SDL's names; the d-pad by
// its directions), the button assignment followed as for keys.
TEST_F(KeyHintsTest, AControllerUsedLastNamesItsButtons) {
  session.controllerLast = true;
  struct Case {
    int16_t button1, button2;
    const char* words;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {16, 32, sheet::hint::kTitleHelp,
       "D-PAD: MOVE     A: SELECT     BACK: REPLAYS     Y: CONTROLS     ESC: QUIT"},
      {32, 16, sheet::hint::kPrompt, "PUSH B KEY"},
      {16, 32, sheet::hint::kResume, "START: RESUME"},
      {16, 32, sheet::hint::kNameEntryHelp, "D-PAD: CHOOSE   A: ENTER   B: DELETE"},
      {16, 32, sheet::hint::kReplaysDeleteHelp,
       "UP/DOWN: CHOOSE   LEFT/RIGHT: PAGE   A: WATCH   Y: DELETE   B: BACK"},
  };
  for (const Case& c : cases) {
    actionButton1 = c.button1;
    actionButton2 = c.button2;
    EXPECT_EQ(ActingHint(c.words), c.expected) << c.words;
  }
  // The next key press names the keys again.
  session.controllerLast = false;
  EXPECT_EQ(ActingHint(sheet::hint::kResume), "P: RESUME");
}

TEST_F(KeyHintsTest, OtherKeysDrawTheWordsInThePicturesPlace) {
  actionButton1 = 32;
  actionButton2 = 16;
  struct Case {
    const char* words;
    HintPlace place;
    int pictureX, pictureY;
    std::string text;
    int left;  // pen position of the first character
  };
  const sheet::HintFontSheet& bar = sheet::kHintBarFont;
  const sheet::HintFontSheet& gold = sheet::kHintPromptFont;
  const std::string help =
      "ARROWS: MOVE     X: SELECT     R: REPLAYS     K: CONTROLS     ESC: QUIT";
  const std::string back = "Z: BACK TO TITLE";
  const std::vector<Case> cases = {
      {sheet::hint::kTitleHelp, kTitleHelpPlace, 0, 456, help, 8 + (624 - Width(help, bar)) / 2},
      {sheet::hint::kBackToTitle, kBackToTitlePlace, 0, 456, back, 8 + 624 - 1 - Width(back, bar)},
      {sheet::hint::kPrompt, kPromptPlace, 224, 335, "PUSH X KEY",
       224 + (192 - Width("PUSH X KEY", gold)) / 2},
  };
  for (const Case& c : cases) {
    SetBlend(BlendMode::kAlpha, 200);  // the prompt blinks: the glyphs keep the blend
    session.Clear();
    DrawKeyHint(kPicture, c.pictureX, c.pictureY, c.words, c.place);
    SetBlend(BlendMode::kNone, 0);
    session.calls.pop_back();
    std::vector<double> lefts;
    size_t first = 0;
    if (c.place.band) {
      // The help bar's empty band where the picture would have been, then the words over it.
      ASSERT_FALSE(session.calls.empty());
      EXPECT_EQ(session.calls[0].args, (std::vector<double>{0, 456, 1}));
      first = 1;
    }
    for (size_t i = first; i < session.calls.size(); ++i) {
      const auto& call = session.calls[i];
      ASSERT_EQ(call.op, "DrawImage");
      EXPECT_NE(call.handle, kPicture);
      EXPECT_EQ(call.args[1], c.place.y);
      EXPECT_EQ(call.blendParam, 200);
      lefts.push_back(call.args[0]);
    }
    // Every glyph whole, then every fill over them, at the same places.
    const auto font = c.place.font == HintFont::kBar ? bar : gold;
    std::vector<double> expected = CellLefts(c.text, c.left, font);
    const auto once = expected;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(lefts, expected) << c.text;
  }
}

}  // namespace
