// FreeType text rendering and the house text style. Glyphs are rendered unhinted with sub-pixel
// pen positions, so fitted sizes scale smoothly; the condensed face is the bold face squeezed to
// 82 per cent width by a FreeType transform.
#include "text_render.h"

#include <ft2build.h>

#include <cstddef>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// Only the horizontal axis is squeezed. RenderText applies it to the glyph outlines and,
// separately, to the kerning.
constexpr float kCondensed = 0.82f;

// Opens the library and both font files together and throws if one of them fails, so code that
// gets hold of this object can use either face without a null check.
struct Faces {
  FT_Library library = nullptr;
  FT_Face regular = nullptr;
  FT_Face bold = nullptr;
  Faces() {
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(library, ZANDRELLE_DEFAULT_FONT, 0, &regular) != 0 ||
        FT_New_Face(library, ZANDRELLE_BOLD_FONT, 0, &bold) != 0) {
      throw std::runtime_error("cannot open the DejaVu fonts");
    }
  }
  // The faces go before the library, since FT_Done_FreeType also destroys the faces still open in
  // it.
  ~Faces() {
    FT_Done_Face(regular);
    FT_Done_Face(bold);
    FT_Done_FreeType(library);
  }
  // The condensed face has no file of its own: it gets the bold face, and RenderText adds the
  // squeeze.
  FT_Face Get(Face f) const { return f == Face::kRegular ? regular : bold; }
};

// Built on the first call. Both callers hold FaceLock by then and keep it while they use the face.
Faces& TheFaces() {
  static Faces faces;
  return faces;
}

// One face object serves every thread of the generator, one call at a time.
std::mutex& FaceLock() {
  // RenderText holds this from start to end because the size, the transform and the glyph slot all
  // live in the shared face. The mutex is not recursive, so code that holds it must not call
  // RenderText, FitText or HasGlyph.
  static std::mutex lock;
  return lock;
}

// Turns UTF-8 into code points. The lead byte tells how many bytes follow, and each adds six bits:
// C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9. A sequence cut off by the end of the string
// yields the bits read so far.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace

// FreeType returns index 0 for a character the font lacks.
bool HasGlyph(Face face, char32_t codePoint) {
  const std::lock_guard<std::mutex> guard(FaceLock());
  return FT_Get_Char_Index(TheFaces().Get(face), codePoint) != 0;
}

