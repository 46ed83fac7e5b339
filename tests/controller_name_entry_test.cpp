// SPDX-License-Identifier: MIT
// The name entry by controller: up and down through the characters, right or A takes
// one, left or B takes the last one back, Start ends; and mixed with the keyboard.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "game/main_loop.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "results/result_file.h"
#include "results/result_table.h"
#include "tests/support/game_fixture.h"
#include "tests/support/result_files.h"
#include "tests/support/surface_region.h"

namespace {

using headless::VirtualTime;
using platform::controller::Button;

// What comes in the name entry, in order: a key or a controller's press.
struct Input {
  std::optional<uint8_t> key;
  std::optional<Button> press;
};
using Inputs = std::vector<Input>;

Inputs Presses(std::initializer_list<Button> buttons) {
  Inputs inputs;
  for (const Button button : buttons) inputs.push_back({.key = std::nullopt, .press = button});
  return inputs;
}

Inputs Typed(std::string_view text) {
  Inputs inputs;
  for (const char c : text) inputs.push_back({.key = static_cast<uint8_t>(c), .press = std::nullopt});
  return inputs;
}

Inputs Repeated(Button button, int times) {
  Inputs inputs;
  for (int i = 0; i < times; ++i) inputs.push_back({.key = std::nullopt, .press = button});
  return inputs;
}

Inputs operator+(Inputs a, const Inputs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// After the title's key, one every 5 ms (the key buffer holds 64): each is read in
// its turn.
void Schedule(const Inputs& inputs) {
  constexpr auto Apart = 5ms;
  headless::KeyAt(0ms, Key::Enter);
  VirtualTime at = 0ms;
  for (const Input& input : inputs) {
    if (input.key) headless::KeyAt(at, *input.key);
    if (input.press) headless::PressAt(at, *input.press);
    at += Apart;
  }
}

class ControllerNameEntry : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    directory_.emplace();
  }
  void TearDown() override { directory_.reset(); }

  int RunTo(VirtualTime stop) {
    headless::StopAt(stop);
    return headless::Run([] { MainLoop(); });
  }

  std::optional<ScratchDirectory> directory_;
};

struct NameCase {
  std::string label;
  Inputs inputs;
  std::optional<std::string> name;  // nothing: the program ends with code 0
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class ControllerNames : public ControllerNameEntry, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ControllerNames, TakeTheNameOrEndTheProgram) {
  const NameCase& c = GetParam();
  Schedule(c.inputs);
  const int result = RunTo(3s);
  if (!c.name) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(NameEntryState, 1);
    return;
  }
  EXPECT_EQ(result, headless::Stopped);
  EXPECT_EQ(std::string(PlayerName.Text()), *c.name);
  EXPECT_EQ(std::string(SavedPlayerName.Text()), *c.name);
  EXPECT_EQ(NameEntryState, 2);
  EXPECT_NE(ActivePiece.type, 0);  // the game is on
}

using enum Button;

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerNames,
    ::testing::Values(
        NameCase{"TheFirstUpStartsAtA", Presses({Up, A, Start}), "A"},
        NameCase{"TheFirstDownStartsAtA", Presses({Down, Right, Start}), "A"},
        NameCase{"UpAndDownStep", Presses({Up, Up, Up, Down, A, Start}), "B"},
        // From A: 26 steps up to a; back to Z; 27 up to 0; 10 to the space, 1 to "!".
        NameCase{"ThroughLettersDigitsSpaceAndPunctuation",
                 Presses({Up}) + Repeated(Up, 26) + Presses({A, Down, A}) + Repeated(Up, 27) + Presses({A}) +
                     Repeated(Up, 10) + Presses({A, Up, A, Start}),
                 "aZ0 !"},
        NameCase{"DownFromAWrapsToTheLastPunctuation", Presses({Up, Down, A, Start}), "~"},
        NameCase{"UpFromTheLastWrapsToA", Presses({Down, Down, Up, A, Start}), "A"},
        NameCase{"ATakenCharacterIsOfferedAgain", Presses({Up, Up, A, A, Right, Start}), "BBB"},
        NameCase{"LeftTakesTheLastCharacterBack", Presses({Up, A, Up, A, Left, Up, A, Start}), "AC"},
        NameCase{"BTakesTheLastCharacterBack", Presses({Up, A, Up, A, B, B, Down, A, Start}), "~"},
        NameCase{"TakingBackNothingDoesNothing", Presses({B, Left, Up, A, Start}), "A"},
        NameCase{"RightOrABeforeUpOffersA", Presses({A, A, Right, Right, Start}), "AAA"},
        NameCase{"StartTakesTheNameAsItStands", Presses({Up, A, Up, Up, Start}), "A"},
        NameCase{"TheEighthTakeEndsIt", Presses({Up, A, A, A, A, A, A, A, A, A, A}), "AAAAAAAA"},
        NameCase{"StartOnANameNeverBegun", Presses({Start}), std::nullopt},
        NameCase{"StartAfterTakingBackToNothingWaits", Presses({Up, A, B, Start, Start, Up, A, Start}), "B"},
        NameCase{"BackAfterTakingBackToNothing", Presses({Up, A, B, Start, Back}), std::nullopt},
        NameCase{"StartWithOnlyAnOfferWaits", Presses({Up, Start, A, Start}), "A"},
        NameCase{"BackAtOnce", Presses({Back}), std::nullopt},
        NameCase{"BackAfterSomeCharacters", Presses({Up, A, A, Back}), std::nullopt},
        // With the keyboard, either way round.
        NameCase{"TypedThenPicked", Typed("ab") + Presses({Up, A, Start}), "abA"},
        NameCase{"PickedThenTyped", Presses({Up, A}) + Typed("bc\r"), "Abc"},
        NameCase{"TypedOverTheOffer", Presses({Up, Up}) + Typed("x") + Presses({A, Start}), "xB"},
        NameCase{"TypedCharactersTakenBack", Typed("abc") + Presses({B, B}) + Typed("\r"), "a"},
        NameCase{"TypedEighthEndsIt", Presses({Up, A}) + Typed("bcdefghij"), "Abcdefgh"},
        NameCase{"BackspaceStartsAgainAndTheOfferStays", Presses({Up, Up, A}) + Typed("\b") + Presses({A, Start}),
                 "B"},
        NameCase{"EnterOnAnEmptyNameEndsAsEver", Presses({Up}) + Typed("\r"), std::nullopt},
        NameCase{"EscEndsAsEver", Presses({Up, A}) + Typed("\x1b"), std::nullopt}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return param.param.label; });

