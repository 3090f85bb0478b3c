// Picture loading and handles: BMP files written by the test (24-bit with its key colour, 32-bit
// with alpha), cells and cuts that share one decoded picture, and damaged files that must come
// back as -1 quickly and without a crash. Also the font store's rendered text.
#include "platform/media/image_store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/media/font_store.h"
#include "platform/render/renderer.h"
#include "tiny_jpeg.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A bottom-up BMP of straight ARGB pixels, 24 or 32 bits per pixel; the header may claim another
// size than the pixels given.
std::vector<uint8_t> Bmp(int width, int height, const std::vector<uint32_t>& argb, int bits,
                         int claimedWidth = 0, int claimedHeight = 0) {
  const int stride = (width * bits / 8 + 3) / 4 * 4;
  std::vector<uint8_t> b{'B', 'M'};
  Put32(b, uint32_t(54 + stride * height));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(claimedWidth ? claimedWidth : width));
  Put32(b, uint32_t(claimedHeight ? claimedHeight : height));
  Put16(b, 1);
  Put16(b, uint32_t(bits));
  for (int i = 0; i < 6; ++i) Put32(b, 0);  // plain RGB, sizes and palette left to the reader
  for (int row = height - 1; row >= 0; --row) {
    const size_t start = b.size();
    for (int x = 0; x < width; ++x) {
      const uint32_t p = argb[size_t(row * width + x)];
      b.push_back(uint8_t(p));
      b.push_back(uint8_t(p >> 8));
      b.push_back(uint8_t(p >> 16));
      if (bits == 32) b.push_back(uint8_t(p >> 24));
    }
    while (b.size() - start < size_t(stride)) b.push_back(0);
  }
  return b;
}

class ImageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zandrelle-image-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }
  // Straight pixel (x, y) of a handle's view.
  uint32_t At(int handle, int x, int y) { return Unpremultiply(store.Get(handle)->At(x, y)); }

  fs::path dir;
  ImageStore store;
};

TEST_F(ImageStoreTest, BmpDepthDecidesTransparency) {
  const std::vector<uint32_t> pixels{0xFF000000u, 0xFF102030u, 0x80FF0000u, 0x00FFFFFFu};
  // 24 bits: pure black is the key colour, everything else opaque.
  const int keyed = store.LoadFile(Write("keyed.bmp", Bmp(2, 2, pixels, 24)).c_str());
  ASSERT_GE(keyed, 0);
  EXPECT_EQ((store.Size(keyed)), (std::array<int, 2>{2, 2}));
  EXPECT_EQ(At(keyed, 0, 0), 0u);
  EXPECT_EQ(At(keyed, 1, 0), 0xFF102030u);
  EXPECT_EQ(At(keyed, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(At(keyed, 1, 1), 0xFFFFFFFFu);
  // 32 bits: the alpha channel.
  const int alpha = store.LoadFile(Write("alpha.bmp", Bmp(2, 2, pixels, 32)).c_str());
  ASSERT_GE(alpha, 0);
  EXPECT_EQ(At(alpha, 0, 0), 0xFF000000u);
  EXPECT_EQ(At(alpha, 1, 0), 0xFF102030u);
  EXPECT_EQ(At(alpha, 0, 1) >> 24, 0x80u);
  EXPECT_EQ(At(alpha, 1, 1), 0u);
}

TEST_F(ImageStoreTest, CellsAndCutsShowTheirRectangleOfTheDecodedPicture) {
  std::vector<uint32_t> pixels(10 * 6);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i + 1);
  const std::string path = Write("grid.bmp", Bmp(10, 6, pixels, 24));
  // A 3 x 2 grid of 4 x 4 cells over a 10 x 6 picture: the third column and the second row reach
  // past the picture and are clipped; six cells asked for.
  int cells[6] = {-1, -1, -1, -1, -1, -1};
  ASSERT_EQ(store.LoadCells(path.c_str(), 6, 3, 2, 4, 4, cells), 0);
  const struct {
    int width, height;
    uint32_t first;  // blue value of the cell's top-left pixel
  } expected[6] = {{4, 4, 1}, {4, 4, 5}, {2, 4, 9}, {4, 2, 41}, {4, 2, 45}, {2, 2, 49}};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    ASSERT_NE(store.Get(cells[k]), nullptr);
    EXPECT_EQ((store.Size(cells[k])), (std::array<int, 2>{expected[k].width, expected[k].height}));
    // Every pixel of the cell: picture column x, row y holds blue 10 y + x + 1.
    const int left = k % 3 * 4, top = k / 3 * 4;
    EXPECT_EQ(At(cells[k], 0, 0) & 255, expected[k].first);
    for (int y = 0; y < expected[k].height; ++y) {
      for (int x = 0; x < expected[k].width; ++x) {
        EXPECT_EQ(At(cells[k], x, y), 0xFF000000u | uint32_t(10 * (top + y) + left + x + 1));
      }
    }
  }
  // A cut of a cell is relative to the cell; a cut that reaches out is clipped; one outside, or
  // of an unknown handle, draws nothing but is a handle.
  const int cut = store.Cut(1, 1, 2, 2, cells[1]);
  EXPECT_EQ(At(cut, 0, 0) & 255, 16u);
  EXPECT_EQ(At(cut, 1, 1) & 255, 27u);
  EXPECT_EQ((store.Size(store.Cut(2, 2, 100, 100, cells[0]))), (std::array<int, 2>{2, 2}));
  for (int bad : {store.Cut(50, 0, 4, 4, cells[0]), store.Cut(0, 0, 4, 4, -1),
                  store.Cut(0, 0, 4, 4, 12345), store.Cut(0, 0, -4, 4, cells[0]),
                  store.Cut(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, cells[0])}) {
    ASSERT_NE(store.Get(bad), nullptr);
    EXPECT_TRUE(store.Get(bad)->Empty());
    EXPECT_EQ((store.Size(bad)), (std::array<int, 2>{0, 0}));
  }
  // Arguments that make no grid, and a missing file, write nothing.
  int untouched[2] = {-7, -7};
  EXPECT_EQ(store.LoadCells(path.c_str(), 2, 0, 1, 4, 4, untouched), -1);
  EXPECT_EQ(store.LoadCells(path.c_str(), 2, 1, 1, 0, 4, untouched), -1);
  EXPECT_EQ(store.LoadCells((dir / "missing.bmp").c_str(), 2, 1, 1, 4, 4, untouched), -1);
  EXPECT_EQ(untouched[0], -7);
  EXPECT_EQ(store.Get(-1), nullptr);
  store.Clear();
  EXPECT_EQ(store.Get(cells[0]), nullptr);
}

