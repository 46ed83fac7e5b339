// SPDX-License-Identifier: MIT
// The controller mapping every backend feeds: presses as keys, or as the name entry's
// choices, in their order among the keys; and readings of a whole controller, as
// XInput and the browser give them, turned into presses.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/controller.h"
#include "platform/controller_mapping.h"
#include "platform/internal.h"
#include "platform/keyboard.h"
#include "tests/support/game_fixture.h"

namespace {

using platform::controller::Button;
using platform::controller::Held;
using platform::controller::HeldButtons;
using platform::controller::Pad;
using Codes = std::vector<uint8_t>;

// Every key next in the buffer, read as the game reads keys (and without waiting).
Codes KeysRead() {
  Codes codes;
  while (platform::KeysAvailable()) codes.push_back(ReadKey());
  return codes;
}

class ControllerMapping : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    headless::StopAt(0ms);  // a poll that would sleep throws instead
  }
};

TEST_F(ControllerMapping, EachButtonIsAKeyOrAChoice) {
  struct ButtonCase {
    Button button;
    Codes keys;
    std::optional<NameChoice> choice;
  };
  const std::vector<ButtonCase> cases = {
      {Button::Up, {0, 72}, NameChoice::Up},          {Button::Down, {0, 80}, NameChoice::Down},
      {Button::Left, {0, 75}, NameChoice::TakeBack},  {Button::Right, {0, 77}, NameChoice::Take},
      {Button::A, {0, 72}, NameChoice::Take},         {Button::B, {32}, NameChoice::TakeBack},
      {Button::Start, {13}, NameChoice::Finish},      {Button::Back, {27}, std::nullopt},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    Pad().Pressed(c.button);
    EXPECT_EQ(KeysRead(), c.keys);

    BeginNameEntry();
    Pad().Pressed(c.button);
    if (c.choice) {
      EXPECT_FALSE(KeyWaiting());
      ASSERT_TRUE(ChoiceWaiting());
      EXPECT_EQ(ReadChoice(), *c.choice);
    } else {
      EXPECT_EQ(KeysRead(), c.keys);  // Back is Esc there too
    }
    EXPECT_FALSE(ChoiceWaiting());
    EndNameEntry();
  }
}

TEST_F(ControllerMapping, ChoicesWaitAmongTheKeysInTheOrderTheyCame) {
  BeginNameEntry();
  platform::PushKey('a');
  Pad().Pressed(Button::Up);
  Pad().Pressed(Button::A);
  platform::PushExtendedKey(72);
  Pad().Pressed(Button::Back);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyWaiting());  // a choice is next: no key, and no sleep
  ASSERT_TRUE(ChoiceWaiting());
  EXPECT_EQ(ReadChoice(), NameChoice::Up);
  EXPECT_FALSE(KeyWaiting());
  ASSERT_TRUE(ChoiceWaiting());
  EXPECT_EQ(ReadChoice(), NameChoice::Take);
  EXPECT_EQ(KeysRead(), (Codes{0, 72, 27}));
  EXPECT_EQ(headless::Now(), 0ms);
}

// Presses the name entry did not read are keys once it has ended, in their order.
TEST_F(ControllerMapping, PressesLeftWhenTheNameEntryEndsAreKeys) {
  BeginNameEntry();
  Pad().Pressed(Button::Up);
  platform::PushKey('x');
  Pad().Pressed(Button::B);
  EXPECT_EQ(headless::KeysWaiting(), 4u);
  EndNameEntry();
  EXPECT_EQ(KeysRead(), (Codes{0, 72, 'x', 32}));
}

// A press takes one place in the buffer, which holds 64; what does not fit is dropped.
TEST_F(ControllerMapping, PressesBeyondTheBufferAreDropped) {
  for (int i = 0; i < 70; ++i) Pad().Pressed(Button::Left);
  EXPECT_EQ(headless::KeysWaiting(), 128u);
  const Codes keys = KeysRead();
  EXPECT_EQ(keys.size(), 128u);
  for (size_t i = 0; i < keys.size(); i += 2) ASSERT_EQ((Codes{keys[i], keys[i + 1]}), (Codes{0, 75})) << i;
}

// A controller that is read: what went down since the reading before is pressed, once,
// in the order of the buttons; the first reading only notes what is held.
TEST_F(ControllerMapping, ReadingsGiveAPressForEachButtonGoneDown) {
  struct Reading {
    HeldButtons held;
    int x, y;
    Codes keys;
  };
  const HeldButtons none;
  const std::vector<Reading> readings = {
      {Held(Button::A) | Held(Button::Start), -30000, 0, {}},  // held when it came
      {Held(Button::A) | Held(Button::Start), -30000, 0, {}},
      {Held(Button::A), 0, 0, {}},                               // let go: nothing
      {Held(Button::A) | Held(Button::B), 0, 0, {32}},
      {Held(Button::A) | Held(Button::B), 0, 0, {}},             // held: nothing more
      {none, 0, 0, {}},
      {Held(Button::Start) | Held(Button::Left), 0, 0, {0, 75, 13}},
      {none, -20000, 0, {0, 75}},                                // the stick past half way
      {none, -13000, 0, {}},                                     // not let go yet
      {none, -20000, 0, {}},
      {none, -12288, 20000, {0, 80}},                            // let go; pushed down
      {none, 16384, -16385, {0, 72}},                            // half way is not past it
      {Held(Button::Back), 16385, -16385, {27, 0, 77}},          // the buttons first
  };
  Pad pad;
  for (size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    pad.Read(r.held, r.x, r.y);
    EXPECT_EQ(KeysRead(), r.keys) << "reading " << i;
  }
}

}  // namespace
