// SPDX-License-Identifier: MIT
// Timer ticks: 1193182 / 65536 a second, counted from midnight.

#include <optional>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/internal.h"

namespace {

constexpr int HundredthsPerSecond = 100;
// The game's time of day less the monotonic clock, from the first reading on.
std::optional<int64_t> GameClockOffset;

// A day's nanoseconds times 596591 is about 5.2e19, past the 9.2e18 an int64_t holds, so such
// products need 128 bits.
__extension__ typedef __int128 Wide;

// One tick is 65536 / 1193182 s = 32768000000000 / 596591 ns.
constexpr int64_t TickNanosNumerator = 32768000000000;
constexpr int64_t TickNanosDenominator = 596591;
constexpr int64_t HundredthsPerTickNumerator = 6553600;  // 65536 * 100
constexpr int64_t HundredthsPerTickDenominator = 1193182;

int64_t TickIndex(int64_t nanoseconds) {
  return static_cast<int64_t>(static_cast<Wide>(nanoseconds) * TickNanosDenominator /
                              TickNanosNumerator);
}

}  // namespace

// Truncates twice, to the tick and then to hundredths: one second past midnight lies in tick 18,
// which began at 98.87 hundredths, so the reading is 0:00:00.98.
TimeOfDay TimeOfDayAt(int64_t nanosecondsSinceMidnight) {
  const int64_t tick = TickIndex(nanosecondsSinceMidnight);
  const int64_t hundredths = tick * HundredthsPerTickNumerator / HundredthsPerTickDenominator;
  return TimeOfDay{
      .hours = static_cast<int16_t>(hundredths / 360000),
      .minutes = static_cast<int16_t>(hundredths / 6000 % 60),
      .seconds = static_cast<int16_t>(hundredths / 100 % 60),
      .hundredths = static_cast<int16_t>(hundredths % 100),
  };
}

// Rounds up, so that TickIndex of the result is already the next tick; rounded down, it could
// still give the old one. From 0 the answer is 54925402. Near midnight it can exceed NanosPerDay,
// as nothing wraps it.
int64_t NextTickStart(int64_t nanosecondsSinceMidnight) {
  const Wide next = TickIndex(nanosecondsSinceMidnight) + 1;
  return static_cast<int64_t>((next * TickNanosNumerator + TickNanosDenominator - 1) /
                              TickNanosDenominator);
}

// From reference 80 to a reading of 45 is 65, past a span of 60 but not of 65. The distance never
// exceeds 99, so a span must stay below that to be passed.
bool LiesPast(int16_t hundredths, int16_t reference, int32_t span) {
  const int elapsed = hundredths >= reference ? hundredths - reference : hundredths + HundredthsPerSecond - reference;
  return elapsed > span;
}

namespace platform {

int64_t GameTimeOfDay() {
  const int64_t monotonic = backend::MonotonicNanoseconds();
  // The local clock is read only here, so later changes to it do not shift the game's time until
  // ResetClock drops the offset.
  if (!GameClockOffset) GameClockOffset = backend::LocalNow().nanosecondsSinceMidnight - monotonic;
  const int64_t timeOfDay = (*GameClockOffset + monotonic) % NanosPerDay;
  return timeOfDay < 0 ? timeOfDay + NanosPerDay : timeOfDay;
}

void ResetClock() { GameClockOffset.reset(); }

}  // namespace platform

DateAndTime ReadDateAndTime() {
  const platform::backend::LocalMoment now = platform::backend::LocalNow();
  return DateAndTime{.date = now.date, .time = TimeOfDayAt(now.nanosecondsSinceMidnight)};
}
