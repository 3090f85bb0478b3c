// Every picture that names a key, on the screens: with today's keys the generator's picture is
// drawn call for call; after a button swap, a binding in zandrelle.ini or on the controls screen
// the same words are drawn from the hint fonts with the keys that act (the bar over a watched
// replay, the pause over it, the configuration screen's button lines; the replays list's bar,
// which names its delete key, always); when a controller was used last, with its buttons.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/key_hints.h"
#include "frame/version.h"
#include "platform/backend.h"
#include "platform/media/image_store.h"
#include "platform/render/picture.h"
#include "replays/replay_file.h"
#include "shell_fixture.h"

namespace {

// A hint sheet whose every pixel is its own place (y << 10 | x, opaque), so a glyph drawn tells
// which it is. Other pictures are white stand-ins.
int MakeTellingHintSheet() {
  std::vector<uint32_t> pixels(size_t(sheet::kHintSheetWidth) * sheet::kHintSheetHeight);
  for (int y = 0; y < sheet::kHintSheetHeight; ++y) {
    for (int x = 0; x < sheet::kHintSheetWidth; ++x) {
      pixels[size_t(y) * sheet::kHintSheetWidth + size_t(x)] = 0xFF000000u | uint32_t(y << 10 | x);
    }
  }
  return platform::SharedImages().Create(sheet::kHintSheetWidth, sheet::kHintSheetHeight, pixels);
}

// The characters the hint fonts drew (each glyph's whole layer once; spaces draw nothing), and the
// font they came from; empty when no glyph was drawn.
struct HintWords {
  std::string text;
  const sheet::HintFontSheet* font = nullptr;
};
HintWords WordsDrawn(const std::vector<platform::RecordedCall>& calls) {
  HintWords words;
  const sheet::HintFontSheet* fonts[] = {&sheet::kHintBarFont, &sheet::kHintLabelFont,
                                         &sheet::kHintPromptFont};
  for (const auto& call : calls) {
    if (call.op != "DrawImage") continue;
    const platform::ImageView* view = platform::SharedImages().Get(call.handle);
    if (view == nullptr || view->Empty()) continue;
    const uint32_t place = view->At(0, 0);
    if ((place >> 24) != 0xFF || (place & 0xFF000000u) == 0) continue;
    const int x = int(place & 1023), y = int((place & 0xFFFFFF) >> 10);
    for (const auto* font : fonts) {
      const int row = (y - font->top) / font->cellHeight;
      if (y < font->top || row >= 8 || view->height != font->cellHeight ||
          x % font->cellWidth != 0 || (y - font->top) % font->cellHeight != 0) {
        continue;
      }
      if (row >= 4) break;  // the fill layer: drawn again over the whole glyphs
      words.text += char(sheet::kHintFirstChar + row * 16 + x / font->cellWidth);
      words.font = font;
    }
  }
  return words;
}

std::string WithoutSpaces(std::string s) {
  std::erase(s, ' ');
  return s;
}

class ScreenHintsTest : public ShellTest {
 protected:
  int hintSheet = -1;
  void SetUp() override {
    ShellTest::SetUp();
    hintSheet = MakeTellingHintSheet();
    CutHintFonts(hintSheet);
  }
  void TearDown() override {
    session.keyNames.clear();
    session.controllerLast = false;
    ResetBindings();
    actionButton1 = kPadButton1;
    actionButton2 = kPadButton2;
    ShellTest::TearDown();
  }
  // Watches a golden replay as from the list, a frame in, as this version's own.
  void Watch() {
    std::string error;
    auto replay =
        ReadReplayFile(ZANDRELLE_SOURCE_DIR "/tests/replays/level1-60hz-name-entry.zrp", error);
    ASSERT_TRUE(replay) << error;
    replay->gameVersion = kGameVersion;  // no line naming another version among the hints
    game.PlayReplay(std::move(*replay), true);
    ASSERT_TRUE(game.replays.StartPlaying(game));
    game.replays.fromList = true;
  }

