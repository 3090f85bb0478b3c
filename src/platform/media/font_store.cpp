// Fonts through SDL2_ttf. A string is rendered once per font and colours: the edge (the glyphs
// rendered with an outline) is laid down first and the text over it, into one premultiplied
// picture that the renderer then draws like any sprite. The cache is small and simply emptied when
// full; the game draws a handful of strings per frame.
#include "platform/media/font_store.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/render/renderer.h"

namespace platform {

namespace {

constexpr size_t kCacheLimit = 256;  // rendered strings kept
constexpr int kMaxFontSize = 400;    // pixels
int ttfUsers = 0;                    // stores that started SDL2_ttf in this process

struct TtfFontDeleter {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
using TtfFontPtr = std::unique_ptr<TTF_Font, TtfFontDeleter>;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

TtfFontPtr Open(const char* face, int size) {
  TtfFontPtr font;
  if (face && face[0] != '\0') font.reset(TTF_OpenFont(face, size));
  if (!font) font.reset(TTF_OpenFont(ZANDRELLE_DEFAULT_FONT, size));
  return font;
}

// Coverage (alpha) of a rendered surface at (x, y); 0 outside it.
uint32_t Coverage(const SDL_Surface* s, int x, int y) {
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + size_t(x) * 4, 4);
  return pixel >> 24;
}

SurfacePtr RenderWhite(TTF_Font* font, const char* text, bool smooth) {
  const SDL_Color white{255, 255, 255, 255};
  SurfacePtr rendered(smooth ? TTF_RenderUTF8_Blended(font, text, white)
                             : TTF_RenderUTF8_Solid(font, text, white));
  if (!rendered) return nullptr;
  return SurfacePtr(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

}  // namespace

struct FontStore::Font {
  TtfFontPtr body;
  TtfFontPtr edge;     // the same face with an outline; null without an edge
  int edgeSize = 0;    // pixels
  bool smooth = true;  // anti-aliased
};

FontStore::FontStore() = default;

FontStore::~FontStore() { Shutdown(); }

bool FontStore::Init() {
  if (started_) return true;
  if (ttfUsers == 0 && TTF_Init() != 0) return false;
  ++ttfUsers;
  started_ = true;
  return true;
}

void FontStore::Shutdown() {
  cache_.clear();
  fonts_.clear();
  if (!started_) return;
  started_ = false;
  if (--ttfUsers == 0) TTF_Quit();
}

int FontStore::Make(const char* face, int size, int thickness, int type, int edgeSize) {
  if (!started_) return -1;
  size = std::clamp(size, 1, kMaxFontSize);
  auto font = std::make_unique<Font>();
  font->body = Open(face, size);
  if (!font->body) return -1;
  const int style = thickness >= 7 ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
  TTF_SetFontStyle(font->body.get(), style);
  font->smooth = type >= 2;
  if (type == 1 || type == 3) {
    font->edgeSize = std::clamp(edgeSize, 1, 16);
    font->edge = Open(face, size);
    if (font->edge) {
      TTF_SetFontStyle(font->edge.get(), style);
      TTF_SetFontOutline(font->edge.get(), font->edgeSize);
    } else {
      font->edgeSize = 0;
    }
  }
  fonts_.push_back(std::move(font));
  return int(fonts_.size()) - 1;
}

ImageView FontStore::Render(const char* text, uint32_t colour, int font, uint32_t edgeColour) {
  if (!text || text[0] == '\0' || font < 0 || size_t(font) >= fonts_.size()) return {};
  const Font& f = *fonts_[size_t(font)];
  colour &= 0xFFFFFFu;
  edgeColour = f.edge ? edgeColour & 0xFFFFFFu : 0;
  CacheKey key{font, colour, edgeColour, text};
  if (auto found = cache_.find(key); found != cache_.end()) return found->second;

  SurfacePtr body = RenderWhite(f.body.get(), text, f.smooth);
  if (!body) return {};
  SurfacePtr edge = f.edge ? RenderWhite(f.edge.get(), text, f.smooth) : nullptr;
  if (edge && (SDL_LockSurface(edge.get()) != 0)) edge.reset();
  if (SDL_LockSurface(body.get()) != 0) return {};
  // The outlined glyphs are larger by edgeSize on every side; the body sits inside them.
  const int inset = edge ? f.edgeSize : 0;
  const int width = edge ? std::max(edge->w, body->w + 2 * inset) : body->w;
  const int height = edge ? std::max(edge->h, body->h + 2 * inset) : body->h;
  std::vector<uint32_t> straight(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Text over edge, both as straight colours with their coverage, composed in premultiplied
      // form and handed back straight.
      const uint32_t ta = Coverage(body.get(), x - inset, y - inset);
      const uint32_t ea = Coverage(edge.get(), x, y) * (255 - ta) / 255;
      const uint32_t a = ta + ea;
      if (a == 0) continue;
      uint32_t out = a << 24;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c =
            (((colour >> shift) & 255) * ta + ((edgeColour >> shift) & 255) * ea + a / 2) / a;
        out |= std::min(c, 255u) << shift;
      }
      straight[size_t(y) * size_t(width) + size_t(x)] = out;
    }
  }
  SDL_UnlockSurface(body.get());
  if (edge) SDL_UnlockSurface(edge.get());
  auto picture = Picture::FromStraight(width, height, straight, Transparency::kAlpha);
  if (cache_.size() >= kCacheLimit) cache_.clear();
  ImageView view{std::move(picture), 0, 0, width, height};
  cache_.emplace(std::move(key), view);
  return view;
}

void FontStore::Draw(Renderer& renderer, int x, int y, const char* text, uint32_t colour, int font,
                     uint32_t edgeColour) {
  const ImageView view = Render(text, colour, font, edgeColour);
  if (!view.Empty()) renderer.DrawImage(x, y, view, 1);
}

}  // namespace platform
