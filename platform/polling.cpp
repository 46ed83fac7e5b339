// SPDX-License-Identifier: MIT
// Key tests and clock readings: the polls of the program's waits, and how a waiting
// program sleeps and shows its frames. The keys themselves are in key_buffer.cpp.
//
// The program waits by polling in a loop. A poll that finds nothing new (the same
// clock reading, or no key waiting, and no key arrived since the poll before), when the
// poll before it found nothing new either and nothing was drawn or read in between,
// means the program is idle. Only then is a frame shown, with whatever was drawn since
// the last one, and the program sleeps inside the backend until the next thing that can
// matter to it:
// - a key, or a request to redraw the window, always;
// - the next timer tick, where the program read the clock since it last slept, since
//   the next reading may then be news to it;
// - or, where the wait said just before which reading it waits for
//   (AwaitHundredthsPast), the first tick that gives such a reading, sleeping through
//   the ticks before it;
// - nothing else: a program that reads no clock, waiting for a key, sleeps until one.
// A wait that said which reading it waits for reads keys too, so while keys are waiting
// its clock readings never sleep: the key is read at the next poll. Only a loop that
// reads nothing but the clock (the result screen's pause) sleeps with keys waiting.
// So a waiting program uses almost no processor time, sees a key the moment it arrives,
// and still sees every reading it would act on, at the tick it would have seen it.
// A frame is shown at the first idle moment after drawing, at most once every
// MinimumFrameInterval: a floor against storms of drawing, short enough that a key
// right after a frame is on screen within a few milliseconds.

#include <algorithm>
#include <limits>
#include <thread>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/controller.h"
#include "platform/internal.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

// How far ahead a hinted wait looks for its reading: some spans of hundredths are
// reached by no tick within a second, so it may take a few seconds.
constexpr int LongestHintedWaitTicks = 200;
constexpr int64_t NoDeadline = std::numeric_limits<int64_t>::max();
constexpr int64_t MinimumFrameInterval = 2'000'000;  // nanoseconds

// The reading a wait is waiting for: hundredths more than `span` past `reference`.
// It is said before each reading of the wait and serves that one reading and the polls
// after it, up to the next reading.
struct AwaitedReading {
  bool active = false;
  bool read = false;  // a clock reading has been taken since it was said
  int16_t reference = 0;
  int32_t span = 0;

  bool MetBy(const TimeOfDay& reading) const { return LiesPast(reading.hundredths, reference, span); }
};

struct PollState {
  bool previousPollEmpty = false;
  bool activitySincePoll = false;  // drawing or a key read since the last poll
  bool haveReading = false;
  TimeOfDay lastReading{};
  bool clockReadSinceWait = false;
  AwaitedReading awaited;
  bool sleepingForReading = false;  // the wait now sleeping said which reading it waits for
  bool surfaceDirty = false;
  uint64_t inputsAtLastPoll = 0;
  int64_t lastPresent = std::numeric_limits<int64_t>::min() / 2;
};

PollState Poll;

bool SameReading(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds &&
         a.hundredths == b.hundredths;
}

int64_t NextPresentDue() { return Poll.lastPresent + MinimumFrameInterval; }

void PresentIfDue() {
  if (!Poll.surfaceDirty) return;
  const int64_t now = backend::MonotonicNanoseconds();
  if (now < NextPresentDue()) return;
  backend::Present();
  Poll.lastPresent = now;
  Poll.surfaceDirty = false;
}

// The start of the tick after the one running at `t`, in nanoseconds since the last
// midnight (so from the next midnight on, past NanosPerDay): the ticks start again
// with the day.
int64_t NextTickFrom(int64_t t) {
  if (t >= NanosPerDay) return NanosPerDay + NextTickFrom(t - NanosPerDay);
  return std::min(NextTickStart(t), NanosPerDay);
}

TimeOfDay ReadingAt(int64_t t) { return TimeOfDayAt(t % NanosPerDay); }

// The moment, in nanoseconds since the last midnight, at which the next reading that
// can matter to the waiting program begins, or NoDeadline when no reading can.
int64_t NextReadingThatMatters(int64_t timeOfDay) {
  if (!Poll.clockReadSinceWait) return NoDeadline;
  int64_t tickStart = NextTickFrom(timeOfDay);
  if (!Poll.awaited.active) return tickStart;
  for (int tick = 0; tick < LongestHintedWaitTicks; ++tick) {
    if (Poll.awaited.MetBy(ReadingAt(tickStart))) return tickStart;
    tickStart = NextTickFrom(tickStart);
  }
  return tickStart;
}

