// SPDX-License-Identifier: MIT
#pragma once
// The time of day and the calendar. The time advances in timer ticks of
// 65536/1193182 s (about 18.2 a second); its hundredths change once per tick.

#include <cstdint>

struct TimeOfDay {
  int16_t hours;
  int16_t minutes;
  int16_t seconds;
  int16_t hundredths;
};

struct CalendarDate {
  int16_t year;
  int16_t month;
  int16_t day;
};

// The clock reading of the tick running now. A program that reads the clock again and
// again, with nothing new in between, sleeps in here until the next tick that can
// matter to it (see AwaitHundredthsPast) or a key, showing what it drew first.
TimeOfDay ReadTimeOfDay();

constexpr int64_t NanosPerMillisecond = 1'000'000;
constexpr int64_t NanosPerSecond = 1'000'000'000;
constexpr int64_t NanosPerDay = 86'400 * NanosPerSecond;

constexpr int32_t SecondsSinceMidnight(int hours, int minutes, int seconds) {
  return (hours * 60 + minutes) * 60 + seconds;
}
// A time of day as a system's calendar gives it, down to the nanoseconds past its
// whole seconds.
constexpr int64_t NanosecondsSinceMidnight(int hours, int minutes, int seconds, int64_t nanoseconds) {
  return SecondsSinceMidnight(hours, minutes, seconds) * NanosPerSecond + nanoseconds;
}

// Seconds since midnight of a reading, its hundredths dropped.
inline int32_t WholeSeconds(const TimeOfDay& time) {
  return SecondsSinceMidnight(time.hours, time.minutes, time.seconds);
}

// Whether `hundredths` lies more than `span` hundredths past `reference`, counting on
// from 99 to 0: only the hundredths of two readings are compared, so the distance
// counts modulo one second.
bool LiesPast(int16_t hundredths, int16_t reference, int32_t span);

// Said by a wait that polls the clock for its hundredths and acts on nothing but a
// reading whose hundredths lie more than `span` past `reference` (counting on from 99
// to 0), or a key: if the program goes idle before its next poll, it sleeps through
// the ticks whose readings fall short, to the first that meets it or the first key.
// Every reading the wait then takes is one it would have taken, at the same tick. The
// hint serves the one idle wait that follows it; reading a key drops it.
void AwaitHundredthsPast(int16_t reference, int32_t span);

// The date and the time of day of one moment. Read apart, the two could straddle
// midnight: the old date with the new day's first minutes.
struct DateAndTime {
  CalendarDate date;
  TimeOfDay time;
};
DateAndTime ReadDateAndTime();

// The reading of the tick that is running at a moment, given in nanoseconds since
// midnight: the tick's start, truncated to hundredths.
TimeOfDay TimeOfDayAt(int64_t nanosecondsSinceMidnight);
// Start of the tick after the one running at a moment, in nanoseconds since midnight.
int64_t NextTickStart(int64_t nanosecondsSinceMidnight);
