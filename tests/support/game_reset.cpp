// SPDX-License-Identifier: MIT
#include "tests/support/game_reset.h"

#include "game/game_state.h"
#include "game/main_loop.h"
#include "game/piece_placement.h"
#include "results/result_file.h"
#include "results/result_table.h"
#include "screen/cell_renderer.h"

// Puts the game's global state back by plain assignment, empty values for the aggregates and zero
// or false for the rest, so that a test does not inherit the board, score or result table which an
// earlier one left in the same process.
void ResetGameState() {
  Board = BoardGrid{};
  BoardWidth = BoardHeight = OriginX = OriginY = CellWidth = CellHeight = 0;
  PieceTypeCount = OrientationCount = 0;
  PieceShapes = {};
  PieceColours = {};
  NewPiece = ActivePiece = CandidatePiece = PreviewPiece = PieceState{};
  NextType = NextOrientation = 0;
  Score = 0;
  GravityDelay = 0;
  GameStartSeconds = 0;
  NameEntryState = 0;
  PieceFits = false;
  KeyCode = 0;
  GravityReference = 0;
  CellLook = 0;
  ResultTable = {};
  SavedPlayerName = {};
  ResultTableUnsaved = false;
  SaveFailureReported = false;
  ReadFailureReported = false;
}
