// SPDX-License-Identifier: MIT
#pragma once
// The window's icon: the game's icon as the icon painter draws it at build time, in
// several sizes, built into the program (generated/window_icon_pixels.cpp).

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

namespace window_icon {

// A square picture, a colour of the palette a pixel, row by row from the top.
constexpr uint8_t ClearPixel = 0xFF;  // nothing drawn: transparent
struct Picture {
  int size;
  const uint8_t* colours;
};

// The icon at 16, 24, 32, 48, 64 and 128 px, smallest first.
extern const std::span<const Picture> Pictures;

// A picture's pixels as 0xAARRGGBB.
std::vector<uint32_t> Argb(const Picture& picture);

// Gives the window its icon. SDL takes one picture: the one of about the density the
// window is shown at (`scale` times the screen's pixels), 32 px at scale 1, 64 from 2
// up. On X the window then offers every size at once, for the window manager and the
// task bar to take the one they show (OfferIcons). A window that cannot have an icon
// goes without.
void Set(SDL_Window* window, int scale);

}  // namespace window_icon
