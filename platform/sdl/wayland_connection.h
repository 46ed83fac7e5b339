// SPDX-License-Identifier: MIT
#pragma once
// The window's connection to a Wayland compositor, watched for its loss. When the
// compositor goes away (it ended, or the connection broke), SDL asks the program to
// close; the loss is told in one line on standard error, so that the program records a
// game in progress and then ends with exit code 1, as when an X display goes away.
//
// Built with QUADRON_WAYLAND (where the Wayland client library is found); elsewhere no
// connection is watched.

#include <SDL.h>

namespace wayland_connection {

#ifdef QUADRON_WAYLAND
// Watches the connection of this window; false where it is no Wayland window.
bool Watch(SDL_Window* window);
// The compositor went away, as far as the connection has found so far; told on
// standard error the first time it is seen. Asked only while SDL's video runs
// (SDL_Quit lets the connection go).
bool Lost();
// The same, after asking the compositor once more for an answer, so that a connection
// that broke while nothing was sent or read on it is found too.
bool LostByNow();
#else
inline bool Watch(SDL_Window* /*window*/) { return false; }
inline bool Lost() { return false; }
inline bool LostByNow() { return false; }
#endif

}  // namespace wayland_connection
