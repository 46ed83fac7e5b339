// SPDX-License-Identifier: MIT
#pragma once
// The pixels of a window on a Wayland compositor: buffers of the program's own in shared
// memory (wl_shm), attached to the window's surface. SDL's Wayland driver has no window
// pixels to give, only a renderer's texture, whose OpenGL context (in software without a
// graphics card) costs some 100 MB and a thread for every core.
//
// The compositor reads a buffer while it holds it; a frame goes into one it does not
// hold, which is first brought up to the last frame (the rows it misses are copied from
// the buffer last shown), so that a frame draws only the rows that changed. Two buffers
// serve as a rule, three where the compositor holds two.
//
// The buffers are the window's size in pixels: at a compositor output scale of 2 (and
// SDL_WINDOW_ALLOW_HIGHDPI) twice its size in the compositor's units, so the picture is
// drawn at the pixels' own density and never scaled by the compositor.
//
// Built with QUADRON_WAYLAND (where the Wayland client library is found); elsewhere
// these find no Wayland window and the window keeps SDL's pixels.

#include <SDL.h>

#include <span>

namespace wayland_buffers {

#ifdef QUADRON_WAYLAND
// Prepares buffers for this window; false where it is no Wayland window, or the
// compositor offers no shared memory in the pixel format used.
bool Open(SDL_Window* window);
// The pixels of a buffer the compositor does not hold, holding the frame last handed
// (unless `fresh`, as the first one and those after a size change are), or nullptr
// when the compositor holds every buffer and lets none go.
SDL_Surface* Take(SDL_Window* window, bool& fresh);
// Shows the buffer last taken: these rectangles of it changed (all of it when none are
// given).
void Hand(std::span<const SDL_Rect> changed);
// The window's size changed: the buffers are made anew at the next Take.
void Resized();
#else
inline bool Open(SDL_Window* /*window*/) { return false; }
inline SDL_Surface* Take(SDL_Window* /*window*/, bool& /*fresh*/) { return nullptr; }
inline void Hand(std::span<const SDL_Rect> /*changed*/) {}
inline void Resized() {}
#endif

}  // namespace wayland_buffers
