// The generated pictures of DATA: every file the game loads exists with the size its cuts and grids
// need, BMPs are 32-bit with an alpha mask and real transparency, backgrounds are 640 x 480 JPEGs,
// the contact sheet lies beside DATA, and a second run of the generator writes the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the files a build has already left in DATA, without starting the game. Small byte readers
// decode just enough of BMP and JPEG to get sizes, the alpha mask and the alpha of each pixel. The
// table returned by Pictures drives the BMP checks, while the background test builds its own list
// of names. The last test runs the generator once more and takes DATA itself as the expected
// result, so DATA must be built before these tests run.
const fs::path kData = fs::path(ZANDRELLE_BINARY_DIR) / "DATA";

// A file that cannot be opened gives an empty vector and no error, so both picture readers test
// the size before they look at any byte.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian, as BMP stores its numbers. The top byte is widened to unsigned before the shift,
// because a byte of 128 or more shifted by 24 does not fit a signed int. The caller must know that
// at + 3 lies inside b.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

struct BmpInfo {
  int width = 0, height = 0, bits = 0;
  uint32_t alphaMask = 0;
  int seeThrough = 0, visible = 0;  // pixels with alpha below 255 and with alpha above 0
  std::vector<uint8_t> alpha;        // row by row from the top
  // Pixels with alpha above 0 inside a rectangle.
  int VisibleIn(int x, int y, int w, int h) const {
    int count = 0;
    // The rectangle is clipped at the right and bottom edges only, so x and y must not be
    // negative. Alpha is one byte per pixel, row after row, hence row * width + col.
    for (int row = y; row < y + h && row < height; ++row) {
      for (int col = x; col < x + w && col < width; ++col) count += alpha[size_t(row) * width + col] > 0;
    }
    return count;
  }
};

// Reads a 32-bit BITMAPV4/V5 file as the generator writes it; fails the test on anything else.
BmpInfo ReadBmp(const fs::path& p) {
  BmpInfo info;
  const std::vector<uint8_t> b = ReadFile(p);
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
    ADD_FAILURE() << p << " is not a BMP";
    return info;
  }
  // The file header takes 14 bytes and holds the start of the pixels at 10; the info header
  // follows and begins with its own size.
  const uint32_t offset = Le32(b, 10), header = Le32(b, 14);
  info.width = static_cast<int32_t>(Le32(b, 18));
  // A negative height marks a picture stored from the top row down, so the size is its absolute
  // value and the sign is read again below.
  info.height = std::abs(static_cast<int32_t>(Le32(b, 22)));
  info.bits = Le16(b, 28);
  // Compression 3 says that the colour masks are given, and a header of at least 108 bytes has
  // room for the alpha mask. The masks start at 54, red, green and blue first, so alpha is 12
  // bytes further on. Otherwise the mask stays 0 and the test of the mask fails.
  if (header >= 108 && Le32(b, 30) == 3) info.alphaMask = Le32(b, 54 + 12);
  // At 32 bits a row is a multiple of 4 bytes by itself, so no row padding has to be counted.
  const size_t need = offset + static_cast<size_t>(info.width) * info.height * 4;
  if (info.bits != 32 || b.size() < need) {
    ADD_FAILURE() << p << ": " << info.bits << " bits, " << b.size() << " bytes";
    return info;
  }
  // With the mask 0xFF000000 in little-endian order, alpha is the fourth byte of each pixel. A
  // half-transparent pixel counts as both see-through and visible.
  for (size_t i = offset + 3; i < need; i += 4) {
    if (b[i] < 255) ++info.seeThrough;
    if (b[i] > 0) ++info.visible;
  }
  const bool bottomUp = static_cast<int32_t>(Le32(b, 22)) > 0;
  info.alpha.resize(static_cast<size_t>(info.width) * info.height);
  for (int row = 0; row < info.height; ++row) {
    // A bottom-up file starts with the lowest row: in a picture 64 high, row 0 of alpha comes from
    // file row 63. Without the flip the cuts would be checked against the wrong rows.
    const int fileRow = bottomUp ? info.height - 1 - row : row;
    for (int col = 0; col < info.width; ++col) {
      info.alpha[size_t(row) * info.width + col] =
          b[offset + (static_cast<size_t>(fileRow) * info.width + col) * 4 + 3];
    }
  }
  return info;
}

