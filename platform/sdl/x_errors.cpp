#include "platform/sdl/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler PreviousHandler = nullptr;
bool Installed = false;

int PassOverVanishedWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return PreviousHandler != nullptr ? PreviousHandler(display, error) : 0;
}

}  // namespace

void PassOverEventsToVanishedWindows() {
  if (Installed) return;
  Installed = true;
  // Setting a handler returns the one before it; for the first caller that is the
  // library's default, which prints the error and exits.
  PreviousHandler = XSetErrorHandler(PassOverVanishedWindow);
}
