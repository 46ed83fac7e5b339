// SPDX-License-Identifier: MIT
// Asking the X display whether a window manager runs, and offering it the window's icon.

#include "platform/sdl/x_window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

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

void OfferIcons(SDL_Window* window, std::span<const window_icon::Picture> pictures) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  // Each picture as its width, its height and its pixels, 0xAARRGGBB: 32-bit items,
  // which Xlib takes as longs.
  std::vector<long> property;
  for (const window_icon::Picture& picture : pictures) {
    property.push_back(picture.size);
    property.push_back(picture.size);
    for (const uint32_t pixel : window_icon::Argb(picture)) property.push_back(static_cast<long>(pixel));
  }
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  XChangeProperty(display, info.info.x11.window, icon, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(property.data()), static_cast<int>(property.size()));
  XFlush(display);
}