// Shows pending drawing and waits for input or the next reading that can matter.
void WaitIdle() {
  const int64_t timeOfDay = GameTimeOfDay();
  const int64_t start = backend::MonotonicNanoseconds();
  const int64_t readingDue = NextReadingThatMatters(timeOfDay);
  const int64_t due = readingDue == NoDeadline ? NoDeadline : start + (readingDue - timeOfDay);
  Poll.clockReadSinceWait = false;
  Poll.sleepingForReading = Poll.awaited.active;
  Poll.awaited.active = false;  // a hint serves the one wait that follows it
  const uint64_t inputsBefore = InputsArrived();
  for (;;) {
    PresentIfDue();
    const int64_t now = backend::MonotonicNanoseconds();
    if (now >= due || InputsArrived() != inputsBefore) return;
    int64_t wakeAt = due;
    if (Poll.surfaceDirty) wakeAt = std::min(wakeAt, NextPresentDue());
    backend::WaitForEvent(wakeAt == NoDeadline ? backend::NoTimeout : std::max<int64_t>(wakeAt - now, 0));
  }
}

void NotePoll(bool foundNothing) {
  Poll.previousPollEmpty = foundNothing;
  Poll.activitySincePoll = false;
  Poll.inputsAtLastPoll = InputsArrived();
}

bool InputArrivedSincePoll() { return InputsArrived() != Poll.inputsAtLastPoll; }

// A hint is for the reading right after it: the reading after that belongs to another
// loop (a gravity step's, the result screen's pause), which said nothing.
void TakeAwaitedReading() {
  if (Poll.awaited.read) Poll.awaited.active = false;
  Poll.awaited.read = true;
}

// A reading of the waiting game's clock with keys in the buffer: the key is read next.
bool KeyReadNext() { return Poll.awaited.active && KeysAvailable(); }

bool IdleNow() { return Poll.previousPollEmpty && !Poll.activitySincePoll; }

}  // namespace

void SurfaceChanged() {
  Poll.surfaceDirty = true;
  Poll.activitySincePoll = true;
}

void SurfaceNeedsShowing() { Poll.surfaceDirty = true; }

void ResetPolling() { Poll = PollState{}; }

// Keys that arrive meanwhile wait in the buffer, as at any poll. The wait is the
// system's sleep rather than the backend's: the headless backend's clock is the game's,
// which a record file's wait must not move.
void WaitAnswering(std::chrono::milliseconds span) {
  backend::PumpEvents();
  PresentIfDue();
  std::this_thread::sleep_for(span);
}

bool SleepingForReading() { return Poll.sleepingForReading; }

int WaitMilliseconds(int64_t timeout) {
  if (timeout == backend::NoTimeout) return -1;
  return static_cast<int>((std::max<int64_t>(timeout, 0) + NanosPerMillisecond - 1) / NanosPerMillisecond);
}

}  // namespace platform

using platform::Poll;

// A controller's choice next in the name entry is no key, but something to read: no
// sleep while it waits.
bool KeyWaiting() {
  platform::backend::PumpEvents();
  if (!platform::InputAvailable() && platform::IdleNow()) platform::WaitIdle();
  platform::NotePoll(!platform::InputAvailable());
  return platform::KeysAvailable();
}

uint8_t ReadKey() {
  platform::backend::PumpEvents();
  while (!platform::KeysAvailable()) platform::WaitIdle();
  Poll.activitySincePoll = true;
  Poll.awaited.active = false;
  return platform::TakeKey();
}

void BeginNameEntry() { platform::SetNameEntry(true); }

void EndNameEntry() { platform::SetNameEntry(false); }

bool ChoiceWaiting() { return platform::ChoicesAvailable(); }

NameChoice ReadChoice() {
  Poll.activitySincePoll = true;
  Poll.awaited.active = false;
  return platform::TakeChoice();
}

TimeOfDay ReadTimeOfDay() {
  platform::backend::PumpEvents();
  Poll.clockReadSinceWait = true;
  platform::TakeAwaitedReading();
  TimeOfDay reading = TimeOfDayAt(platform::GameTimeOfDay());
  auto unchanged = [&] {
    return Poll.haveReading && platform::SameReading(reading, Poll.lastReading) &&
           !platform::InputArrivedSincePoll();
  };
  if (unchanged() && platform::IdleNow() && !platform::KeyReadNext()) {
    platform::WaitIdle();
    Poll.clockReadSinceWait = true;
    reading = TimeOfDayAt(platform::GameTimeOfDay());
  }
  platform::NotePoll(unchanged());
  Poll.haveReading = true;
  Poll.lastReading = reading;
  return reading;
}

void AwaitHundredthsPast(int16_t reference, int32_t span) {
  Poll.awaited = platform::AwaitedReading{.active = true, .reference = reference, .span = span};
}
