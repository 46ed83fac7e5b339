// SPDX-License-Identifier: MIT
#include "game/piece_placement.h"

#include "game/game_state.h"
#include "platform/random.h"
#include "screen/cell_renderer.h"

bool PieceFits;

namespace {

constexpr int CellsPerPiece = 4;
constexpr int EntryRowsBelowTop = 2;  // pieces enter at row BoardHeight - 2

int16_t CellColumn(const PieceState& piece, int k) {
  return static_cast<int16_t>(piece.column + PieceShapes[piece.type][piece.orientation][2 * k - 2] - '0');
}

int16_t CellRow(const PieceState& piece, int k) {
  return static_cast<int16_t>(piece.row + PieceShapes[piece.type][piece.orientation][2 * k - 1] - '0');
}

void DrawPieceCells(const PieceState& piece, int16_t colour) {
  for (int k = 1; k <= CellsPerPiece; ++k) DrawCell(CellColumn(piece, k), CellRow(piece, k), colour);
}

int16_t RandomFrom1To(int16_t count) { return static_cast<int16_t>(RandomInteger(count) + 1); }

}  // namespace

// The first occupied cell ends the test: the cells after it may lie outside the
// board (turning the upright bar in column 9 puts its fourth cell in column 11,
// after its third cell has met the wall).
void CandidateFits() {
  for (int k = 1; k <= CellsPerPiece; ++k) {
    if (Board[CellColumn(CandidatePiece, k)][CellRow(CandidatePiece, k)] != 0) {
      PieceFits = false;
      return;
    }
  }
  PieceFits = true;
}

void StampActivePiece() { DrawPieceCells(ActivePiece, PieceColours[ActivePiece.type]); }

void EraseActivePiece() { DrawPieceCells(ActivePiece, 0); }

void DrawPreview() { DrawPieceCells(PreviewPiece, PieceColours[PreviewPiece.type]); }

void ClearPreview() {
  for (int16_t column = PreviewFirstColumn; column <= PreviewLastColumn; ++column) {
    for (auto row = static_cast<int16_t>(BoardHeight - PreviewRowsBelowTop); row <= BoardHeight; ++row) {
      DrawCell(column, row, 0);
    }
  }
}

void SpawnPiece() {
  NewPiece.column = static_cast<int16_t>(BoardWidth / 2);
  NewPiece.row = static_cast<int16_t>(BoardHeight - EntryRowsBelowTop);
  NewPiece.type = NextType;
  NewPiece.orientation = NextOrientation;
  ChooseNextPiece();
}

void ChooseNextPiece() {
  NextType = RandomFrom1To(PieceTypeCount);
  NextOrientation = RandomFrom1To(OrientationCount);
  ClearPreview();
  PreviewPiece = PieceState{NextType, NextOrientation, PreviewPieceColumn,
                            static_cast<int16_t>(BoardHeight - PreviewPieceRowsBelowTop)};
  DrawPreview();
}
