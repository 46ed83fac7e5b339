// SPDX-License-Identifier: MIT
#include "platform/sdl/window_icon.h"

namespace window_icon {

void Set(SDL_Window* window, int scale) {
  const Picture& picture = scale >= 2 ? LargePicture : SmallPicture;
  constexpr int BitsPerPixel = 32;
  constexpr int BytesPerPixel = 4;
  // SDL only reads the pixels here: SDL_SetWindowIcon keeps a converted copy.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(picture.rgba), picture.size,
                                                            picture.size, BitsPerPixel, picture.size * BytesPerPixel,
                                                            SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace window_icon
