// SPDX-License-Identifier: MIT
#pragma once
// The page's game controllers: the page reads each connected gamepad once a frame
// (navigator.getGamepads(), the standard mapping) and hands over what it read; the
// mapping of platform/controller_mapping.h turns that into presses. Exported to the
// page as Module._quadron_gamepad and Module._quadron_gamepad_gone.

#include <cstdint>

extern "C" {

// One reading of the gamepad of index `index` (0..15; others are passed over):
// `buttons` has bit i set while the pad's buttons[i] is pressed (of the standard
// mapping: 0 A, 1 B, 8 Back, 9 Start, 12..15 the D-pad up, down, left, right), `x`
// and `y` its left stick (axes[0] and axes[1], -1 to 1, y downwards). A pad's first
// reading only notes what is held. Returns 1 when the reading made a press, for the
// page to wake the program's wait, otherwise 0.
int quadron_gamepad(int index, uint32_t buttons, double x, double y);
// The gamepad of index `index` is gone: its next reading is the first again.
void quadron_gamepad_gone(int index);
}
