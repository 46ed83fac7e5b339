// SPDX-License-Identifier: MIT
#pragma once
// Game controllers in the window backend, through SDL's game controller API: their
// buttons and left stick handed to the shared mapping (platform/controller_mapping.h),
// whose presses go into the key buffer.
//
// Controllers plugged in before the start and while the program runs are opened, and
// closed when they are unplugged, as SDL's events tell. SDL reads what the controllers
// have new whenever events are taken, so the program's waits are kept short while a
// controller is open (LongestWait), and end now and then otherwise, for SDL to look for
// controllers plugged in.

#include <SDL.h>

#include <cstddef>

namespace game_controller {

// Starts SDL's game controller subsystem and opens the controllers plugged in. False,
// and no controllers, where the subsystem cannot start.
bool Start();
// Closes the controllers and stops the subsystem; before SDL_Quit.
void Stop();

// What an SDL event means for the controllers: a controller plugged in is opened, one
// unplugged is closed, their presses go into the key buffer. Every other event does
// nothing here.
void HandleEvent(const SDL_Event& event);

// How many controllers are open.
size_t OpenCount();

// The longest a wait may last, in milliseconds, for the controllers to be looked at;
// -1 (no limit) where the subsystem does not run.
int LongestWait();

}  // namespace game_controller
