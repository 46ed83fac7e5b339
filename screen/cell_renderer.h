// SPDX-License-Identifier: MIT
#pragma once
// Board cells drawn as interlocking tiles. DrawCell is the only way the game writes
// a cell of Board: it stores the colour and draws the tile at once.

#include <cstdint>

void DrawCell(int16_t column, int16_t row, int16_t colour);
// Draws every visible cell again, in the colour Board holds for it.
void RedrawAllCells();

// The second cell look, flipped by the repaint key. No drawing consults it: both
// values draw the same tiles.
extern int16_t CellLook;
