// SPDX-License-Identifier: MIT
// The speed gauge and the game clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "game/line_clearing.h"
#include "platform/surface.h"
#include "results/result_table.h"
#include "screen/status_displays.h"
#include "tests/support/game_fixture.h"
#include "tests/support/surface_region.h"

namespace {

// Chevrons are numbered from 1, so their tops run from row 215 to row 425 for number 15.
int ChevronTop(int i) { return 200 + 15 * i; }

class StatusDisplays : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    InitGame();
    // The gauge tests count pixels over the whole screen, so they need it black once the game is
    // set up.
    ClearScreen();
  }
};

TEST_F(StatusDisplays, TheGaugeLightsOneChevronPerFiveHundredthsBelowOneSecond) {
  // The screen is not cleared between delays, so each step up also checks that a chevron lit
  // before goes dark: 15 are lit at 25, 14 at 30, one at 95.
  for (int32_t delay = 25; delay <= 95; delay += 5) {
    GravityDelay = delay;
    DrawSpeedGauge();
    const int lit = (100 - delay) / 5;
    for (int i = 1; i <= 15; ++i) {
      // At delay 60, for example, eight are lit: 1 to 5 in LightMagenta, 6 to 8 in LightCyan, the
      // rest Black.
      const int expected = i > lit ? Black : i <= 5 ? LightMagenta : i <= 10 ? LightCyan : White;
      // The tip of the V belongs to this chevron alone.
      ASSERT_EQ(PixelAt(80, ChevronTop(i) + 10), expected) << "delay " << delay << " chevron " << i;
      ASSERT_EQ(PixelAt(70, ChevronTop(i)), expected) << "delay " << delay << " chevron " << i;
    }
    EXPECT_EQ(CountColour(LightGrey, 70, 201, 90, 207), 21 * 7);   // minus
    // Two bars of 21 by 7 cross in a 7 by 7 square, which counts once: 294 - 49 = 245.
    EXPECT_EQ(CountColour(LightGrey, 70, 454, 90, 474), 21 * 7 * 2 - 49);  // plus
    EXPECT_EQ(CountColour(LightGrey), 21 * 7 * 3 - 49);
  }
}

TEST_F(StatusDisplays, TheGaugeStaysBetweenItsSigns) {
  GravityDelay = 25;
  DrawSpeedGauge();
  // Rows 201 to 474 make 274. With all chevrons lit, the box must hold as many coloured pixels as
  // the whole screen.
  const int inside = 21 * 274 - CountColour(Black, 70, 201, 90, 474);
  EXPECT_EQ(ScreenWidth * ScreenHeight - CountColour(Black), inside);
}

TEST_F(StatusDisplays, TheClockShowsMinutesAndTwoDigitSeconds) {
  struct Case {
    int32_t elapsed;
    std::string shown;
  };
  // The cases sit on either side of each carry; past 59:59 the minutes run on without an hours
  // field.
  const std::vector<Case> cases = {{0, "0:00"},       {9, "0:09"},         {10, "0:10"},
                                   {65, "1:05"},      {59 * 60 + 59, "59:59"}, {60 * 60, "60:00"},
                                   {100 * 60 + 5, "100:05"}};
  const int32_t now = 12 * 3600 + 30 * 60;  // the headless clock stands at 12:30:00.5
  for (const Case& c : cases) {
    headless::Options options;
    options.startOfDay = std::chrono::seconds(now) + 500ms;
    headless::Reset(options);
    const std::vector<uint8_t> expected = BoldTextAlone(c.shown, 500, 350, 1, 2, 460, 340, 639, 479);
    ClearScreen();
    GameStartSeconds = now - c.elapsed;
    ShowClock();
    EXPECT_EQ(Region(460, 340, 639, 479), expected) << c.shown;
  }
}

TEST_F(StatusDisplays, AfterMidnightTheClockCountsOnFromTheDayBefore) {
  headless::Options options;
  options.startOfDay = 5500ms;  // 00:00:05.5
  headless::Reset(options);
  const std::vector<uint8_t> expected = BoldTextAlone("0:15", 500, 350, 1, 2, 460, 340, 639, 479);
  ClearScreen();
  // The start is later in the day than the clock, so the plain difference is 5 - 86390 = -86385;
  // adding a day of 86400 gives 15.
  GameStartSeconds = 86400 - 10;  // 23:59:50
  ShowClock();
  EXPECT_EQ(Region(460, 340, 639, 479), expected);
}

TEST_F(StatusDisplays, EachBandErasesItsOwnTextOnly) {
  PlayerName.Assign("Wgjpqy,;");  // descenders reach lowest
  Score = 8888;
  GameStartSeconds = 12 * 3600 - 888;
  ShowClock();
  ShowScore();
  const std::vector<uint8_t> clock = Region(460, 340, 639, 387);
  const std::vector<uint8_t> name = Region(460, 389, 639, 417);
  const std::vector<uint8_t> score = Region(460, 419, 639, 479);
  // Without ink in each band the comparisons below would pass on blank regions. Bold at half
  // height keeps to rows 9 to 37 of its line, hence 389 to 417 for a name drawn at 380.
  EXPECT_GT(CountColour(White, 460, 359, 639, 387), 0);
  EXPECT_GT(CountColour(White, 460, 389, 639, 417), 0);
  EXPECT_GT(CountColour(White, 460, 419, 639, 447), 0);
  ShowClock();
  EXPECT_EQ(Region(460, 389, 639, 417), name);
  EXPECT_EQ(Region(460, 419, 639, 479), score);
  ShowScore();
  EXPECT_EQ(Region(460, 340, 639, 387), clock);
  EXPECT_EQ(Region(460, 389, 639, 417), name);
  EXPECT_EQ(Region(460, 419, 639, 479), score);
}

}  // namespace