// Width and height from a JPEG's start-of-frame marker.
std::pair<int, int> JpegSize(const fs::path& p) {
  const std::vector<uint8_t> b = ReadFile(p);
  // Each failure returns 0 x 0, which can never match an expected size, so a missing or broken
  // file fails in the caller.
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return {0, 0};
  size_t i = 2;
  while (i + 9 < b.size()) {
    if (b[i] != 0xFF) return {0, 0};
    const uint8_t marker = b[i + 1];
    // Segment lengths are big-endian and count their own two bytes but not the two of the marker,
    // which is why the step to the next segment is 2 + length.
    const size_t length = b[i + 2] << 8 | b[i + 3];
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      // The frame segment stores height before width, after one byte of sample precision; the pair
      // is returned width first. Bytes 2 and 128 give 2 * 256 + 128 = 640.
      return {b[i + 7] << 8 | b[i + 8], b[i + 5] << 8 | b[i + 6]};
    }
    i += 2 + length;
  }
  return {0, 0};
}

struct Rect {
  int x, y, w, h;
};

// Every picture the game loads, with its size and the rectangles its loading code cuts from it
// (cell sheets as their whole grid, so their size must be exact).
struct Expected {
  const char* file;
  int width, height;
  // When empty, only the size, the mask and the transparency of the whole picture are checked.
  std::vector<Rect> cuts;
};

// One rectangle over all cells: Grid(3, 2, 48, 32) gives 144 x 64 from the corner, the full size
// of player.bmp.
std::vector<Rect> Grid(int columns, int rows, int w, int h) { return {{0, 0, columns * w, rows * h}}; }

std::vector<Expected> Pictures() {
  return {
      {"player.bmp", 144, 64, Grid(3, 2, 48, 32)},
      {"power_up.bmp", 180, 80, {{0, 0, 180, 60}, {20, 60, 60, 20}, {80, 60, 60, 20}}},
      {"laser.bmp", 48, 16, {}},
      {"ripple.bmp", 352, 12, {{224, 0, 128, 12}}},
      {"mad_ray.bmp", 368, 160, {{0, 0, 128, 160}, {128, 0, 240, 160}}},
      {"horming_laser.bmp", 480, 12, Grid(40, 1, 12, 12)},
      {"enemy01.bmp", 128, 128, {{0, 0, 128, 96}, {0, 96, 32, 32}, {96, 96, 32, 32}}},
      {"weak01.bmp", 256, 32, Grid(8, 1, 32, 32)},
      {"firering.bmp", 384, 192, Grid(2, 1, 192, 192)},
      {"lockon.bmp", 32, 32, {}},
      {"lightbullets.bmp", 192, 40, {{168, 0, 24, 24}, {112, 24, 16, 16}}},
      {"explosion[S].bmp", 192, 192, Grid(4, 4, 48, 48)},
      {"player_explode.bmp", 768, 768, Grid(4, 4, 192, 192)},
      {"boss_explode.bmp", 1152, 1152, Grid(4, 4, 288, 288)},
      {"collap_explode.bmp", 320, 320, Grid(4, 4, 80, 80)},
      {"blue_explode.bmp", 1024, 1024, Grid(4, 4, 256, 256)},
      {"explosion[L].bmp", 256, 256, Grid(4, 4, 64, 64)},
      {"bomb.bmp", 640, 640, Grid(4, 4, 160, 160)},
      {"laser_sparks.bmp", 576, 48, Grid(12, 1, 48, 48)},
      {"items.bmp", 256, 144, {{180, 0, 60, 20}, {200, 40, 20, 20}, {216, 96, 32, 32}, {24, 72, 24, 16}}},
      {"item_effect[bomb].bmp", 320, 320, Grid(4, 4, 80, 80)},
      {"item_effect[1up].bmp", 320, 320, Grid(4, 4, 80, 80)},
      {"GAMETITLE.bmp", 640, 240, {}},
      {"menu.bmp", 192, 160, {{0, 32, 192, 32}, {32, 128, 128, 32}, {160, 64, 32, 32}}},
      {"ranking_font.bmp", 544, 352, {{0, 0, 416, 256}, {480, 288, 64, 32}, {320, 320, 128, 32}, {480, 320, 32, 32}}},
      {"config_font.bmp", 640, 288, {{352, 160, 272, 32}, {144, 192, 352, 32}, {144, 256, 320, 32}, {464, 96, 160, 32}}},
      {"not_install.bmp", 320, 64, {}},
      {"GAMECLEAR.bmp", 404, 96, {}},
      {"GAMEOVER.bmp", 512, 160, {}},
      {"ranking.bmp", 240, 56, {}},
      {"config.bmp", 240, 56, {}},
      {"enter_name.bmp", 320, 40, {}},
      {"name_entry.bmp", 576, 96, {{0, 0, 576, 48}, {216, 48, 216, 24}, {0, 72, 408, 24}}},
      {"under.bmp", 640, 24, {}},
      {"back_totitle.bmp", 640, 24, {}},
      {"target.bmp", 48, 48, {}},
      {"level_up.bmp", 128, 64, Grid(1, 2, 128, 32)},
      {"page.bmp", 48, 48, Grid(1, 2, 48, 24)},
      {"breaking_them.bmp", 608, 96, {}},
      {"ranking_graph.bmp", 96, 32, Grid(2, 2, 48, 16)},
      {"replays.bmp", 240, 56, {}},
      {"replays_keys.bmp", 640, 24, {}},
      {"replay_badge.bmp", 112, 32, {}},
      {"replay_watch_keys.bmp", 512, 48, Grid(1, 2, 512, 24)},
      {"logo.bmp", 228, 96, {}},
  };
}

