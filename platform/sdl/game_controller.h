// SPDX-License-Identifier: MIT
#pragma once
// Game controllers in the window backend, through SDL's game controller API: their
// presses as the game's keys.
//
//   D-pad ← → ↓, left stick past half way ← → ↓   the arrows (0 75, 0 77, 0 80)
//   D-pad ↑, left stick past half way ↑, A       the up arrow: turns (0 72)
//   B                                            space: drops at once (32)
//   Start                                        Enter (13)
//   Back                                         Esc (27)
//
// Every press, and every push of the stick past half way, is one key; holding repeats
// nothing. The stick counts as let go once it is back within three eighths of the
// way, so that a stick resting near half way does not give key after key. The other
// buttons, the right stick and the triggers give nothing.
//
// Controllers plugged in before the start and while the program runs are opened, and
// closed when they are unplugged, as SDL's events tell. SDL reads what the controllers
// have new whenever events are taken, so the program's waits are kept short while a
// controller is open (LongestWait), and end now and then otherwise, for SDL to look for
// controllers plugged in.

#include <SDL.h>

#include <cstddef>

#include "platform/key_codes.h"

namespace game_controller {

// Starts SDL's game controller subsystem and opens the controllers plugged in. False,
// and no controllers, where the subsystem cannot start.
bool Start();
// Closes the controllers and stops the subsystem; before SDL_Quit.
void Stop();

// What an SDL event means for the controllers: a controller plugged in is opened, one
// unplugged is closed, their presses give keys. Every other event gives nothing.
TranslatedKeys HandleEvent(const SDL_Event& event);

// How many controllers are open.
size_t OpenCount();

// The longest a wait may last, in milliseconds, for the controllers to be looked at;
// -1 (no limit) where the subsystem does not run.
int LongestWait();

}  // namespace game_controller
