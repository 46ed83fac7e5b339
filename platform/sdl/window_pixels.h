// SPDX-License-Identifier: MIT
#pragma once
// The window's own pixels, that a frame is drawn into and then handed to the display:
// on Wayland buffers of the program's own (wayland_buffers.h), elsewhere SDL's window
// surface (on X, memory shared with the X server). Either way the pixels taken hold the
// frame handed last, unless they are fresh.

#include <SDL.h>

#include <span>
#include <string>

namespace window_pixels {

// Finds the window's pixels. False, with why in `reason`, where it has none.
bool Open(SDL_Window* window, std::string& reason);
// The pixels to draw the next frame into, the window's size in pixels; nullptr when
// there are none now. `fresh`: they hold no frame yet (new, or the size changed).
SDL_Surface* Take(SDL_Window* window, bool& fresh);
// Shows the pixels taken last; these rectangles of them changed (none: all of them).
// False where the display did not take them.
bool Hand(SDL_Window* window, std::span<const SDL_Rect> changed);
// The window's size changed: the pixels are found anew at the next Take.
void Resized();

}  // namespace window_pixels
