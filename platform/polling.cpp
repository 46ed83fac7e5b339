// Key tests and clock readings: the polls of the program's waits.
//
// The program waits by polling in a loop. A poll that finds nothing new (the same
// clock reading, or no key waiting, and no key arrived since the poll before), when the
// poll before it found nothing new either and nothing was drawn or read in between,
// means the program is idle: it then shows any pending drawing and waits inside the
// backend for the next input or the next timer tick, whichever comes first. So a
// waiting program uses almost no processor time, sees a key the moment it arrives,
// and still sees every tick.

#include <algorithm>
#include <array>
#include <limits>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/internal.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

// Room for as many keys as a player can type ahead; more are dropped.
constexpr size_t KeyBufferSize = 64;

struct KeyBuffer {
  std::array<uint8_t, KeyBufferSize> codes{};
  size_t first = 0;
  size_t count = 0;

  bool HasRoomFor(size_t n) const { return count + n <= KeyBufferSize; }
  void Push(uint8_t code) {
    codes[(first + count) % KeyBufferSize] = code;
    ++count;
  }
  uint8_t Pop() {
    const uint8_t code = codes[first];
    first = (first + 1) % KeyBufferSize;
    --count;
    return code;
  }
};

struct PollState {
  KeyBuffer keys;
  bool closed = false;
  bool previousPollEmpty = false;
  bool activitySincePoll = false;  // drawing or a key read since the last poll
  bool haveReading = false;
  TimeOfDay lastReading{};
  bool surfaceDirty = false;
  uint64_t inputsArrived = 0;  // keys pushed and close requests, ever
  uint64_t inputsAtLastPoll = 0;
  int64_t lastPresent = std::numeric_limits<int64_t>::min() / 2;
};

PollState Poll;

bool SameReading(const TimeOfDay& a, const TimeOfDay& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds &&
         a.hundredths == b.hundredths;
}

// After a close request a key can always be read: it is Esc.
bool KeysAvailable() { return Poll.closed || Poll.keys.count > 0; }

int64_t NextPresentDue() { return Poll.lastPresent + backend::FrameInterval(); }

void PresentIfDue() {
  if (!Poll.surfaceDirty) return;
  const int64_t now = backend::MonotonicNanoseconds();
  if (now < NextPresentDue()) return;
  backend::Present();
  Poll.lastPresent = now;
  Poll.surfaceDirty = false;
}

// Shows pending drawing and waits for input or the next tick.
void WaitIdle() {
  const int64_t timeOfDay = backend::NanosecondsSinceMidnight();
  const int64_t start = backend::MonotonicNanoseconds();
  const int64_t tickDue = start + (NextTickStart(timeOfDay) - timeOfDay);
  const uint64_t inputsBefore = Poll.inputsArrived;
  for (;;) {
    PresentIfDue();
    const int64_t now = backend::MonotonicNanoseconds();
    if (now >= tickDue || Poll.inputsArrived != inputsBefore) return;
    int64_t wakeAt = tickDue;
    if (Poll.surfaceDirty) wakeAt = std::min(wakeAt, NextPresentDue());
    backend::WaitForEvent(std::max<int64_t>(wakeAt - now, 0));
  }
}

void NotePoll(bool foundNothing) {
  Poll.previousPollEmpty = foundNothing;
  Poll.activitySincePoll = false;
  Poll.inputsAtLastPoll = Poll.inputsArrived;
}

// Keys waiting in the buffer are not news to a clock reading; keys that arrived are.
bool InputArrivedSincePoll() { return Poll.inputsArrived != Poll.inputsAtLastPoll; }

bool IdleNow() { return Poll.previousPollEmpty && !Poll.activitySincePoll; }

}  // namespace

void SurfaceChanged() {
  Poll.surfaceDirty = true;
  Poll.activitySincePoll = true;
}

void SurfaceNeedsShowing() { Poll.surfaceDirty = true; }

void PushKey(uint8_t code) {
  if (Poll.closed || !Poll.keys.HasRoomFor(1)) return;
  Poll.keys.Push(code);
  ++Poll.inputsArrived;
}

void PushExtendedKey(uint8_t scanCode) {
  if (Poll.closed || !Poll.keys.HasRoomFor(2)) return;
  Poll.keys.Push(Key::Extended);
  Poll.keys.Push(scanCode);
  ++Poll.inputsArrived;
}

void RequestClose() {
  Poll.closed = true;
  Poll.keys = KeyBuffer{};
  ++Poll.inputsArrived;
}

bool CloseRequested() { return Poll.closed; }

void ResetPolling() { Poll = PollState{}; }

}  // namespace platform

using platform::Poll;

bool KeyWaiting() {
  platform::backend::PumpEvents();
  platform::PresentIfDue();
  if (!platform::KeysAvailable() && platform::IdleNow()) platform::WaitIdle();
  const bool waiting = platform::KeysAvailable();
  platform::NotePoll(!waiting);
  return waiting;
}

uint8_t ReadKey() {
  platform::backend::PumpEvents();
  while (!platform::KeysAvailable()) platform::WaitIdle();
  Poll.activitySincePoll = true;
  if (Poll.closed) return Key::Esc;
  return Poll.keys.Pop();
}

TimeOfDay ReadTimeOfDay() {
  platform::backend::PumpEvents();
  platform::PresentIfDue();
  TimeOfDay reading = TimeOfDayAt(platform::backend::NanosecondsSinceMidnight());
  auto unchanged = [&] {
    return Poll.haveReading && platform::SameReading(reading, Poll.lastReading) &&
           !platform::InputArrivedSincePoll();
  };
  if (unchanged() && platform::IdleNow()) {
    platform::WaitIdle();
    reading = TimeOfDayAt(platform::backend::NanosecondsSinceMidnight());
  }
  platform::NotePoll(unchanged());
  Poll.haveReading = true;
  Poll.lastReading = reading;
  return reading;
}
