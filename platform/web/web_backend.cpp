// SPDX-License-Identifier: MIT
// The browser backend: the surface drawn into the page's canvas, keys from the page,
// the local time of day and calendar from the browser, the program's clock from the
// page (it stands still while the page is hidden), the result table kept by the page
// under a lock shared with its other tabs, and every wait handed back to the browser,
// so that the game's polling loops run inside a page. The page's side is web/page.js
// (QuadronPage).
//
// Of the game's state the page learns two things: that the first result table takes the
// name (as the result screen tells the platform of the name entry), for the text field
// it shows on a touch screen; and that a game is being played (from the game's first
// wait for a gravity step until the game is recorded), for its End game button, which
// acts only then.

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/internal.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "platform/web/dom_keys.h"

namespace {

// What the page hands over instead of a key press when the tab is being closed.
constexpr std::string_view PageClosing = "close";

// The parts of a local date and time, in the order the page gives them.
enum LocalField { Year, Month, Day, Hours, Minutes, Seconds, Milliseconds, LocalFieldCount };

// clang-format off
EM_JS(int, PageIsThere, (), {
  return typeof QuadronPage === "object" && typeof QuadronPage.drawRows === "function";
});

// The local date and time of day of one reading, into LocalFieldCount ints.
EM_JS(void, ReadLocalFields, (int* fields), {
  const now = new Date();
  HEAP32.set([now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(), now.getMinutes(),
              now.getSeconds(), now.getMilliseconds()], fields >> 2);
});

// The page's clock: milliseconds the page has been shown for.
EM_JS(double, ProgramMilliseconds, (), { return QuadronPage.programTime(); });

// The oldest key press the page holds, as a new UTF-8 string for the caller to free,
// or 0 when there is none.
EM_JS(char*, TakeKeyPress, (), {
  const press = QuadronPage.takeKeyEvent();
  return press ? allocateUTF8(press) : 0;
});

EM_ASYNC_JS(void, WaitForPage, (double milliseconds), {
  await QuadronPage.waitForInput(milliseconds);
});

EM_JS(void, DrawRows, (const uint8_t* rgba, int bytes, int top, int count), {
  QuadronPage.drawRows(HEAPU8.subarray(rgba, rgba + bytes), top, count);
});

// Why the page could not store the bytes, as a new UTF-8 string for the caller to free,
// or 0 when they are stored.
EM_JS(char*, SaveTable, (const uint8_t* bytes, int length), {
  const refused = QuadronPage.saveTable(HEAPU8.slice(bytes, bytes + length));
  return refused ? allocateUTF8(refused) : 0;
});

EM_JS(void, TableOpening, (), { QuadronPage.tableOpening(); });

// 1 when the lock across the page's tabs is held, 0 when it was not had within
// `milliseconds`.
EM_ASYNC_JS(int, LockTable, (double milliseconds), {
  return (await QuadronPage.lockTable(milliseconds)) ? 1 : 0;
});

EM_JS(void, UnlockTable, (), { QuadronPage.unlockTable(); });

EM_JS(void, TellNameEntry, (int on), { QuadronPage.nameEntry(on !== 0); });

EM_JS(void, TellPlaying, (int on), { QuadronPage.playing(on !== 0); });

EM_JS(void, TellEnded, (int code), { QuadronPage.ended(code); });
// clang-format on

std::array<uint8_t, ScreenWidth * ScreenHeight * RgbaBytes> Rgba{};

struct PageState {
  bool nameEntry = false;   // as last told to the page
  bool playing = false;     // likewise
  std::string copyRefused;  // why the page could not store the last table, once
};

PageState Page;

// Returns how many key presses there were. The tab being closed is a request to close,
// as closing the window is: a game in progress is recorded before the page goes.
int TakeKeyPresses() {
  int taken = 0;
  for (char* text = TakeKeyPress(); text != nullptr; text = TakeKeyPress(), ++taken) {
    DomKeyPress press;
    if (text == PageClosing) {
      platform::RequestClose();
    } else if (ParseDomKeyPress(text, press)) {
      platform::PushKeys(TranslateDomKeyPress(press));
    }
    free(text);
  }
  return taken;
}

// The page shows its name field while the first result table waits for the name.
void TellPageOfNameEntry() {
  const bool nameEntry = platform::InNameEntry() && !platform::CloseRequested();
  if (nameEntry == Page.nameEntry) return;
  Page.nameEntry = nameEntry;
  TellNameEntry(nameEntry ? 1 : 0);
}

// A game is being played from its first wait for a gravity step (the only wait that says
// which clock reading it waits for) until it is recorded, which opens the record file.
void TellPageOfPlay(bool playing) {
  if (playing == Page.playing) return;
  Page.playing = playing;
  TellPlaying(playing ? 1 : 0);
}

platform::backend::LocalMoment Now() {
  std::array<int, LocalFieldCount> fields{};
  ReadLocalFields(fields.data());
  return platform::backend::LocalMoment{
      .date = {.year = static_cast<int16_t>(fields[Year]),
               .month = static_cast<int16_t>(fields[Month]),
               .day = static_cast<int16_t>(fields[Day])},
      .nanosecondsSinceMidnight = NanosecondsSinceMidnight(fields[Hours], fields[Minutes], fields[Seconds],
                                                           fields[Milliseconds] * NanosPerMillisecond),
  };
}

}  // namespace

