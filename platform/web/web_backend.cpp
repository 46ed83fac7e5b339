// The browser backend: the surface drawn into the page's canvas, keys from the page,
// the local time of day and calendar from the browser, and every wait handed back to
// the browser, so that the game's polling loops run inside a page. The page's side is
// web/page.js (QuadronPage).

#include <emscripten.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/internal.h"
#include "platform/keyboard.h"
#include "platform/surface.h"
#include "platform/web/dom_keys.h"

namespace {

constexpr int64_t NanosPerMillisecond = 1'000'000;
constexpr double DateFieldScale = 1e8;  // yyyymmdd, then the milliseconds of the day

// clang-format off
EM_JS(int, PageIsThere, (), {
  return typeof QuadronPage === "object" && typeof QuadronPage.drawRows === "function";
});

// The local date and time of day of one reading: yyyymmdd × 10^8 + milliseconds since
// midnight, exact in a double.
EM_JS(double, LocalDateAndMilliseconds, (), {
  const now = new Date();
  const day = now.getFullYear() * 10000 + (now.getMonth() + 1) * 100 + now.getDate();
  const ms = ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 1000 + now.getMilliseconds();
  return day * 1e8 + ms;
});

EM_JS(double, MonotonicMilliseconds, (), { return performance.now(); });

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

EM_JS(void, SaveTable, (const uint8_t* bytes, int length), {
  QuadronPage.saveTable(HEAPU8.slice(bytes, bytes + length));
});

EM_JS(void, TellEnded, (int code), { QuadronPage.ended(code); });
// clang-format on

std::array<uint8_t, ScreenWidth * ScreenHeight * RgbaBytes> Rgba{};

// Returns how many key presses there were.
int TakeKeyPresses() {
  int taken = 0;
  for (char* text = TakeKeyPress(); text != nullptr; text = TakeKeyPress(), ++taken) {
    DomKeyPress press;
    if (ParseDomKeyPress(text, press)) platform::PushKeys(TranslateDomKeyPress(press));
    free(text);
  }
  return taken;
}

platform::backend::LocalMoment Now() {
  const double reading = LocalDateAndMilliseconds();
  const auto day = static_cast<int64_t>(std::floor(reading / DateFieldScale));
  const double milliseconds = reading - static_cast<double>(day) * DateFieldScale;
  return platform::backend::LocalMoment{
      .date = {.year = static_cast<int16_t>(day / 10000),
               .month = static_cast<int16_t>(day / 100 % 100),
               .day = static_cast<int16_t>(day % 100)},
      .nanosecondsSinceMidnight = static_cast<int64_t>(milliseconds) * NanosPerMillisecond,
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
  WaitForPage(platform::WaitMilliseconds(timeout));
  return TakeKeyPresses() > 0;
}

LocalMoment LocalNow() { return Now(); }

int64_t MonotonicNanoseconds() { return static_cast<int64_t>(MonotonicMilliseconds() * NanosPerMillisecond); }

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
  SaveTable(contents.data(), static_cast<int>(contents.size()));
}

void Exit(int exitCode) {
  TellEnded(exitCode);
  emscripten_force_exit(exitCode);
  __builtin_unreachable();
}

}  // namespace platform::backend
