// SPDX-License-Identifier: MIT
// Draws the game's icon: a block of 3 × 3 cells of the well, upright and lying tiles
// interlocking as the cell renderer draws them, in three of the pieces' colours. Every
// size is drawn line by line at that size, nothing is enlarged or shrunk: from 48 px up
// with the renderer's own tile scaled to the pitch that fits, below that with small
// tiles designed for the size. The scalable picture is the block at the renderer's own
// pitch, each tile an outline of its pixels.
//
//   icon_painter DIRECTORY SIZE...    writes DIRECTORY/quadron-SIZE.png for each size,
//                                     and DIRECTORY/quadron.svg
//   icon_painter --maskable DIRECTORY SIZE...
//                                     writes DIRECTORY/quadron-maskable-SIZE.png: the block
//                                     on black, inside the middle that any mask keeps (an
//                                     installed web app's icon, which the system crops)
//   icon_painter --window-icon FILE   writes FILE, a C++ source of the pictures the
//                                     window shows as its icon (platform/sdl/window_icon.h)

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/init_game.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/surface.h"
#include "screen/cell_renderer.h"

namespace {

// --- Tile shapes ---

// One pixel column of a quarter of an upright tile (a pixel row of a lying one): it
// covers the pixels from the inner to the outer distance, both counted from 1 outwards
// from the tile's other centre line. inner > outer: the column is empty.
struct ProfileColumn {
  int inner;
  int outer;
};

// A tile as the cell renderer describes one: tile centres `pitch` pixels apart, and the
// k-th pixel column counted outwards from the centre at columns[k - 1].
struct TileShape {
  int pitch;
  std::vector<ProfileColumn> columns;

