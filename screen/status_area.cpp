// SPDX-License-Identifier: MIT
#include "screen/status_area.h"

#include "platform/graphics.h"

namespace {
// Each call sets the colour, and the text routine also the position, style and scale, so neither
// depends on what was drawn before or on the other.
constexpr int StatusBandLeft = 460;
constexpr int StatusBandRight = 639;
constexpr int StatusTextX = 500;
}  // namespace

void EraseStatusBand(int top, int bottom) {
  SetColour(Black);
  DrawLinesAcross(StatusBandLeft, StatusBandRight, top, bottom);
}

void DrawStatusText(int y, int widthDivisor, std::string_view text) {
  SetColour(White);
  MoveTo(StatusTextX, y);
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(1, widthDivisor, 1, 2);
  DrawText(text);
}
