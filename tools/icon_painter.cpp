// SPDX-License-Identifier: MIT
// Draws the game's icon: two of the game's pieces come to rest in a square of 3 × 3
// cells of the well, each cell a tile as the cell renderer draws one, upright and lying
// tiles interlocking, in the pieces' own shapes and colours. Every size is drawn line by
// line at that size, nothing is enlarged or shrunk: with the renderer's own tile scaled
// to the pitch that fits where that scaling leaves the tile clean, and with tiles
// designed for the size where it would not (up to 64 px). The scalable picture is the
// pieces at the renderer's own pitch, each tile an outline of its pixels.
//
//   icon_painter DIRECTORY SIZE...    writes DIRECTORY/quadron-SIZE.png for each size,
//                                     and DIRECTORY/quadron.svg
//   icon_painter --maskable DIRECTORY SIZE...
//                                     writes DIRECTORY/quadron-maskable-SIZE.png: the
//                                     pieces on black, inside the middle that any mask
//                                     keeps (an installed web app's icon, which the system
//                                     crops to a shape of its own)
//   icon_painter --window-icon FILE SIZE...
//                                     writes FILE, a C++ source of the pictures the
//                                     window offers as its icon, one for each size
//                                     (platform/sdl/window_icon.h)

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

// Whether no pixel of the tile stands out on its own or leaves a dent of one pixel: every
// pixel has at least two of the four beside it in the tile, and no pixel outside it has
// three. Scaled down to a small pitch, the renderer's tile gets such spurs at the tips
// of its caps (at 10 and 14 px, say); the icons take no tile that has them.
bool Clean(const TileShape& shape) {
  const int reach = shape.Reach();
  const int side = 2 * reach + 2;  // a pixel of room around the tile
  std::vector<bool> inked(static_cast<size_t>(side * side));
  // Pixel (x, y) counted from the anchor, as the cell renderer counts.
  auto index = [&](int x, int y) { return static_cast<size_t>((y + reach + 1) * side + x + reach + 1); };
  auto at = [&](int x, int y) { return inked[index(x, y)]; };
  for (int k = 1; k <= shape.HalfWidth(); ++k) {
    const ProfileColumn& column = shape.columns[static_cast<size_t>(k - 1)];
    for (int distance = column.inner; distance <= column.outer; ++distance) {
      for (const int x : {-k, k - 1}) {
        for (const int y : {-distance, distance - 1}) {
          inked[index(x, y)] = true;
        }
      }
    }
  }
  for (int y = -reach; y < reach; ++y) {
    for (int x = -reach; x < reach; ++x) {
      const int beside = at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
      if (at(x, y) ? beside < 2 : beside > 2) return false;
    }
  }
  return true;
}

// Tiles designed for the small sizes, each interlocking as the renderer's do. The
// painter takes the one of the largest pitch that fits, unless a clean scaled tile of
// the renderer's is larger: at 16, 24, 32, 48 and 64 px one each.
const std::array<TileShape, 5> DesignedShapes = {{
    // 16 px: a capital I of 4 × 6 px, a stem 2 px wide between caps 4 px wide.
    {4, {{1, 3}, {3, 3}}},
    // 24 px: 8 × 10 px, a stem 2 px wide; the caps' ends bend back towards the stem as
    // the renderer's hooks do.
    {6, {{1, 5}, {5, 5}, {5, 5}, {4, 5}}},
    // 32 px: 10 × 12 px, a stem 4 px wide, the caps' ends bent back by a pixel. Of the
    // tiles 12 px long that interlock at this pitch, none with a stem 2 px wide has its
    // caps at the ends.
    {8, {{1, 6}, {1, 6}, {6, 6}, {6, 6}, {5, 6}}},
    // 48 px: the renderer's tile scaled to 14 × 18 px, the tips of the caps mended: each
    // hook a block of two columns, where the scaling left a pixel on its own at its end.
    {10, {{1, 9}, {5, 9}, {7, 9}, {8, 9}, {8, 8}, {6, 8}, {6, 7}}},
    // 64 px: the renderer's tile scaled to 18 × 26 px, the hooks mended in the same way.
    {14, {{1, 13}, {5, 13}, {9, 13}, {10, 13}, {10, 12}, {10, 12}, {10, 12}, {8, 12}, {8, 11}}},
}};

// --- The pieces ---

