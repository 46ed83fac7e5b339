// SPDX-License-Identifier: MIT
#pragma once
// What the shared platform code asks of a backend: the window on Linux (sdl/), the
// browser's page (web/), the window on Windows (windows/), or the headless one the tests
// use (headless/). Exactly one backend is linked into a program.

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "platform/clock.h"

namespace platform::backend {

// Opens the screen. Returns false and sets `reason` when it cannot.
bool OpenScreen(std::string& reason);
// Takes the input that has arrived into the key buffer, without waiting.
void PumpEvents();
// Waits up to `timeout` nanoseconds (NoTimeout: for as long as it takes) for input or a
// request to redraw, taking what arrives as PumpEvents does. Returns false when the
// time ran out with nothing.
constexpr int64_t NoTimeout = -1;
bool WaitForEvent(int64_t timeout);
// The local date and time of day, from one reading of the clock.
struct LocalMoment {
  CalendarDate date;
  int64_t nanosecondsSinceMidnight;
};
LocalMoment LocalNow();
// A clock that never goes back nor jumps, for the game's clock, waits and frames.
int64_t MonotonicNanoseconds();
// Shows the surface: the rows that changed since the last frame (TakeChangedRows),
// and all of it where the window needs that.
void Present();
// The seed of the random generator.
uint32_t RandomSeed();
// A record file was written and flushed with these as its whole contents: where files
// of their own do not outlive the program (a browser's), the backend keeps a copy where
// they do.
void RecordFileWritten(const std::string& path, std::span<const uint8_t> contents);
// Where the backend keeps such copies, it may be refused (a browser's storage full or
// blocked): then why, once, and the write counts as failed; otherwise empty.
std::string RecordFileCopyRefused();
// Where other instances of the program share those copies (a browser's other tabs), the
// copy is brought up to date before a record file is opened, and the file's lock is
// taken across them too: RecordFileLocking waits up to `patience` for it (false: it was
// not had in time) and brings the copy up to date under it; RecordFileUnlocked lets it
// go. Elsewhere these do nothing and the lock is always had.
void RecordFileOpening(const std::string& path);
bool RecordFileLocking(const std::string& path, std::chrono::milliseconds patience);
void RecordFileUnlocked(const std::string& path);
// One line for the player (without its line end): written on standard error, or shown
// by the backend where the program has none.
void TellPlayer(const std::string& line);
[[noreturn]] void Exit(int exitCode);

}  // namespace platform::backend