  int HalfWidth() const { return static_cast<int>(columns.size()); }
  int HalfLength() const {
    int length = 0;
    for (const ProfileColumn& column : columns) length = std::max(length, column.outer);
    return length;
  }
  // How far the tile reaches from its centre, upright or lying.
  int Reach() const { return std::max(HalfWidth(), HalfLength()); }
};

// Whether tiles of the shape interlock with no gap and no pixel shared. Take the square
// of pitch × pitch pixels between four neighbouring tile centres: each of the four
// tiles covers a part of it, and each part is the next one's turned a quarter about the
// square's centre (the upright tile turned is the lying one). So the tiles interlock
// when the upright tile's part and its three turned copies cover the square once each.
// A square of odd side has a centre pixel that stays in place when turned, so an odd
// pitch never passes.
bool Interlocks(const TileShape& shape) {
  const int pitch = shape.pitch;
  // A tile reaching beyond the square would meet tiles two cells away, which the
  // square's four do not account for.
  if (pitch % 2 != 0 || shape.Reach() > pitch) return false;
  // The square's pixels by (a, b), 1..pitch: a counted rightwards from the upright
  // tile's vertical centre line, b downwards from its horizontal one.
  std::vector<int> covered(static_cast<size_t>(pitch * pitch));
  for (int k = 1; k <= shape.HalfWidth(); ++k) {
    const ProfileColumn& column = shape.columns[static_cast<size_t>(k - 1)];
    if (column.inner < 1 && column.inner <= column.outer) return false;
    for (int distance = column.inner; distance <= column.outer; ++distance) {
      int a = k;
      int b = distance;
      for (int turn = 0; turn < 4; ++turn) {
        ++covered[static_cast<size_t>((b - 1) * pitch + (a - 1))];
        std::tie(a, b) = std::pair{pitch + 1 - b, a};  // a quarter turn about the square's centre
      }
    }
  }
  return std::ranges::all_of(covered, [](int times) { return times == 1; });
}

// The renderer's own tile, read off the screen: an upright cell drawn by the cell
// renderer, its lower right quarter measured column by column.
std::optional<TileShape> RendererShape() {
  headless::Reset();
  InitGame();
  ClearScreen();
  constexpr int16_t Column = 1;  // column + row odd: upright
  constexpr int16_t Row = 0;
  DrawCell(Column, Row, White);
  if (CellWidth != CellHeight) return std::nullopt;
  // The pixel just right of and below the tile's centre.
  const int x = OriginX + Column * CellWidth;
  const int y = OriginY - Row * CellHeight;
  auto inked = [&](int k, int distance) { return PixelAt(x + k - 1, y + distance - 1) != Black; };
  TileShape shape{CellWidth, {}};
  for (int k = 1; k <= CellWidth; ++k) {
    int inner = 1;
    while (inner <= CellHeight && !inked(k, inner)) ++inner;
    if (inner > CellHeight) break;  // past the tile's side
    int outer = inner;
    while (outer < CellHeight && inked(k, outer + 1)) ++outer;
    for (int distance = outer + 1; distance <= CellHeight; ++distance) {
      if (inked(k, distance)) return std::nullopt;  // two lines in one column: not a profile
    }
    shape.columns.push_back({inner, outer});
  }
  return shape;
}

// The renderer's pixel distance that the pixel `distance` from a centre line of a tile
// at `pitch` stands for: the one under its centre, scaled to the renderer's pitch. A
// centre on the border of two pixels takes the one nearer to the closest centre line, so
// that the tiles on both sides of a border agree on it and still interlock; with an even
// pitch no centre falls halfway between two centre lines, where neither would be nearer.
int RendererDistance(int distance, int pitch, int rendererPitch) {
  // The centre's distance, (distance - 1/2) · rendererPitch / pitch, as a fraction.
  const int numerator = (2 * distance - 1) * rendererPitch;
  const int denominator = 2 * pitch;
  const bool nearerThisLine = 2 * numerator < rendererPitch * denominator;
  return nearerThisLine ? (numerator + denominator - 1) / denominator : numerator / denominator + 1;
}

// The renderer's tile at another pitch: every pixel takes the renderer's pixel that
// RendererDistance gives in each direction, so each column is still one line.
TileShape Scaled(const TileShape& renderer, int pitch) {
  auto source = [&](int distance) { return RendererDistance(distance, pitch, renderer.pitch); };
  TileShape scaled{pitch, {}};
  for (int k = 1; source(k) <= renderer.HalfWidth(); ++k) {
    const ProfileColumn& column = renderer.columns[static_cast<size_t>(source(k) - 1)];
    int inner = 1;
    while (source(inner) < column.inner) ++inner;
    int outer = inner - 1;
    while (source(outer + 1) <= column.outer) ++outer;
    scaled.columns.push_back({inner, outer});
  }
  return scaled;
}

// Below this size the renderer's tile, scaled down, fits badly: a 32 px icon holds its
// block only at the pitch of 6, inside a margin of 5 px, and a 16 px one at no pitch (at
// 4 its stem is gone). The small sizes have tiles designed for them instead.
constexpr int SmallestScaledSize = 48;

// Tiles for the small sizes, each interlocking as the renderer's do. The painter picks
// the largest whose block fits: at 16, 24 and 32 px one each.
const std::array<TileShape, 3> DesignedShapes = {{
    // 16 px: a capital I of 4 × 6 px, a stem 2 px wide between caps 4 px wide.
    {4, {{1, 3}, {3, 3}}},
    // 24 px: 8 × 10 px, a stem 2 px wide; the caps' ends bend back towards the stem as
    // the renderer's hooks do.
    {6, {{1, 5}, {5, 5}, {5, 5}, {4, 5}}},
    // 32 px: 10 × 12 px, a stem 4 px wide, the caps' ends bent back by a pixel. Of the
    // tiles 12 px long that interlock at this pitch, none with a stem 2 px wide has its
    // caps at the ends.
    {8, {{1, 6}, {1, 6}, {6, 6}, {6, 6}, {5, 6}}},
}};

// --- The block ---

constexpr int BlockCells = 3;
constexpr int TileCount = BlockCells * BlockCells;
// The centre tile lies, as cells do whose column + row is even; the four tiles beside
// it stand upright, the corners lie.
constexpr int16_t CentreColour = Yellow;
constexpr int16_t SideColour = LightBlue;
constexpr int16_t CornerColour = LightRed;

// Nothing is drawn within a 16th of the icon's size of its edges.
constexpr int MarginFraction = 16;
int Margin(int size) { return size / MarginFraction; }

// Width and height of the block: both kinds of tile are at each of its edges.
int BlockExtent(const TileShape& shape) { return (BlockCells - 1) * shape.pitch + 2 * shape.Reach(); }

// A maskable icon keeps what matters inside the circle of this share of its size about
// its centre: whatever shape a system cuts the icon to, that circle stays.
constexpr int SafeZonePercent = 80;

// Plain icons are the block alone, on nothing; maskable ones the block on black, in the
// safe zone.
enum class IconKind { Plain, Maskable };

// The block fits inside the margin, or, maskable, its corners inside the safe zone's
// circle: (extent · √2)² ≤ (size · SafeZonePercent / 100)².
bool BlockFits(const TileShape& shape, int size, IconKind kind) {
  const int64_t extent = BlockExtent(shape);
  if (kind == IconKind::Plain) return extent <= size - 2 * Margin(size);
  const int64_t zone = int64_t{size} * SafeZonePercent;
  return 2 * extent * extent * 100 * 100 <= zone * zone;
}

int16_t ColourOf(int tile) {
  const int column = tile % BlockCells;
  const int row = tile / BlockCells;
  if (column == BlockCells / 2 && row == BlockCells / 2) return CentreColour;
  return (column + row) % 2 != 0 ? SideColour : CornerColour;
}

constexpr int NoTile = -1;

// A square of pixels, each the number of the tile that covers it.
class Canvas {
 public:
  explicit Canvas(int size) : size_(size), tiles_(static_cast<size_t>(size * size), NoTile) {}