  // What each hint drew: the picture (its handle and place) or the words.
  struct Drawn {
    std::optional<std::pair<double, double>> picture;  // where the picture went, if drawn
    HintWords words;
  };
  Drawn Hint(const std::vector<platform::RecordedCall>& calls, int picture) {
    Drawn d;
    for (const auto& call : calls) {
      if (call.op == "DrawImage" && call.handle == picture) {
        d.picture = std::make_pair(call.args[0], call.args[1]);
      }
    }
    d.words = WordsDrawn(calls);
    return d;
  }
};

TEST_F(ScreenHintsTest, EachScreenNamesTheKeysThatAct) {
  // Each field: the words drawn from the fonts (empty: the picture alone).
  struct Case {
    const char* what;
    int16_t button1, button2;
    std::map<int, std::string> keyNames;  // zandrelle.ini's first keys
    std::string replaysList, watchBar;
    std::string watchPause;  // the pause over a watched replay: its font lines, top to bottom
    std::string config;      // the way back, then the buttons' names
    bool controllerLast = false;
    // A binding made on the controls screen: the control and the key's name.
    std::optional<std::pair<Control, std::string>> bound;
  };
  const std::vector<Case> cases = {
      {"today's keys",
       16,
       32,
       {},
       "UP/DOWN: CHOOSE   LEFT/RIGHT: PAGE   Z: WATCH   DEL: DELETE   X: BACK",
       "",
       "X: BACK TO LIST",
       ""},
      {"the configuration screen's swap",
       32,
       16,
       {},
       "UP/DOWN: CHOOSE   LEFT/RIGHT: PAGE   X: WATCH   DEL: DELETE   Z: BACK",
       "",
       "X: BACK TO LIST",
       "Z: BACK TO TITLE"},
      {"key_button2 = Left Shift, key_pause = Return",
       16,
       32,
       {{kPadButton2, "Left Shift"}, {kPauseKeyBinding, "Return"}},
       "UP/DOWN: CHOOSE   LEFT/RIGHT: PAGE   Z: WATCH   DEL: DELETE   LEFT SHIFT: BACK",
       "TAB: 4X   RETURN: PAUSE   LEFT/RIGHT: 10 S BACK/ON   LEFT SHIFT: LIST   ESC: QUIT",
       "RETURN: RESUME LEFT SHIFT: BACK TO LIST",
       "LEFT SHIFT: BACK TO TITLE LEFT SHIFT"},
      {"W/A/S/D leading, Space firing",
       16,
       32,
       {{kPadUp, "W"}, {kPadDown, "S"}, {kPadLeft, "A"}, {kPadRight, "D"}, {kPadButton1, "Space"}},
       "W/S: CHOOSE   A/D: PAGE   SPACE: WATCH   DEL: DELETE   X: BACK",
       "TAB: 4X   P: PAUSE   A/D: 10 S BACK/ON   X: LIST   ESC: QUIT",
       "X: BACK TO LIST",
       "SPACE"},
      {"the ripple bound to Left Ctrl on the controls screen",
       16,
       32,
       {},
       "UP/DOWN: CHOOSE   LEFT/RIGHT: PAGE   Z: WATCH   DEL: DELETE   LEFT CTRL: BACK",
       "TAB: 4X   P: PAUSE   LEFT/RIGHT: 10 S BACK/ON   LEFT CTRL: LIST   ESC: QUIT",
       "LEFT CTRL: BACK TO LIST",
       "LEFT CTRL: BACK TO TITLE LEFT CTRL",
       false,
       std::make_pair(Control::kButton2, std::string("Left Ctrl"))},
      // A controller pressed last: its buttons, as SDL names them, the d-pad by direction.
      {"a controller used last",
       16,
       32,
       {},
       "UP/DOWN: CHOOSE   LEFT/RIGHT: PAGE   A: WATCH   Y: DELETE   B: BACK",
       "TAB: 4X   START: PAUSE   LEFT/RIGHT: 10 S BACK/ON   B: LIST   ESC: QUIT",
       "START: RESUME B: BACK TO LIST",
       "B: BACK TO TITLE A B X",
       true},
      {"a controller used last, after the swap",
       32,
       16,
       {},
       "UP/DOWN: CHOOSE   LEFT/RIGHT: PAGE   B: WATCH   Y: DELETE   A: BACK",
       "TAB: 4X   START: PAUSE   LEFT/RIGHT: 10 S BACK/ON   B: LIST   ESC: QUIT",
       "START: RESUME B: BACK TO LIST",
       "A: BACK TO TITLE B A X",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actionButton1 = c.button1;
    actionButton2 = c.button2;
    session.keyNames = c.keyNames;
    session.controllerLast = c.controllerLast;
    ResetBindings();
    if (c.bound) {
      Bind(c.bound->first, {CapturedInput::Kind::kKey, 0, c.bound->second});
    }

    Enter(Scene::kReplays);
    const Drawn list = Hint(Frame(0), game.replayScreen.helpImage);
    // The list's bar names the delete key, which the picture lacks: always the fonts.
    EXPECT_EQ(list.words.text, WithoutSpaces(c.replaysList));
    EXPECT_FALSE(list.picture);
    EXPECT_EQ(list.words.font, &sheet::kHintBarFont);

    Watch();
    session.Clear();
    game.DrawReplayMarks();
    const Drawn bar = Hint(session.calls, game.replayScreen.watchKeys[0]);
    EXPECT_EQ(bar.words.text, WithoutSpaces(c.watchBar));
    if (c.watchBar.empty()) {
      EXPECT_EQ(bar.picture, std::make_pair(128.0, 456.0));
    } else {
      EXPECT_FALSE(bar.picture);
    }
    // The pause over a watched replay names the way back in the give-up line's place, in the
    // prompt's gold font.
    session.Clear();
    game.DrawPauseScreen();
    const Drawn pause = Hint(session.calls, game.pauseLines[1]);
    EXPECT_FALSE(pause.picture);
    EXPECT_EQ(pause.words.text, WithoutSpaces(c.watchPause));
    EXPECT_EQ(pause.words.font, &sheet::kHintPromptFont);
    game.replays.EndOfRun(game);
    game.replays.playing.reset();
    game.replays.watching = false;

    // The configuration screen's lines: the glyph of Z, X or C while that key acts on the button.
    Enter(Scene::kConfig);
    EXPECT_EQ(WordsDrawn(Frame(0)).text, WithoutSpaces(c.config));
  }
}

// With a score board in zandrelle.ini the replays list's help line names the key that sends too,
// always from the fonts (there is no picture of that line), and follows the buttons like the rest.
TEST_F(ScreenHintsTest, WithAScoreBoardTheReplaysListNamesTheSendKey) {
  struct Case {
    const char* what;
    int16_t button1, button2, button3;
    std::map<int, std::string> keyNames;
    bool controllerLast;
    std::string help;
  };
  const Case cases[] = {
      {"today's keys", 16, 32, 64, {}, false,
       "UP/DOWN: CHOOSE LEFT/RIGHT: PAGE Z: WATCH C: SEND DEL: DELETE X: BACK"},
      {"the first and third buttons swapped", 64, 32, 16, {}, false,
       "UP/DOWN: CHOOSE LEFT/RIGHT: PAGE C: WATCH Z: SEND DEL: DELETE X: BACK"},
      {"key_button3 = V", 16, 32, 64, {{kPadButton3, "V"}}, false,
       "UP/DOWN: CHOOSE LEFT/RIGHT: PAGE Z: WATCH V: SEND DEL: DELETE X: BACK"},
      {"a controller used last", 16, 32, 64, {}, true,
       "UP/DOWN: CHOOSE LEFT/RIGHT: PAGE A: WATCH X: SEND Y: DELETE B: BACK"},
  };
  session.boardUrl = "http://127.0.0.1:9";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    actionButton1 = c.button1;
    actionButton2 = c.button2;
    actionButton3 = c.button3;
    session.keyNames = c.keyNames;
    session.controllerLast = c.controllerLast;
    ResetBindings();
    Enter(Scene::kReplays);
    const Drawn list = Hint(Frame(0), game.replayScreen.helpImage);
    EXPECT_FALSE(list.picture);
    EXPECT_EQ(list.words.text, WithoutSpaces(c.help));
    EXPECT_EQ(list.words.font, &sheet::kHintBarFont);
  }
  actionButton3 = kPadButton3;
  session.boardUrl.clear();
}

// Over a replay another version recorded, a line in the hint fonts names that version beside the
// REPLAY badge, below the head-up display; nothing is put in the debug text, which is drawn over
// the score in the top-left corner. This version's own replay shows no such line.
TEST_F(ScreenHintsTest, AReplayOfAnotherVersionNamesItBesideTheBadge) {
  for (const std::string version : {std::string("0.9.0"), std::string(kGameVersion)}) {
    SCOPED_TRACE(version);
    std::string error;
    auto replay =
        ReadReplayFile(ZANDRELLE_SOURCE_DIR "/tests/replays/level1-60hz-name-entry.zrp", error);
    ASSERT_TRUE(replay) << error;
    replay->gameVersion = version;
    session.Clear();
    game.PlayReplay(std::move(*replay), true);
    ASSERT_TRUE(game.replays.StartPlaying(game));
    game.replays.fromList = true;
    for (const auto& call : session.calls) EXPECT_NE(call.op, "DebugPrint") << call.text;

    session.Clear();
    game.DrawReplayMarks();
    const bool other = version != kGameVersion;
    const std::string expected =
        other ? WithoutSpaces(std::string("RECORDED BY VERSION 0.9.0 (THIS IS ") + kGameVersion + ")")
              : "";
    EXPECT_EQ(WordsDrawn(session.calls).text, expected);
    // Its glyphs lie in the band above the progress bar, right of the badge.
    int glyphs = 0;
    for (const auto& call : session.calls) {
      if (call.op != "DrawImage" || call.args.at(1) != 414.0) continue;
      glyphs += 1;
      EXPECT_GE(call.args.at(0), 116.0);
      EXPECT_LT(call.args.at(0), 640.0);
    }
    EXPECT_EQ(glyphs > 0, other);
    game.replays.EndOfRun(game);
    game.replays.playing.reset();
    game.replays.watching = false;
  }
}

}  // namespace
