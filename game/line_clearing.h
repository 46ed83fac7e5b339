// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

// Removes every full row of the well, lowest first, 10 points each.
void ClearFullRows();
// Shows PlayerName and Score right of the well.
void ShowScore();

// Score never passes this; the game goes on at it.
constexpr int16_t HighestScore = 32767;
// Score plus some points, stopping at HighestScore.
int16_t ScoreAfterAdding(int points);
