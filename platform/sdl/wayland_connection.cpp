// SPDX-License-Identifier: MIT
// A lost Wayland connection: the client library keeps the error that ended it.

#include "platform/sdl/wayland_connection.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdlib>
#include <string>

#include "platform/backend.h"

namespace {

wl_display* Watched = nullptr;
bool LostDisplay = false;

// As the client library finds the compositor when WAYLAND_DISPLAY is unset.
const char* DisplayName() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  return name != nullptr && *name != '\0' ? name : "wayland-0";
}

}  // namespace

namespace wayland_connection {

bool Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  Watched = info.info.wl.display;
  return true;
}

bool Lost() {
  if (LostDisplay || Watched == nullptr || wl_display_get_error(Watched) == 0) return LostDisplay;
  LostDisplay = true;
  platform::backend::TellPlayer(std::string("QUADRON: the connection to the display ") + DisplayName() + " was lost");
  return true;
}

bool LostByNow() {
  if (Watched != nullptr && !LostDisplay) wl_display_roundtrip(Watched);
  return Lost();
}

}  // namespace wayland_connection
