// SPDX-License-Identifier: MIT
#include "platform/sdl/window_icon.h"

#include "platform/graphics.h"
#include "platform/sdl/x_window_manager.h"

namespace window_icon {

namespace {

constexpr int SmallSize = 32;  // at scale 1
constexpr int LargeSize = 64;  // from scale 2 up

// Matches the size exactly, with no nearest fit; the pointer leads into Pictures itself, so nobody
// frees it.
const Picture* PictureOfSize(int size) {
  for (const Picture& picture : Pictures) {
    if (picture.size == size) return &picture;
  }
  return nullptr;
}

}  // namespace

std::vector<uint32_t> Argb(const Picture& picture) {
  std::vector<uint32_t> pixels(static_cast<size_t>(picture.size * picture.size));
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint8_t colour = picture.colours[i];
    // The clear value is tested before the palette is asked, and gives alpha 0; a palette colour
    // 0x00AA00 becomes 0xFF00AA00, opaque.
    pixels[i] = colour == ClearPixel ? 0 : 0xFF000000u | PaletteRgb(colour);
  }
  return pixels;
}

void Set(SDL_Window* window, int scale) {
  const Picture* picture = PictureOfSize(scale >= 2 ? LargeSize : SmallSize);
  if (picture == nullptr) return;
  // Must outlive the surface, which points into these pixels rather than owning them.
  std::vector<uint32_t> pixels = Argb(*picture);
  constexpr int BitsPerPixel = 32;
  constexpr int BytesPerPixel = 4;
  // SDL only reads the pixels here: SDL_SetWindowIcon keeps a converted copy.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), picture->size, picture->size, BitsPerPixel,
                                                            picture->size * BytesPerPixel, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
  // Comes after SDL_SetWindowIcon because it replaces the whole icon property; the other way
  // round, SDL's single picture would replace the list.
  OfferIcons(window, Pictures);
}

}  // namespace window_icon
