// SPDX-License-Identifier: MIT
// One scripted run from the title to the end of a game and the table after it, with
// the screen compared at a few points to what it should show.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/main_loop.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "results/result_file.h"
#include "results/result_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/result_files.h"
#include "tests/support/surface_region.h"

namespace {

using headless::VirtualTime;

class WholeGame : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    directory_.emplace();
  }
  void TearDown() override { directory_.reset(); }

  // The same run each time, stopped at `stop`: a move, a turn and a hard drop, then
  // the game is ended with x, and Esc leaves from the result screen.
  int RunTo(std::optional<VirtualTime> stop) {
    headless::Reset();
    ResetGameState();
    start_ = ScriptToFirstGame();
    headless::ExtendedKeyAt(start_ + 200ms, ScanCode::Left);
    headless::ExtendedKeyAt(start_ + 300ms, ScanCode::Up);
    headless::KeyAt(start_ + 400ms, ' ');
    headless::KeyAt(start_ + 1500ms, 'x');
    headless::KeyAt(start_ + 2700ms, Key::Esc);
    if (stop) headless::StopAt(*stop);
    return headless::Run([] { MainLoop(); });
  }

  // The status texts as they should stand, each compared with the text drawn alone.
  void ExpectStatus(const std::string& clock, const std::string& name, const std::string& score) {
    const std::vector<bool> shownClock = ColourMask(White, {460, 358, 639, 387});
    const std::vector<bool> shownName = ColourMask(White, {460, 389, 639, 417});
    const std::vector<bool> shownScore = ColourMask(White, {460, 419, 639, 448});
    EXPECT_EQ(shownClock, BoldTextMask(clock, 500, 350, 1, 2, 1, 2, {460, 358, 639, 387})) << clock;
    EXPECT_EQ(shownName, BoldTextMask(name, 500, 380, 1, 3, 1, 2, {460, 389, 639, 417})) << name;
    EXPECT_EQ(shownScore, BoldTextMask(score, 500, 410, 1, 2, 1, 2, {460, 419, 639, 448})) << score;
  }

  std::optional<ScratchDirectory> directory_;
  VirtualTime start_{};
};

TEST_F(WholeGame, TheScreensAlongOneRun) {
  // A fresh well: walls and floor of 45 grey tiles, the gauge at 60, the status texts.
  RunTo(ScriptToFirstGame() + 100ms);
  EXPECT_EQ(CountColour(LightGrey, 168, 0, 451, 479), 45 * 576);
  for (int i = 1; i <= 15; ++i) {
    const int expected = i <= 5 ? LightMagenta : i <= 8 ? LightCyan : Black;
    EXPECT_EQ(PixelAt(80, 200 + 15 * i + 10), expected) << "chevron " << i;
  }
  const int16_t pieceColour = PieceColours[ActivePiece.type];
  EXPECT_EQ(ActivePiece.column, 5);
  EXPECT_EQ(ActivePiece.row, 15);
  // The reference cell's tile covers its anchor pixel.
  EXPECT_EQ(PixelAt(190 + 24 * 5, 444 - 24 * 15), pieceColour);
  EXPECT_EQ(PixelAt(190 - 24 * 5, 444 - 24 * 14), PieceColours[PreviewPiece.type]);
  ExpectStatus("0:00", "ann", "0");

  // After the hard drop: the points stand in the score band, the piece on the floor.
  RunTo(start_ + 450ms);
  const int16_t points = Score;
  EXPECT_GE(points, 11);
  int floorCells = 0;
  for (int c = 1; c <= 9; ++c) floorCells += Board[c][1] != 0;
  EXPECT_GE(floorCells, 1);
  ExpectStatus("0:00", "ann", std::to_string(points));

  // After x: the table with the player's row on top, highlighted, in black on yellow.
  RunTo(start_ + 1600ms);
  EXPECT_EQ(PixelAt(0, 15), Yellow);
  EXPECT_EQ(PixelAt(639, 65), Yellow);
  EXPECT_EQ(PixelAt(0, 66), Blue);
  const std::vector<bool> row = ColourMask(Black, TableRowRect(1));
  EXPECT_EQ(row, TableRowMask(1, {"ann", std::to_string(points), "2026.12.22", "12.00"}));

  // Esc on the result screen ends the program; the file holds the result.
  EXPECT_EQ(RunTo(std::nullopt), 0);
  const auto file = ReadFile(ResultFileName);
  ASSERT_EQ(file.size(), 189u);
  EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 1 + file[0]), "ann");
  EXPECT_EQ(static_cast<int16_t>(file[9] | file[10] << 8), points);
}

}  // namespace