// The icon shows two of the game's pieces come to rest in a square of 3 × 3 cells, as
// the game draws them: the T (type 5, turned to point down) on the L (type 3, lying,
// its end raised at the right), one cell left empty at the left of the middle row.
// Cells are counted as on the board: columns to the right, rows upwards.
constexpr int SquareCells = 3;
struct RestingPiece {
  int16_t type;
  int16_t orientation;
  int16_t column;  // of the reference cell, in the square
  int16_t row;
};
constexpr std::array<RestingPiece, 2> IconPieces = {{{5, 3, 1, 2}, {3, 1, 1, 0}}};

constexpr int NoTile = -1;

// The cells of the square, each the number of the piece on it or NoTile, from the
// game's own catalogue (InitGame has filled it).
using SquareOfCells = std::array<std::array<int, SquareCells>, SquareCells>;  // [column][row]

std::optional<SquareOfCells> PiecesInSquare() {
  SquareOfCells square;
  for (auto& column : square) column.fill(NoTile);
  for (size_t piece = 0; piece < IconPieces.size(); ++piece) {
    const RestingPiece& resting = IconPieces[piece];
    const ShapeText& shape = PieceShapes[resting.type][resting.orientation];
    for (size_t k = 0; k + 1 < shape.size(); k += 2) {
      const int column = resting.column + shape[k] - '0';
      const int row = resting.row + shape[k + 1] - '0';
      if (column < 0 || row < 0 || column >= SquareCells || row >= SquareCells) return std::nullopt;
      if (square[column][row] != NoTile) return std::nullopt;
      square[column][row] = static_cast<int>(piece);
    }
  }
  return square;
}

int16_t ColourOfPiece(int piece) { return PieceColours[IconPieces[static_cast<size_t>(piece)].type]; }

// The number of the tile of cell (column, row), one for each cell of the square.
int TileOf(int column, int row) { return row * SquareCells + column; }

// Nothing is drawn within a 16th of the icon's size of its edges.
constexpr int MarginFraction = 16;
int Margin(int size) { return size / MarginFraction; }

// Width and height of the square: both kinds of tile are at each of its edges.
int SquareExtent(const TileShape& shape) { return (SquareCells - 1) * shape.pitch + 2 * shape.Reach(); }

// A maskable icon keeps what matters inside the circle of this share of its size about
// its centre: whatever shape a system cuts the icon to, that circle stays.
constexpr int SafeZonePercent = 80;

// Plain icons are the pieces alone, on nothing; maskable ones the pieces on black, in
// the safe zone.
enum class IconKind { Plain, Maskable };

// The square fits inside the margin, or, maskable, its corners inside the safe zone's
// circle: (extent · √2)² ≤ (size · SafeZonePercent / 100)².
bool SquareFits(const TileShape& shape, int size, IconKind kind) {
  const int64_t extent = SquareExtent(shape);
  if (kind == IconKind::Plain) return extent <= size - 2 * Margin(size);
  const int64_t zone = int64_t{size} * SafeZonePercent;
  return 2 * extent * extent * 100 * 100 <= zone * zone;
}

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

// The pieces in the middle of a canvas of `size`, each cell's tile upright where the
// cell's column + row is odd, as on the board; when the square cannot be centred to the
// pixel, half a pixel nearer the top left.
Canvas DrawPieces(const TileShape& shape, int size, const SquareOfCells& square) {
  Canvas canvas(size);
  const int first = (size - SquareExtent(shape)) / 2 + shape.Reach();  // the top left tile's anchor
  for (int column = 0; column < SquareCells; ++column) {
    for (int row = 0; row < SquareCells; ++row) {
      if (square[column][row] == NoTile) continue;
      const int fromTop = SquareCells - 1 - row;
      DrawTile(canvas, shape, first + column * shape.pitch, first + fromTop * shape.pitch, (column + row) % 2 != 0,
               TileOf(column, row));
    }
  }
  return canvas;
}

// A picture as colours of the palette, a byte a pixel row by row from the top, with
// ClearPixel where nothing is drawn (the window's icon reads them so: it is
// window_icon::ClearPixel too).
constexpr uint8_t ClearPixel = 0xFF;
struct Picture {
  int size;
  std::vector<uint8_t> colours;
};

int16_t ColourOfTile(int tile, const SquareOfCells& square) {
  return ColourOfPiece(square[tile % SquareCells][tile / SquareCells]);
}