TextInk RenderText(const std::string& utf8, Face face, float pixelSize) {
  const std::lock_guard<std::mutex> guard(FaceLock());
  FT_Face ft = TheFaces().Get(face);
  // Sizes are in 1/64 units, and at 72 dpi a point equals a pixel, so 12.5 pixels become 800.
  FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(pixelSize * 64)), 72, 72);
  const float xScale = face == Face::kCondensedBold ? kCondensed : 1.0f;
  const std::u32string text = Decode(utf8);
  // A generous work area, cropped later. At size 16 the pad is 20, the height 35 + 40 = 75 and the
  // baseline row 20 + 20 = 40.
  const int pad = static_cast<int>(pixelSize) + 4;
  const int width = static_cast<int>((text.size() + 2) * pixelSize * 1.3f) + 2 * pad;
  const int height = static_cast<int>(pixelSize * 2.2f) + 2 * pad;
  const int baseline = pad + static_cast<int>(pixelSize * 1.3f);
  Mask canvas(width, height);
  long pen = pad * 64;  // 26.6
  FT_UInt previous = 0;
  for (char32_t cp : text) {
    const FT_UInt index = FT_Get_Char_Index(ft, cp);
    if (previous != 0 && index != 0 && FT_HAS_KERNING(ft)) {
      FT_Vector k;
      FT_Get_Kerning(ft, previous, index, FT_KERNING_UNFITTED, &k);
      // FreeType does not apply the face's transform to kerning, so the squeeze is repeated here.
      pen += static_cast<long>(k.x * xScale);
    }
    FT_Matrix m{static_cast<FT_Fixed>(xScale * 65536), 0, 0, 0x10000};
    // The pen's fraction shifts the outline before rasterising, and its whole part places the
    // bitmap: a pen of 1300 is pixel 20 plus 20/64.
    FT_Vector delta{pen & 63, 0};
    FT_Set_Transform(ft, &m, &delta);
    if (FT_Load_Glyph(ft, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
      const FT_Bitmap& bmp = ft->glyph->bitmap;
      const int ox = static_cast<int>(pen >> 6) + ft->glyph->bitmap_left;
      const int oy = baseline - ft->glyph->bitmap_top;
      for (unsigned r = 0; r < bmp.rows; ++r) {
        for (unsigned c = 0; c < bmp.width; ++c) {
          const int x = ox + static_cast<int>(c), y = oy + static_cast<int>(r);
          if (x < 0 || y < 0 || x >= width || y >= height) continue;
          const float v = bmp.buffer[r * bmp.pitch + c] / 255.0f;
          // Neighbouring glyphs can share a pixel, so their coverage is added and capped at 1
          // instead of overwritten.
          canvas.Ref(x, y) = std::min(1.0f, canvas.At(x, y) + v);
        }
      }
      // This advance has already been through the transform, so it must not be scaled by xScale
      // again.
      pen += ft->glyph->advance.x;
    }
    previous = index;
  }
  // Clears the transform, which would otherwise stay on the shared face.
  FT_Set_Transform(ft, nullptr, nullptr);
  int x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (canvas.At(x, y) > 0.01f) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  TextInk ink;
  // Text without ink, such as a lone space, gives a 1x1 mask, so FitText can divide by the mask's
  // size.
  if (x1 < 0) {
    ink.mask = Mask(1, 1);
    return ink;
  }
  ink.mask = Mask(x1 - x0 + 1, y1 - y0 + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) ink.mask.Ref(x - x0, y - y0) = canvas.At(x, y);
  }
  ink.baseline = baseline - y0;
  return ink;
}

// Renders, measures and rescales, up to six times after the first try. k is the room left over:
// ink 200 wide in a box of 100 gives 0.5, and the next size is 0.49 of the old one, slightly under
// to allow for rounding. Growth is held to 1.5 times a pass, and the loop ends once the gain is
// under 2 per cent or the size barely moves.
TextInk FitText(const std::string& utf8, Face face, int width, int height, float maxSize) {
  float size = std::min(maxSize, static_cast<float>(height));
  TextInk ink = RenderText(utf8, face, size);
  for (int i = 0; i < 6; ++i) {
    const float k = std::min(static_cast<float>(width) / ink.mask.width,
                             static_cast<float>(height) / ink.mask.height);
    if (k >= 1.0f && (size >= maxSize || k < 1.02f)) break;
    const float next = std::min(maxSize, size * (k >= 1.0f ? std::min(k, 1.5f) : k * 0.98f));
    if (std::fabs(next - size) < 0.05f) break;
    size = next;
    ink = RenderText(utf8, face, size);
  }
  return ink;
}

TextStyle CoolStyle() { return TextStyle{}; }

// Sets the colours alone; outline width and shadow keep the TextStyle defaults until a caller
// changes them.
TextStyle GoldStyle() {
  TextStyle s;
  s.top = Hex(0xFFFFF0);
  s.middle = Hex(0xFFD34A);
  s.bottom = Hex(0xE0601A);
  s.outline = Hex(0x1A0800);
  return s;
}

TextStyle EmberStyle() {
  TextStyle s;
  s.top = Hex(0xFFF6B0);
  s.middle = Hex(0xFF8A20);
  s.bottom = Hex(0xB01010);
  s.outline = Hex(0x140000);
  return s;
}

TextStyle PlainStyle() {
  TextStyle s;
  s.top = Hex(0xFFFFFF);
  s.middle = Hex(0xDDE6F0);
  s.bottom = Hex(0x98A8C0);
  s.outlineWidth = 1.0f;
  s.shadow = 0.5f;
  s.shadowOffset = 1;
  return s;
}

void DrawInk(Canvas& c, const Mask& ink, int x, int y, const TextStyle& s) {
  DrawInkBanded(c, ink, x, y, s, y, ink.height);
}

