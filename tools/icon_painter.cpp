// Draws the game's icon at each size asked for: a piece of interlocking tiles, drawn
// by the game's own cell renderer on the headless backend, then cut out and scaled
// down, the black around it transparent.
//
//   icon_painter DIRECTORY SIZE...    writes DIRECTORY/quadron-SIZE.png for each size

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "screen/cell_renderer.h"

namespace {

// The piece: the T, its four cells around (5, 8) of the well, in its own colour.
constexpr int PieceType = 5;
constexpr int PieceColumn = 5;
constexpr int PieceRow = 8;
constexpr int CellOffsets[4][2] = {{-1, 0}, {0, 0}, {1, 0}, {0, 1}};
constexpr int LargestSize = 1024;

struct Box {
  int left = ScreenWidth;
  int top = ScreenHeight;
  int right = -1;
  int bottom = -1;
};

Box InkBox() {
  Box box;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      if (PixelAt(x, y) == Black) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The square around the ink, scaled to size × size: each icon pixel averages the
// surface pixels it covers, and is as opaque as the share of them that is ink.
std::vector<uint8_t> Scaled(const Box& box, int size) {
  const int side = std::max(box.right - box.left, box.bottom - box.top) + 1;
  const int left = box.left - (side - (box.right - box.left + 1)) / 2;
  const int top = box.top - (side - (box.bottom - box.top + 1)) / 2;
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int iy = 0; iy < size; ++iy) {
    for (int ix = 0; ix < size; ++ix) {
      const int x0 = left + ix * side / size;
      const int x1 = std::max(left + (ix + 1) * side / size, x0 + 1);
      const int y0 = top + iy * side / size;
      const int y1 = std::max(top + (iy + 1) * side / size, y0 + 1);
      long red = 0, green = 0, blue = 0, ink = 0, all = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          ++all;
          const uint8_t colour = PixelAt(x, y);
          if (colour == Black) continue;
          const uint32_t rgb = PaletteRgb(colour);
          red += (rgb >> 16) & 0xFF;
          green += (rgb >> 8) & 0xFF;
          blue += rgb & 0xFF;
          ++ink;
        }
      }
      uint8_t* out = rgba.data() + (static_cast<size_t>(iy) * size + ix) * 4;
      if (ink > 0) {
        out[0] = static_cast<uint8_t>(red / ink);
        out[1] = static_cast<uint8_t>(green / ink);
        out[2] = static_cast<uint8_t>(blue / ink);
      }
      out[3] = static_cast<uint8_t>(255 * ink / all);
    }
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icon_painter DIRECTORY SIZE...\n");
    return 2;
  }
  headless::Reset();
  InitGame();
  for (const auto& offset : CellOffsets) {
    DrawCell(static_cast<int16_t>(PieceColumn + offset[0]), static_cast<int16_t>(PieceRow + offset[1]),
             PieceColours[PieceType]);
  }
  const Box box = InkBox();
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 1 || size > LargestSize) {
      std::fprintf(stderr, "icon_painter: no icon of size %s\n", argv[i]);
      return 2;
    }
    const std::string path = std::string(argv[1]) + "/quadron-" + std::to_string(size) + ".png";
    if (!headless::SavePng(path, size, size, Scaled(box, size))) {
      std::fprintf(stderr, "icon_painter: %s could not be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
