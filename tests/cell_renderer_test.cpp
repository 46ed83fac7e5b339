// SPDX-License-Identifier: MIT
// Tiles: their footprints, how they interlock, and the board redraw.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "platform/graphics.h"
#include "platform/surface.h"
#include "screen/cell_renderer.h"
#include "tests/support/game_fixture.h"
#include "tests/support/surface_region.h"

namespace {

// Black pixels inside the extent that black outside it cannot reach.
int Holes(const Extent& e) {
  // One pixel is added on each side of the extent: 168 to 211 is 44 wide and gives 46. This black
  // rim lets the fill starting at the corner run all the way round the shape.
  const int width = e.right - e.left + 3;
  const int height = e.bottom - e.top + 3;
  std::vector<bool> reached(static_cast<size_t>(width * height));
  std::vector<std::pair<int, int>> todo = {{0, 0}};
  auto black = [&](int x, int y) { return PixelAt(e.left - 1 + x, e.top - 1 + y) == Black; };
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    // Positions are checked when taken off the list, so neighbours can be added freely, even twice
    // or out of range. The bounds tests must come first, since they guard the index into reached.
    if (x < 0 || y < 0 || x >= width || y >= height || reached[static_cast<size_t>(y * width + x)] || !black(x, y)) {
      continue;
    }
    reached[static_cast<size_t>(y * width + x)] = true;
    // The fill moves in four directions only, so a black pixel that touches the outside just at a
    // corner counts as a hole.
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  int holes = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) holes += black(x, y) && !reached[static_cast<size_t>(y * width + x)];
  }
  return holes;
}

// The screen is cleared after InitGame, so the pixel counts cover only the tiles a test draws
// itself.
class Tiles : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    InitGame();
    ClearScreen();
  }
  // Both ends of each range are included, and every cell is stored in Board as well as drawn.
  void Fill(int fromColumn, int toColumn, int fromRow, int toRow, int16_t colour) {
    for (int c = fromColumn; c <= toColumn; ++c) {
      for (int r = fromRow; r <= toRow; ++r) DrawCell(static_cast<int16_t>(c), static_cast<int16_t>(r), colour);
    }
  }
};

TEST_F(Tiles, LyingAndUprightFootprints) {
  struct Case {
    int16_t column, row;
    int left, top, right, bottom;
  };
  // (0, 0) is even and lies; (1, 0) is odd and stands upright.
  for (const Case c : {Case{0, 0, 168, 428, 211, 459}, Case{1, 0, 198, 422, 229, 465}}) {
    ClearScreen();
    DrawCell(c.column, c.row, LightRed);
    const Extent e = ExtentOf(LightRed);
    // A tile has the area of its cell, 24 * 24 = 576, though it spans 44 by 32 pixels or 32 by 44
    // and so reaches into neighbouring cells.
    EXPECT_EQ(e.pixels, 576) << c.column;
    EXPECT_EQ(e.left, c.left);
    EXPECT_EQ(e.top, c.top);
    EXPECT_EQ(e.right, c.right);
    EXPECT_EQ(e.bottom, c.bottom);
    EXPECT_EQ(Board[c.column][c.row], LightRed);
  }
}

TEST_F(Tiles, TheWellInterlocksWithoutHolesOrOverlaps) {
  Fill(0, 10, 0, 17, LightGrey);
  const Extent well = ExtentOf(LightGrey);
  // 11 columns by 18 rows make 198 tiles. All have one colour, so any overlap would bring the
  // total below 198 * 576.
  EXPECT_EQ(well.pixels, 198 * 576);  // no pixel is shared by two tiles
  EXPECT_EQ(well.left, 168);
  EXPECT_EQ(well.right, 451);
  EXPECT_EQ(well.top, 14);
  EXPECT_EQ(well.bottom, 465);
  EXPECT_EQ(Holes(well), 0);

  // 7 columns by 6 rows make 42 tiles. The extents of preview and well may overlap, so the pixel
  // counts, not the edges, show that neither covers the other.
  Fill(-7, -1, 12, 17, LightBlue);
  const Extent preview = ExtentOf(LightBlue);
  EXPECT_EQ(preview.pixels, 42 * 576);
  EXPECT_EQ(preview.left, 0);
  EXPECT_LE(preview.right, 187);
  EXPECT_EQ(preview.top, 14);
  EXPECT_LE(preview.bottom, 177);
  EXPECT_EQ(ExtentOf(LightGrey).pixels, 198 * 576);  // the preview took none of the well's
}

TEST_F(Tiles, ErasingACellLeavesItsNeighboursWhole) {
  Fill(3, 5, 3, 5, Yellow);
  const int before = ExtentOf(Yellow).pixels;
  DrawCell(4, 4, 0);
  // Erasing draws the same footprint in black; a larger loss than 576 would mean that it had cut
  // into one of the eight tiles around it.
  EXPECT_EQ(ExtentOf(Yellow).pixels, before - 576);
  DrawCell(4, 4, Yellow);
  EXPECT_EQ(ExtentOf(Yellow).pixels, before);
  EXPECT_EQ(Holes(ExtentOf(Yellow)), 0);
}

TEST_F(Tiles, RedrawingAllCellsChangesNeitherThePictureNorTheBoard) {
  Fill(0, 10, 0, 0, LightGrey);
  Fill(0, 0, 0, 17, LightGrey);
  Fill(10, 10, 0, 17, LightGrey);
  Fill(1, 9, 1, 2, Green);
  DrawCell(5, 15, LightCyan);
  DrawCell(-5, 14, LightMagenta);
  // Copies are taken because the redraw paints over the same surface and the same Board. The
  // screen is not cleared in between, so a black tile that spilled onto a coloured one painted
  // before it would show.
  const std::vector<uint8_t> picture(SurfacePixels().begin(), SurfacePixels().end());
  const BoardGrid board = Board;
  RedrawAllCells();
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), SurfacePixels().begin()));
  for (int c = BoardFirstColumn; c <= BoardLastColumn; ++c) {
    for (int r = BoardFirstRow; r <= BoardLastRow; ++r) ASSERT_EQ(Board[c][r], board[c][r]);
  }
}

}  // namespace
