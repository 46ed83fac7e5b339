// SPDX-License-Identifier: MIT
// The window's X connection: errors passed over, a lost display survived, and the
// wait on the connection itself.

#include "platform/sdl/x_connection.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <poll.h>

#include <csetjmp>
#include <string>

#include "platform/backend.h"

namespace {

XErrorHandler PreviousHandler = nullptr;
bool HandlerInstalled = false;
Display* Watched = nullptr;
bool LostDisplay = false;
std::jmp_buf* Escape = nullptr;  // of the innermost Guarded call running

int PassOverVanishedWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return PreviousHandler != nullptr ? PreviousHandler(display, error) : 0;
}

// Called first when a connection breaks; the library's own prints and exits.
int TellLoss(Display* display) {
  if (!LostDisplay) {
    platform::backend::TellPlayer(std::string("QUADRON: the connection to the display ") + DisplayString(display) +
                                  " was lost");
  }
  LostDisplay = true;
  return 0;
}

// Called next, for the watched connection only; returning keeps the program running.
// Inside a guarded call it returns to where the call was made instead: the library would
// wait there for ever for an answer that cannot come.
void GoOnWithoutTheDisplay(Display* /*display*/, void* /*data*/) {
  LostDisplay = true;
  if (Escape != nullptr) std::longjmp(*Escape, 1);
}

}  // namespace

namespace x_connection {

void InstallErrorHandler() {
  if (HandlerInstalled) return;
  HandlerInstalled = true;
  // Setting a handler returns the one before it; for the first caller that is the
  // library's default, which prints the error and exits.
  PreviousHandler = XSetErrorHandler(PassOverVanishedWindow);
}

bool Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Watched = info.info.x11.display;
  XSetIOErrorHandler(TellLoss);
  XSetIOErrorExitHandler(Watched, GoOnWithoutTheDisplay, nullptr);
  return true;
}

bool Lost() { return LostDisplay; }

void Guarded(void (*call)()) {
  if (LostDisplay) return;
  std::jmp_buf here;
  std::jmp_buf* const outer = Escape;
  if (setjmp(here) == 0) {
    Escape = &here;
    call();
  }
  Escape = outer;
}

bool Wait(int milliseconds) {
  if (Watched == nullptr) return false;
  if (LostDisplay) return true;
  XFlush(Watched);
  // Events the library has read already, while waiting for a reply, are not on the
  // connection any more.
  if (LostDisplay || XEventsQueued(Watched, QueuedAlready) > 0) return true;
  pollfd connection{ConnectionNumber(Watched), POLLIN, 0};
  poll(&connection, 1, milliseconds);
  return true;
}

}  // namespace x_connection
