// The game's layers and the check that every #include between files of src/ goes down a layer or
// stays within its own: an include that goes up, and with it any circle between layers, fails
// here. Each folder of src/ is one layer, named after it; the build makes one library of each
// (cmake/layers.cmake, zandrelle_layer) and writes their order, lowest first, for this test:
//
//   main       the entry point: creates the game
//   replays    the file format, the folder, recording, playing, seeking, the replays screen
//   shell      the game object, logo, title, play, game end
//   menus      ranking, name entry, configuration
//   rules      the field of play and the collision pass
//   player     the ship, its weapons, the head-up display
//   enemies    the enemies and the boss
//   effects    explosions and items
//   movers     the mover model
//   frame      start-up, main loop, scenes, sound bank, sprite sheets
//   records    the files the game keeps: save.dat, settings, numbers
//   platform   everything outside the game: the entry layer (platform.h, backend.h) over its
//              parts, a folder and a library each (files, render, media, sdl, headless,
//              recording)
//
// The game sees of the platform only what it calls: platform.h, the file reader and the safe
// writer; the entry point also installs the window's backend. The parts see one another as the build links them.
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
  std::map<std::string, int> rankOfFolder;  // folder under src/ (the layer's name) -> rank, 0 lowest
  std::map<std::string, int> rankOfFile;    // path under src/ -> the rank the build gave it
  std::vector<std::string> names;           // by rank
};

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Why a file of src/ may not include a platform header ("" when it may).
std::string PlatformHeaderRefused(const std::string& from, const std::string& to) {
  if (FolderOf(to) != "platform" || FolderOf(from) == "platform") return "";
  if (to == "platform/platform.h" || to == "platform/files/file_bytes.h" ||
      to == "platform/files/file_writer.h") {
    return "";
  }
  if (FolderOf(from) == "main" && to == "platform/sdl/sdl_backend.h") return "";
  return from + " includes " + to + ": the game sees only platform/platform.h, "
         "platform/files/file_bytes.h and platform/files/file_writer.h of the platform";
}

TEST(IncludeLayers, TheGameSeesOnlyThePlatformHeadersItCalls) {
  struct Case {
    const char* from;
    const char* to;
    bool refused;
  };
  for (const Case& c : {Case{"shell/play_scene.cpp", "platform/platform.h", false},
                        Case{"records/save_file.h", "platform/files/file_writer.h", false},
                        Case{"replays/replay_file.cpp", "platform/files/file_bytes.h", false},
                        Case{"main/main.cpp", "platform/sdl/sdl_backend.h", false},
                        Case{"platform/sdl/sdl_backend.cpp", "platform/render/renderer.h", false},
                        Case{"shell/play_scene.cpp", "platform/render/renderer.h", true},
                        Case{"frame/game_frame.cpp", "platform/backend.h", true},
                        Case{"replays/replay_file.cpp", "platform/files/settings_file.h", true},
                        Case{"shell/resources.cpp", "platform/sdl/sdl_backend.h", true}}) {
    EXPECT_EQ(!PlatformHeaderRefused(c.from, c.to).empty(), c.refused) << c.from << " -> " << c.to;
  }
}

LayerTable ReadLayerTable() {
  LayerTable table;
  std::ifstream in(fs::path(ZANDRELLE_BINARY_DIR) / "layers.txt");
  std::string layer, file;
  while (in >> layer >> file) {
    if (table.names.empty() || table.names.back() != layer) table.names.push_back(layer);
    const int rank = static_cast<int>(table.names.size()) - 1;
    table.rankOfFolder.emplace(layer, rank);
    table.rankOfFile[file] = rank;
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
    const auto fromLayer = table.rankOfFolder.find(FolderOf(from));
    ASSERT_NE(fromLayer, table.rankOfFolder.end()) << from << " lies in no layer's folder";
    ASSERT_EQ(table.rankOfFile.count(from), 1u) << from << " is not built into its folder's layer";
    EXPECT_EQ(table.rankOfFile.at(from), fromLayer->second)
        << from << " is built into another layer than its folder's";
    ++files;
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string to = m[1];
      if (to == "frame/version.h") continue;  // made by the build into the frame layer
      const auto toLayer = table.rankOfFolder.find(FolderOf(to));
      ASSERT_NE(toLayer, table.rankOfFolder.end())
          << from << " includes " << to << ", which lies in no layer's folder";
      EXPECT_LE(toLayer->second, fromLayer->second)
          << from << " (" << table.names[fromLayer->second] << ") includes " << to << " ("
          << table.names[toLayer->second] << "), a layer above it";
      EXPECT_EQ(PlatformHeaderRefused(from, to), "");
    }
  }
  EXPECT_EQ(files, static_cast<int>(table.rankOfFile.size()));
  EXPECT_EQ(table.rankOfFolder.size(), table.names.size()) << "a layer named twice in the table";
}

}  // namespace
