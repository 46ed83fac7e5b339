#include "screen/status_area.h"

#include "platform/graphics.h"

namespace {
constexpr int StatusBandLeft = 460;
constexpr int StatusBandRight = 639;
}  // namespace

void EraseStatusBand(int top, int bottom) {
  SetColour(Black);
  for (int y = top; y <= bottom; ++y) DrawLine(StatusBandLeft, y, StatusBandRight, y);
}