namespace platform::backend {

bool OpenScreen(std::string& reason) {
  if (PageIsThere()) return true;
  reason = "no page to draw on";
  return false;
}

void PumpEvents() { TakeKeyPresses(); }

bool WaitForEvent(int64_t timeout) {
  TellPageOfNameEntry();
  if (platform::SleepingForReading()) TellPageOfPlay(true);
  WaitForPage(platform::WaitMilliseconds(timeout));
  return TakeKeyPresses() > 0;
}

LocalMoment LocalNow() { return Now(); }

// No time passes for the program while the page is hidden: its gravity and the time a
// game shows stand still. A result's date and time are still the wall clock's (LocalNow).
int64_t MonotonicNanoseconds() { return static_cast<int64_t>(ProgramMilliseconds() * NanosPerMillisecond); }

void Present() {
  const auto changed = platform::TakeChangedRows();
  const auto surface = SurfacePixels();
  for (const platform::RowRun run : changed) {
    const size_t first = static_cast<size_t>(run.top) * ScreenWidth;
    const size_t count = static_cast<size_t>(run.bottom - run.top + 1) * ScreenWidth;
    ToRgba(surface.subspan(first, count), Rgba.data() + first * RgbaBytes);
    DrawRows(Rgba.data() + first * RgbaBytes, static_cast<int>(count * RgbaBytes), run.top, run.bottom - run.top + 1);
  }
}

// The browser keeps the table between visits: the page stores the file's bytes.
void RecordFileWritten(const std::string& /*path*/, std::span<const uint8_t> contents) {
  char* refused = SaveTable(contents.data(), static_cast<int>(contents.size()));
  if (refused == nullptr) return;
  Page.copyRefused = refused;
  free(refused);
}

std::string RecordFileCopyRefused() { return std::exchange(Page.copyRefused, {}); }

// The page's other tabs may have stored a table since: the file is brought up to date.
void RecordFileOpening(const std::string& /*path*/) {
  TellPageOfPlay(false);
  TableOpening();
}

// While the tab is being closed there is no waiting for the other tabs: the page is gone
// before a lock could be granted. The table is ranked against the one stored, at once.
bool RecordFileLocking(const std::string& /*path*/, std::chrono::milliseconds patience) {
  if (platform::CloseRequested()) {
    TableOpening();
    return true;
  }
  return LockTable(static_cast<double>(patience.count())) != 0;
}

void RecordFileUnlocked(const std::string& /*path*/) { UnlockTable(); }

void Exit(int exitCode) {
  TellEnded(exitCode);
  emscripten_force_exit(exitCode);
  __builtin_unreachable();
}

}  // namespace platform::backend
