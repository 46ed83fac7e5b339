// SPDX-License-Identifier: MIT
#pragma once
// Whether a window manager looks after the window. Full screen is a request to the
// window manager; on an X display without one, the window has to cover the screen
// by itself.

#include <SDL.h>

// False only for an X display on which no window manager announces itself.
bool WindowManagerRunning(SDL_Window* window);