TEST_F(ImageStoreTest, DamagedPicturesAreRefused) {
  const std::vector<uint8_t> good = Bmp(16, 16, std::vector<uint32_t>(256, 0xFF808080u), 32);
  ASSERT_GE(store.LoadFile(Write("good.bmp", good).c_str()), 0);
  std::mt19937 random(7);
  std::vector<uint8_t> noise(5000);
  for (uint8_t& b : noise) b = uint8_t(random());
  std::vector<uint8_t> noisyBmp = noise;  // noise behind a BMP signature
  noisyBmp[0] = 'B';
  noisyBmp[1] = 'M';
  std::vector<uint8_t> noisyJpeg = noise;  // noise behind a JPEG signature and end marker
  noisyJpeg[0] = 0xFF;
  noisyJpeg[1] = 0xD8;
  noisyJpeg[noise.size() - 2] = 0xFF;
  noisyJpeg[noise.size() - 1] = 0xD9;
  // A JPEG frame header claiming 65535 x 65535, complete with its end marker.
  const std::vector<uint8_t> hugeJpeg{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"zero bytes", {}},
      {"half a file", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
      {"only the header", std::vector<uint8_t>(good.begin(), good.begin() + 54)},
      {"noise", noise},
      {"noise behind BMP signature", noisyBmp},
      {"noise behind JPEG markers", noisyJpeg},
      {"header claims 100000 x 100000", Bmp(2, 2, std::vector<uint32_t>(4), 32, 100000, 100000)},
      {"header claims 4097 wide", Bmp(2, 2, std::vector<uint32_t>(4), 24, 4097, 2)},
      {"header claims negative width", Bmp(2, 2, std::vector<uint32_t>(4), 24, -2, 2)},
      {"JPEG claims 65535 x 65535", hugeJpeg},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(store.LoadFile(Write("damaged", c.bytes).c_str()), -1);
    int cells[2] = {-7, -7};
    EXPECT_EQ(store.LoadCells(Write("damaged", c.bytes).c_str(), 2, 2, 1, 1, 1, cells), -1);
    EXPECT_EQ(cells[0], -7);
    EXPECT_EQ(ImageStore::Decode(c.bytes), nullptr);
  }
  EXPECT_EQ(store.LoadFile((dir / "missing.bmp").c_str()), -1);
  EXPECT_EQ(store.LoadFile(nullptr), -1);
  EXPECT_EQ(store.LoadFile(dir.c_str()), -1);  // a folder
}

