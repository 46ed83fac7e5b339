// The surface as a PNG file in the standard palette.

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/headless.h"
#include "platform/surface.h"

bool headless::SaveSurfacePng(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<uint8_t> row(static_cast<size_t>(ScreenWidth) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const auto pixels = SurfacePixels();
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const uint32_t rgb = PaletteRgb(pixels[static_cast<size_t>(y * ScreenWidth + x)]);
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<uint8_t>(rgb >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(rgb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
