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

TimeOfDay ReadTimeOfDay();
CalendarDate ReadDate();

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
