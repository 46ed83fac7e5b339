// SPDX-License-Identifier: MIT
#pragma once
// What the window asks of an X display's window manager. Full screen is a request to the
// window manager; on an X display without one, the window has to cover the screen
// by itself. Elsewhere (Wayland) the compositor always looks after it. The window's
// icon is offered in every size at once.
//
// Built with QUADRON_X11 (where libX11 is found); elsewhere no display is asked.

#include <SDL.h>

#include <span>

#include "platform/sdl/window_icon.h"

// False only for an X display on which no window manager announces itself.
#ifdef QUADRON_X11
bool WindowManagerRunning(SDL_Window* window);

// On X, the window's icon as the list of pictures _NET_WM_ICON holds, for the window
// manager and the task bar to take the size they show; SDL sets one picture only.
// Elsewhere nothing.
void OfferIcons(SDL_Window* window, std::span<const window_icon::Picture> pictures);
#else
inline bool WindowManagerRunning(SDL_Window* /*window*/) { return true; }
inline void OfferIcons(SDL_Window* /*window*/, std::span<const window_icon::Picture> /*pictures*/) {}
#endif
