// The window's picture: the renderer the window draws with (a GPU's where there is one, SDL's own
// where the GL is a software one), the 640 x 480 frame presented into the window scaled with black
// bars (whole multiples, a smooth fit, or crisp pixels scaled smoothly to fill), vsync handed over
// to our own pacer when the display does not pace, full screen and back, the window mode's size.
#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/renderer.h"
#include "platform/sdl/screen_fit.h"
#include "platform/sdl/sdl_backend_local.h"

namespace platform {

void SdlBackend::Present(const uint32_t* pixels) {
  if (renderer_ == nullptr) return;
  if (pixels != nullptr) {
    SDL_UpdateTexture(texture_, nullptr, pixels, kScreenWidth * int(sizeof(uint32_t)));
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  ScreenPlacement place =
      FitScreen(width, height, kScreenWidth, kScreenHeight, settings_.scaling == Scaling::kSharp);
  // sharp_fit at a whole multiple is sharp.
  if (settings_.scaling == Scaling::kSharpFit && place.height % kScreenHeight == 0 &&
      place.width == kScreenWidth * (place.height / kScreenHeight)) {
    place.sharp = true;
  }
  const SDL_Rect target{place.x, place.y, place.width, place.height};
  SDL_Texture* shown = texture_;
  if (settings_.scaling == Scaling::kSharpFit) shown = SharpUpscaled(place);
  SDL_SetTextureScaleMode(shown, place.sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &target);
  pacer_.BeforePresent();
  SDL_RenderPresent(renderer_);
  pacer_.AfterPresent();
  if (pacer_.Pacing() != ownPacing_) {
    // Our limiter and a display's wait must not stack: vsync goes off while we pace.
    ownPacing_ = pacer_.Pacing();
    SDL_RenderSetVSync(renderer_, ownPacing_ ? 0 : 1);
  }
  frameMillis_ = SDL_GetTicks();
}

SDL_Renderer* SdlBackend::MakeVsyncRenderer(SDL_Window* window) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  return renderer;
}

SDL_Renderer* SdlBackend::MakeRenderer(SDL_Window* window) {
  SDL_Renderer* renderer = MakeVsyncRenderer(window);
  if (renderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
      RastersOnTheProcessor(renderer)) {
    // Such a GL draws the frame on the processor and then hands the display a copy anyway,
    // milliseconds a frame that the key waits for. SDL's own renderer hands over the frame
    // itself (through shared memory where the display offers it), in a tenth of the time.
    // Where the video driver offers no window surface for it, the GL renderer is made again.
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer != nullptr) return renderer;
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    renderer = MakeVsyncRenderer(window);
  }
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  return renderer;
}

bool SdlBackend::RastersOnTheProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
      std::string_view(info.name).substr(0, 6) != "opengl" ||
      SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  const auto getString =
      reinterpret_cast<decltype(&glGetString)>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString != nullptr ? getString(GL_RENDERER) : nullptr;
  if (name == nullptr) return false;
  const std::string_view gl(reinterpret_cast<const char*>(name));
  for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
    if (gl.find(software) != std::string_view::npos) return true;
  }
  return false;
}

WindowSize SdlBackend::ModeSize() const {
  return {std::max(1, int(std::lround(kScreenWidth * scale_))),
          std::max(1, int(std::lround(kScreenHeight * scale_)))};
}

WindowSize SdlBackend::WindowedSize() {
  const WindowSize remembered = RememberedSize();
  return remembered.width > 0 ? remembered : ModeSize();
}

SDL_Texture* SdlBackend::SharpUpscaled(const ScreenPlacement& place) {
  const int factor = (place.height + kScreenHeight - 1) / kScreenHeight;
  if (factor <= 1 || place.height == kScreenHeight * factor) return texture_;
  if (upscaled_ == nullptr || upscaledFactor_ != factor) {
    if (upscaled_ != nullptr) SDL_DestroyTexture(upscaled_);
    upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                  kScreenWidth * factor, kScreenHeight * factor);
    upscaledFactor_ = factor;
  }
  if (upscaled_ == nullptr || SDL_SetRenderTarget(renderer_, upscaled_) != 0) return texture_;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return upscaled_;
}

int SdlBackend::DisplayRefresh() const {
  SDL_DisplayMode mode{};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  if (SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void SdlBackend::FollowDisplay() {
  const int hz = DisplayRefresh();
  if (hz == refreshHz_) return;
  refreshHz_ = hz;
  pacer_.SetRefreshRate(hz);
  ownPacing_ = false;
  SDL_RenderSetVSync(renderer_, 1);
}

void SdlBackend::ToggleFullScreen() {
  windowed_ = !windowed_;
  SDL_SetWindowFullscreen(window_, windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (windowed_) {
    const WindowSize size = playerSize_.width > 0 ? playerSize_ : WindowedSize();
    SDL_SetWindowSize(window_, size.width, size.height);
  }
  SDL_ShowCursor(windowed_ ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace platform
