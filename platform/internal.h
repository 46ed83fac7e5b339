// SPDX-License-Identifier: MIT
#pragma once
// State shared by the platform's own files; nothing outside platform/ includes this.

#include <array>
#include <chrono>
#include <cstdint>
#include <span>

#include "platform/controller.h"
#include "platform/controller_mapping.h"
#include "platform/graphics.h"
#include "platform/key_codes.h"

namespace platform {

struct DrawingState {
  int colour = 0;
  int x = 0;  // current position
  int y = 0;
  Font font = Font::Bold;
  int multiplierX = 1;
  int divisorX = 1;
  int multiplierY = 1;
  int divisorY = 1;
};

extern DrawingState Drawing;
extern std::array<uint8_t, ScreenWidth * ScreenHeight> Surface;

// Every drawing operation calls this first: it ends the program with exit code 1,
// and one line on standard error, when the screen could not be opened.
void RequireScreen();
// Notes that the surface changed, for the next frame to show.
void SurfaceChanged();
// The window needs the surface shown again (exposed, resized), though nothing changed.
void SurfaceNeedsShowing();
// The runs of rows that differ from the last frame, from the top; they count as shown.
struct RowRun {
  int top;
  int bottom;
};
std::span<const RowRun> TakeChangedRows();

// The key buffer (key_buffer.cpp), filled by the backends.
void PushKey(uint8_t code);
// A key without a character: 0 and its scan code, both or neither.
void PushExtendedKey(uint8_t scanCode);
// What a backend's translation gave (0 and a scan code go in together).
void PushKeys(const TranslatedKeys& keys);
// A controller's press (controller_mapping.h): its keys, or in the name entry its
// choice, decided when it is read.
void PushControllerPress(controller::Button button);
// Closing the window or a signal: from now on every key read gives Esc.
void RequestClose();
bool CloseRequested();
// A key can be read without waiting: one is next in the buffer, or every read gives Esc.
bool KeysAvailable();
// A controller's choice is next in the buffer (only in the name entry).
bool ChoicesAvailable();
// A key or a choice is next: the program has something to read.
bool InputAvailable();
// The next key (Esc after a close request); only when KeysAvailable.
uint8_t TakeKey();
// The next choice; only when ChoicesAvailable.
NameChoice TakeChoice();
// The name entry, as the result screen tells of it.
void SetNameEntry(bool on);
bool InNameEntry();
// How many key codes the buffer holds, unread (a press counted as the keys it gives).
size_t KeysInBuffer();
// How many keys, presses and close requests have arrived, ever.
uint64_t InputsArrived();

// The time of day the game's clock readings come from, in nanoseconds since midnight:
// the local time of day when the run first asked, carried on by the monotonic clock.
// So a step of the wall clock (summer time ending, the clock set right) changes neither
// the elapsed time a game shows nor the pace of its gravity; the date and time a result
// is stamped with are the wall clock's own.
int64_t GameTimeOfDay();

// A wait of `span` in real time outside the program's polls (for another program's lock
// on a record file), the window answered meanwhile as at a poll: its events are taken
// (a close request, a request to redraw) and what was drawn is shown.
void WaitAnswering(std::chrono::milliseconds span);

// Whether the wait that is sleeping now said which clock reading it waits for
// (AwaitHundredthsPast): of the program's waits, only a game's wait for its next
// gravity step does.
bool SleepingForReading();

// A wait of `timeout` nanoseconds (backend::NoTimeout: -1) in whole milliseconds, rounded
// up so that it never ends before the moment.
int WaitMilliseconds(int64_t timeout);

// Bring platform state back to its start (headless backend, for tests).
void ResetSurface();
void ResetPolling();
void ResetKeys();
void ResetClock();

}  // namespace platform
