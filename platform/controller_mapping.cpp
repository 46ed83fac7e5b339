// SPDX-License-Identifier: MIT
// The controller mapping every backend shares: buttons and the left stick as presses,
// and presses as keys or as the name entry's choices.

#include "platform/controller_mapping.h"

#include <utility>

#include "platform/internal.h"
#include "platform/keyboard.h"

namespace platform::controller {
namespace {

// Turns a controller's state into presses and says what each press means. Pad keeps the side each
// stick axis was last on and the buttons last held, so that only a change gives a press. Each
// press goes through Pressed into the key buffer as a button, not yet as a key. The buffer calls
// KeysOf or ChoiceOf when the press is read, so the name entry's state at that moment decides
// which it becomes.
TranslatedKeys Typed(uint8_t code) {
  TranslatedKeys keys;
  keys.codes = {code};
  return keys;
}

TranslatedKeys Extended(uint8_t scanCode) {
  TranslatedKeys keys;
  keys.codes = {Key::Extended, scanCode};
  return keys;
}

}  // namespace

TranslatedKeys KeysOf(Button button) {
  switch (button) {
    case Button::Up:
    case Button::A: return Extended(ScanCode::Up);
    case Button::Down: return Extended(ScanCode::Down);
    case Button::Left: return Extended(ScanCode::Left);
    case Button::Right: return Extended(ScanCode::Right);
    case Button::B: return Typed(Key::Space);
    case Button::Start: return Typed(Key::Enter);
    case Button::Back: return Typed(Key::Esc);
  }
  return {};
}

std::optional<NameChoice> ChoiceOf(Button button) {
  switch (button) {
    case Button::Up: return NameChoice::Up;
    case Button::Down: return NameChoice::Down;
    case Button::Right:
    case Button::A: return NameChoice::Take;
    case Button::Left:
    case Button::B: return NameChoice::TakeBack;
    case Button::Start: return NameChoice::Finish;
    case Button::Back: return std::nullopt;
  }
  return std::nullopt;
}

void Pad::Pressed(Button button) { PushControllerPress(button); }

Pad::Side Pad::SideAfter(Side before, int value) {
  if (value > StickPushedBeyond) return Side::Positive;
  if (value < -StickPushedBeyond) return Side::Negative;
  // Between the two limits the side from before holds. From Centre, 14000 stays Centre; after a
  // push to 17000 it stays Positive, until the value falls to 12288 or less.
  if (before == Side::Positive && value > StickLetGoWithin) return Side::Positive;
  if (before == Side::Negative && value < -StickLetGoWithin) return Side::Negative;
  return Side::Centre;
}

bool Pad::Pushed(Side& side, int value) {
  // The new side is worked out from the old one before the exchange stores it. A swing straight
  // from Negative to Positive counts as a push; coming back to Centre does not.
  const Side before = std::exchange(side, SideAfter(side, value));
  return side != before && side != Side::Centre;
}

void Pad::StickMoved(Axis axis, int value) {
  Side& side = axis == Axis::X ? x_ : y_;
  if (!Pushed(side, value)) return;
  const bool negative = side == Side::Negative;
  if (axis == Axis::X) {
    Pressed(negative ? Button::Left : Button::Right);
  } else {
    Pressed(negative ? Button::Up : Button::Down);
  }
}

void Pad::Read(HeldButtons held, int x, int y) {
  if (!std::exchange(read_, true)) {
    held_ = held;
    // The sides are moved but the results dropped, so a stick already pushed over gives no press
    // until it is let go and pushed again.
    Pushed(x_, x);
    Pushed(y_, y);
    return;
  }
  const HeldButtons pressed = held & ~held_;
  held_ = held;
  for (size_t button = 0; button < ButtonCount; ++button) {
    if (pressed.test(button)) Pressed(static_cast<Button>(button));
  }
  StickMoved(Axis::X, x);
  StickMoved(Axis::Y, y);
}

}  // namespace platform::controller
