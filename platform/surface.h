// SPDX-License-Identifier: MIT
#pragma once
// Read access to the drawing surface and its colours, for the backends and for tests.

#include <cstdint>
#include <span>

#include "platform/graphics.h"

// Palette index of a pixel; 0 for points off the screen.
uint8_t PixelAt(int x, int y);
// All pixels, row by row from the top, ScreenWidth to a row.
std::span<const uint8_t> SurfacePixels();
// A palette index's colour, in the parts every system's colours are made of.
struct RgbColour {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};
RgbColour PaletteColour(int colour);
constexpr int RgbaBytes = 4;
// The colours of palette-index pixels as red, green, blue and alpha (opaque), four
// bytes to a pixel, into `rgba`, which holds at least that many.
void ToRgba(std::span<const uint8_t> pixels, uint8_t* rgba);
