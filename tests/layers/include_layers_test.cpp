// The game's layers, lowest first, and the check that every #include between the folders of src/
// goes down (or stays within its layer): an include that goes up a layer, and with it any circle
// between folders, fails here. A layer is a folder, or the part of a folder named by its files.
//
//   frame-main   frame/main.cpp                      the entry point: creates the game
//   shell        shell/                              the game object, its screens and play
//   menus        records/ (the screens)              ranking, name entry, configuration, numbers
//   player       player/                             the ship, its weapons, the head-up display
//   effects      effects/                            explosions and items
//   enemies      enemies/                            the mover model, the enemies, collisions
//   frame        frame/                              start-up, main loop, scenes, sound bank
//   records      records/save_file, file_writer      save.dat and the live settings
//   platform     platform/                           everything outside the game
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

struct Layer {
  const char* name;
  int rank;  // higher may include lower
};

// The layer of a file under src/, by folder and, where a folder holds two layers, by file name.
Layer LayerOf(const std::string& path) {
  const auto folder = path.substr(0, path.find('/'));
  const auto file = path.substr(path.find('/') + 1);
  auto stem = [&](std::string_view name) { return file.rfind(name, 0) == 0; };
  if (folder == "platform") return {"platform", 0};
  if (folder == "records" && (stem("save_file") || stem("file_writer"))) return {"records", 1};
  if (folder == "frame" && file == "main.cpp") return {"frame-main", 8};
  if (folder == "frame") return {"frame", 2};
  if (folder == "enemies") return {"enemies", 3};
  if (folder == "effects") return {"effects", 4};
  if (folder == "player") return {"player", 5};
  if (folder == "records") return {"menus", 6};
  if (folder == "shell") return {"shell", 7};
  return {"unknown", -1};
}

// Includes that go up today and are still to be turned into small interfaces: the screens and the
// head-up display and collision pass written as operations of the game object. Nothing may join
// this list; an entry that no longer goes up must leave it.
const std::set<std::string> kKnownUpward = {
    "enemies/boss_step.cpp -> effects/effect_manager.h",
    "enemies/collisions.cpp -> effects/effect_manager.h",
    "enemies/collisions.cpp -> shell/shoot_game.h",
    "enemies/enemy_manager.cpp -> effects/effect_manager.h",
    "player/hud.cpp -> shell/shoot_game.h",
    "records/config_screen.cpp -> shell/shoot_game.h",
    "records/game_save.cpp -> shell/shoot_game.h",
    "records/menu_input.h -> shell/shoot_game.h",
    "records/name_entry.cpp -> shell/shoot_game.h",
    "records/numbers.cpp -> shell/shoot_game.h",
    "records/ranking_screen.cpp -> shell/shoot_game.h",
};

TEST(IncludeLayers, EveryIncludeGoesDownOrStaysInItsLayer) {
  const fs::path src = fs::path(ZANDRELLE_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+/[A-Za-z0-9_.]+)")re");
  std::set<std::string> upward;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string from = fs::relative(entry.path(), src).generic_string();
    const Layer fromLayer = LayerOf(from);
    ASSERT_GE(fromLayer.rank, 0) << from << " lies in no layer";
    ++files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[1];
      const Layer toLayer = LayerOf(to);
      ASSERT_GE(toLayer.rank, 0) << from << " includes " << to << ", which lies in no layer";
      if (toLayer.rank > fromLayer.rank) upward.insert(from + " -> " + to);
    }
  }
  EXPECT_GT(files, 50);
  for (const auto& edge : upward) {
    EXPECT_TRUE(kKnownUpward.count(edge) == 1) << "goes up a layer: " << edge;
  }
  for (const auto& edge : kKnownUpward) {
    EXPECT_TRUE(upward.count(edge) == 1) << "no longer goes up, take it off the list: " << edge;
  }
}

}  // namespace
