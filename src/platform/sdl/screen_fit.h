// Where the 640 x 480 screen lands in a window or display of another size: as large as fits with
// its aspect kept and black borders around it. Sharp: by the largest whole factor (crisp pixels)
// wherever at least one fits, smaller outputs (the 0.75 window) scaled smoothly; otherwise the
// largest smooth fit.
#pragma once

#include <algorithm>
#include <cmath>

namespace platform {

struct ScreenPlacement {
  int x = 0;           // left edge in the output, pixels
  int y = 0;           // top edge in the output, pixels
  int width = 0;       // pixels
  int height = 0;      // pixels
  bool sharp = false;  // a whole scale factor: draw with nearest-pixel sampling
};

inline ScreenPlacement FitScreen(int outputWidth, int outputHeight, int screenWidth = 640,
                                 int screenHeight = 480, bool wholeFactors = true) {
  double scale = std::min(double(outputWidth) / screenWidth, double(outputHeight) / screenHeight);
  ScreenPlacement placement;
  placement.sharp = wholeFactors && scale >= 1.0;
  if (placement.sharp) scale = std::floor(scale);
  placement.width = std::max(1, int(std::lround(screenWidth * scale)));
  placement.height = std::max(1, int(std::lround(screenHeight * scale)));
  placement.x = (outputWidth - placement.width) / 2;
  placement.y = (outputHeight - placement.height) / 2;
  return placement;
}

}  // namespace platform
