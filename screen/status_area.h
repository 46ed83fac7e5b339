// SPDX-License-Identifier: MIT
#pragma once
// The area right of the well where the clock, the player's name and the score stand,
// one above the other, each in a band of its own that is erased before its text is
// drawn. Neighbouring bands share their edge line; no text reaches it.

#include <string_view>

constexpr int ClockTextY = 350;
constexpr int NameTextY = 380;
constexpr int ScoreTextY = 410;
constexpr int ClockBandTop = 358;
constexpr int NameBandTop = 388;
constexpr int ScoreBandTop = 418;
constexpr int ScoreBandBottom = 448;

// Black lines across x 460..639 at every y from top to bottom.
void EraseStatusBand(int top, int bottom);
// White text in the Bold font, height 1/2 and width 1 / widthDivisor, at (500, y).
void DrawStatusText(int y, int widthDivisor, std::string_view text);
