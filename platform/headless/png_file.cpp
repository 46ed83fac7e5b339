// SPDX-License-Identifier: MIT
// Pictures as PNG files: the surface in the standard palette, and any picture of
// red, green, blue and alpha.

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/headless.h"
#include "platform/surface.h"

// Writes red, green, blue and alpha bytes to a PNG file through libpng; the surface is first
// converted to such bytes and then takes the same path. A size that does not match the pixels is
// refused before the file is opened, so a file already there is kept. A failure after the opening
// has already emptied it.
bool headless::SavePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba) {
  if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return false;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Null when either structure could not be made, so one check covers both.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // libpng reports an error by jumping back to here, so this stands before the calls that write.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool headless::SaveSurfacePng(const std::string& path) {
  std::vector<uint8_t> rgba(SurfacePixels().size() * RgbaBytes);
  ToRgba(SurfacePixels(), rgba.data());
  return SavePng(path, ScreenWidth, ScreenHeight, rgba);
}
