// SPDX-License-Identifier: MIT
// The surface in the window, through SDL's own blits: the surface's palette indices
// seen as an 8-bit surface with the standard palette, converted into the window's
// pixel format and scaled into the window. SDL scales only between surfaces of one
// format, so above scale 1 the rows go through a strip of a few rows in the window's
// format on their way.

#include "platform/sdl/window_frame.h"

#include <algorithm>
#include <vector>

#include "platform/graphics.h"
#include "platform/surface.h"

namespace window_frame {
namespace {

// Rows converted at a time on their way to a scaled window.
constexpr int StripRows = 32;

struct Frame {
  SDL_Surface* indexed = nullptr;  // over the surface's own pixels
  SDL_Surface* strip = nullptr;    // StripRows of it in the window's format, unscaled
  SDL_Surface* window = nullptr;   // the window's, until its size changes
  bool showAll = true;
  int scale = 1;
  SDL_Rect placed{};  // where the picture lands in the window
  std::vector<SDL_Rect> rects;
};

Frame Current;

bool MakeIndexed() {
  if (Current.indexed != nullptr) return true;
  Current.indexed = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(SurfacePixels().data()), ScreenWidth,
                                                       ScreenHeight, 8, ScreenWidth, SDL_PIXELFORMAT_INDEX8);
  if (Current.indexed == nullptr) return false;
  SDL_Color colours[ColourCount];
  for (int colour = 0; colour < ColourCount; ++colour) {
    const uint32_t rgb = PaletteRgb(colour);
    colours[colour] = SDL_Color{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 0xFF};
  }
  return SDL_SetPaletteColors(Current.indexed->format->palette, colours, 0, ColourCount) == 0;
}

// Finds the window's pixels, the scale and the place of the picture. False when the
// window has no pixels to give.
bool Prepare(SDL_Window* window) {
  if (!MakeIndexed()) return false;
  if (Current.window != nullptr) return true;
  Current.window = SDL_GetWindowSurface(window);
  if (Current.window == nullptr) return false;
  if (Current.strip == nullptr || Current.strip->format->format != Current.window->format->format) {
    SDL_FreeSurface(Current.strip);
    Current.strip = SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, StripRows, 0, Current.window->format->format);
    if (Current.strip == nullptr) return false;
  }
  const int width = Current.window->w;
  const int height = Current.window->h;
  Current.scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
  Current.placed = {(width - ScreenWidth * Current.scale) / 2, (height - ScreenHeight * Current.scale) / 2,
                    ScreenWidth * Current.scale, ScreenHeight * Current.scale};
  Current.showAll = true;
  return true;
}

// Surface rows top..bottom into the window; gives the window's rectangle they took,
// within the window (which may be smaller than the picture).
SDL_Rect ShowRows(int top, int bottom) {
  const int scale = Current.scale;
  const SDL_Rect rowsInWindow{Current.placed.x, Current.placed.y + top * scale, Current.placed.w,
                              (bottom - top + 1) * scale};
  const SDL_Rect window{0, 0, Current.window->w, Current.window->h};
  SDL_Rect shown{};
  if (!SDL_IntersectRect(&rowsInWindow, &window, &shown)) return shown;
  if (scale == 1) {
    SDL_Rect rows{0, top, ScreenWidth, bottom - top + 1};
    SDL_Rect target = rowsInWindow;
    SDL_BlitSurface(Current.indexed, &rows, Current.window, &target);  // clips to the window
    return shown;
  }
  for (int first = top; first <= bottom; first += StripRows) {
    SDL_Rect rows{0, first, ScreenWidth, std::min(StripRows, bottom - first + 1)};
    SDL_Rect inStrip{0, 0, ScreenWidth, rows.h};
    SDL_BlitSurface(Current.indexed, &rows, Current.strip, &inStrip);
    SDL_Rect target{Current.placed.x, Current.placed.y + first * scale, Current.placed.w, rows.h * scale};
    SDL_BlitScaled(Current.strip, &inStrip, Current.window, &target);  // clips to the window
  }
  return shown;
}

}  // namespace

void WindowResized() {
  Current.window = nullptr;
  Current.showAll = true;
}

void ShowAllNext() { Current.showAll = true; }

void Show(SDL_Window* window, std::span<const platform::RowRun> changed) {
  if (!Prepare(window)) return;
  if (Current.showAll) {
    SDL_FillRect(Current.window, nullptr, SDL_MapRGB(Current.window->format, 0, 0, 0));
    ShowRows(0, ScreenHeight - 1);
    if (SDL_UpdateWindowSurface(window) == 0) Current.showAll = false;
    return;
  }
  Current.rects.clear();
  for (const platform::RowRun run : changed) {
    const SDL_Rect shown = ShowRows(run.top, run.bottom);
    if (shown.h > 0) Current.rects.push_back(shown);
  }
  if (!Current.rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window, Current.rects.data(), static_cast<int>(Current.rects.size()));
  }
}

}  // namespace window_frame
