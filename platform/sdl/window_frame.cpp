#include "platform/sdl/window_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/surface.h"

namespace window_frame {
namespace {

struct Frame {
  SDL_Surface* pixels = nullptr;  // the window's, until its size changes
  bool showAll = true;
  int scale = 1;
  int left = 0;  // where the surface's top-left corner lands in the window
  int top = 0;
  std::array<Uint32, ColourCount> colourValue{};
  std::vector<SDL_Rect> rects;
};

Frame Current;

// Finds the window's pixels, the scale and the place of the picture, and the palette in
// the window's pixel format. False when the window has no pixels to give.
bool Prepare(SDL_Window* window) {
  if (Current.pixels != nullptr) return true;
  Current.pixels = SDL_GetWindowSurface(window);
  if (Current.pixels == nullptr) return false;
  const int width = Current.pixels->w;
  const int height = Current.pixels->h;
  Current.scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
  Current.left = (width - ScreenWidth * Current.scale) / 2;
  Current.top = (height - ScreenHeight * Current.scale) / 2;
  for (int colour = 0; colour < ColourCount; ++colour) {
    const Uint32 rgb = PaletteRgb(colour);
    Current.colourValue[static_cast<size_t>(colour)] =
        SDL_MapRGB(Current.pixels->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                   static_cast<Uint8>(rgb));
  }
  Current.showAll = true;
  return true;
}

// Stores a pixel value of `bytes` bytes, lowest byte first, as the window's formats
// on this machine keep them.
void Store(Uint8* at, Uint32 value, int bytes) {
  if (bytes == 4) {
    std::memcpy(at, &value, 4);
    return;
  }
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<Uint8>(value >> (8 * i));
}

// Converts surface row y into its `scale` rows of the window, clipped to the window.
void ConvertRow(int y) {
  SDL_Surface& target = *Current.pixels;
  const int bytes = target.format->BytesPerPixel;
  const int firstX = std::max(0, (-Current.left + Current.scale - 1) / Current.scale);
  const int lastX = std::min(ScreenWidth - 1, (target.w - Current.left) / Current.scale - 1);
  if (firstX > lastX) return;
  const auto source = SurfacePixels().subspan(static_cast<size_t>(y) * ScreenWidth, ScreenWidth);
  const int windowY = Current.top + y * Current.scale;
  Uint8* firstRow = nullptr;
  for (int copy = 0; copy < Current.scale; ++copy) {
    const int row = windowY + copy;
    if (row < 0 || row >= target.h) continue;
    Uint8* out = static_cast<Uint8*>(target.pixels) + static_cast<ptrdiff_t>(row) * target.pitch;
    const size_t rowBytes = static_cast<size_t>((lastX - firstX + 1) * Current.scale * bytes);
    Uint8* start = out + static_cast<ptrdiff_t>((Current.left + firstX * Current.scale) * bytes);
    if (firstRow != nullptr) {
      std::memcpy(start, firstRow, rowBytes);  // the same pixels again, one row lower
      continue;
    }
    Uint8* at = start;
    for (int x = firstX; x <= lastX; ++x) {
      const Uint32 value = Current.colourValue[source[static_cast<size_t>(x)] & (ColourCount - 1)];
      for (int repeat = 0; repeat < Current.scale; ++repeat, at += bytes) Store(at, value, bytes);
    }
    firstRow = start;
  }
}

// The window's rows for surface rows top..bottom, clipped to the window.
SDL_Rect WindowRect(int top, int bottom) {
  SDL_Rect rect{0, Current.top + top * Current.scale, Current.pixels->w, (bottom - top + 1) * Current.scale};
  const int end = std::min(rect.y + rect.h, Current.pixels->h);
  rect.y = std::max(rect.y, 0);
  rect.h = std::max(end - rect.y, 0);
  return rect;
}

}  // namespace

void WindowResized() {
  Current.pixels = nullptr;
  Current.showAll = true;
}

void ShowAllNext() { Current.showAll = true; }

void Show(SDL_Window* window, std::span<const platform::RowRun> changed) {
  if (!Prepare(window)) return;
  if (Current.showAll) SDL_FillRect(Current.pixels, nullptr, Current.colourValue[Black]);
  const bool locked = SDL_MUSTLOCK(Current.pixels);
  if (locked && SDL_LockSurface(Current.pixels) != 0) return;
  Current.rects.clear();
  if (Current.showAll) {
    for (int y = 0; y < ScreenHeight; ++y) ConvertRow(y);
  } else {
    for (const platform::RowRun run : changed) {
      for (int y = run.top; y <= run.bottom; ++y) ConvertRow(y);
      const SDL_Rect rect = WindowRect(run.top, run.bottom);
      if (rect.h > 0) Current.rects.push_back(rect);
    }
  }
  if (locked) SDL_UnlockSurface(Current.pixels);
  if (Current.showAll) {
    if (SDL_UpdateWindowSurface(window) == 0) Current.showAll = false;
  } else if (!Current.rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window, Current.rects.data(), static_cast<int>(Current.rects.size()));
  }
}

}  // namespace window_frame
