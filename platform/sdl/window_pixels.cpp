// SPDX-License-Identifier: MIT
// The window's pixels: Wayland buffers of our own where the window has them, SDL's
// window surface otherwise.

#include "platform/sdl/window_pixels.h"

#include <cstring>

#include "platform/sdl/wayland_buffers.h"

namespace window_pixels {
namespace {

bool OwnBuffers = false;
SDL_Surface* WindowSurface = nullptr;  // SDL's, until the window's size changes

}  // namespace

bool Open(SDL_Window* window, std::string& reason) {
  OwnBuffers = wayland_buffers::Open(window);
  if (OwnBuffers) return true;
  // Where the video driver has window pixels of its own (X's shared memory), SDL is
  // kept from making a renderer's texture instead, whose OpenGL context (in software
  // without a graphics card) would cost some 100 MB and milliseconds a frame. SDL's
  // Wayland driver has none: there the texture is the only way.
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool wayland = driver != nullptr && std::strcmp(driver, "wayland") == 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, wayland ? "1" : "0");
  SDL_ClearError();
  WindowSurface = SDL_GetWindowSurface(window);
  if (WindowSurface != nullptr) return true;
  reason = SDL_GetError();
  if (reason.empty()) reason = "SDL has no pixels to draw the window with";
  return false;
}

SDL_Surface* Take(SDL_Window* window, bool& fresh) {
  if (OwnBuffers) return wayland_buffers::Take(window, fresh);
  fresh = WindowSurface == nullptr;
  if (fresh) WindowSurface = SDL_GetWindowSurface(window);
  return WindowSurface;
}

bool Hand(SDL_Window* window, std::span<const SDL_Rect> changed) {
  if (OwnBuffers) {
    wayland_buffers::Hand(changed);
    return true;
  }
  if (changed.empty()) return SDL_UpdateWindowSurface(window) == 0;
  return SDL_UpdateWindowSurfaceRects(window, changed.data(), static_cast<int>(changed.size())) == 0;
}

void Resized() {
  WindowSurface = nullptr;
  wayland_buffers::Resized();
}

}  // namespace window_pixels
