// SPDX-License-Identifier: MIT
#include "screen/status_displays.h"

#include <string>

#include "game/game_state.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "screen/status_area.h"

namespace {

// The gauge: a minus sign above up to 15 chevrons, a plus sign below, x 70..90.
constexpr int GaugeLeft = 70;
constexpr int GaugeMiddle = 80;
constexpr int GaugeRight = 90;
constexpr int MinusTop = 201;
constexpr int MinusBottom = 207;
constexpr int PlusBarTop = 461;
constexpr int PlusBarBottom = 467;
constexpr int PlusStemLeft = 77;
constexpr int PlusStemRight = 83;
constexpr int PlusStemTop = 454;
constexpr int PlusStemBottom = 474;
constexpr int ChevronCount = 15;
constexpr int ChevronSpacing = 15;
constexpr int ChevronBaseTop = 200;  // chevron i has its top at 200 + 15 i
// Neighbouring chevrons start 15 apart and are 11 thick, which leaves 4 dark rows between them at
// every x.
constexpr int ChevronThickness = 11;
constexpr int ChevronDepth = 10;
// At a delay of 60 this gives (100 - 60) / 5 = 8 lit chevrons; delays of 21 to 25 light all 15.
constexpr int GaugeDelayFull = 100;  // lit chevrons: (100 - GravityDelay) div 5
constexpr int GaugeDelayStep = 5;

constexpr int32_t SecondsPerDay = 86400;
constexpr int ClockWidthDivisor = 2;

int16_t ChevronColour(int i) {
  if (i <= 5) return LightMagenta;
  if (i <= 10) return LightCyan;
  return White;
}

void DrawChevron(int i) {
  const int top = ChevronBaseTop + ChevronSpacing * i;
  for (int j = 0; j < ChevronThickness; ++j) {
    DrawLine(GaugeLeft, top + j, GaugeMiddle, top + ChevronDepth + j);
    DrawLine(GaugeMiddle, top + ChevronDepth + j, GaugeRight, top + j);
  }
}

}  // namespace

// All 15 chevrons are painted black first, so those lit at an earlier call go dark when the delay
// has grown.
void DrawSpeedGauge() {
  SetColour(LightGrey);
  DrawLinesAcross(GaugeLeft, GaugeRight, MinusTop, MinusBottom);
  SetColour(Black);
  for (int i = 1; i <= ChevronCount; ++i) DrawChevron(i);
  SetColour(LightGrey);
  DrawLinesAcross(GaugeLeft, GaugeRight, PlusBarTop, PlusBarBottom);
  for (int x = PlusStemLeft; x <= PlusStemRight; ++x) DrawLine(x, PlusStemTop, x, PlusStemBottom);
  // Integer division drops the remainder: a delay of 96 gives 4 / 5 = 0, and the gauge stays dark.
  const int32_t lit = (GaugeDelayFull - GravityDelay) / GaugeDelayStep;
  if (lit < 1) return;
  for (int i = 1; i <= lit; ++i) {
    SetColour(ChevronColour(i));
    DrawChevron(i);
  }
}

void ShowClock() {
  const int32_t now = WholeSeconds(ReadTimeOfDay());
  // With a start at 86390 and now at 10, the difference is -86380, which the correction below
  // turns into 20 seconds.
  int32_t elapsed = now - GameStartSeconds;
  // Past midnight the time of day starts again at 0: count on from the day before.
  if (elapsed < 0) elapsed += SecondsPerDay;
  const int32_t minutes = elapsed / 60;
  const int32_t seconds = elapsed % 60;
  // Minutes run on past an hour, and seconds are padded to two digits: 65 gives "1:05" and 3725
  // gives "62:05".
  const std::string text = std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds);
  EraseStatusBand(ClockBandTop, NameBandTop);
  DrawStatusText(ClockTextY, ClockWidthDivisor, text);
}
