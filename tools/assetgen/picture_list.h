// The pictures of DATA as the generator collects them before writing: each with its file name,
// its pixels, and the rectangles the game cuts from it (shown on the contact sheet). One function
// per group of pictures adds its files to the list.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas.h"
#include "frame/sprite_sheets.h"

struct Cut {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Picture {
  std::string file;  // name under DATA
  Canvas image;
  std::vector<Cut> cuts;
  bool jpeg = false;
};
using PictureList = std::vector<Picture>;

// Cells of a grid, row by row from the top-left.
std::vector<Cut> GridCuts(const SheetGrid& grid);

// The rectangles the game cuts from a sheet (frame/sprite_sheets.h), for the contact sheet.
inline Cut CutOf(const SheetRect& r) { return {r.x, r.y, r.width, r.height}; }
template <size_t N>
std::vector<Cut> CutsOf(const std::array<SheetRect, N>& rects) {
  std::vector<Cut> cuts;
  for (const SheetRect& r : rects) cuts.push_back(CutOf(r));
  return cuts;
}

void AddPlayerPictures(PictureList& out);     // player.bmp, power_up.bmp
void AddWeaponPictures(PictureList& out);     // laser.bmp, ripple.bmp, mad_ray.bmp, horming_laser.bmp
void AddEnemyPictures(PictureList& out);      // enemy01.bmp, weak01.bmp, lockon.bmp, target.bmp
void AddEnemyShotPictures(PictureList& out);  // firering.bmp, lightbullets.bmp
void AddEffectPictures(PictureList& out);     // the explosion and blast sheets
void AddItemPictures(PictureList& out);       // items.bmp, the two item auras
void AddFontPictures(PictureList& out);       // ranking_font.bmp, config_font.bmp
void AddTextPictures(PictureList& out);       // titles, menu, headings, banners
void AddBackgrounds(PictureList& out);        // the fourteen JPEG backgrounds

// The ship, facing right, with its flame of frame f (0-2): 48 x 32.
Canvas PlayerShipFrame(int f);
// Frame f (0-2) of the boss's aimed shot, 32 x 32: drawn into enemy01.bmp beside the boss.
Canvas AimedShotFrame(int f);

// One PNG beside DATA with every picture and its cut grid, for review.
void WriteContactSheet(const PictureList& pictures, const std::filesystem::path& path);
