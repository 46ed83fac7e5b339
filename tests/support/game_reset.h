// SPDX-License-Identifier: MIT
#pragma once
// All game state back to zero, as when the program starts.
void ResetGameState();