TEST_F(ImageStoreTest, JpegLoadsOpaqueAndIsRefusedWhenCutShort) {
  const std::vector<uint8_t> bytes(std::begin(kTinyJpeg), std::end(kTinyJpeg));
  const int whole = store.LoadFile(Write("tiny.jpg", bytes).c_str());
  ASSERT_GE(whole, 0);
  EXPECT_EQ((store.Size(whole)), (std::array<int, 2>{16, 8}));
  EXPECT_TRUE(store.Get(whole)->source->opaque);
  EXPECT_GT((At(whole, 0, 0) >> 16) & 255, 200u);  // red on the left
  EXPECT_GT(At(whole, 15, 7) & 255, 200u);         // blue on the right
  // Bytes after the end marker (padding, an editor's or a camera's trailer, even a second picture)
  // are never read: each file loads as the picture alone. Any cut before the end marker is refused,
  // also when something that is no end marker follows the cut.
  std::mt19937 random(3);
  std::vector<uint8_t> noise(4096);
  for (uint8_t& b : noise) b = uint8_t(random());
  std::erase(noise, uint8_t(0xFF));
  const struct {
    const char* name;
    std::vector<uint8_t> trailer;
  } trailers[] = {
      {"4 zero bytes", std::vector<uint8_t>(4, 0)},
      {"65 zero bytes", std::vector<uint8_t>(65, 0)},
      {"noise", noise},
      {"a second picture", bytes},
      {"a text with markers", {'E', 'X', 'I', 'F', 0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0xFF}},
  };
  for (const auto& t : trailers) {
    SCOPED_TRACE(t.name);
    std::vector<uint8_t> longer = bytes;
    longer.insert(longer.end(), t.trailer.begin(), t.trailer.end());
    const int handle = store.LoadFile(Write("trailer.jpg", longer).c_str());
    ASSERT_GE(handle, 0);
    EXPECT_EQ((store.Size(handle)), (std::array<int, 2>{16, 8}));
    for (int y : {0, 7}) {
      for (int x : {0, 15}) EXPECT_EQ(At(handle, x, y), At(whole, x, y)) << x << "," << y;
    }
  }
  for (size_t keep : {bytes.size() / 2, bytes.size() - 2, size_t(2), size_t(200)}) {
    SCOPED_TRACE(keep);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(keep));
    EXPECT_EQ(store.LoadFile(Write("cut.jpg", cut).c_str()), -1);
    cut.insert(cut.end(), noise.begin(), noise.end());
    EXPECT_EQ(store.LoadFile(Write("cut.jpg", cut).c_str()), -1) << "cut, then noise";
  }
}

TEST(FontStoreTest, RendersTextOverItsEdgeWithTheDefaultFace) {
  FontStore fonts;
  ASSERT_TRUE(fonts.Init());
  const int edged = fonts.Make(nullptr, 32, 9, 3);
  const int plain = fonts.Make("/no/such/face.ttf", 32, 0, 2);  // falls back to the default face
  ASSERT_GE(edged, 0);
  ASSERT_GE(plain, 0);
  const ImageView text = fonts.Render("Zandrelle", 0xFFFFFFu, edged, 0x0000FFu);
  const ImageView bare = fonts.Render("Zandrelle", 0xFFFFFFu, plain, 0x0000FFu);
  ASSERT_FALSE(text.Empty());
  ASSERT_FALSE(bare.Empty());
  EXPECT_GT(text.width, bare.width);  // the edge adds a pixel on each side
  int white = 0, blue = 0;
  for (int y = 0; y < text.height; ++y) {
    for (int x = 0; x < text.width; ++x) {
      const uint32_t p = text.At(x, y);
      white += p == 0xFFFFFFFFu;
      blue += p == 0xFF0000FFu;
    }
  }
  EXPECT_GT(white, 50);
  EXPECT_GT(blue, 50);
  // Drawn through the renderer, in the blend mode in force; an unknown font draws nothing.
  Renderer renderer;
  fonts.Draw(renderer, 10, 10, "Zandrelle", 0xFFFFFFu, edged, 0x0000FFu);
  fonts.Draw(renderer, 10, 100, "Zandrelle", 0xFFFFFFu, 99, 0);
  fonts.Draw(renderer, 10, 100, nullptr, 0xFFFFFFu, edged, 0);
  int lit = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (renderer.Pixel(x, y) != 0xFF000000u) {
        ++lit;
        EXPECT_TRUE(y >= 10 && y < 10 + text.height && x >= 10 && x < 10 + text.width);
      }
    }
  }
  EXPECT_GT(lit, 100);
  fonts.Shutdown();
  EXPECT_TRUE(fonts.Render("Zandrelle", 0xFFFFFFu, edged, 0).Empty());
}

}  // namespace
}  // namespace platform
