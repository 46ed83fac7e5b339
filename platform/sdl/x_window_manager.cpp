// SPDX-License-Identifier: MIT
// Asking the X display whether a window manager runs.

#include "platform/sdl/x_window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The window that a window manager names on the root window, as window managers
// announce themselves; None when there is none.
Window AnnouncedManager(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return None;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  Window manager = None;
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &remaining, &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1) {
    manager = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return manager;
}

}  // namespace

bool WindowManagerRunning(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  return AnnouncedManager(info.info.x11.display) != None;
}
