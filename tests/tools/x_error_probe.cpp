// SPDX-License-Identifier: MIT
// Forces X errors on a program whose window backend is up, to show which of them it
// survives.
//
//   x_error_probe vanished   an event sent to a destroyed window: exits 0
//   x_error_probe other      any other error (mapping a destroyed window): the
//                            display library's default handler ends it with 1
//
// The errors come on a connection of the probe's own; the handler that decides is the
// process's, the same one the window's own connections use.

#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/backend.h"

int main(int argc, char** argv) {
  const std::string_view what = argc == 2 ? argv[1] : "";
  if (what != "vanished" && what != "other") {
    std::fprintf(stderr, "usage: x_error_probe vanished|other\n");
    return 2;
  }
  std::string reason;
  if (!platform::backend::OpenScreen(reason)) {
    std::fprintf(stderr, "x_error_probe: no window: %s\n", reason.c_str());
    return 3;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 3;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(display, window);
  if (what == "vanished") {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    XSendEvent(display, window, False, NoEventMask, &event);
  } else {
    XMapWindow(display, window);
  }
  XSync(display, False);
  XCloseDisplay(display);
  platform::backend::Exit(0);
}
