// SPDX-License-Identifier: MIT
// The title screen: what it shows and which keys leave it.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/surface.h"
#include "screen/title_screen.h"
#include "tests/support/game_fixture.h"
#include "tests/support/surface_region.h"

namespace {

// Exit code the test program uses when the title screen returned.
constexpr int Returned = 100;

// The title's letters, at eight times the design height and four times its width
// (a design unit is four pixels across), stand this far apart at their closest, in
// pixels, and their gaps differ by no more than this.
constexpr int MinimumTitleGap = 3;
constexpr int LargestTitleGapSpread = 4;
// The rows of the bowl's lower half, in per cent of the O's height from its top, and
// how far the Q's tail reaches below the O, in pixels: one and a half design units.
constexpr int BowlFrom = 50;
constexpr int BowlTo = 85;
constexpr int TailBelowTheBowl = 12;

int RunTitle() {
  return headless::Run([] {
    InitGame();
    TitleScreen();
    EndProgram(Returned);
  });
}

class Title : public GameTest {};

TEST_F(Title, ShowsTheNameAndThePromptInYellowOnBlack) {
  headless::KeyAt(1s, Key::Enter);
  headless::StopAt(500ms);
  ASSERT_EQ(RunTitle(), headless::Stopped);
  int other = 0;
  for (const uint8_t pixel : SurfacePixels()) other += pixel != Black && pixel != Yellow;
  EXPECT_EQ(other, 0);
  const Extent title = ExtentOf(Yellow, {0, 0, ScreenWidth - 1, 430});
  EXPECT_GE(title.left, 30);
  EXPECT_LE(title.left, 40);
  EXPECT_GT(title.right, 560);  // most of the way across
  EXPECT_LT(title.right, ScreenWidth);
  EXPECT_GE(title.top, 50);
  EXPECT_LT(title.bottom, 440);
  EXPECT_GE(title.bottom - title.top + 1, 168);  // capitals 21 units at eight times
  const Extent prompt = ExtentOf(Yellow, {0, 440, ScreenWidth - 1, ScreenHeight - 1});
  EXPECT_GE(prompt.left, 460);
  EXPECT_NEAR(prompt.right - 460, 173, 6);
  EXPECT_LT(prompt.right, ScreenWidth);
  EXPECT_EQ(NameEntryState, NameToBeEntered);
}

// --- The title word, letter by letter ---

constexpr std::string_view TitleWord = "QUADRON";
constexpr Rect TitleArea = {0, 0, ScreenWidth - 1, 439};

// The title's pixels as the title screen leaves them.
std::vector<bool> TitleOnTheTitleScreen() {
  headless::KeyAt(1s, Key::Enter);
  headless::StopAt(500ms);
  EXPECT_EQ(RunTitle(), headless::Stopped);
  return ColourMask(Yellow, TitleArea);
}

// The first `letters` letters of the title word, drawn in the title's style alone.
std::vector<bool> TitleLetters(size_t letters) {
  ClearScreen();
  SetColour(Yellow);
  SelectTextStyle(Font::TriplexScript, 10);
  SetTextScale(40, 10, 8, 1);
  DrawTextAt(30, 50, TitleWord.substr(0, letters));
  return ColourMask(Yellow, TitleArea);
}

constexpr int AreaWidth = TitleArea.right - TitleArea.left + 1;
constexpr int AreaHeight = TitleArea.bottom - TitleArea.top + 1;

struct Letter {
  std::vector<bool> ink;  // over TitleArea
  Extent extent;
  bool At(int x, int y) const { return ink[static_cast<size_t>(y * AreaWidth + x)]; }
};

// Each letter's pixels: those that drawing it adds to the letters before it.
std::vector<Letter> LettersOfTheTitle() {
  std::vector<Letter> letters;
  std::vector<bool> before(static_cast<size_t>(AreaWidth * AreaHeight), false);
  for (size_t i = 1; i <= TitleWord.size(); ++i) {
    const std::vector<bool> upTo = TitleLetters(i);
    Letter letter;
    letter.ink.resize(upTo.size());
    for (size_t p = 0; p < upTo.size(); ++p) {
      letter.ink[p] = upTo[p] && !before[p];
      if (!letter.ink[p]) continue;
      const int x = static_cast<int>(p) % AreaWidth;
      const int y = static_cast<int>(p) / AreaWidth;
      letter.extent.left = std::min(letter.extent.left, x);
      letter.extent.right = std::max(letter.extent.right, x);
      letter.extent.top = std::min(letter.extent.top, y);
      letter.extent.bottom = std::max(letter.extent.bottom, y);
      ++letter.extent.pixels;
    }
    letters.push_back(std::move(letter));
    before = upTo;
  }
  return letters;
}

// The narrowest horizontal gap between two letters, row by row over the rows both
// have ink in: the letters lean, so their boxes say little. INT_MAX when they share no row.
int GapBetween(const Letter& left, const Letter& right) {
  int gap = INT_MAX;
  for (int y = 0; y < AreaHeight; ++y) {
    int leftEnd = INT_MIN;
    int rightStart = INT_MAX;
    for (int x = 0; x < AreaWidth; ++x) {
      if (left.At(x, y)) leftEnd = x;
      if (right.At(x, y) && rightStart == INT_MAX) rightStart = x;
    }
    if (leftEnd != INT_MIN && rightStart != INT_MAX) gap = std::min(gap, rightStart - leftEnd - 1);
  }
  return gap;
}

// The width of a letter's ink in one row: from its leftmost to its rightmost pixel.
int InkWidthInRow(const Letter& letter, int y) {
  int left = INT_MAX;
  int right = INT_MIN;
  for (int x = letter.extent.left; x <= letter.extent.right; ++x) {
    if (!letter.At(x, y)) continue;
    left = std::min(left, x);
    right = std::max(right, x);
  }
  return right == INT_MIN ? 0 : right - left + 1;
}

// The letters are split off the rendered word by drawing it a letter at a time; that
// they add up to what the title screen shows is checked first.
TEST_F(Title, TheLettersOfTheTitleAreEvenlySpacedAndNeverTouch) {
  const std::vector<bool> title = TitleOnTheTitleScreen();
  ASSERT_EQ(TitleLetters(TitleWord.size()), title);
  const std::vector<Letter> letters = LettersOfTheTitle();
  int narrowest = INT_MAX;
  int widest = INT_MIN;
  for (size_t i = 0; i + 1 < letters.size(); ++i) {
    const int gap = GapBetween(letters[i], letters[i + 1]);
    ASSERT_NE(gap, INT_MAX) << TitleWord.substr(i, 2);
    EXPECT_GE(gap, MinimumTitleGap) << TitleWord.substr(i, 2);
    narrowest = std::min(narrowest, gap);
    widest = std::max(widest, gap);
  }
  EXPECT_LE(widest - narrowest, LargestTitleGapSpread);
}

// A script Q drawn like a 2 has only its diagonal where an O has its bowl's lower
// half, and it ends on the line. The Q must have the bowl and a tail below it.
TEST_F(Title, TheQHasABowlLikeTheOsAndATailBelowIt) {
  TitleOnTheTitleScreen();
  const std::vector<Letter> letters = LettersOfTheTitle();
  const Letter& q = letters[TitleWord.find('Q')];
  const Letter& o = letters[TitleWord.find('O')];
  const int height = o.extent.bottom - o.extent.top;
  int narrowRows = 0;  // rows where the Q spans less than three quarters of the O
  for (int y = o.extent.top + height * BowlFrom / 100; y <= o.extent.top + height * BowlTo / 100; ++y) {
    narrowRows += 4 * InkWidthInRow(q, y) < 3 * InkWidthInRow(o, y);
  }
  EXPECT_EQ(narrowRows, 0);
  EXPECT_GE(q.extent.bottom, o.extent.bottom + TailBelowTheBowl);
}

TEST_F(Title, EscEndsTheProgramWithCodeZero) {
  headless::KeyAt(1s, Key::Esc);
  EXPECT_EQ(RunTitle(), 0);
  EXPECT_EQ(NameEntryState, NameToBeEntered);
}

TEST_F(Title, ControlCodesAreIgnoredAndTheNextKeyDecides) {
  for (const uint8_t ignored : {Key::Tab, Key::Backspace, uint8_t{1}, uint8_t{31}}) {
    headless::Reset();
    ResetGameState();
    headless::KeyAt(1s, ignored);
    headless::KeyAt(2s, Key::Esc);
    EXPECT_EQ(RunTitle(), 0) << int{ignored};
  }
}

TEST_F(Title, EnterSpaceLettersDigitsAndArrowsGoOn) {
  const std::vector<uint8_t> keys = {Key::Enter, Key::Space, 'a', 'Z', '7', '~', 200};
  for (const uint8_t key : keys) {
    headless::Reset();
    ResetGameState();
    headless::KeyAt(1s, key);
    EXPECT_EQ(RunTitle(), Returned) << int{key};
  }
  for (const uint8_t scan : {ScanCode::Up, ScanCode::Left, ScanCode::F1}) {
    headless::Reset();
    ResetGameState();
    headless::ExtendedKeyAt(1s, scan);
    EXPECT_EQ(RunTitle(), Returned) << int{scan};
    // The key that went on is consumed, both halves of it.
    EXPECT_FALSE(KeyWaiting());
  }
}

TEST_F(Title, AnExtendedKeyWithScanCodeOfEscEndsTheProgram) {
  headless::ExtendedKeyAt(1s, Key::Esc);
  EXPECT_EQ(RunTitle(), 0);
}

TEST_F(Title, KeysTypedBeforeTheScreenIsDrawnAreReadAtOnce) {
  headless::TypeAt(0ms, "ab");
  EXPECT_EQ(RunTitle(), Returned);
  EXPECT_EQ(headless::Now(), 0ms);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 'b');
}

}  // namespace
