// SPDX-License-Identifier: MIT
// The drawing surface: palette indices, lines, clearing, and the screen's start-up.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/surface.h"

namespace platform {

DrawingState Drawing;
std::array<uint8_t, ScreenWidth * ScreenHeight> Surface{};

namespace {
// The surface as the last frame showed it: a frame needs to carry only the rows that
// differ from it, which comparing finds at the frame's time, so that drawing itself
// keeps no account of the rows it touches.
std::array<uint8_t, ScreenWidth * ScreenHeight> Shown{};
std::vector<RowRun> ChangedRuns;
}  // namespace

std::span<const RowRun> TakeChangedRows() {
  ChangedRuns.clear();
  for (int y = 0; y < ScreenHeight; ++y) {
    const auto at = static_cast<ptrdiff_t>(y) * ScreenWidth;
    if (std::equal(Surface.begin() + at, Surface.begin() + at + ScreenWidth, Shown.begin() + at)) continue;
    std::copy_n(Surface.begin() + at, ScreenWidth, Shown.begin() + at);
    if (!ChangedRuns.empty() && ChangedRuns.back().bottom == y - 1) {
      ChangedRuns.back().bottom = y;
    } else {
      ChangedRuns.push_back({y, y});
    }
  }
  return ChangedRuns;
}

namespace {

bool ScreenOpen = false;
std::string ScreenFailure = "the screen was never started";

constexpr std::array<uint32_t, ColourCount> Palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

bool OnScreen(int x, int y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

uint8_t* Row(int y) { return Surface.data() + static_cast<ptrdiff_t>(y) * ScreenWidth; }

void HorizontalRun(int y, int x1, int x2, uint8_t colour) {
  if (y < 0 || y >= ScreenHeight) return;
  if (x1 > x2) std::swap(x1, x2);
  x1 = std::max(x1, 0);
  x2 = std::min(x2, ScreenWidth - 1);
  if (x1 > x2) return;
  std::fill(Row(y) + x1, Row(y) + x2 + 1, colour);
}

void VerticalRun(int x, int y1, int y2, uint8_t colour) {
  if (x < 0 || x >= ScreenWidth) return;
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, ScreenHeight - 1);
  for (int y = y1; y <= y2; ++y) Row(y)[x] = colour;
}

// Bresenham's line, pixel by pixel; points off the screen are skipped.
void SlantedLine(int x1, int y1, int x2, int y2, uint8_t colour) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    if (OnScreen(x1, y1)) Row(y1)[x1] = colour;
    if (x1 == x2 && y1 == y2) return;
    const int doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x1 += stepX;
    }
    if (doubled <= dx) {
      error += dx;
      y1 += stepY;
    }
  }
}

}  // namespace

void RequireScreen() {
  if (ScreenOpen) return;
  backend::TellPlayer("QUADRON: graphics not initialized: " + ScreenFailure);
  backend::Exit(1);
}

void ResetSurface() {
  Surface.fill(0);
  Shown.fill(0);
  Drawing = DrawingState{};
}

}  // namespace platform

using platform::Drawing;
using platform::Surface;

uint32_t PaletteRgb(int colour) { return platform::Palette.at(static_cast<size_t>(colour & 15)); }

RgbColour PaletteColour(int colour) {
  const uint32_t rgb = PaletteRgb(colour);
  return RgbColour{.red = static_cast<uint8_t>(rgb >> 16), .green = static_cast<uint8_t>(rgb >> 8),
                   .blue = static_cast<uint8_t>(rgb)};
}

void ToRgba(std::span<const uint8_t> pixels, uint8_t* rgba) {
  for (const uint8_t pixel : pixels) {
    const RgbColour colour = PaletteColour(pixel);
    *rgba++ = colour.red;
    *rgba++ = colour.green;
    *rgba++ = colour.blue;
    *rgba++ = 0xFF;
  }
}

void MakeGraphicsDriverKnown() {
  // The one driver is the 640 x 480 surface in 16 colours, built into the program.
}

void StartGraphics(int16_t& driver, int16_t& mode, std::string_view /*driverPath*/) {
  std::string reason;
  platform::ScreenOpen = platform::backend::OpenScreen(reason);
  if (!platform::ScreenOpen) platform::ScreenFailure = reason;
  // Asked to detect the adapter, the screen answers with its one driver and mode.
  driver = 1;
  mode = 0;
}

void ClearScreen() {
  platform::RequireScreen();
  Surface.fill(0);
  Drawing.x = 0;
  Drawing.y = 0;
  platform::SurfaceChanged();
}

void SetColour(int colour) { Drawing.colour = colour & 15; }

void DrawLine(int x1, int y1, int x2, int y2) {
  platform::RequireScreen();
  const auto colour = static_cast<uint8_t>(Drawing.colour);
  if (y1 == y2) {
    platform::HorizontalRun(y1, x1, x2, colour);
  } else if (x1 == x2) {
    platform::VerticalRun(x1, y1, y2, colour);
  } else {
    platform::SlantedLine(x1, y1, x2, y2, colour);
  }
  platform::SurfaceChanged();
}

void DrawLinesAcross(int left, int right, int top, int bottom) {
  for (int y = top; y <= bottom; ++y) DrawLine(left, y, right, y);
}

void MoveTo(int x, int y) {
  Drawing.x = x;
  Drawing.y = y;
}

uint8_t PixelAt(int x, int y) { return platform::OnScreen(x, y) ? platform::Row(y)[x] : 0; }

std::span<const uint8_t> SurfacePixels() { return Surface; }
