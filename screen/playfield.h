// SPDX-License-Identifier: MIT
#pragma once
// Clears the screen and draws the empty well with its walls and floor, the empty
// preview area and the speed gauge; Board is set to match.
void DrawNewBoard();
