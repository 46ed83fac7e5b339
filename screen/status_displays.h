// SPDX-License-Identifier: MIT
#pragma once
// The speed gauge left of the well and the game clock right of it; each is drawn
// in full at every call.

void DrawSpeedGauge();
// The time since GameStartSeconds, as minutes and seconds.
void ShowClock();