  int Size() const { return size_; }
  int TileAt(int x, int y) const { return tiles_[Index(x, y)]; }
  // Whether a pixel was covered twice or a line left the square.
  bool Spoilt() const { return spoilt_; }

  // A line one pixel wide, vertical or horizontal, both end points included.
  void Line(int x1, int y1, int x2, int y2, int tile) {
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) Cover(x, y, tile);
    }
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(y * size_ + x); }
  void Cover(int x, int y, int tile) {
    if (x < 0 || y < 0 || x >= size_ || y >= size_ || TileAt(x, y) != NoTile) {
      spoilt_ = true;
      return;
    }
    tiles_[Index(x, y)] = tile;
  }

  int size_;
  std::vector<int> tiles_;
  bool spoilt_ = false;
};

// As the cell renderer measures: from the anchor (x, y), the pixel just right of and
// below the tile's centre, a distance d towards the top or left is -d, towards the
// bottom or right d - 1.
enum class Side { Before, After };

int Offset(int distance, Side side) { return side == Side::Before ? -distance : distance - 1; }

// The tile's four quarters, a line for each profile column: vertical lines if upright,
// horizontal ones if lying.
void DrawTile(Canvas& canvas, const TileShape& shape, int x, int y, bool upright, int tile) {
  for (const Side across : {Side::Before, Side::After}) {
    for (const Side along : {Side::Before, Side::After}) {
      for (int k = 1; k <= shape.HalfWidth(); ++k) {
        const ProfileColumn& column = shape.columns[static_cast<size_t>(k - 1)];
        if (column.inner > column.outer) continue;
        const int line = Offset(k, across);
        const int from = Offset(column.inner, along);
        const int to = Offset(column.outer, along);
        if (upright) {
          canvas.Line(x + line, y + from, x + line, y + to, tile);
        } else {
          canvas.Line(x + from, y + line, x + to, y + line, tile);
        }
      }
    }
  }
}

// The block in the middle of a canvas of `size`; when it cannot be centred to the pixel,
// half a pixel nearer the top left.
Canvas DrawBlock(const TileShape& shape, int size) {
  Canvas canvas(size);
  const int first = (size - BlockExtent(shape)) / 2 + shape.Reach();  // the top left tile's anchor
  for (int tile = 0; tile < TileCount; ++tile) {
    const int column = tile % BlockCells;
    const int row = tile / BlockCells;
    DrawTile(canvas, shape, first + column * shape.pitch, first + row * shape.pitch, (column + row) % 2 != 0, tile);
  }
  return canvas;
}

std::vector<uint8_t> Rgba(const Canvas& canvas, IconKind kind) {
  std::vector<uint8_t> rgba(static_cast<size_t>(canvas.Size() * canvas.Size() * RgbaBytes));
  uint8_t* out = rgba.data();
  for (int y = 0; y < canvas.Size(); ++y) {
    for (int x = 0; x < canvas.Size(); ++x, out += RgbaBytes) {
      const int tile = canvas.TileAt(x, y);
      if (tile == NoTile) {
        if (kind == IconKind::Maskable) out[3] = 0xFF;  // black; transparent otherwise
        continue;
      }
      const uint32_t rgb = PaletteRgb(ColourOf(tile));
      out[0] = static_cast<uint8_t>(rgb >> 16);
      out[1] = static_cast<uint8_t>(rgb >> 8);
      out[2] = static_cast<uint8_t>(rgb);
      out[3] = 0xFF;
    }
  }
  return rgba;
}

// The shape for an icon of `size`: the largest whose block fits (and, scaled, whose
// tiles still interlock: not every pitch keeps them so).
std::optional<TileShape> ShapeForSize(const TileShape& renderer, int size, IconKind kind) {
  std::optional<TileShape> best;
  if (size < SmallestScaledSize) {
    for (const TileShape& shape : DesignedShapes) {
      if (BlockFits(shape, size, kind) && (!best || shape.pitch > best->pitch)) best = shape;
    }
  } else {
    for (int pitch = 2; pitch <= size; pitch += 2) {
      TileShape shape = Scaled(renderer, pitch);
      if (BlockFits(shape, size, kind) && Interlocks(shape)) best = std::move(shape);
    }
  }
  return best;
}

