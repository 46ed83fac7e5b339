// SPDX-License-Identifier: MIT
// The surface in the window, through SDL's own blits: the surface's palette indices
// seen as an 8-bit surface with the standard palette, converted into the pixel format
// of the window's pixels (window_pixels.h) and scaled into them. SDL scales only
// between surfaces of one format, so above scale 1 the rows go through a strip of a few
// rows in the window's format on their way.

#include "platform/sdl/window_frame.h"

#include <algorithm>
#include <vector>

#include "platform/graphics.h"
#include "platform/picture_place.h"
#include "platform/sdl/window_pixels.h"
#include "platform/surface.h"

namespace window_frame {
namespace {

// Rows converted at a time on their way to a scaled window.
constexpr int StripRows = 32;

struct Frame {
  SDL_Surface* indexed = nullptr;  // over the surface's own pixels
  SDL_Surface* strip = nullptr;    // StripRows of it in the window's format, unscaled
  SDL_Surface* window = nullptr;   // the window's pixels taken for this frame
  int width = 0;                   // their size when the picture was placed
  int height = 0;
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
    const RgbColour rgb = PaletteColour(colour);
    colours[colour] = SDL_Color{rgb.red, rgb.green, rgb.blue, 0xFF};
  }
  return SDL_SetPaletteColors(Current.indexed->format->palette, colours, 0, ColourCount) == 0;
}

// Takes the window's pixels; where they are new or of another size, finds the scale
// and the place of the picture, and all of it is shown. False when the window has no
// pixels to give.
bool Prepare(SDL_Window* window) {
  if (!MakeIndexed()) return false;
  bool fresh = false;
  SDL_Surface* pixels = window_pixels::Take(window, fresh);
  if (pixels == nullptr) return false;
  if (Current.strip == nullptr || Current.strip->format->format != pixels->format->format) {
    SDL_FreeSurface(Current.strip);
    Current.strip = SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, StripRows, 0, pixels->format->format);
    if (Current.strip == nullptr) return false;
  }
  const int width = pixels->w;
  const int height = pixels->h;
  if (fresh || width != Current.width || height != Current.height) {
    Current.width = width;
    Current.height = height;
    const PicturePlace place = PlacePicture(width, height);
    Current.scale = place.scale;
    Current.placed = {place.x, place.y, place.width, place.height};
    Current.showAll = true;
  }
  Current.window = pixels;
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
  window_pixels::Resized();
  Current.window = nullptr;
  Current.width = 0;
  Current.showAll = true;
}

void ShowAllNext() { Current.showAll = true; }

void Show(SDL_Window* window, std::span<const platform::RowRun> changed) {
  if (!Prepare(window)) {
    Current.showAll = true;  // the rows that changed are shown with all the others
    return;
  }
  if (Current.showAll) {
    SDL_FillRect(Current.window, nullptr, SDL_MapRGB(Current.window->format, 0, 0, 0));
    ShowRows(0, ScreenHeight - 1);
    if (window_pixels::Hand(window, {})) Current.showAll = false;
    return;
  }
  Current.rects.clear();
  for (const platform::RowRun run : changed) {
    const SDL_Rect shown = ShowRows(run.top, run.bottom);
    if (shown.h > 0) Current.rects.push_back(shown);
  }
  if (!Current.rects.empty()) window_pixels::Hand(window, Current.rects);
}

}  // namespace window_frame
