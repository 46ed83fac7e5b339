// SPDX-License-Identifier: MIT
#include "screen/playfield.h"

#include "game/game_state.h"
#include "game/piece_placement.h"
#include "platform/graphics.h"
#include "screen/cell_renderer.h"
#include "screen/status_displays.h"

void DrawNewBoard() {
  ClearScreen();
  // On the cleared screen these tiles are black on black; this empties Board.
  for (int16_t column = 0; column <= BoardWidth; ++column) {
    for (int16_t row = 0; row <= BoardHeight; ++row) DrawCell(column, row, 0);
  }
  for (int16_t column = 0; column <= BoardWidth; ++column) DrawCell(column, 0, LightGrey);
  for (int16_t row = 0; row <= BoardHeight; ++row) DrawCell(0, row, LightGrey);
  for (int16_t row = 0; row <= BoardHeight; ++row) DrawCell(BoardWidth, row, LightGrey);
  ClearPreview();
  DrawSpeedGauge();
}