Picture Colours(const Canvas& canvas, const SquareOfCells& square) {
  Picture picture{canvas.Size(), std::vector<uint8_t>(static_cast<size_t>(canvas.Size() * canvas.Size()), ClearPixel)};
  for (int y = 0; y < canvas.Size(); ++y) {
    for (int x = 0; x < canvas.Size(); ++x) {
      const int tile = canvas.TileAt(x, y);
      if (tile != NoTile) picture.colours[static_cast<size_t>(y * canvas.Size() + x)] =
          static_cast<uint8_t>(ColourOfTile(tile, square));
    }
  }
  return picture;
}

std::vector<uint8_t> Rgba(const Picture& picture, IconKind kind = IconKind::Plain) {
  std::vector<uint8_t> rgba(picture.colours.size() * RgbaBytes);
  uint8_t* out = rgba.data();
  for (const uint8_t colour : picture.colours) {
    if (colour == ClearPixel) {
      if (kind == IconKind::Maskable) out[3] = 0xFF;  // black; transparent otherwise
    } else {
      const uint32_t rgb = PaletteRgb(colour);
      out[0] = static_cast<uint8_t>(rgb >> 16);
      out[1] = static_cast<uint8_t>(rgb >> 8);
      out[2] = static_cast<uint8_t>(rgb);
      out[3] = 0xFF;
    }
    out += RgbaBytes;
  }
  return rgba;
}

// The shape for an icon of `size`: of those whose square fits inside the margin, the
// one of the largest pitch, among the designed tiles and the renderer's scaled ones that
// are clean; a designed one where both have that pitch.
std::optional<TileShape> ShapeForSize(const TileShape& renderer, int size, IconKind kind) {
  std::optional<TileShape> best;
  for (const TileShape& shape : DesignedShapes) {
    if (SquareFits(shape, size, kind) && (!best || shape.pitch > best->pitch)) best = shape;
  }
  for (int pitch = 2; pitch <= size; pitch += 2) {
    TileShape shape = Scaled(renderer, pitch);
    if (SquareFits(shape, size, kind) && Clean(shape) && (!best || shape.pitch > best->pitch)) best = std::move(shape);
  }
  return best;
}

