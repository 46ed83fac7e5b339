// SPDX-License-Identifier: MIT
#pragma once
// The first screen: the game's name and a prompt. Returns when the player goes on;
// Esc ends the program.
void TitleScreen();
