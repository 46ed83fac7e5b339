// SPDX-License-Identifier: MIT
// A tile is a stem with a domed cap at each end. Cells whose column + row is odd
// stand upright, the others lie on their side; the two kinds interlock, so that no
// two tiles share a pixel and a filled block of cells has no hole.

#include "screen/cell_renderer.h"

#include <array>
#include <cassert>

#include "game/game_state.h"
#include "platform/graphics.h"

int16_t CellLook;

namespace {

constexpr int ProfileLength = 16;

// The tile's outline, k = 1..16 (index 0 unused): the k-th pixel column counted
// outwards from the centre covers pixels from the inner to the outer distance,
// counted outwards from the other centre line.
constexpr std::array<int16_t, ProfileLength + 1> CellOuterProfile = {
    0, 22, 22, 22, 22, 22, 22, 21, 21, 21, 21, 20, 20, 20, 19, 19, 17};
constexpr std::array<int16_t, ProfileLength + 1> CellInnerProfile = {
    0, 1, 1, 7, 11, 14, 16, 16, 17, 17, 17, 16, 15, 13, 13, 14, 15};

// Distances from the anchor (x, y), the pixel just right of and below the tile's
// centre: towards the top or left a distance d is -d, towards the bottom or right d - 1.
enum class Side { Before, After };

int Offset(int distance, Side side) { return side == Side::Before ? -distance : distance - 1; }

// A quarter of the upright tile: a vertical line for each k.
void DrawUprightQuarter(int x, int y, Side horizontal, Side vertical) {
  for (int k = 1; k <= ProfileLength; ++k) {
    const int lineX = x + Offset(k, horizontal);
    DrawLine(lineX, y + Offset(CellInnerProfile[k], vertical), lineX, y + Offset(CellOuterProfile[k], vertical));
  }
}

// A quarter of the lying tile: the upright one with x and y exchanged.
void DrawLyingQuarter(int x, int y, Side horizontal, Side vertical) {
  for (int k = 1; k <= ProfileLength; ++k) {
    const int lineY = y + Offset(k, vertical);
    DrawLine(x + Offset(CellInnerProfile[k], horizontal), lineY, x + Offset(CellOuterProfile[k], horizontal), lineY);
  }
}

void DrawUprightTile(int x, int y) {
  DrawUprightQuarter(x, y, Side::Before, Side::Before);
  DrawUprightQuarter(x, y, Side::After, Side::Before);
  DrawUprightQuarter(x, y, Side::Before, Side::After);
  DrawUprightQuarter(x, y, Side::After, Side::After);
}

void DrawLyingTile(int x, int y) {
  DrawLyingQuarter(x, y, Side::Before, Side::Before);
  DrawLyingQuarter(x, y, Side::Before, Side::After);
  DrawLyingQuarter(x, y, Side::After, Side::Before);
  DrawLyingQuarter(x, y, Side::After, Side::After);
}

void RedrawCell(int column, int row) {
  DrawCell(static_cast<int16_t>(column), static_cast<int16_t>(row), Board[column][row]);
}

}  // namespace

void DrawCell(int16_t column, int16_t row, int16_t colour) {
  assert(column >= BoardFirstColumn && column <= BoardLastColumn);
  assert(row >= BoardFirstRow && row <= BoardLastRow);
  assert(colour >= 0 && colour < ColourCount);
  Board[column][row] = colour;
  SetColour(colour);
  const int x = OriginX + column * CellWidth;
  const int y = OriginY - row * CellHeight;
  if ((column + row) % 2 != 0) {
    DrawUprightTile(x, y);
  } else {
    DrawLyingTile(x, y);
  }
}

void RedrawAllCells() {
  for (int column = PreviewFirstColumn; column <= PreviewLastColumn; ++column) {
    for (int row = BoardHeight - PreviewRowsBelowTop; row <= BoardHeight; ++row) RedrawCell(column, row);
  }
  for (int column = 0; column <= BoardWidth; ++column) {
    for (int row = 0; row <= BoardHeight; ++row) RedrawCell(column, row);
  }
}
