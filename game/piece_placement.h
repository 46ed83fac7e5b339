// SPDX-License-Identifier: MIT
#pragma once
// Putting pieces on the board and taking them off again. Every cell goes through
// DrawCell. Cell k (1..4) of a piece is its reference cell moved by pair k of its shape.

// The answer of the last CandidateFits: all four cells of CandidatePiece are empty.
extern bool PieceFits;

void CandidateFits();
void StampActivePiece();
void EraseActivePiece();
void DrawPreview();
void ClearPreview();
// The next piece becomes NewPiece at the entry position, and its successor is
// chosen and shown in the preview. NewPiece is neither tested nor drawn.
void SpawnPiece();
// NextType and NextOrientation chosen at random, type first, and shown in the preview.
void ChooseNextPiece();