TEST(Pictures, EveryBmpHasItsSizeAlphaAndCuts) {
  for (const Expected& e : Pictures()) {
    SCOPED_TRACE(e.file);
    const fs::path path = kData / e.file;
    // Stops at the first missing file, since the reader would have nothing to decode.
    ASSERT_TRUE(fs::exists(path));
    const BmpInfo info = ReadBmp(path);
    EXPECT_EQ(info.width, e.width);
    EXPECT_EQ(info.height, e.height);
    EXPECT_EQ(info.bits, 32);
    EXPECT_EQ(info.alphaMask, 0xFF000000u) << "alpha must be declared, or it is read as opaque";
    EXPECT_GT(info.seeThrough, 0) << "a picture with no see-through pixel hides what lies under it";
    EXPECT_GT(info.visible, 0) << "an empty picture";
    for (const Rect& r : e.cuts) {
      // A cut may end exactly on the edge: x 168 with width 24 reaches 192, the full width of
      // lightbullets.bmp.
      EXPECT_LE(r.x + r.w, info.width) << "cut at " << r.x << "," << r.y;
      EXPECT_LE(r.y + r.h, info.height) << "cut at " << r.x << "," << r.y;
      // A cut the game draws must show something (the gauge segment once sat 20 pixels too high).
      EXPECT_GT(info.VisibleIn(r.x, r.y, r.w, r.h), 0) << "empty cut at " << r.x << "," << r.y;
    }
  }
}

TEST(Pictures, BackgroundsAre640By480Jpegs) {
  std::vector<std::string> names = {"BG[TITLE].jpg", "BG[RANKING].jpg", "BG[CONFIG].jpg", "BG[QUIT].jpg"};
  // The levels are numbered 0 to 9 and take places 4 to 13 of names, after the four menu pictures.
  for (int i = 0; i < 10; ++i) names.push_back("BG[LV" + std::to_string(i) + "].jpg");
  std::vector<std::vector<uint8_t>> seen;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto [w, h] = JpegSize(kData / name);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // Kept in the order of names, so one index serves both lists in the comparison below.
    seen.push_back(ReadFile(kData / name));
  }
  // The ten levels differ from each other.
  for (size_t i = 4; i < seen.size(); ++i) {
    // Compares every pair of levels once, 45 in all; starting j after i keeps a picture from being
    // compared with itself.
    for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << names[i] << " " << names[j];
  }
}

TEST(Pictures, ContactSheetLiesBesideData) {
  EXPECT_TRUE(fs::exists(kData.parent_path() / "contact_sheet.png"));
  // The sheet shows the pictures to people and must stay out of the folder of game files.
  EXPECT_FALSE(fs::exists(kData / "contact_sheet.png"));
}

// Runs the generator again into a fresh folder and compares every file of DATA byte for byte.
TEST(Pictures, ASecondRunWritesTheSameBytes) {
  // The process id keeps test processes running at the same time out of each other's folder.
  // Whatever an earlier process with the same id left there is removed first, or old files could
  // stand in for new ones.
  const fs::path scratch = fs::temp_directory_path() / ("zandrelle_assets_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  // Both paths are quoted, so that a space in a folder name does not split them.
  const std::string command = std::string("\"") + ZANDRELLE_BINARY_DIR + "/assetgen\" \"" +
                              (scratch / "DATA").string() + "\" > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(kData)) {
    // Folders and files whose name starts with a dot are not compared.
    if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
    SCOPED_TRACE(entry.path().filename().string());
    const fs::path again = scratch / "DATA" / entry.path().filename();
    ASSERT_TRUE(fs::exists(again));
    // Comparing to a single bool keeps the file bytes out of the failure message.
    EXPECT_TRUE(ReadFile(entry.path()) == ReadFile(again)) << "bytes differ between runs";
    ++compared;
  }
  // Guards against a nearly empty DATA passing because there was little to compare. The tests
  // above cover 45 BMPs and 14 JPEGs, 59 files, so the sounds must be there as well.
  EXPECT_GT(compared, 60);
  fs::remove_all(scratch);
}

}  // namespace
