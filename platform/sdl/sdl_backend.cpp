// SPDX-License-Identifier: MIT
// The window backend: the surface shown in an SDL window, keys from its events,
// the local time of day and calendar from the system.

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/keyboard.h"
#include "platform/sdl/game_controller.h"
#include "platform/sdl/measurement.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/wayland_connection.h"
#include "platform/sdl/window_frame.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/window_pixels.h"
#include "platform/sdl/x_connection.h"
#include "platform/sdl/x_window_manager.h"

namespace {

constexpr int64_t NanosPerSecond = 1'000'000'000;
// The window's class on X and its app id on Wayland: the name of the desktop entry
// (quadron.desktop, whose StartupWMClass it is too), by which a dock shows its icon.
constexpr const char* ApplicationId = "quadron";

struct Window {
  SDL_Window* window = nullptr;
  bool coversDisplay = false;  // full screen without a window manager
  SDL_Rect windowed{};         // where the window was before it covered the display
};

Window Screen;

// Before anything else runs: a standard stream that was closed (started with 2>&-) is
// opened on /dev/null, or the first file or connection opened would take its number and
// get what is written there, such as the line that tells of a failed save. And a write
// to a pipe nobody reads fails rather than ending the program.
[[gnu::constructor]] void MendStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) != -1) continue;
    const int opened = open("/dev/null", O_RDWR);  // takes the lowest free number: this one
    if (opened > stream) {
      dup2(opened, stream);
      close(opened);
    }
  }
  signal(SIGPIPE, SIG_IGN);
}

// SDL turns SIGINT and SIGTERM into a close request; a closed terminal's SIGHUP is one
// too. Raising SIGTERM is safe in a signal handler, and SDL's own handler takes it.
void HangUpAsTerminate(int /*signal*/) { raise(SIGTERM); }

void CloseOnHangUp() {
  struct sigaction hangUp {};
  struct sigaction terminate {};
  sigaction(SIGHUP, nullptr, &hangUp);
  sigaction(SIGTERM, nullptr, &terminate);
  // Started with SIGHUP ignored (nohup), the program keeps to that.
  if (hangUp.sa_handler == SIG_IGN || terminate.sa_handler == SIG_DFL || terminate.sa_handler == SIG_IGN) return;
  signal(SIGHUP, HangUpAsTerminate);
}

// The largest whole-number scale at which the surface fits the display.
int ScaleForDisplay() {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return std::max(1, std::min(usable.w / ScreenWidth, usable.h / ScreenHeight));
}

// The X display or the Wayland compositor went away.
bool DisplayLost() { return x_connection::Lost() || wayland_connection::Lost(); }

// The window goes at once; the program finds Esc at every key read from then on. A
// window whose display went away is left as it is.
void CloseWindow() {
  if (Screen.window && !DisplayLost()) x_connection::Guarded([] { SDL_DestroyWindow(Screen.window); });
  Screen.window = nullptr;
  platform::RequestClose();
}

// Without a window manager to ask, the window covers the display by itself: no
// border, at the display's corner, the display's size; and goes back the same way.
void CoverDisplay() {
  SDL_Rect display;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Screen.window), &display) != 0) return;
  SDL_GetWindowPosition(Screen.window, &Screen.windowed.x, &Screen.windowed.y);
  SDL_GetWindowSize(Screen.window, &Screen.windowed.w, &Screen.windowed.h);
  SDL_SetWindowBordered(Screen.window, SDL_FALSE);
  SDL_SetWindowPosition(Screen.window, display.x, display.y);
  SDL_SetWindowSize(Screen.window, display.w, display.h);
  SDL_RaiseWindow(Screen.window);
  Screen.coversDisplay = true;
}

void UncoverDisplay() {
  SDL_SetWindowSize(Screen.window, Screen.windowed.w, Screen.windowed.h);
  SDL_SetWindowPosition(Screen.window, Screen.windowed.x, Screen.windowed.y);
  SDL_SetWindowBordered(Screen.window, SDL_TRUE);
  Screen.coversDisplay = false;
}

void SwitchFullScreenNow() {
  if (!Screen.window) return;
  if (Screen.coversDisplay) {
    UncoverDisplay();
  } else if ((SDL_GetWindowFlags(Screen.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    SDL_SetWindowFullscreen(Screen.window, 0);
  } else if (WindowManagerRunning(Screen.window)) {
    SDL_SetWindowFullscreen(Screen.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    CoverDisplay();
  }
  platform::SurfaceNeedsShowing();
}

void SwitchFullScreen() { x_connection::Guarded(SwitchFullScreenNow); }

std::optional<AltKey> PendingAltKey;

// An Alt key that typed no text is the Alt combination.
void SettlePendingAltKey() {
  if (PendingAltKey) platform::PushKeys(SettleAltKey(*std::exchange(PendingAltKey, std::nullopt), ""));
}

void HandleEvent(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_TEXTINPUT) SettlePendingAltKey();
  switch (event.type) {
    case SDL_QUIT:
      CloseWindow();
      return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        CloseWindow();
      } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        window_frame::WindowResized();
        platform::SurfaceNeedsShowing();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        window_frame::ShowAllNext();
        platform::SurfaceNeedsShowing();
      }
      return;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT: {
      measurement::KeyArrived();
      // The text an Alt key types comes as the very next event, if at all.
      if (event.type == SDL_TEXTINPUT && PendingAltKey) {
        const AltKey key = *std::exchange(PendingAltKey, std::nullopt);
        platform::PushKeys(SettleAltKey(key, event.text.text));
        return;
      }
      SettlePendingAltKey();
      const TranslatedKeys keys = TranslateEvent(event);
      if (keys.switchesFullScreen) SwitchFullScreen();
      PendingAltKey = keys.altKey;
      platform::PushKeys(keys);
      return;
    }
    default:
      game_controller::HandleEvent(event);
      return;
  }
}