// Presses after the name are the game's keys, as keys typed after it are.
TEST_F(ControllerNameEntry, PressesAfterTheNameReachTheGame) {
  for (const Button ender : {Start, A}) {
    SCOPED_TRACE(static_cast<int>(ender));
    headless::Reset();
    ResetGameState();
    const Inputs name = ender == Start ? Presses({Up, A, Start}) : Presses({Up, A, A, A, A, A, A, A, A});
    Schedule(name + Presses({B}));  // space: a hard drop
    EXPECT_EQ(RunTo(2s), headless::Stopped);
    EXPECT_GT(Score, 0);
  }
}

// Which pixels of the prompt band are of `colour`, and which a text drawn in the prompt's
// style lights: "Your name: " and `name`.
const Rect PromptBand = {0, 420, ScreenWidth - 1, ScreenHeight - 1};
std::vector<bool> PromptMask(const std::string& name) {
  return BoldTextMask("Your name: " + name, 40, 420, 2, 3, 1, 2, PromptBand);
}
std::vector<bool> Without(std::vector<bool> mask, const std::vector<bool>& taken) {
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = mask[i] && !taken[i];
  return mask;
}

// The offered character is drawn in yellow just where the next one would be drawn, the
// name in white as ever; once the entry ends, only the name is left.
TEST_F(ControllerNameEntry, TheOfferIsDrawnWhereTheNextCharacterGoes) {
  Schedule(Presses({Up, Up, A, Up}));  // B taken, C offered
  EXPECT_EQ(RunTo(500ms), headless::Stopped);
  const std::vector<bool> white = ColourMask(White, PromptBand);
  const std::vector<bool> yellow = ColourMask(Yellow, PromptBand);
  EXPECT_EQ(white, PromptMask("B"));
  EXPECT_EQ(yellow, Without(PromptMask("BC"), PromptMask("B")));
  EXPECT_GT(std::count(yellow.begin(), yellow.end(), true), 20);

  headless::Reset();
  ResetGameState();
  Schedule(Presses({Up, Up, A, Up, Start}));
  EXPECT_EQ(RunTo(500ms), headless::Stopped);  // in the pause after the name
  EXPECT_EQ(CountColour(Yellow, PromptBand.left, PromptBand.top, PromptBand.right, PromptBand.bottom), 0);
  EXPECT_EQ(ColourMask(White, PromptBand), PromptMask("B"));
}

// The keyboard's own drawing is as it always was, until the controller begins.
TEST_F(ControllerNameEntry, AKeyTypedOverTheOfferMovesItOn) {
  Schedule(Presses({Up}) + Typed("x"));
  EXPECT_EQ(RunTo(500ms), headless::Stopped);
  const std::vector<bool> yellow = ColourMask(Yellow, PromptBand);
  EXPECT_EQ(ColourMask(White, PromptBand), PromptMask("x"));
  EXPECT_EQ(yellow, Without(PromptMask("xA"), PromptMask("x")));
}

// The later result screens show the name alone, and take the controller's presses as
// their keys: Start goes on, Back ends the program.
TEST_F(ControllerNameEntry, LaterScreensTakePressesAsKeys) {
  Schedule(Presses({Up, Up, A, Up, Start}));
  headless::PressAt(1100ms, B);      // a hard drop
  headless::PressAt(1200ms, Back);   // ends the game: recorded
  headless::PressAt(1300ms, Start);  // goes on from the next table
  headless::PressAt(2600ms, Back);
  headless::PressAt(2700ms, Back);   // ends the program from the third table
  EXPECT_EQ(headless::Run([] { MainLoop(); }), 0);
  const auto file = ReadFile(ResultFileName);
  ASSERT_EQ(file.size(), 189u);
  EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 1 + file[0]), "B");
}

}  // namespace
