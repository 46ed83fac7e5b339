// SPDX-License-Identifier: MIT
// The browser backend's entry point for the page's gamepads, compiled natively: the
// page's readings (the standard mapping's buttons as bits, the left stick from -1 to 1)
// as presses in the key buffer.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/controller.h"
#include "platform/internal.h"
#include "platform/web/gamepads.h"
#include "tests/support/game_fixture.h"

namespace {

using Codes = std::vector<uint8_t>;

Codes KeysRead() {
  Codes codes;
  while (platform::KeysAvailable()) codes.push_back(platform::TakeKey());
  return codes;
}

constexpr uint32_t Bit(int button) { return 1U << button; }

class WebGamepad : public GameTest {
 protected:
  void TearDown() override {
    for (int index = 0; index < 16; ++index) quadron_gamepad_gone(index);
  }
};

// Each reading, and what it gives: the return value tells the page whether to wake
// the program.
struct Reading {
  int index;
  uint32_t buttons;
  double x, y;
  Codes keys;
};

TEST_F(WebGamepad, ReadingsAreTheControllerMapping) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Reading> readings = {
      {0, Bit(0) | Bit(9), -1, 0, {}},          // what is held when a pad comes is no press
      {0, Bit(0) | Bit(9), -1, 0, {}},
      {0, 0, 0, 0, {}},
      {0, Bit(12), 0, 0, {0, 72}},               // the D-pad
      {0, Bit(13), 0, 0, {0, 80}},
      {0, Bit(14), 0, 0, {0, 75}},
      {0, Bit(15), 0, 0, {0, 77}},
      {0, Bit(0), 0, 0, {0, 72}},                // A turns
      {0, Bit(1), 0, 0, {32}},                   // B drops
      {0, Bit(9), 0, 0, {13}},                   // Start
      {0, Bit(8), 0, 0, {27}},                   // Back
      {0, Bit(2) | Bit(3) | Bit(4) | Bit(5) | Bit(6) | Bit(7) | Bit(10) | Bit(11) | Bit(16), 0, 0, {}},
      {0, 0, 0, 0, {}},
      {0, 0, -0.6, 0, {0, 75}},                  // the stick past half way
      {0, 0, -0.4, 0, {}},                       // not yet let go
      {0, 0, -0.6, 0, {}},
      {0, 0, -0.375, 0, {}},                     // let go
      {0, 0, 0.5, 0, {}},                        // half way is not past it
      {0, 0, 0.51, 0.7, {0, 77, 0, 80}},
      {0, 0, 0, -2, {0, 72}},                    // beyond the end counts as the end
      {0, 0, nan, nan, {}},                      // no reading is the centre
      {1, Bit(1), 0, 0, {}},                     // a second pad, its first reading
      {1, 0, 0, 0, {}},
      {1, Bit(1), 0, 0, {32}},
      {16, Bit(1), 0, 0, {}},                    // no such pad
      {-1, Bit(1), 0, 0, {}},
      {16, 0, 0, 0, {}},
      {16, Bit(1), 0, 0, {}},
  };
  for (size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    const int woke = quadron_gamepad(r.index, r.buttons, r.x, r.y);
    EXPECT_EQ(KeysRead(), r.keys) << "reading " << i;
    EXPECT_EQ(woke, r.keys.empty() ? 0 : 1) << "reading " << i;
  }
}

TEST_F(WebGamepad, APadGoneStartsAgainWithItsNextReading) {
  quadron_gamepad(3, 0, 0, 0);
  quadron_gamepad_gone(3);
  EXPECT_EQ(quadron_gamepad(3, Bit(9), 0, 0), 0);  // held when it came again
  EXPECT_EQ(quadron_gamepad(3, 0, 0, 0), 0);
  EXPECT_EQ(quadron_gamepad(3, Bit(9), 0, 0), 1);
  EXPECT_EQ(KeysRead(), Codes{13});
  quadron_gamepad_gone(99);  // no such pad: nothing happens
}

TEST_F(WebGamepad, InTheNameEntryThePressesAreChoices) {
  quadron_gamepad(0, 0, 0, 0);
  BeginNameEntry();
  EXPECT_EQ(quadron_gamepad(0, Bit(12), 0, 0), 1);
  EXPECT_EQ(quadron_gamepad(0, Bit(0), 0, 0), 1);
  EXPECT_EQ(quadron_gamepad(0, 0, 0, 0.9), 1);
  std::vector<NameChoice> choices;
  while (ChoiceWaiting()) choices.push_back(ReadChoice());
  EndNameEntry();
  EXPECT_EQ(choices, (std::vector<NameChoice>{NameChoice::Up, NameChoice::Take, NameChoice::Down}));
}

// A closed program takes nothing more, and the page is not woken for it.
TEST_F(WebGamepad, NothingArrivesOnceTheProgramIsClosing) {
  quadron_gamepad(0, 0, 0, 0);
  platform::RequestClose();
  EXPECT_EQ(quadron_gamepad(0, Bit(1), 0, 0), 0);
}

}  // namespace
