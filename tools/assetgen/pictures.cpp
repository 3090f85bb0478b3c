// Every picture of DATA: the groups of sprites, sheets, text pictures and backgrounds are made and
// written by two worker threads (each group on its own, so the bytes do not depend on the order in
// which they finish), then the contact sheet goes beside DATA.
#include "pictures.h"

#include <atomic>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "image_files.h"
#include "picture_list.h"

std::vector<Cut> GridCuts(const SheetGrid& grid) {
  std::vector<Cut> cuts;
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      cuts.push_back({c * grid.cellWidth, r * grid.cellHeight, grid.cellWidth, grid.cellHeight});
    }
  }
  return cuts;
}

namespace {

using Group = void (*)(PictureList&);

// The slowest groups first, so the two threads finish close together.
constexpr Group kGroups[] = {AddEffectPictures, AddBackgrounds,     AddEnemyShotPictures,
                             AddTextPictures,   AddFontPictures,    AddItemPictures,
                             AddEnemyPictures,  AddPlayerPictures,  AddWeaponPictures};
constexpr int kGroupCount = static_cast<int>(std::size(kGroups));

void WriteGroup(const PictureList& pictures, const std::filesystem::path& dataDir) {
  for (const Picture& p : pictures) {
    if (p.jpeg) {
      WriteJpeg(dataDir / p.file, p.image, 90);
    } else {
      WriteBmp32(dataDir / p.file, p.image);
    }
  }
}

}  // namespace

void WriteAllPictures(const std::filesystem::path& dataDir) {
  std::vector<PictureList> made(kGroupCount);
  std::vector<std::exception_ptr> failures(kGroupCount);
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int i = next++; i < kGroupCount; i = next++) {
      try {
        kGroups[i](made[i]);
        WriteGroup(made[i], dataDir);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  std::thread helper(worker);
  worker();
  helper.join();
  for (const std::exception_ptr& f : failures) {
    if (f) std::rethrow_exception(f);
  }
  PictureList all;
  for (PictureList& group : made) {
    for (Picture& p : group) all.push_back(std::move(p));
  }
  // Beside DATA, never inside it: "out/DATA/" and "out/DATA" both give "out/contact_sheet.png".
  std::filesystem::path data = dataDir;
  if (!data.has_filename()) data = data.parent_path();
  WriteContactSheet(all, data.parent_path() / "contact_sheet.png");
}
