// SPDX-License-Identifier: MIT
// The page's game controllers as readings of the shared controller mapping.

#include "platform/web/gamepads.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/controller_mapping.h"
#include "platform/internal.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// Keeps the linker from dropping functions that only the page calls, and exports them to it.
#define QUADRON_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define QUADRON_EXPORT
#endif

namespace {

using platform::controller::Button;

// As many gamepads as a browser lists.
constexpr int PadCount = 16;
// The standard mapping's buttons that mean something here.
constexpr std::array<std::pair<int, Button>, 8> StandardButtons = {{
    {12, Button::Up},
    {13, Button::Down},
    {14, Button::Left},
    {15, Button::Right},
    {0, Button::A},
    {1, Button::B},
    {9, Button::Start},
    {8, Button::Back},
}};
constexpr double AxisScale = 32768.0;  // -1..1 to the mapping's -32768..32767
constexpr int AxisLargest = 32767;

// A slot is empty until its gamepad's first reading, and again once that gamepad is gone.
std::array<std::optional<platform::controller::Pad>, PadCount> Pads;

// NaN and infinities count as a centred stick. 0.5 gives 16384, -1 gives -32768, and 1 scales to
// 32768, one too many, so it becomes 32767.
int AxisValue(double value) {
  if (!std::isfinite(value)) return 0;
  const double scaled = std::round(value * AxisScale);
  // Limited while still a double, since converting an out-of-range double to int is undefined.
  if (scaled > AxisLargest) return AxisLargest;
  if (scaled < -AxisScale) return -static_cast<int>(AxisScale);
  return static_cast<int>(scaled);
}

bool KnownIndex(int index) { return index >= 0 && index < PadCount; }

}  // namespace

extern "C" {

QUADRON_EXPORT int quadron_gamepad(int index, uint32_t buttons, double x, double y) {
  if (!KnownIndex(index)) return 0;
  platform::controller::HeldButtons held;
  for (const auto& [bit, button] : StandardButtons) {
    // With `buttons` 0x1001, bits 0 and 12 are set: A and Up are held.
    if ((buttons >> bit) & 1U) held |= platform::controller::Held(button);
  }
  auto& pad = Pads[static_cast<size_t>(index)];
  if (!pad) pad.emplace();
  // Taken before Read, whose presses show here only as a change in this value.
  const uint64_t before = platform::InputsArrived();
  pad->Read(held, AxisValue(x), AxisValue(y));
  return platform::InputsArrived() != before ? 1 : 0;
}

QUADRON_EXPORT void quadron_gamepad_gone(int index) {
  // The next reading then builds a fresh Pad, with nothing carried over from the old one.
  if (KnownIndex(index)) Pads[static_cast<size_t>(index)].reset();
}
}