// What SDL said went wrong, or `otherwise` where it said nothing.
std::string SdlSaid(const char* otherwise) {
  const char* said = SDL_GetError();
  return said != nullptr && *said != '\0' ? said : otherwise;
}

// The video subsystem started, the window made and its pixels found, on the display of
// the video driver chosen. False, with what went wrong in `said`, and nothing left
// started.
bool OpenWindow(std::string& said, int& scale) {
  SDL_ClearError();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    said = SdlSaid("SDL's video could not start");
    return false;
  }
  scale = ScaleForDisplay();
  // On a Wayland output of scale 2 the window has twice as many pixels as its size
  // in the compositor's units, and the picture takes them at a whole-number scale.
  Screen.window = SDL_CreateWindow("QUADRON", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * scale,
                                   ScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (Screen.window != nullptr && window_pixels::Open(Screen.window, said)) return true;
  if (Screen.window == nullptr) said = SdlSaid("SDL made no window");
  if (Screen.window != nullptr) x_connection::Guarded([] { SDL_DestroyWindow(Screen.window); });
  Screen.window = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return false;
}

// A window needs a display. Where the user has not chosen a video driver, only those
// of the displays named in the environment are tried, X first as SDL does: the others
// would draw into memory that nobody sees, or complain about a display that is not
// there. Where none gives a window, `reason` says which displays were tried and what
// went wrong on each. The X error handler goes in only where X may be tried.
bool OpenWindowOnADisplay(std::string& reason, int& scale) {
  std::string said;
  if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen != nullptr && *chosen != '\0') {
    if (std::strstr(chosen, "x11") != nullptr) x_connection::PassOverEventsToVanishedWindows();
    if (OpenWindow(said, scale)) return true;
    reason = std::string("no window could be opened with SDL_VIDEODRIVER=") + chosen + ": " + said;
    return false;
  }
  struct Display {
    const char* variable;
    const char* driver;
    const char* kind;
  };
  std::string tried;
  for (const Display display : {Display{"DISPLAY", "x11", "the X display"},
                                Display{"WAYLAND_DISPLAY", "wayland", "the Wayland display"}}) {
    const char* name = std::getenv(display.variable);
    if (name == nullptr || *name == '\0') continue;
    if (std::strcmp(display.driver, "x11") == 0) x_connection::PassOverEventsToVanishedWindows();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, display.driver);
    if (OpenWindow(said, scale)) return true;
    tried += std::string(tried.empty() ? "" : "; ") + "on " + display.kind + " " + name + ": " + said;
  }
  reason = tried.empty() ? "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                         : "no window could be opened " + tried;
  return false;
}

int64_t NanosOf(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * NanosPerSecond + time.tv_nsec;
}

}  // namespace

namespace platform::backend {

bool OpenScreen(std::string& reason) {
  // Where the player named none, SDL takes these as the window's class and app id.
  setenv("SDL_VIDEO_X11_WMCLASS", ApplicationId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", ApplicationId, 0);
  int scale = 1;
  if (!OpenWindowOnADisplay(reason, scale)) return false;
  CloseOnHangUp();
  game_controller::Start();  // without controllers where it cannot
  window_icon::Set(Screen.window, scale);
  x_connection::Watch(Screen.window);
  wayland_connection::Watch(Screen.window);
  SDL_StartTextInput();
  platform::SurfaceNeedsShowing();
  return true;
}

void PumpEvents() {
  if (!Screen.window) return;
  if (DisplayLost()) return CloseWindow();
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
  SettlePendingAltKey();
  if (DisplayLost()) CloseWindow();
}

bool WaitForEvent(int64_t timeout) {
  int milliseconds = platform::WaitMilliseconds(timeout);
  if (!Screen.window) {
    // Closed: every key read gives Esc, so only clock waits come here.
    SDL_Delay(static_cast<Uint32>(std::max(milliseconds, 0)));
    return false;
  }
  // SDL looks at the controllers when events are taken.
  const int controllers = game_controller::LongestWait();
  if (controllers >= 0 && (milliseconds < 0 || milliseconds > controllers)) milliseconds = controllers;
  if (!x_connection::Wait(milliseconds)) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds)) HandleEvent(event);
  }
  const uint64_t before = platform::InputsArrived();
  PumpEvents();
  return platform::InputsArrived() != before;
}

LocalMoment LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const int64_t seconds = (static_cast<int64_t>(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec;
  return LocalMoment{
      .date = {.year = static_cast<int16_t>(local.tm_year + 1900),
               .month = static_cast<int16_t>(local.tm_mon + 1),
               .day = static_cast<int16_t>(local.tm_mday)},
      .nanosecondsSinceMidnight = seconds * NanosPerSecond + now.tv_nsec,
  };
}

int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return NanosOf(now);
}

void Present() {
  const auto changed = platform::TakeChangedRows();
  if (!Screen.window || DisplayLost()) return;
  window_frame::Show(Screen.window, changed);
  measurement::Presented();
}

// A program whose display went away ends with 1, and without a word more to the display.
void Exit(int exitCode) {
  measurement::Ending();
  // Asked before SDL lets go of the compositor's connection, which the answer is in.
  const bool lostCompositor = wayland_connection::LostByNow();
  x_connection::Guarded([] {
    game_controller::Stop();
    SDL_Quit();
  });
  std::exit(lostCompositor || x_connection::Lost() ? 1 : exitCode);
}

}  // namespace platform::backend
