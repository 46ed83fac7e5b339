// SPDX-License-Identifier: MIT
#pragma once
// The state the whole game shares, for the whole run: the board, its geometry,
// the piece catalogue and records, the score, the gravity delay, the game's start
// time and the name-entry state. Everything is zero when the program starts.

#include <array>
#include <cassert>
#include <cstdint>
#include <string>

// The board's index ranges: columns -7..10 (the preview area left of the well,
// the walls at 0 and 10), rows 0..18 (the floor at 0).
constexpr int BoardFirstColumn = -7;
constexpr int BoardLastColumn = 10;
constexpr int BoardFirstRow = 0;
constexpr int BoardLastRow = 18;
constexpr int BoardColumnCount = BoardLastColumn - BoardFirstColumn + 1;
constexpr int BoardRowCount = BoardLastRow - BoardFirstRow + 1;
// The preview area: these columns, rows BoardHeight - 5 .. BoardHeight.
constexpr int PreviewFirstColumn = -7;
constexpr int PreviewLastColumn = -1;
constexpr int PreviewRowsBelowTop = 5;
// Where the next piece is shown: its reference cell at this column, BoardHeight - 3.
constexpr int16_t PreviewPieceColumn = -5;
constexpr int PreviewPieceRowsBelowTop = 3;

// Colour codes by column, then row; 0 is empty. Board[column][row].
class BoardGrid {
 public:
  using Column = std::array<int16_t, BoardRowCount>;

  Column& operator[](int column) {
    assert(column >= BoardFirstColumn && column <= BoardLastColumn);
    return columns_[static_cast<size_t>(column - BoardFirstColumn)];
  }
  const Column& operator[](int column) const {
    assert(column >= BoardFirstColumn && column <= BoardLastColumn);
    return columns_[static_cast<size_t>(column - BoardFirstColumn)];
  }

 private:
  std::array<Column, BoardColumnCount> columns_{};
};

extern BoardGrid Board;

// Geometry and counts, set once by InitGame.
extern int16_t BoardWidth;
extern int16_t BoardHeight;
extern int16_t OriginX;
extern int16_t OriginY;
extern int16_t CellWidth;
extern int16_t CellHeight;
extern int16_t PieceTypeCount;
extern int16_t OrientationCount;

// Piece types are numbered 1..7 and orientations 1..4; index 0 is not used.
constexpr int MaxPieceTypes = 7;
constexpr int MaxOrientations = 4;

// Four cells as (column offset, row offset) pairs, each offset a character whose
// code minus that of '0' is the offset: '/' is -1.
using ShapeText = std::string;
extern std::array<std::array<ShapeText, MaxOrientations + 1>, MaxPieceTypes + 1> PieceShapes;
extern std::array<int16_t, MaxPieceTypes + 1> PieceColours;

struct PieceState {
  int16_t type;
  int16_t orientation;
  int16_t column;  // of the reference cell
  int16_t row;

  bool operator==(const PieceState&) const = default;
};

extern PieceState NewPiece;
extern PieceState ActivePiece;
extern PieceState CandidatePiece;
extern PieceState PreviewPiece;
extern int16_t NextType;
extern int16_t NextOrientation;

extern int16_t Score;
extern int32_t GravityDelay;      // hundredths of a second between two drops
extern int32_t GameStartSeconds;  // whole seconds since midnight when the game began
extern int16_t NameEntryState;    // 0 at start-up, then one of these:
// After the title screen, which makes the next result screen ask for the player's name;
// and once that screen has the name.
constexpr int16_t NameToBeEntered = 1;
constexpr int16_t NameEntered = 2;
