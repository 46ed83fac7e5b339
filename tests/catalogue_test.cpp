// SPDX-License-Identifier: MIT
// The start-up state and the piece catalogue.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "tests/support/game_fixture.h"

namespace {

using Cell = std::pair<int, int>;  // (column offset, row offset)
using Cells = std::vector<Cell>;

// Each pair of characters is a column and a row offset, counted from '0'. The character just
// before it, '/', therefore stands for -1.
Cells Decode(int type, int orientation) {
  const ShapeText& shape = PieceShapes[type][orientation];
  EXPECT_EQ(shape.size(), 8u);
  Cells cells;
  for (size_t k = 0; k < 4; ++k) cells.emplace_back(shape[2 * k] - '0', shape[2 * k + 1] - '0');
  return cells;
}

// Rows count upwards, so (0, 1), the cell above the centre, becomes (1, 0), the cell to its right.
// The result is a set because a turn need not keep the stored cell order.
std::set<Cell> QuarterTurnClockwise(const Cells& cells) {
  std::set<Cell> turned;
  for (const auto& [c, r] : cells) turned.emplace(r, -c);
  return turned;
}

// InitGame runs after the base set-up and before each test, so the tests see the tables and
// settings as they are at start-up.
class Catalogue : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    InitGame();
  }
};

TEST_F(Catalogue, StartUpSetsTheGeometryAndLeavesTheRestZero) {
  EXPECT_EQ(BoardWidth, 10);
  EXPECT_EQ(BoardHeight, 17);
  EXPECT_EQ(OriginX, 190);
  EXPECT_EQ(OriginY, 444);
  EXPECT_EQ(CellWidth, 24);
  EXPECT_EQ(CellHeight, 24);
  EXPECT_EQ(PieceTypeCount, 7);
  EXPECT_EQ(OrientationCount, 4);
  EXPECT_EQ(GravityDelay, 60);
  EXPECT_EQ(NameEntryState, 0);
  // The name entry's later states, as the title and result screens set them.
  EXPECT_EQ(NameToBeEntered, 1);
  EXPECT_EQ(NameEntered, 2);
  EXPECT_EQ(Score, 0);
  // The loops use Board's own first and last indices, not the well's 0 to BoardWidth, so cells
  // outside the well are checked too.
  for (int column = BoardFirstColumn; column <= BoardLastColumn; ++column) {
    for (int row = BoardFirstRow; row <= BoardLastRow; ++row) ASSERT_EQ(Board[column][row], 0);
  }
}

TEST_F(Catalogue, EveryShapeDecodesToItsCellsInOrder) {
  // Cells of each type in orientations 1..4, in cell order.
  const std::vector<std::vector<Cells>> expected = {
      {{{0, -1}, {0, 0}, {0, 1}, {0, 2}}, {{-1, 0}, {0, 0}, {1, 0}, {2, 0}},
       {{0, -1}, {0, 0}, {0, 1}, {0, 2}}, {{-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
      {{{0, -1}, {0, 0}, {0, 1}, {1, 1}}, {{-1, 0}, {0, 0}, {1, 0}, {1, -1}},
       {{-1, -1}, {0, -1}, {0, 0}, {0, 1}}, {{-1, 1}, {-1, 0}, {0, 0}, {1, 0}}},
      {{{-1, 0}, {0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {0, 0}, {0, -1}, {1, -1}},
       {{-1, -1}, {-1, 0}, {0, 0}, {1, 0}}, {{-1, 1}, {0, 1}, {0, 0}, {0, -1}}},
      {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
       {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {{{-1, 0}, {0, 0}, {1, 0}, {0, 1}}, {{0, 1}, {0, 0}, {0, -1}, {1, 0}},
       {{-1, 0}, {0, 0}, {1, 0}, {0, -1}}, {{0, 1}, {0, 0}, {0, -1}, {-1, 0}}},
      {{{-1, 1}, {0, 1}, {0, 0}, {1, 0}}, {{1, 1}, {1, 0}, {0, 0}, {0, -1}},
       {{-1, 1}, {0, 1}, {0, 0}, {1, 0}}, {{1, 1}, {1, 0}, {0, 0}, {0, -1}}},
      {{{-1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{0, 1}, {0, 0}, {1, 0}, {1, -1}},
       {{-1, 0}, {0, 0}, {0, 1}, {1, 1}}, {{0, 1}, {0, 0}, {1, 0}, {1, -1}}},
  };
  for (int type = 1; type <= 7; ++type) {
    for (int orientation = 1; orientation <= 4; ++orientation) {
      // Vectors are compared, so the order of the cells counts as well as their places. Types and
      // orientations count from 1 but the expected table from 0, hence the two subtractions.
      EXPECT_EQ(Decode(type, orientation), expected[type - 1][orientation - 1])
          << "type " << type << " orientation " << orientation;
    }
  }
}

TEST_F(Catalogue, ColoursByType) {
  const std::vector<int16_t> expected = {10, 11, 14, 2, 13, 9, 12};
  for (int type = 1; type <= 7; ++type) EXPECT_EQ(PieceColours[type], expected[type - 1]) << type;
}

TEST_F(Catalogue, TypesTwoThreeAndFiveTurnAQuarterClockwiseAtEachStep) {
  for (const int type : {2, 3, 5}) {
    for (int orientation = 1; orientation <= 4; ++orientation) {
      // Steps 1 to 2, 2 to 3, 3 to 4 and 4 back to 1, so the turn that closes the circle is tested
      // too.
      const int next = orientation % 4 + 1;
      const Cells after = Decode(type, next);
      // Sets are needed here: type 2 turned from orientation 2 gives (0, 1), (0, 0), (0, -1), (-1,
      // -1), while orientation 3 stores the same cells starting with (-1, -1).
      EXPECT_EQ(QuarterTurnClockwise(Decode(type, orientation)), std::set<Cell>(after.begin(), after.end()))
          << "type " << type << " from " << orientation;
    }
  }
}

TEST_F(Catalogue, TwoPositionTypesAlternateAndTheSquareNeverChanges) {
  for (const int type : {1, 6, 7}) {
    EXPECT_EQ(Decode(type, 3), Decode(type, 1)) << type;
    EXPECT_EQ(Decode(type, 4), Decode(type, 2)) << type;
    const Cells second = Decode(type, 2);
    // Only the step from 1 to 2 is a true quarter turn. Turning type 1 again would give rows -2 to
    // 1, but orientation 3 goes back to rows -1 to 2.
    EXPECT_EQ(QuarterTurnClockwise(Decode(type, 1)), std::set<Cell>(second.begin(), second.end())) << type;
  }
  // A turn about (0, 0) would move the square, taking (1, 0) to (0, -1), so its orientations are
  // compared directly instead.
  for (int orientation = 2; orientation <= 4; ++orientation) EXPECT_EQ(Decode(4, orientation), Decode(4, 1));
}

// The cell at offset (0, 0) belongs to the piece in every orientation, so a piece's own position
// is also one of its filled cells.
TEST_F(Catalogue, EveryShapeHoldsTheReferenceCell) {
  for (int type = 1; type <= 7; ++type) {
    for (int orientation = 1; orientation <= 4; ++orientation) {
      const Cells cells = Decode(type, orientation);
      EXPECT_NE(std::find(cells.begin(), cells.end(), Cell{0, 0}), cells.end());
    }
  }
}

}  // namespace
