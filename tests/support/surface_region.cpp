// SPDX-License-Identifier: MIT
#include "tests/support/surface_region.h"

#include <algorithm>

#include "platform/surface.h"

// Reads the drawn surface back pixel by pixel, so that tests can compare regions, masks, counts
// and bounding boxes. Edges are inclusive, and results run row by row from the top left, so two
// are comparable by position only for rectangles of the same width. The functions that draw a text
// clear the surface first: take what a screen showed before calling them.
std::vector<uint8_t> Region(int left, int top, int right, int bottom) {
  std::vector<uint8_t> pixels;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) pixels.push_back(PixelAt(x, y));
  }
  return pixels;
}

std::vector<uint8_t> BoldTextAlone(std::string_view text, int x, int y, int multiplierX, int divisorX,
                                   int left, int top, int right, int bottom) {
  ClearScreen();
  SetColour(White);
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(multiplierX, divisorX, 1, 2);
  DrawTextAt(x, y, text);
  return Region(left, top, right, bottom);
}

int CountColour(int colour, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) count += PixelAt(x, y) == colour;
  }
  return count;
}

std::vector<bool> ColourMask(int colour, Rect rect) {
  std::vector<bool> mask;
  for (int y = rect.top; y <= rect.bottom; ++y) {
    for (int x = rect.left; x <= rect.right; ++x) mask.push_back(PixelAt(x, y) == colour);
  }
  return mask;
}

std::vector<bool> BoldTextMask(std::string_view text, int x, int y, int multiplierX, int divisorX,
                               int multiplierY, int divisorY, Rect rect) {
  ClearScreen();
  SetColour(White);
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(multiplierX, divisorX, multiplierY, divisorY);
  DrawTextAt(x, y, text);
  return ColourMask(White, rect);
}

// The box starts inside out, so the first match sets all four edges: one pixel at (5, 7) gives 5,
// 7, 5, 7. With no match it stays inside out and pixels is 0.
Extent ExtentOf(int colour, Rect rect) {
  Extent e;
  for (int y = rect.top; y <= rect.bottom; ++y) {
    for (int x = rect.left; x <= rect.right; ++x) {
      if (PixelAt(x, y) != colour) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
      ++e.pixels;
    }
  }
  return e;
}

// Row 1 covers y 20 to 60 and row 2 covers 60 to 100, so neighbours share a line.
Rect TableRowRect(int row) { return {0, 40 * row - 20, ScreenWidth - 1, 40 * row + 20}; }

std::vector<bool> TableRowMask(int row, const std::vector<std::string>& texts) {
  constexpr int Columns[] = {40, 270, 400, 540};
  ClearScreen();
  SetColour(White);
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(8, 19, 1, 2);
  // Missing texts leave their columns blank, and those past the fourth are not drawn.
  for (size_t t = 0; t < texts.size() && t < 4; ++t) DrawTextAt(Columns[t], 40 * row - 20, texts[t]);
  return ColourMask(White, TableRowRect(row));
}