// Paints from back to front: shadow, outline, fill. The ink is first copied into a larger mask,
// because the outline and shadow reach beyond its box; with the default style the pad is 2 + 2 + 2
// = 6. bandTop is a canvas row, not a row of the ink.
void DrawInkBanded(Canvas& c, const Mask& ink, int x, int y, const TextStyle& s, int bandTop,
                   int bandHeight) {
  const int pad = static_cast<int>(std::ceil(s.outlineWidth)) + s.shadowOffset + 2;
  Mask padded(ink.width + 2 * pad, ink.height + 2 * pad);
  for (int j = 0; j < ink.height; ++j) {
    for (int i = 0; i < ink.width; ++i) padded.Ref(i + pad, j + pad) = ink.At(i, j);
  }
  const Mask outline = s.outlineWidth > 0 ? Dilate(padded, s.outlineWidth) : padded;
  const int ox = x - pad, oy = y - pad;
  if (s.shadow > 0) {
    const Mask shadow = Shifted(outline, s.shadowOffset, s.shadowOffset);
    c.FillMask(shadow, ox, oy, [](int, int) { return Rgb{0, 0, 0}; }, s.shadow);
  }
  if (s.outlineWidth > 0) c.FillMask(outline, ox, oy, [&](int, int) { return s.outline; });
  // One less than the row count, so the last row reaches t = 1; the floor of 1 prevents a division
  // by zero for a single row.
  const float h = std::max(1, bandHeight - 1);
  c.FillMask(padded, ox, oy, [&](int, int py) {
    // Rows outside the band, such as descenders below the capitals, keep the end colours.
    const float t = std::clamp((py - bandTop) / h, 0.0f, 1.0f);
    // Top to middle over the upper 45 per cent, then middle to bottom: a metallic band.
    return t < 0.45f ? Mix(s.top, s.middle, t / 0.45f) : Mix(s.middle, s.bottom, (t - 0.45f) / 0.55f);
  });
}

void DrawText(Canvas& c, const std::string& utf8, int x, int y, int w, int h, const TextStyle& s,
              Align align, float maxSize) {
  // Room for outline and shadow, taken from every side. Outline 3.5 and offset 5 give 9, so a 600
  // x 130 box leaves 582 x 112 for the ink.
  const int margin = static_cast<int>(std::ceil(s.outlineWidth)) + (s.shadow > 0 ? s.shadowOffset : 0);
  const TextInk ink = FitText(utf8, s.face, std::max(1, w - 2 * margin), std::max(1, h - 2 * margin), maxSize);
  int px = x + margin;
  if (align == Align::kCenter) px = x + (w - ink.mask.width) / 2;
  if (align == Align::kRight) px = x + w - margin - ink.mask.width;
  // Lifted by half the shadow's offset, so that ink and shadow together look centred.
  const int py = y + (h - ink.mask.height) / 2 - (s.shadow > 0 ? s.shadowOffset / 2 : 0);
  DrawInk(c, ink.mask, px, py, s);
}

void DrawTextSized(Canvas& c, const std::string& utf8, int x, int y, int w, int h, float size,
                   const TextStyle& s, Align align) {
  const TextInk ink = RenderText(utf8, s.face, size);
  const float capHeight = size * 0.73f;  // DejaVu's capitals
  // Worked out from the capital height, not from this string's ink, so strings with and without
  // descenders share a baseline. Size 13 in a box 24 high gives (24 + 9.49) / 2, rounded to row
  // 17. Nothing is shrunk to fit here.
  const int baseline = y + static_cast<int>(std::lround((h + capHeight) * 0.5f)) - (s.shadow > 0 ? s.shadowOffset / 2 : 0);
  const int margin = static_cast<int>(std::ceil(s.outlineWidth));
  int px = x + (w - ink.mask.width) / 2;
  if (align == Align::kLeft) px = x + margin;
  if (align == Align::kRight) px = x + w - margin - ink.mask.width;
  DrawInk(c, ink.mask, px, baseline - ink.baseline, s);
}
