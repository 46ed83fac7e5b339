// SPDX-License-Identifier: MIT
#pragma once
// Whether a window manager looks after the window. Full screen is a request to the
// window manager; on an X display without one, the window has to cover the screen
// by itself. Elsewhere (Wayland) the compositor always looks after it.
//
// Built with QUADRON_X11 (where libX11 is found); elsewhere no display is asked.

#include <SDL.h>

// False only for an X display on which no window manager announces itself.
#ifdef QUADRON_X11
bool WindowManagerRunning(SDL_Window* window);
#else
inline bool WindowManagerRunning(SDL_Window* /*window*/) { return true; }
#endif