// The icon at `size`; or nothing, and why, when no shape fits or its tiles would not
// interlock.
std::optional<std::vector<uint8_t>> Icon(const TileShape& renderer, int size, std::string& why,
                                         IconKind kind = IconKind::Plain) {
  const std::string pixels = std::to_string(size) + " px";
  const std::optional<TileShape> shape = ShapeForSize(renderer, size, kind);
  if (!shape) {
    why = "no tiles fit an icon of " + pixels;
    return std::nullopt;
  }
  const Canvas canvas = DrawBlock(*shape, size);
  if (!Interlocks(*shape) || canvas.Spoilt()) {
    why = "the tiles of the icon of " + pixels + " do not interlock";
    return std::nullopt;
  }
  return Rgba(canvas, kind);
}

// --- The scalable picture ---

using Point = std::pair<int, int>;

// The outlines of the pixels of `tile`: closed paths along the pixels' edges, clockwise
// as seen on the screen, with the pixels on the right. Filled, they cover exactly those
// pixels.
std::vector<std::vector<Point>> Outlines(const Canvas& canvas, int tile) {
  auto covers = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < canvas.Size() && y < canvas.Size() && canvas.TileAt(x, y) == tile;
  };
  // Each edge between a pixel of the tile and one not of it, by its starting corner.
  std::multimap<Point, Point> edges;
  for (int y = 0; y < canvas.Size(); ++y) {
    for (int x = 0; x < canvas.Size(); ++x) {
      if (!covers(x, y)) continue;
      if (!covers(x, y - 1)) edges.emplace(Point{x, y}, Point{x + 1, y});
      if (!covers(x + 1, y)) edges.emplace(Point{x + 1, y}, Point{x + 1, y + 1});
      if (!covers(x, y + 1)) edges.emplace(Point{x + 1, y + 1}, Point{x, y + 1});
      if (!covers(x - 1, y)) edges.emplace(Point{x, y + 1}, Point{x, y});
    }
  }
  std::vector<std::vector<Point>> outlines;
  while (!edges.empty()) {
    std::vector<Point> corners;
    auto edge = edges.begin();
    const Point start = edge->first;
    do {
      const Point from = edge->first;
      const Point to = edge->second;
      edges.erase(edge);
      // Only the corners where the outline turns.
      if (corners.size() >= 2) {
        const Point& a = corners[corners.size() - 2];
        const Point& b = corners.back();
        if ((a.first == b.first && b.first == to.first) || (a.second == b.second && b.second == to.second)) {
          corners.pop_back();
        }
      }
      if (corners.empty()) corners.push_back(from);
      corners.push_back(to);
      edge = edges.find(to);
    } while (edge != edges.end());
    if (corners.back() == start) corners.pop_back();
    outlines.push_back(std::move(corners));
  }
  return outlines;
}

// "M x y H x V y ... Z" for each outline: its corners alternate between horizontal and
// vertical steps.
std::string PathData(const std::vector<std::vector<Point>>& outlines) {
  std::string data;
  for (const std::vector<Point>& corners : outlines) {
    if (!data.empty()) data += ' ';
    data += "M" + std::to_string(corners[0].first) + " " + std::to_string(corners[0].second);
    for (size_t i = 1; i < corners.size(); ++i) {
      if (corners[i].second == corners[i - 1].second) {
        data += "H" + std::to_string(corners[i].first);
      } else {
        data += "V" + std::to_string(corners[i].second);
      }
    }
    data += "Z";
  }
  return data;
}

std::string HexColour(int colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(PaletteRgb(colour)));
  return text;
}

// The smallest side of a square that holds the block of `shape` inside the margin.
int ScalableSide(const TileShape& shape) {
  int side = BlockExtent(shape);
  while ((side - BlockExtent(shape)) / 2 < (side + MarginFraction - 1) / MarginFraction) ++side;
  return side;
}

