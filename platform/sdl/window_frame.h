// SPDX-License-Identifier: MIT
#pragma once
// The surface in the window's own pixels, placed as platform/picture_place.h says, on
// black. A frame converts and sends only the rows that changed since the one before,
// unless the window needs all of it.

#include <SDL.h>

#include <span>

#include "platform/internal.h"

namespace window_frame {

// The window's size changed: its pixels are fetched anew, and all of it is shown.
void WindowResized();
// The window must be shown whole again (it was exposed).
void ShowAllNext();
// Shows the changed rows of the surface in the window.
void Show(SDL_Window* window, std::span<const platform::RowRun> changed);

}  // namespace window_frame
