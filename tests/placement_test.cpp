// SPDX-License-Identifier: MIT
// The fit test, stamping, erasing, the preview and bringing in the next piece.

#include <gtest/gtest.h>

#include "game/game_state.h"
#include "game/init_game.h"
#include "game/piece_placement.h"
#include "platform/surface.h"
#include "screen/cell_renderer.h"
#include "screen/playfield.h"
#include "tests/support/game_fixture.h"

namespace {

class Placement : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    InitGame();
    DrawNewBoard();
  }
  bool Fits(PieceState piece) {
    CandidatePiece = piece;
    CandidateFits();
    return PieceFits;
  }
};

TEST_F(Placement, APieceDoesNotFitOverItsOwnStampedCells) {
  ActivePiece = {2, 3, 5, 10};
  StampActivePiece();
  EXPECT_EQ(Board[4][9], LightCyan);  // "//0/0001": (c-1, r-1) first
  EXPECT_EQ(Board[5][9], LightCyan);
  EXPECT_EQ(Board[5][10], LightCyan);
  EXPECT_EQ(Board[5][11], LightCyan);
  EXPECT_FALSE(Fits(ActivePiece));
  EraseActivePiece();
  EXPECT_TRUE(Fits(ActivePiece));
  EXPECT_EQ(Board[5][10], 0);
}

TEST_F(Placement, WallsAndFloorStopPiecesAndNothingElseDoes) {
  EXPECT_TRUE(Fits({4, 1, 1, 1}));    // the square in the bottom-left corner
  EXPECT_FALSE(Fits({4, 1, 0, 1}));   // into the left wall
  EXPECT_FALSE(Fits({4, 1, 9, 1}));   // into the right wall
  EXPECT_FALSE(Fits({4, 1, 1, 0}));   // into the floor: no row below 0 is looked at
  EXPECT_TRUE(Fits({1, 1, 9, 2}));    // the upright bar resting on the floor in column 9
  EXPECT_FALSE(Fits({1, 1, 9, 1}));
  // Turned to lying, its third cell meets the wall in column 10 and the test stops
  // there: its fourth cell would lie in column 11, outside the board.
  EXPECT_FALSE(Fits({1, 2, 9, 5}));
}

TEST_F(Placement, ClearPreviewBlanksExactlyThePreviewArea) {
  auto inPreview = [](int c, int r) { return c <= -1 && r >= 12 && r <= 17; };
  auto inWell = [](int c, int r) { return c >= 1 && c <= 9 && r >= 1 && r <= 17; };
  for (int16_t c = -7; c <= 9; ++c) {
    for (int16_t r = 1; r <= 17; ++r) {
      if (inPreview(c, r) || inWell(c, r)) DrawCell(c, r, LightRed);
    }
  }
  ClearPreview();
  for (int c = BoardFirstColumn; c <= BoardLastColumn; ++c) {
    for (int r = BoardFirstRow; r <= BoardLastRow; ++r) {
      const bool wall = (c == 0 || c == 10 || (r == 0 && c >= 0)) && r <= 17;
      const int16_t expected = inWell(c, r) ? LightRed : wall ? LightGrey : 0;
      ASSERT_EQ(Board[c][r], expected) << c << "," << r;
    }
  }
  for (int y = 14; y <= 177; ++y) {
    for (int x = 0; x <= 187; ++x) ASSERT_NE(PixelAt(x, y), LightRed) << x << "," << y;
  }
}

TEST_F(Placement, TheSquareShowsInThePreviewAtTheSameCellsInAnyOrientation) {
  for (int16_t orientation = 1; orientation <= 4; ++orientation) {
    ClearPreview();
    PreviewPiece = {4, orientation, -5, 14};
    DrawPreview();
    for (int c = -7; c <= -1; ++c) {
      for (int r = 12; r <= 17; ++r) {
        const bool square = (c == -5 || c == -4) && (r == 14 || r == 15);
        ASSERT_EQ(Board[c][r], square ? Green : 0) << orientation;
      }
    }
  }
}

TEST_F(Placement, SpawningMakesTheNextPieceNewAndShowsItsSuccessor) {
  NextType = 3;
  NextOrientation = 2;
  SpawnPiece();
  EXPECT_EQ(NewPiece.type, 3);
  EXPECT_EQ(NewPiece.orientation, 2);
  EXPECT_EQ(NewPiece.column, 5);
  EXPECT_EQ(NewPiece.row, 15);
  EXPECT_EQ(Board[5][15], 0);  // neither tested nor drawn
  EXPECT_EQ(PreviewPiece.type, NextType);
  EXPECT_EQ(PreviewPiece.orientation, NextOrientation);
  EXPECT_EQ(PreviewPiece.column, -5);
  EXPECT_EQ(PreviewPiece.row, 14);
  EXPECT_GE(NextType, 1);
  EXPECT_LE(NextType, 7);
  EXPECT_GE(NextOrientation, 1);
  EXPECT_LE(NextOrientation, 4);
  EXPECT_NE(Board[-5][14], 0);  // every shape holds its reference cell
}

TEST_F(Placement, EveryTypeAndOrientationComesUp) {
  int seen[8][5] = {};
  for (int i = 0; i < 2000; ++i) {
    SpawnPiece();
    ++seen[NextType][NextOrientation];
  }
  for (int type = 1; type <= 7; ++type) {
    for (int orientation = 1; orientation <= 4; ++orientation) EXPECT_GT(seen[type][orientation], 30);
  }
}

}  // namespace
