// SPDX-License-Identifier: MIT
// Removing full rows and scoring them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "game/line_clearing.h"
#include "results/result_table.h"
#include "screen/cell_renderer.h"
#include "screen/playfield.h"
#include "tests/support/game_fixture.h"
#include "tests/support/surface_region.h"

namespace {

// Rows of the well from row 1 upwards, nine cells each: '.' empty, a digit d a
// cell of colour d + 1 (so that moved rows can be told apart).
using Rows = std::vector<std::string>;

// Goes through DrawCell, so the cells land in Board as well as on the screen. Each string needs
// nine characters, as none is checked for length. '.' draws colour 0, which empties the cell, and
// '1' draws colour 2.
void Build(const Rows& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    for (int c = 1; c <= 9; ++c) {
      const char cell = rows[i][static_cast<size_t>(c - 1)];
      DrawCell(static_cast<int16_t>(c), static_cast<int16_t>(i + 1),
               cell == '.' ? int16_t{0} : static_cast<int16_t>(cell - '0' + 1));
    }
  }
}

// The inverse of Build, taken from Board and not from the pixels: colour 2 reads back as '1', so a
// row that only moved down compares equal to its original string.
Rows Read(size_t count) {
  Rows rows;
  for (size_t r = 1; r <= count; ++r) {
    std::string row;
    for (int c = 1; c <= 9; ++c) {
      const int16_t v = Board[c][static_cast<int>(r)];
      row += v == 0 ? '.' : static_cast<char>('0' + v - 1);
    }
    rows.push_back(row);
  }
  return rows;
}

struct ClearCase {
  std::string name;
  Rows before;
  Rows after;  // rows 1 up to the size of `before`
  int points;
};

// Named by its label in test listings.
void PrintTo(const ClearCase& c, std::ostream* out) { *out << c.name; }

// Carries a parameter for the TEST_P cases, but the TEST_F tests below use it too. Those must not
// call GetParam, since they have none.
class LineClearing : public GameTest, public ::testing::WithParamInterface<ClearCase> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    InitGame();
    DrawNewBoard();
    PlayerName.Assign("ann");
  }
};

TEST_P(LineClearing, RemovesFullRowsLowestFirstAndShowsTheScore) {
  const ClearCase& c = GetParam();
  Build(c.before);
  // A start other than zero shows that the points are added to the score and do not replace it.
  Score = 120;
  ClearFullRows();
  EXPECT_EQ(Read(c.before.size()), c.after);
  EXPECT_EQ(Score, 120 + c.points);
  // The border, columns 0 and 10 and row 0, must stay as it was when the rows between are shifted.
  for (int r = 0; r <= 17; ++r) {
    ASSERT_EQ(Board[0][r], LightGrey);
    ASSERT_EQ(Board[10][r], LightGrey);
  }
  for (int col = 0; col <= 10; ++col) ASSERT_EQ(Board[col][0], LightGrey);
  if (c.points == 0) return;  // nothing was redrawn
  // The band must equal the new number drawn alone, so leftover pixels of an earlier score would
  // fail here.
  const std::vector<uint8_t> shown = Region(460, 419, 639, 447);
  EXPECT_EQ(shown, BoldTextAlone(std::to_string(120 + c.points), 500, 410, 1, 2, 460, 419, 639, 447));
}

std::string Full(char d) { return std::string(9, d); }


// Each removed row is worth 10 points. In "rows two and four", rows 1, 3 and 5 end up as rows 1, 2
// and 3, two empty rows follow above them, and the score gains 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineClearing,
    ::testing::Values(
        ClearCase{"none", {"1111.1111", "2.2222222"}, {"1111.1111", "2.2222222"}, 0},
        ClearCase{"one", {"1.1111111", Full('2'), "3333.3333", "44......."},
                  {"1.1111111", "3333.3333", "44.......", "........."}, 10},
        ClearCase{"four at once", {Full('1'), Full('2'), Full('3'), Full('4'), "5.5.5.5.5"},
                  {"5.5.5.5.5", ".........", ".........", ".........", "........."}, 40},
        ClearCase{"rows two and four", {"1.1.1.1.1", Full('2'), "3333.3333", Full('4'), "5........"},
                  {"1.1.1.1.1", "3333.3333", "5........", ".........", "........."}, 20},
        ClearCase{"whatever the colours", {"123456789"}, {"........."}, 10}),
    [](const ::testing::TestParamInfo<ClearCase>& param) {
      // GoogleTest allows no spaces in test names, so "four at once" becomes "four_at_once".
      std::string name = param.param.name;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

// Row 17 has no row above it to move down, so it must come out empty, while the lone cell below it
// stays put.
TEST_F(LineClearing, TheTopRowIsRemovedToo) {
  for (int16_t c = 1; c <= 9; ++c) DrawCell(c, 17, Yellow);
  DrawCell(3, 16, Green);
  ClearFullRows();
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(Board[c][17], 0);
  EXPECT_EQ(Board[3][16], Green);
  EXPECT_EQ(Score, 10);
}

TEST_F(LineClearing, TheScoreStopsAtItsHighestValue) {
  for (int16_t c = 1; c <= 9; ++c) DrawCell(c, 1, Yellow);
  // Ten more would make 32770, past the int16_t limit of 32767.
  Score = 32760;
  ClearFullRows();
  EXPECT_EQ(Score, 32767);
}

TEST_F(LineClearing, TheNameAndTheScoreStandRightOfTheWell) {
  Score = 0;
  // SetUp assigns the name after DrawNewBoard, so this call has to draw the name as well as the
  // score.
  ShowScore();
  const std::vector<uint8_t> scoreBand = Region(460, 419, 639, 447);
  const std::vector<uint8_t> nameBand = Region(460, 389, 639, 417);
  EXPECT_EQ(scoreBand, BoldTextAlone("0", 500, 410, 1, 2, 460, 419, 639, 447));
  EXPECT_EQ(nameBand, BoldTextAlone("ann", 500, 380, 1, 3, 460, 389, 639, 417));
  PlayerName.Clear();
  DrawNewBoard();
  ShowScore();
  EXPECT_EQ(CountColour(White, 460, 388, 639, 418), 0);
}

}  // namespace
