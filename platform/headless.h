// SPDX-License-Identifier: MIT
#pragma once
// The headless backend: the surface in memory, keys fed from a script at virtual
// times, and a virtual clock that stands still while the program works and jumps
// ahead when the program waits. Ending the program hands control back to the caller.

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/controller_mapping.h"

namespace headless {

using VirtualTime = std::chrono::nanoseconds;  // since the start of the run

struct Options {
  // Time of day when the run starts: half a second into 12:00:00, well inside a tick
  // (a tick began a moment before 12:00:00, so at the full second the clock still
  // reads 11:59:59.99).
  VirtualTime startOfDay = std::chrono::hours(12) + std::chrono::milliseconds(500);
  CalendarDate date = {2026, 12, 22};
  uint32_t seed = 1;
  bool screenOpens = true;  // false: the screen cannot be opened, as without a display
};

// A fresh run: empty surface and key buffer, clock at the start. Files are untouched.
void Reset(const Options& options = {});

// Keys that arrive at a moment of the run.
void KeyAt(VirtualTime at, uint8_t code);
void TypeAt(VirtualTime at, std::string_view text);           // one key per character
void ExtendedKeyAt(VirtualTime at, uint8_t scanCode);         // 0, then the scan code
void PressAt(VirtualTime at, platform::controller::Button button);  // a controller press
void CloseAt(VirtualTime at);                                 // window closed / signal
// The wall clock (the local date and time) steps forward or back at a moment, as when
// summer time ends or the clock is set right; the time that passes does not.
void StepWallClockAt(VirtualTime at, std::chrono::nanoseconds step);
// When the program waits past this moment, control comes back to the caller.
void StopAt(VirtualTime at);

// Called each time the program waits, before the clock moves on: the state it
// sees then is the state the screen shows until the wait ends.
void SetWaitObserver(std::function<void()> observer);

// Where a run stands when it comes back.
constexpr int Stopped = -1;
// Runs `program` until it ends (its exit code) or the stop time passes (Stopped).
// When the script has no more keys and the program waits for one, the run ends as
// if the window were closed: every key read gives Esc from then on.
int Run(const std::function<void()>& program);

VirtualTime Now();
// Key codes in the buffer, not yet read by the program.
size_t KeysWaiting();
int64_t PresentedFrames();
// Saves the surface as a PNG in the standard palette. Returns false on failure.
bool SaveSurfacePng(const std::string& path);
// Saves a picture of width × height pixels, four bytes each (red, green, blue, alpha),
// row by row from the top, as a PNG. Returns false on failure.
bool SavePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba);

}  // namespace headless
