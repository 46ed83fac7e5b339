// SPDX-License-Identifier: MIT
#include "game/game_state.h"

// Static storage makes the numbers here start at zero and the shapes empty; InitGame fills the
// geometry, counts, gravity delay and catalogue, but does not set board, pieces or score.
BoardGrid Board;

int16_t BoardWidth;
int16_t BoardHeight;
int16_t OriginX;
int16_t OriginY;
int16_t CellWidth;
int16_t CellHeight;
int16_t PieceTypeCount;
int16_t OrientationCount;

std::array<std::array<ShapeText, MaxOrientations + 1>, MaxPieceTypes + 1> PieceShapes;
std::array<int16_t, MaxPieceTypes + 1> PieceColours;

PieceState NewPiece;
PieceState ActivePiece;
PieceState CandidatePiece;
PieceState PreviewPiece;
int16_t NextType;
int16_t NextOrientation;

int16_t Score;
int32_t GravityDelay;
int32_t GameStartSeconds;
int16_t NameEntryState;
