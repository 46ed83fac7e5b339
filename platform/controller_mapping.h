// SPDX-License-Identifier: MIT
#pragma once
// Game controllers as every backend hands them over: each system's buttons and left
// stick, fed in here, become the presses of the key buffer, and those the game's keys:
//
//   D-pad ← → ↓, left stick past half way ← → ↓   the arrows (0 75, 0 77, 0 80)
//   D-pad ↑, left stick past half way ↑, A       the up arrow: turns (0 72)
//   B                                            space: drops at once (32)
//   Start                                        Enter (13)
//   Back                                         Esc (27)
//
// or, in the name entry, the choices of platform/controller.h. Every press, and every
// push of the stick past half way, is one press; holding repeats nothing. The stick
// counts as let go once it is back within three eighths of the way, so that a stick
// resting near half way does not give press after press. The other buttons, the right
// stick and the triggers give nothing.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/controller.h"
#include "platform/key_codes.h"

namespace platform::controller {

enum class Button : uint8_t { Up, Down, Left, Right, A, B, Start, Back };
constexpr size_t ButtonCount = 8;
using HeldButtons = std::bitset<ButtonCount>;
constexpr HeldButtons Held(Button button) { return HeldButtons{1ULL << static_cast<size_t>(button)}; }

// The left stick's axes run from -32768 to 32767, as SDL and XInput give them: x
// negative to the left, y negative upwards.
enum class Axis { X, Y };
constexpr int StickPushedBeyond = 16384;  // half way
constexpr int StickLetGoWithin = 12288;   // three eighths of the way

// What a press is outside the name entry.
TranslatedKeys KeysOf(Button button);
// And in it; none for Back, which is Esc there too.
std::optional<NameChoice> ChoiceOf(Button button);

// One controller. Systems that tell of each change (SDL's events) call Pressed and
// StickMoved; systems that are read call Read with all they read. The presses go into
// the key buffer.
class Pad {
 public:
  void Pressed(Button button);
  void StickMoved(Axis axis, int value);
  // A reading: every button held now that was not at the reading before is pressed. A
  // pad's first reading only notes what is held: what is held when a controller comes
  // is no press.
  void Read(HeldButtons held, int x, int y);

 private:
  // Where one axis of the stick is: pushed towards its negative end, its positive end,
  // or neither.
  enum class Side : uint8_t { Centre, Negative, Positive };
  static Side SideAfter(Side before, int value);
  // Moves one axis; true when that is a push past half way.
  static bool Pushed(Side& side, int value);

  Side x_ = Side::Centre;
  Side y_ = Side::Centre;
  HeldButtons held_;
  bool read_ = false;
};

}  // namespace platform::controller
