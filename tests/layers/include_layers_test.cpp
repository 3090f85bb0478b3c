// The game's layers and the check that every #include between files of src/ goes down a layer or
// stays within its own: an include that goes up, and with it any circle between layers, fails
// here. The layers are those the build makes (CMakeLists.txt, zandrelle_layer), read from the
// table it writes, lowest first:
//
//   main       frame/main.cpp                      the entry point: creates the game
//   shell      shell/                              the game object, logo, title, play, game end
//   menus      records/ (the screens)              ranking, name entry, configuration
//   rules      enemies/collisions                  the field of play and the collision pass
//   player     player/                             the ship, its weapons, the head-up display
//   enemies    enemies/ (enemy_*, boss_*)          the enemies and the boss
//   effects    effects/                            explosions and items
//   movers     enemies/mover, lock_entry           the mover model
//   frame      frame/                              start-up, main loop, scenes, sound bank
//   records    records/ (the files)                save.dat, replays, settings, numbers
//   platform   platform/                           everything outside the game
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct LayerTable {
  std::map<std::string, int> rankOfFile;  // path under src/ -> rank, 0 the lowest layer
  std::vector<std::string> names;         // by rank
};

LayerTable ReadLayerTable() {
  LayerTable table;
  std::ifstream in(fs::path(ZANDRELLE_BINARY_DIR) / "layers.txt");
  std::string layer, file;
  while (in >> layer >> file) {
    if (table.names.empty() || table.names.back() != layer) table.names.push_back(layer);
    table.rankOfFile[file] = static_cast<int>(table.names.size()) - 1;
  }
  return table;
}

TEST(IncludeLayers, EveryIncludeGoesDownOrStaysInItsLayer) {
  const LayerTable table = ReadLayerTable();
  ASSERT_GE(table.names.size(), 10u) << "no layer table beside the build";
  const fs::path src = fs::path(ZANDRELLE_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string from = fs::relative(entry.path(), src).generic_string();
    const auto fromLayer = table.rankOfFile.find(from);
    ASSERT_NE(fromLayer, table.rankOfFile.end()) << from << " lies in no layer";
    ++files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[1];
      if (to == "frame/version.h") continue;  // made by the build into the frame layer
      const auto toLayer = table.rankOfFile.find(to);
      ASSERT_NE(toLayer, table.rankOfFile.end())
          << from << " includes " << to << ", which lies in no layer";
      EXPECT_LE(toLayer->second, fromLayer->second)
          << from << " (" << table.names[fromLayer->second] << ") includes " << to << " ("
          << table.names[toLayer->second] << "), a layer above it";
    }
  }
  EXPECT_EQ(files, static_cast<int>(table.rankOfFile.size()));
}

}  // namespace