// The block at the renderer's own pitch, a path for each tile in one unit a pixel.
std::optional<std::string> ScalablePicture(const TileShape& renderer) {
  if (!Interlocks(renderer)) return std::nullopt;
  const int side = ScalableSide(renderer);
  const Canvas canvas = DrawBlock(renderer, side);
  if (canvas.Spoilt()) return std::nullopt;
  const std::string length = std::to_string(side);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + length + " " + length +
                    "\" width=\"" + length + "\" height=\"" + length + "\">\n"
                    "<title>QUADRON</title>\n";
  for (int tile = 0; tile < TileCount; ++tile) {
    svg += "<path fill=\"" + HexColour(ColourOf(tile)) + "\" d=\"" + PathData(Outlines(canvas, tile)) + "\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

// --- The window's icon ---

// The window shows the small picture at scale 1, the large one from scale 2 up.
constexpr int SmallWindowIconSize = 32;
constexpr int LargeWindowIconSize = 64;
constexpr int BytesPerSourceLine = 16;

std::string ByteArray(std::string_view name, const std::vector<uint8_t>& bytes) {
  std::string text = "const uint8_t " + std::string(name) + "[] = {";
  char hex[8];
  for (size_t i = 0; i < bytes.size(); ++i) {
    text += i % BytesPerSourceLine == 0 ? "\n   " : "";
    std::snprintf(hex, sizeof hex, " 0x%02X,", bytes[i]);
    text += hex;
  }
  return text + "\n};\n";
}

std::optional<std::string> WindowIconSource(const TileShape& renderer, std::string& why) {
  const auto small = Icon(renderer, SmallWindowIconSize, why);
  const auto large = Icon(renderer, LargeWindowIconSize, why);
  if (!small || !large) return std::nullopt;
  return "// Written by tools/icon_painter at build time: the window's icons, four bytes a pixel\n"
         "// (red, green, blue, alpha), row by row from the top.\n\n"
         "#include \"platform/sdl/window_icon.h\"\n\n"
         "namespace window_icon {\n"
         "namespace {\n\n" +
         ByteArray("SmallPixels", *small) + "\n" + ByteArray("LargePixels", *large) +
         "\n}  // namespace\n\n"
         "const Picture SmallPicture{" + std::to_string(SmallWindowIconSize) + ", SmallPixels};\n"
         "const Picture LargePicture{" + std::to_string(LargeWindowIconSize) + ", LargePixels};\n\n"
         "}  // namespace window_icon\n";
}

// --- Writing ---

constexpr int LargestSize = 1024;

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  return static_cast<bool>(file);
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "icon_painter: %s\n", what.c_str());
  return 1;
}

int WriteWindowIcon(const TileShape& renderer, const std::string& path) {
  std::string why;
  const std::optional<std::string> source = WindowIconSource(renderer, why);
  if (!source) return Fail(why);
  if (!WriteText(path, *source)) return Fail(path + " could not be written");
  return 0;
}

// DIRECTORY/quadron-SIZE.png (or quadron-maskable-SIZE.png) for each size.
int WritePictures(const TileShape& renderer, const std::string& directory, const std::vector<std::string>& sizes,
                  IconKind kind) {
  const std::string prefix = directory + (kind == IconKind::Maskable ? "/quadron-maskable-" : "/quadron-");
  for (const std::string& text : sizes) {
    const int size = std::atoi(text.c_str());
    if (size < 1 || size > LargestSize) return Fail("no icon of size " + text);
    std::string why;
    const std::optional<std::vector<uint8_t>> rgba = Icon(renderer, size, why, kind);
    if (!rgba) return Fail(why);
    const std::string path = prefix + std::to_string(size) + ".png";
    if (!headless::SavePng(path, size, size, *rgba)) return Fail(path + " could not be written");
  }
  return 0;
}

int WriteIcons(const TileShape& renderer, const std::string& directory, const std::vector<std::string>& sizes) {
  if (const int failed = WritePictures(renderer, directory, sizes, IconKind::Plain); failed != 0) return failed;
  const std::optional<std::string> svg = ScalablePicture(renderer);
  if (!svg) return Fail("the renderer's tiles do not interlock");
  const std::string path = directory + "/quadron.svg";
  if (!WriteText(path, *svg)) return Fail(path + " could not be written");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool windowIcon = arguments.size() == 2 && arguments[0] == "--window-icon";
  const bool maskable = arguments.size() >= 3 && arguments[0] == "--maskable";
  if (!windowIcon && !maskable && (arguments.size() < 2 || arguments[0].starts_with("-"))) {
    std::fprintf(stderr,
                 "usage: icon_painter DIRECTORY SIZE...\n"
                 "       icon_painter --maskable DIRECTORY SIZE...\n"
                 "       icon_painter --window-icon FILE\n");
    return 2;
  }
  const std::optional<TileShape> renderer = RendererShape();
  if (!renderer) return Fail("the cell renderer's tile is not made of one line a column");
  if (windowIcon) return WriteWindowIcon(*renderer, arguments[1]);
  if (maskable) return WritePictures(*renderer, arguments[1], {arguments.begin() + 2, arguments.end()}, IconKind::Maskable);
  return WriteIcons(*renderer, arguments[0], {arguments.begin() + 1, arguments.end()});
}
