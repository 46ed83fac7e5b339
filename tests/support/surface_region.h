// SPDX-License-Identifier: MIT
#pragma once
// Parts of the surface, to compare what a routine drew with what it should have.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.h"

// The pixels of rows top..bottom, x left..right.
std::vector<uint8_t> Region(int left, int top, int right, int bottom);
// The pixels of that region when only `text` is drawn in white, in the Bold font at
// the given width scaling and height 1/2, at (x, y). The surface is cleared.
std::vector<uint8_t> BoldTextAlone(std::string_view text, int x, int y, int multiplierX, int divisorX,
                                   int left, int top, int right, int bottom);
int CountColour(int colour, int left = 0, int top = 0, int right = ScreenWidth - 1, int bottom = ScreenHeight - 1);

struct Rect {
  int left, top, right, bottom;
};
// Which pixels of the rectangle have this colour.
std::vector<bool> ColourMask(int colour, Rect rect);
// Which pixels of the rectangle a text alone lights, drawn in the Bold font at the
// given scaling with its top-left corner at (x, y). The surface is cleared.
std::vector<bool> BoldTextMask(std::string_view text, int x, int y, int multiplierX, int divisorX,
                               int multiplierY, int divisorY, Rect rect);

// Which pixels of result table row i (1..9) its texts alone light: name, score,
// date and time, as far as given, in the table's style. The surface is cleared.
std::vector<bool> TableRowMask(int row, const std::vector<std::string>& texts);
Rect TableRowRect(int row);

// The bounding box of the pixels of one colour, and how many there are.
struct Extent {
  int left = ScreenWidth, top = ScreenHeight, right = -1, bottom = -1;
  int pixels = 0;
};
Extent ExtentOf(int colour, Rect rect = {0, 0, ScreenWidth - 1, ScreenHeight - 1});
