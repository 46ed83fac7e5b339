// SPDX-License-Identifier: MIT
#pragma once
// Where the surface goes in a window's pixels, for every backend that shows it in a
// window: scaled by the largest whole number at which it fits (at least 1), centred. The
// black around it is the window's.

#include <algorithm>

#include "platform/graphics.h"

struct PicturePlace {
  int scale;
  int x;  // of the picture's top-left corner in the area; negative where it does not fit
  int y;
  int width;
  int height;
};

// The place of the picture in an area of `width` x `height` pixels.
constexpr PicturePlace PlacePicture(int width, int height) {
  const int scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
  return PicturePlace{.scale = scale,
                      .x = (width - ScreenWidth * scale) / 2,
                      .y = (height - ScreenHeight * scale) / 2,
                      .width = ScreenWidth * scale,
                      .height = ScreenHeight * scale};
}