// The icon at `size`; or nothing, and why, when no shape fits, its tiles would not
// interlock or the pieces do not fit the square.
std::optional<Picture> Icon(const TileShape& renderer, int size, std::string& why, IconKind kind = IconKind::Plain) {
  const std::string pixels = std::to_string(size) + " px";
  const std::optional<TileShape> shape = ShapeForSize(renderer, size, kind);
  const std::optional<SquareOfCells> square = PiecesInSquare();
  if (!shape || !square) {
    why = !shape ? "no tiles fit an icon of " + pixels : "the icon's pieces do not fit its square of cells";
    return std::nullopt;
  }
  const Canvas canvas = DrawPieces(*shape, size, *square);
  if (!Interlocks(*shape) || canvas.Spoilt()) {
    why = "the tiles of the icon of " + pixels + " do not interlock";
    return std::nullopt;
  }
  return Colours(canvas, *square);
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

// The smallest side of a square that holds the pieces' square of `shape` inside the margin.
int ScalableSide(const TileShape& shape) {
  int side = SquareExtent(shape);
  while ((side - SquareExtent(shape)) / 2 < (side + MarginFraction - 1) / MarginFraction) ++side;
  return side;
}

// The pieces at the renderer's own pitch, a path for each tile in one unit a pixel.
std::optional<std::string> ScalablePicture(const TileShape& renderer) {
  const std::optional<SquareOfCells> square = PiecesInSquare();
  if (!square || !Interlocks(renderer)) return std::nullopt;
  const int side = ScalableSide(renderer);
  const Canvas canvas = DrawPieces(renderer, side, *square);
  if (canvas.Spoilt()) return std::nullopt;
  const std::string length = std::to_string(side);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + length + " " + length +
                    "\" width=\"" + length + "\" height=\"" + length + "\">\n"
                    "<title>QUADRON</title>\n";
  for (int row = SquareCells - 1; row >= 0; --row) {
    for (int column = 0; column < SquareCells; ++column) {
      if ((*square)[column][row] == NoTile) continue;
      const int tile = TileOf(column, row);
      svg += "<path fill=\"" + HexColour(ColourOfTile(tile, *square)) + "\" d=\"" + PathData(Outlines(canvas, tile)) +
             "\"/>\n";
    }
  }
  svg += "</svg>\n";
  return svg;
}

// --- The window's icon ---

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

// The pictures the window offers as its icon, one for each size, smallest first.
std::optional<std::string> WindowIconSource(const TileShape& renderer, const std::vector<int>& sizes,
                                            std::string& why) {
  std::string arrays;
  std::string list;
  for (const int size : sizes) {
    const std::optional<Picture> picture = Icon(renderer, size, why);
    if (!picture) return std::nullopt;
    const std::string name = "Pixels" + std::to_string(size);
    arrays += ByteArray(name, picture->colours) + "\n";
    list += "    {" + std::to_string(size) + ", " + name + "},\n";
  }
  return "// Written by tools/icon_painter at build time: the window's icons, a colour of the\n"
         "// palette a pixel (ClearPixel where nothing is drawn), row by row from the top.\n\n"
         "#include \"platform/sdl/window_icon.h\"\n\n"
         "namespace window_icon {\n"
         "namespace {\n\n" +
         arrays +
         "const Picture List[] = {\n" + list + "};\n\n"
         "}  // namespace\n\n"
         "const std::span<const Picture> Pictures{List};\n\n"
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

// The sizes of the command line, or nothing when one is not a size this draws.
std::optional<std::vector<int>> Sizes(const std::vector<std::string>& texts) {
  std::vector<int> sizes;
  for (const std::string& text : texts) {
    const int size = std::atoi(text.c_str());
    if (size < 1 || size > LargestSize) return std::nullopt;
    sizes.push_back(size);
  }
  return sizes;
}

int WriteWindowIcon(const TileShape& renderer, const std::string& path, const std::vector<int>& sizes) {
  std::string why;
  const std::optional<std::string> source = WindowIconSource(renderer, sizes, why);
  if (!source) return Fail(why);
  if (!WriteText(path, *source)) return Fail(path + " could not be written");
  return 0;
}

// DIRECTORY/quadron-SIZE.png (or quadron-maskable-SIZE.png) for each size.
int WritePictures(const TileShape& renderer, const std::string& directory, const std::vector<int>& sizes,
                  IconKind kind) {
  const std::string prefix = directory + (kind == IconKind::Maskable ? "/quadron-maskable-" : "/quadron-");
  for (const int size : sizes) {
    std::string why;
    const std::optional<Picture> picture = Icon(renderer, size, why, kind);
    if (!picture) return Fail(why);
    const std::string path = prefix + std::to_string(size) + ".png";
    if (!headless::SavePng(path, size, size, Rgba(*picture, kind))) return Fail(path + " could not be written");
  }
  return 0;
}

int WriteIcons(const TileShape& renderer, const std::string& directory, const std::vector<int>& sizes) {
  if (const int failed = WritePictures(renderer, directory, sizes, IconKind::Plain); failed != 0) return failed;
  const std::optional<std::string> svg = ScalablePicture(renderer);
  if (!svg) return Fail("the renderer's tiles do not interlock, or the pieces do not fit their square");
  const std::string path = directory + "/quadron.svg";
  if (!WriteText(path, *svg)) return Fail(path + " could not be written");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool windowIcon = !arguments.empty() && arguments[0] == "--window-icon";
  const bool maskable = !arguments.empty() && arguments[0] == "--maskable";
  const std::optional<std::vector<int>> sizes =
      arguments.size() >= 3 ? Sizes({arguments.begin() + 2, arguments.end()}) : std::nullopt;
  const std::optional<std::vector<int>> iconSizes =
      arguments.size() >= 2 ? Sizes({arguments.begin() + 1, arguments.end()}) : std::nullopt;
  if (windowIcon || maskable ? !sizes : (!iconSizes || arguments[0].starts_with("-"))) {
    std::fprintf(stderr,
                 "usage: icon_painter DIRECTORY SIZE...\n"
                 "       icon_painter --maskable DIRECTORY SIZE...\n"
                 "       icon_painter --window-icon FILE SIZE...\n");
    return 2;
  }
  const std::optional<TileShape> renderer = RendererShape();
  if (!renderer) return Fail("the cell renderer's tile is not made of one line a column");
  if (windowIcon) return WriteWindowIcon(*renderer, arguments[1], *sizes);
  if (maskable) return WritePictures(*renderer, arguments[1], *sizes, IconKind::Maskable);
  return WriteIcons(*renderer, arguments[0], *iconSizes);
}
