// zandrelle.ini: defaults without a file, the player's settings and bindings read, and everything
// unusable (garbage, unknown names, a key bound twice, a 10 MB line) reported once per line with
// its default used while the rest still counts; rewriting keeps the player's lines.
#include "platform/files/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/as_player.h"
#include "support/temp_dir.h"

namespace {

using platform::Action;
using platform::ParseSettings;
using platform::Settings;

// Key codes as SDL would give them, for the names the tests use.
int32_t Lookup(std::string_view name) {
  static const std::map<std::string, int32_t> codes = {
      {"up", 1001},       {"down", 1002},       {"left", 1003},     {"right", 1004},
      {"keypad 8", 1008}, {"keypad 2", 1012},   {"keypad 4", 1014}, {"keypad 6", 1016},
      {"pause", 1020},    {"left shift", 1030}, {"space", ' '},     {"w", 'w'},
      {"a", 'a'},         {"s", 's'},           {"d", 'd'},         {"z", 'z'},
      {"x", 'x'},         {"c", 'c'},           {"p", 'p'},         {"#", '#'}};
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  const auto found = codes.find(lower);
  return found == codes.end() ? 0 : found->second;
}

const std::vector<int32_t>& Keys(const Settings& settings, Action action) {
  return settings.keys[static_cast<size_t>(action)];
}

Settings Parse(const std::string& text, std::vector<std::string>& problems) {
  return ParseSettings(text, Lookup, problems);
}

TEST(SettingsFile, NoFileGivesTodaysKeysPlusWasd) {
  std::vector<std::string> problems;
  const Settings settings = Parse("", problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(Keys(settings, Action::kUp), (std::vector<int32_t>{1001, 1008, 'w'}));
  EXPECT_EQ(Keys(settings, Action::kLeft), (std::vector<int32_t>{1003, 1014, 'a'}));
  EXPECT_EQ(Keys(settings, Action::kButton1), (std::vector<int32_t>{'z'}));
  EXPECT_EQ(Keys(settings, Action::kPause), (std::vector<int32_t>{'p', 1020}));
  EXPECT_EQ(settings.scaling, platform::Scaling::kSharp);
  EXPECT_TRUE(settings.pauseOnFocusLoss);
  EXPECT_EQ(settings.window, platform::WindowSize{});
}

TEST(SettingsFile, RebindingAndSettingsAreRead) {
  std::vector<std::string> problems;
  const Settings settings = Parse(
      "# Z moved to Space, WASD removed\n"
      "key_button1 = Space\n"
      "  KEY_UP=Up,Keypad 8\r\n"
      "key_down = Down, Keypad 2\n"
      "key_left = Left , Keypad 4\n"
      "key_right = Right, Keypad 6, Right\n"
      "key_pause = #\n"
      "scaling = fit\n"
      "pause_on_focus_loss = no\n"
      "input_latency = Standard\n"
      "window_size = 1280x960\n"
      "small_window_size = 960 x 720\n",
      problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(Keys(settings, Action::kButton1), (std::vector<int32_t>{' '}));
  EXPECT_EQ(Keys(settings, Action::kUp), (std::vector<int32_t>{1001, 1008}));
  EXPECT_EQ(Keys(settings, Action::kRight), (std::vector<int32_t>{1004, 1016}));
  EXPECT_EQ(Keys(settings, Action::kPause), (std::vector<int32_t>{'#'}));
  EXPECT_EQ(settings.scaling, platform::Scaling::kFit);
  EXPECT_FALSE(settings.pauseOnFocusLoss);
  EXPECT_EQ(settings.inputLatency, platform::InputLatency::kStandard);
  EXPECT_EQ(settings.window, (platform::WindowSize{1280, 960}));
  EXPECT_EQ(settings.smallWindow, (platform::WindowSize{960, 720}));
  // A default key the file gives to another action leaves that action's defaults.
  const Settings moved = Parse("key_button2 = W\n", problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(Keys(moved, Action::kButton2), (std::vector<int32_t>{'w'}));
  EXPECT_EQ(Keys(moved, Action::kUp), (std::vector<int32_t>{1001, 1008}));
}

TEST(SettingsFile, WhatCannotBeUsedIsReportedOnceAndItsDefaultUsed) {
  struct Case {
    std::string line;
    std::string reportNames;  // a word the report must carry
    Action action;            // the action whose keys must be the defaults afterwards
  };
  const Case cases[] = {
      {"garbage without an equals sign", "no `key = value`", Action::kUp},
      {"volume = 3", "unknown setting", Action::kUp},
      {"scaling = blurry", "bad value", Action::kUp},
      {"window_size = 10x10", "bad value", Action::kUp},
      {"window_size = 1280", "bad value", Action::kUp},
      {"pause_on_focus_loss = maybe", "bad value", Action::kUp},
      {"input_latency = none", "bad value", Action::kUp},
      {"key_up = Up, Nope", "unknown key name 'Nope'", Action::kUp},
      {"key_up =", "empty key name", Action::kUp},
      {"key_up = Up,,W", "empty key name", Action::kUp},
      {"key_down = Z", "bound to another action", Action::kDown},  // Z: button 1 below
      {std::string(10 << 20, 'k'), "longer than", Action::kUp},
      {std::string("\0\xff\x01=\x02", 5), "unknown setting", Action::kUp},
  };
  std::vector<std::string> plain;
  const Settings defaults = Parse("", plain);
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    // The bad line sits between two good ones, which still count.
    const Settings settings =
        Parse("key_button1 = Z, Space\n" + c.line + "\nscaling = fit\n", problems);
    const std::string shown = c.line.substr(0, 30);
    ASSERT_EQ(problems.size(), 1u) << shown;
    EXPECT_NE(problems[0].find("line 2: "), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find(c.reportNames), std::string::npos) << problems[0];
    EXPECT_LT(problems[0].size(), 200u) << "the report quotes only the start of the line";
    EXPECT_EQ(Keys(settings, c.action), Keys(defaults, c.action)) << shown;
    EXPECT_EQ(Keys(settings, Action::kButton1), (std::vector<int32_t>{'z', ' '})) << shown;
    EXPECT_EQ(settings.scaling, platform::Scaling::kFit) << shown;
    EXPECT_EQ(settings.inputLatency, platform::InputLatency::kLow) << shown;
  }
}

// A lookup that reads names as SDL's does: as a C string (cut at its first NUL), and a name that
// begins with a byte past ASCII as the key of that character.
int32_t CStringLookup(std::string_view name) {
  const std::string text(name);
  const char* c = text.c_str();
  if (static_cast<unsigned char>(c[0]) >= 0x80) return static_cast<unsigned char>(c[0]);
  return Lookup(c);
}

// Key names that are not UTF-8 or hold a control character reach no key: a lookup would read a
// name cut at its NUL ("Down") or the first byte of a broken one.
TEST(SettingsFile, KeyNamesThatAreNoTextAreRefused) {
  const std::string names[] = {std::string("Down\0X", 6), "\xc3", "\xff\xfe", "\xc0\x80",
                               "\xed\xa0\x80", "Do\x01wn"};
  std::vector<std::string> plain;
  const Settings defaults = ParseSettings("", CStringLookup, plain);
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    std::vector<std::string> problems;
    const Settings settings =
        ParseSettings("key_up = " + name + "\n", CStringLookup, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("unknown key name"), std::string::npos) << problems[0];
    EXPECT_EQ(Keys(settings, Action::kUp), Keys(defaults, Action::kUp));
    EXPECT_EQ(Keys(settings, Action::kDown), Keys(defaults, Action::kDown));
  }
}

TEST(SettingsFile, NoKeyEverServesTwoActions) {
  std::vector<std::string> problems;
  const Settings settings =
      Parse("key_up = Z\nkey_down = Z, S\nkey_button1 = Up\nkey_pause = Space\n", problems);
  EXPECT_EQ(problems.size(), 1u) << "key_down gives way to key_up, which came first";
  std::map<int32_t, int> uses;
  for (const auto& keys : settings.keys) {
    for (int32_t code : keys) ++uses[code];
  }
  for (const auto& [code, count] : uses) EXPECT_EQ(count, 1) << code;
  EXPECT_EQ(Keys(settings, Action::kUp), (std::vector<int32_t>{'z'}));
  EXPECT_EQ(Keys(settings, Action::kButton1), (std::vector<int32_t>{1001}));
  EXPECT_EQ(Keys(settings, Action::kDown), (std::vector<int32_t>{1002, 1012, 's'}));
}

TEST(SettingsFile, RewritingKeepsThePlayersLinesAndChangesOnlyTheValue) {
  const std::string text =
      "# my keys\nkey_button1 = Space\nwindow_size = 800x600\nnonsense\nwindow_size = 1x1\n";
  EXPECT_EQ(
      platform::UpdateSettingsText(text, {{"window_size", "1280x960"}}),
      "# my keys\nkey_button1 = Space\nwindow_size = 1280x960\nnonsense\nwindow_size = 1280x960\n");
  EXPECT_EQ(platform::UpdateSettingsText("scaling = fit", {{"small_window_size", "960x720"}}),
            "scaling = fit\nsmall_window_size = 960x720\n");
  // A new file is the commented default file with the value: it reads back without a problem.
  const std::string fresh = platform::UpdateSettingsText("", {{"window_size", "1000x700"}});
  std::vector<std::string> problems;
  const Settings settings = Parse(fresh, problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(settings.window, (platform::WindowSize{1000, 700}));
  std::vector<std::string> none;
  EXPECT_EQ(settings.keys, Parse("", none).keys);
}

// The commented default file says every default value: read back it gives the settings of no
// file, and it names each setting a player may write.
TEST(SettingsFile, TheDefaultFileHoldsTheDefaults) {
  const std::string fresh = platform::UpdateSettingsText("", {});
  std::vector<std::string> problems;
  const Settings read = Parse(fresh, problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  const Settings none = platform::DefaultSettings(Lookup);
  EXPECT_EQ(read.scaling, none.scaling);
  EXPECT_EQ(read.pauseOnFocusLoss, none.pauseOnFocusLoss);
  EXPECT_EQ(read.inputLatency, none.inputLatency);
  EXPECT_EQ(read.window, none.window);
  EXPECT_EQ(read.smallWindow, none.smallWindow);
  EXPECT_EQ(read.keys, none.keys);
  for (const char* line : {"scaling = sharp\n", "pause_on_focus_loss = yes\n",
                           "input_latency = low\n", "# window_size: ", "# small_window_size: ",
                           "key_up = Up, Keypad 8, W\n", "key_pause = P, Pause\n"}) {
    EXPECT_NE(fresh.find(line), std::string::npos) << line << "\n" << fresh;
  }
}

TEST(SettingsFile, WrittenWholeThroughATemporaryFile) {
  TempDir dir("settings-file");
  std::vector<std::string> problems;
  EXPECT_FALSE(platform::ReadSettingsFile("zandrelle.ini", problems));
  EXPECT_TRUE(problems.empty()) << "a missing file is no problem";
  ASSERT_TRUE(platform::WriteSettingsFile("zandrelle.ini", "scaling = fit\n", true));
  ASSERT_TRUE(platform::WriteSettingsFile("zandrelle.ini", "scaling = sharp\n", true));
  EXPECT_EQ(platform::ReadSettingsFile("zandrelle.ini", problems), "scaling = sharp\n");
  EXPECT_FALSE(std::filesystem::exists("zandrelle.ini.tmp"));
  EXPECT_FALSE(platform::WriteSettingsFile("no-such-folder/zandrelle.ini", "x", true));
}

// A junk file (a binary, a log pointed at by mistake) costs little: its problems are listed up to
// a limit and the rest counted, and no more than the limit of the file is read.
TEST(SettingsFile, AJunkFileCostsLittleAndItsProblemsAreCapped) {
  std::string junk;
  for (int i = 0; i < 200000; ++i) junk += "junk line " + std::to_string(i) + "\n";
  std::vector<std::string> problems;
  const Settings settings = Parse(junk + "scaling = fit\n", problems);
  EXPECT_EQ(settings.scaling, platform::Scaling::kFit) << "the good line still counts";
  ASSERT_EQ(problems.size(), platform::kMaxSettingsProblems + 1);
  EXPECT_NE(problems.front().find("line 1: "), std::string::npos) << problems.front();
  EXPECT_EQ(problems.back(),
            std::to_string(200000 - platform::kMaxSettingsProblems) + " more problems not listed");
}

// A file the game did not read whole is never rewritten: what it did not see would be lost. The
// unreadable case runs as an ordinary user (nobody under root).
TEST(SettingsFile, AFileNotReadWholeIsNeverRewritten) {
  const struct {
    const char* name;
    size_t size;  // of the player's file
    mode_t mode;
    const char* problem;
  } cases[] = {
      {"over the size read", platform::kMaxSettingsFile + 100, 0644, "the rest ignored"},
      {"owned by another user, unreadable", 100, 0200, "cannot be read"},
      {"whole", 100, 0644, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("settings-not-whole");
    ::chmod(".", 0777);
    const std::string before = "# mine\n" + std::string(c.size - 8, '#') + "\n";
    std::ofstream("zandrelle.ini", std::ios::binary) << before;
    ASSERT_TRUE(GiveToPlayer("zandrelle.ini"));
    ::chmod("zandrelle.ini", c.mode);
    const auto result = InChildCapturingErrors([&] {
      if (!DropToNobody()) return 10;
      std::vector<std::string> problems;
      bool whole = true;
      const auto text = platform::ReadSettingsFile("zandrelle.ini", problems, &whole);
      if (text && text->size() > platform::kMaxSettingsFile) return 11;
      if ((c.problem == nullptr) != problems.empty() || (c.problem == nullptr) != whole) return 12;
      if (c.problem != nullptr && problems[0].find(c.problem) == std::string::npos) return 13;
      const std::string updated =
          platform::UpdateSettingsText(text.value_or(""), {{"window_size", "800x600"}});
      return platform::WriteSettingsFile("zandrelle.ini", updated, whole).Kept() ? 0 : 1;
    });
    ::chmod("zandrelle.ini", 0644);
    std::ifstream in("zandrelle.ini", std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (c.problem != nullptr) {
      EXPECT_EQ(result.status, 1) << "0 rewritten, 10 no drop of rights, 11 read past the limit, "
                                     "12 not reported, 13 the wrong report";
      EXPECT_TRUE(after == before) << "the player's file was rewritten";
      EXPECT_EQ(Lines(result.errors), 1u) << result.errors;
      EXPECT_NE(result.errors.find("zandrelle.ini"), std::string::npos) << result.errors;
    } else {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(after, before + "window_size = 800x600\n");
    }
  }
}

// The controller's buttons and the options the controls screen shows: read, refused when unknown
// or taken twice, and written back as the lines that changed.
TEST(SettingsFile, ControllerButtonsAndTheControlsScreensOptions) {
  std::vector<std::string> problems;
  Settings s = Parse(
      "scaling = sharp_fit\nreduce_flashing = yes\npad_button1 = Y\npad_pause = back\n"
      "pad_button2 = y\npad_button3 = turbo\n",
      problems);
  EXPECT_EQ(s.scaling, platform::Scaling::kSharpFit);
  EXPECT_TRUE(s.reduceFlashing);
  EXPECT_EQ(s.buttons[size_t(Action::kButton1)], platform::ButtonFromName("y"));
  EXPECT_EQ(s.buttons[size_t(Action::kPause)], platform::ButtonFromName("back"));
  // y taken twice: the later line's action gets its default b; an unknown name its default x.
  EXPECT_EQ(s.buttons[size_t(Action::kButton2)], platform::ButtonFromName("b"));
  EXPECT_EQ(s.buttons[size_t(Action::kButton3)], platform::ButtonFromName("x"));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("line 6"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("line 5"), std::string::npos) << problems[1];
  EXPECT_EQ(s.buttons[size_t(Action::kUp)], platform::ButtonFromName("dpup"));
}

TEST(SettingsFile, ABindingSwapsWithTheActionThatHadIt) {
  Settings s = platform::DefaultSettings(Lookup);
  // A new key: the laser's Z goes, nothing is swapped.
  EXPECT_FALSE(platform::BindKey(s, Action::kButton1, ' '));
  EXPECT_EQ(Keys(s, Action::kButton1), (std::vector<int32_t>{' '}));
  // The ripple's X for the laser: the ripple gets the laser's Space.
  EXPECT_EQ(platform::BindKey(s, Action::kButton1, 'x'), Action::kButton2);
  EXPECT_EQ(Keys(s, Action::kButton1), (std::vector<int32_t>{'x'}));
  EXPECT_EQ(Keys(s, Action::kButton2), (std::vector<int32_t>{' '}));
  // W, up's third key, for down: down's first key (Down) takes its place; the rest stay.
  EXPECT_EQ(platform::BindKey(s, Action::kDown, 'w'), Action::kUp);
  EXPECT_EQ(Keys(s, Action::kDown), (std::vector<int32_t>{'w', 1012, 's'}));
  EXPECT_EQ(Keys(s, Action::kUp), (std::vector<int32_t>{1001, 1008, 1002}));
  // Buttons swap the same way.
  const int a = platform::ButtonFromName("a"), start = platform::ButtonFromName("start");
  EXPECT_EQ(platform::BindButton(s, Action::kPause, a), Action::kButton1);
  EXPECT_EQ(s.buttons[size_t(Action::kButton1)], start);

  // Written back, the file reads as the same bindings.
  const auto name = [](int32_t key) {
    for (const char* n : {"up", "down", "left", "right", "keypad 8", "keypad 2", "keypad 4",
                          "keypad 6", "pause", "space", "w", "a", "s", "d", "z", "x", "c", "p"}) {
      if (Lookup(n) == key) return std::string(n);
    }
    return std::string("?");
  };
  std::vector<std::string> problems;
  const Settings again =
      Parse(platform::UpdateSettingsText("# mine\n", platform::ControlLines(s, name)), problems);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(again.keys, s.keys);
  EXPECT_EQ(again.buttons, s.buttons);
}

}  // namespace
