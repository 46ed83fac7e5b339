// The title screen: what it shows and which keys leave it.

#include <gtest/gtest.h>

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
  EXPECT_EQ(NameEntryState, 1);
}

TEST_F(Title, EscEndsTheProgramWithCodeZero) {
  headless::KeyAt(1s, Key::Esc);
  EXPECT_EQ(RunTitle(), 0);
  EXPECT_EQ(NameEntryState, 1);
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
