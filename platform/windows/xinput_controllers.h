// SPDX-License-Identifier: MIT
#pragma once
// Game controllers in the Windows backend, through XInput: each controller's state
// handed to the shared mapping (platform/controller_mapping.h), whose presses go into
// the key buffer.
//
// XInput is loaded when the window opens: xinput1_4.dll, else xinput9_1_0.dll, from the
// system's own folder only (a library of that name beside the program, in a downloads
// folder say, is not taken); where neither is there, the program has no controllers.
//
// A connected controller is read at every poll, at most every ReadInterval, and the
// waits are kept short meanwhile (LongestWait). The slots without one are looked at
// when the system tells of a device come or gone (WM_DEVICECHANGE), and otherwise only
// now and then, at polls that come anyway: while no controller is connected, no wait
// is shortened and no wake-up added.

#include <cstdint>

namespace xinput_controllers {

// Loads XInput and looks at every slot; `now` is the monotonic clock, in nanoseconds.
void Start(int64_t now);
// A device came or went: every slot is looked at with the next Read.
void DevicesChanged();
// Reads the controllers, as said above; at every poll.
void Read(int64_t now);
// The longest a wait may last, in milliseconds, for a connected controller to be read;
// -1 (no limit) while none is connected.
int LongestWait();

}  // namespace xinput_controllers
