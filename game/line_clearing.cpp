// SPDX-License-Identifier: MIT
#include "game/line_clearing.h"

#include <algorithm>
#include <string>

#include "game/game_state.h"
#include "results/result_table.h"
#include "screen/cell_renderer.h"
#include "screen/status_area.h"

namespace {

constexpr int PointsPerRow = 10;
constexpr int NameWidthDivisor = 3;  // the name is drawn narrower than the score
constexpr int ScoreWidthDivisor = 2;

bool RowIsFull(int row) {
  for (int column = 1; column <= BoardWidth - 1; ++column) {
    if (Board[column][row] == 0) return false;
  }
  return true;
}

// The lowest full row, or 0 when none is full.
int LowestFullRow() {
  for (int row = 1; row <= BoardHeight; ++row) {
    if (RowIsFull(row)) return row;
  }
  return 0;
}

// The rows above `removed` move down one, cell by cell, and the top row empties.
void RemoveRow(int removed) {
  for (int row = removed + 1; row <= BoardHeight; ++row) {
    for (int column = 1; column <= BoardWidth - 1; ++column) {
      DrawCell(static_cast<int16_t>(column), static_cast<int16_t>(row - 1), Board[column][row]);
    }
  }
  for (int column = 1; column <= BoardWidth - 1; ++column) DrawCell(static_cast<int16_t>(column), BoardHeight, 0);
}

}  // namespace

int16_t ScoreAfterAdding(int points) { return static_cast<int16_t>(std::min<int>(Score + points, HighestScore)); }

void ClearFullRows() {
  for (int row = LowestFullRow(); row != 0; row = LowestFullRow()) {
    RemoveRow(row);
    Score = ScoreAfterAdding(PointsPerRow);
    ShowScore();
  }
}

void ShowScore() {
  EraseStatusBand(NameBandTop, ScoreBandTop);
  DrawStatusText(NameTextY, NameWidthDivisor, PlayerName.Text());
  const std::string scoreText = std::to_string(Score);
  EraseStatusBand(ScoreBandTop, ScoreBandBottom);
  DrawStatusText(ScoreTextY, ScoreWidthDivisor, scoreText);
}
