// SPDX-License-Identifier: MIT
// The headless backend: keys from a script at virtual times, and a virtual clock
// that moves only while the program waits.

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "platform/internal.h"

namespace {

// Runs a program against a script, in virtual time that only WaitForEvent moves forward. The
// script, the stop time and the steps of the wall clock are kept in State. A wait jumps to its
// timeout or to the next event, whichever is earlier, and hands the events then due to the key
// buffer. Exit and a passed stop time leave the program by an exception, which Run turns into its
// result. Reset replaces the whole State, so it comes before anything is scheduled for a run.
constexpr int64_t NanosPerDay = 86'400'000'000'000;

// Has no base class, so a handler for std::exception inside the program does not catch it on its
// way to Run; a catch-all handler would.
struct ProgramEnded {
  int exitCode;
};
struct RunStopped {};

// A scripted event: a key code, an extended key's scan code, a controller's press (its
// button), or a close request.
struct ScriptEvent {
  enum class Kind { Key, Extended, Press, Close } kind;
  uint8_t code;
};

struct HeadlessState {
  headless::Options options;
  int64_t now = 0;  // virtual nanoseconds since the start of the run
  std::multimap<int64_t, ScriptEvent> script;
  std::optional<int64_t> stopAt;
  int64_t frames = 0;
  std::function<void()> waitObserver;
  std::vector<std::pair<int64_t, int64_t>> wallClockSteps;  // at, by how much
};

HeadlessState State;

void TakeDueEvents() {
  while (!State.script.empty() && State.script.begin()->first <= State.now) {
    // A copy, because the erase on the next line destroys the entry.
    const ScriptEvent event = State.script.begin()->second;
    State.script.erase(State.script.begin());
    switch (event.kind) {
      case ScriptEvent::Kind::Key:
        platform::PushKey(event.code);
        break;
      case ScriptEvent::Kind::Extended:
        platform::PushExtendedKey(event.code);
        break;
      case ScriptEvent::Kind::Press:
        platform::PushControllerPress(static_cast<platform::controller::Button>(event.code));
        break;
      case ScriptEvent::Kind::Close:
        platform::RequestClose();
        break;
    }
  }
}

void Schedule(headless::VirtualTime at, ScriptEvent event) {
  // A multimap keeps entries of equal time in the order they were added, so the characters of one
  // TypeAt arrive in the order of the text.
  State.script.emplace(at.count(), event);
}

}  // namespace

namespace platform::backend {

bool OpenScreen(std::string& reason) {
  if (!State.options.screenOpens) reason = "no display to open a window on";
  return State.options.screenOpens;
}

void PumpEvents() { TakeDueEvents(); }

bool WaitForEvent(int64_t timeout) {
  if (State.waitObserver) State.waitObserver();
  int64_t until = timeout == NoTimeout ? std::numeric_limits<int64_t>::max() : State.now + timeout;
  if (!State.script.empty()) until = std::min(until, State.script.begin()->first);
  // Only a wait that would go past the stop time ends the run: with a stop at 100, a wait until
  // 100 goes on and one until 101 throws. The clock has not moved yet, so Now still gives the
  // moment the wait began.
  if (State.stopAt && until > *State.stopAt) throw RunStopped{};
  // This holds for a wait with a timeout too, and the clock stays where it is. Once the close is
  // requested, later waits with a timeout pass in virtual time as usual.
  if (State.script.empty() && !State.stopAt && !CloseRequested()) {
    // Nothing more will ever arrive: the run ends as a closed window would.
    RequestClose();
    return true;
  }
  // Without this check the clock would jump to the largest 64-bit value.
  if (timeout == NoTimeout && until == std::numeric_limits<int64_t>::max()) {
    throw std::logic_error("the program waits for ever, with nothing left to arrive");
  }
  // An event may be scheduled for a moment already past; the maximum keeps the clock from going
  // back to it.
  State.now = std::max(State.now, until);
  const size_t pending = State.script.size();
  TakeDueEvents();
  // True when at least one event was taken, even if the full key buffer dropped it; false when
  // only the timeout passed.
  return State.script.size() != pending;
}

// The run's date moves on at every virtual midnight; the wall clock's steps move it too.
LocalMoment LocalNow() {
  // Counts from midnight of the start date, so that division gives the days gone by and the
  // remainder the time of day. A start at 12:00:00.5 and 12 hours of running make 24:00:00.5,
  // which is one day later at 00:00:00.5.
  int64_t sinceStartDay = State.options.startOfDay.count() + State.now;
  for (const auto& [at, step] : State.wallClockSteps) {
    if (at <= State.now) sinceStartDay += step;
  }
  const CalendarDate start = State.options.date;
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::year{start.year} / std::chrono::month{static_cast<unsigned>(start.month)} /
                             std::chrono::day{static_cast<unsigned>(start.day)}} +
      std::chrono::days{sinceStartDay / NanosPerDay}};
  return LocalMoment{
      .date = {.year = static_cast<int16_t>(static_cast<int>(date.year())),
               .month = static_cast<int16_t>(static_cast<unsigned>(date.month())),
               .day = static_cast<int16_t>(static_cast<unsigned>(date.day()))},
      .nanosecondsSinceMidnight = sinceStartDay % NanosPerDay,
  };
}

int64_t MonotonicNanoseconds() { return State.now; }

void Present() { ++State.frames; }

uint32_t RandomSeed() { return State.options.seed; }

void Exit(int exitCode) { throw ProgramEnded{exitCode}; }

}  // namespace platform::backend

namespace headless {

void Reset(const Options& options) {
  State = HeadlessState{};
  State.options = options;
  platform::ResetSurface();
  platform::ResetPolling();
  platform::ResetKeys();
  platform::ResetClock();
}

void KeyAt(VirtualTime at, uint8_t code) { Schedule(at, {ScriptEvent::Kind::Key, code}); }

void TypeAt(VirtualTime at, std::string_view text) {
  for (const char c : text) KeyAt(at, static_cast<uint8_t>(c));
}

void ExtendedKeyAt(VirtualTime at, uint8_t scanCode) {
  Schedule(at, {ScriptEvent::Kind::Extended, scanCode});
}

void PressAt(VirtualTime at, platform::controller::Button button) {
  Schedule(at, {ScriptEvent::Kind::Press, static_cast<uint8_t>(button)});
}

void CloseAt(VirtualTime at) { Schedule(at, {ScriptEvent::Kind::Close, 0}); }

void StopAt(VirtualTime at) { State.stopAt = at.count(); }

void StepWallClockAt(VirtualTime at, std::chrono::nanoseconds step) {
  State.wallClockSteps.emplace_back(at.count(), step.count());
}

void SetWaitObserver(std::function<void()> observer) { State.waitObserver = std::move(observer); }

int Run(const std::function<void()>& program) {
  try {
    // Only the two ways of ending are caught below; any other exception, such as the one for an
    // endless wait, goes on to the caller.
    program();
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  } catch (const RunStopped&) {
    return Stopped;
  }
  throw std::logic_error("the program returned instead of ending");
}

VirtualTime Now() { return VirtualTime(State.now); }

size_t KeysWaiting() { return platform::KeysInBuffer(); }

int64_t PresentedFrames() { return State.frames; }

}  // namespace headless
