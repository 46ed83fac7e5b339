// SPDX-License-Identifier: MIT
// The player's name in the status area keeps every pixel while its neighbours are
// redrawn: the clock's band is erased above it at every clock update, the score's
// band below it each time the name is drawn.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "game/line_clearing.h"
#include "platform/fonts.h"
#include "platform/surface.h"
#include "results/result_table.h"
#include "screen/status_displays.h"
#include "tests/support/game_fixture.h"
#include "tests/support/surface_region.h"

namespace {

// Where ShowScore draws the name: Bold at 1/3 by 1/2, its top-left corner at (500, 380).
constexpr int NameX = 500;
constexpr int NameY = 380;
constexpr int NameWidthDivisor = 3;
constexpr Rect StatusArea = {460, 340, ScreenWidth - 1, ScreenHeight - 1};

class NameInTheStatusArea : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    InitGame();
    GameStartSeconds = 12 * 3600 - 888;
    Score = 8888;
  }
};

// How many of the pixels a name lights when drawn alone are not lit now.
int LostPixels(const std::vector<bool>& name) {
  const std::vector<bool> now = ColourMask(White, StatusArea);
  int lost = 0;
  for (size_t i = 0; i < name.size(); ++i) lost += name[i] && !now[i];
  return lost;
}

// A name holds any byte from the space up; each is tried in a name of its own, twice
// over so that neighbouring glyphs are part of it too.
TEST_F(NameInTheStatusArea, NoCharacterOfANameLosesPixelsToTheClockOrTheScore) {
  for (int code = platform::fonts::FirstCharacter; code <= platform::fonts::LastCharacter; ++code) {
    const std::string name(2, static_cast<char>(code));
    const std::vector<bool> alone = BoldTextMask(name, NameX, NameY, 1, NameWidthDivisor, 1, 2, StatusArea);
    ClearScreen();
    PlayerName.Assign(name);
    ShowClock();
    ShowScore();  // erases the score's band after drawing the name
    EXPECT_EQ(LostPixels(alone), 0) << "code " << code << " after the score";
    ShowClock();
    EXPECT_EQ(LostPixels(alone), 0) << "code " << code << " after a clock update";
  }
}

}  // namespace
