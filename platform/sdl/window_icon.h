// SPDX-License-Identifier: MIT
#pragma once
// The window's icon: the game's icon as the icon painter draws it at build time, built
// into the program (generated/window_icon_pixels.cpp).

#include <SDL.h>

#include <cstdint>

namespace window_icon {

// A square picture, four bytes a pixel (red, green, blue, alpha), row by row from the top.
struct Picture {
  int size;
  const uint8_t* rgba;
};

// The icon at 32 and at 64 px.
extern const Picture SmallPicture;
extern const Picture LargePicture;

// Gives the window, shown at `scale` times the screen's pixels, the icon at about that
// density: the small picture at scale 1, the large one from 2 up. A window that cannot
// have it goes without.
void Set(SDL_Window* window, int scale);

}  // namespace window_icon
