// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

// The program's main routine: start-up, the title, then for ever the result screen
// and a game. It never returns; the program ends from the title or a result screen.
[[noreturn]] void MainLoop();

// Waits for a command for the falling piece or the gravity tick, handling the speed
// and repaint keys itself. On return KeyCode holds the command: 0 for the tick, or
// 27, 32, 88, 120, or the scan code 72, 75, 77 or 80 of an arrow.
void WaitForKeyOrTick();

extern int16_t KeyCode;
// The hundredths of the clock reading that started the current gravity interval.
extern int16_t GravityReference;
