// SPDX-License-Identifier: MIT
// Writes the built-in stroked fonts as C++ data, from Hershey .jhf files.
//
//   fontgen OUTPUT.cpp SMALL.jhf TRIPLEX_SCRIPT.jhf EUROPEAN.jhf BOLD.jhf
//           GREEK.jhf MARKS.jhf BOLD_ITALIC.jhf MATHS.jhf
//
// The first four files are the faces, characters 32..126. Bold, the face that typed
// text is drawn in, goes on through the characters 128..255 of code page 437, which
// are composed here from its own glyphs and pieces of the other files; the other faces
// draw nothing there.
//
// - GREEK gives the Greek letters. It keeps each Greek letter where the Latin letter
//   it looks like stands (Q is theta, W omega, F phi), as timesg.jhf does.
// - MARKS gives the grave accent (`), the circumflex (^) and the tilde (~), which go
//   onto Bold's own letters; Bold's own period and comma give the diaeresis and the
//   cedilla.
// - BOLD_ITALIC gives the hooked f, as Bold's own f has no descender.
// - MATHS, with the layout of mathlow.jhf, gives the ring of the accented A and a few
//   mathematical signs.
//
// Each face is scaled to its design size and rounded to integers here, so that the
// program only ever works with integer geometry. Fails (exit code 1 and a message)
// when an input is missing or malformed or the result would not fit the screens.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scale_round.h"

namespace {

// --- The input: one glyph per line, characters 32..127 in order ---

constexpr int FirstCharacter = 32;
constexpr int LastFileCharacter = 126;    // 127 is in the files but not used
constexpr int FirstUpperCharacter = 128;  // code page 437's upper half, 128..255
constexpr int LastCharacter = 255;        // the generated fonts go on through code page 437
constexpr int GlyphsInFile = 96;
constexpr size_t GlyphNumberColumns = 5;
constexpr size_t PairCountColumns = 3;
constexpr size_t CoordinatesStart = GlyphNumberColumns + PairCountColumns;
constexpr char CoordinateOrigin = 'R';
constexpr char PenUpFirst = ' ';
constexpr char PenUpSecond = 'R';

// Capitals span these rows in the faces we use; the lower case starts lower, at the
// top of the face's x.
constexpr int CapitalTop = -12;
constexpr int CapitalBottom = 9;
constexpr int Baseline = CapitalBottom;

struct HersheyPoint {
  int x;
  int y;
};

struct HersheyGlyph {
  int left;
  int right;
  std::vector<std::vector<HersheyPoint>> strokes;
};

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& message) {
  throw InputError(file + ":" + std::to_string(line) + ": " + message);
}

// A right-aligned decimal field, as in the glyph number and pair count columns.
int ParseField(std::string_view field, const std::string& file, int line) {
  size_t digits = field.find_first_not_of(' ');
  if (digits == std::string_view::npos) Fail(file, line, "empty number field");
  int value = 0;
  for (; digits < field.size(); ++digits) {
    const char c = field[digits];
    if (c < '0' || c > '9') Fail(file, line, "not a number: '" + std::string(field) + "'");
    value = value * 10 + (c - '0');
  }
  return value;
}

int Coordinate(char c, const std::string& file, int line) {
  if (c < ' ' || c > '~') Fail(file, line, "coordinate outside the printable characters");
  return c - CoordinateOrigin;
}

HersheyGlyph ParseGlyph(std::string_view text, const std::string& file, int line) {
  if (text.size() < CoordinatesStart) Fail(file, line, "line too short for a glyph");
  ParseField(text.substr(0, GlyphNumberColumns), file, line);
  const int pairs = ParseField(text.substr(GlyphNumberColumns, PairCountColumns), file, line);
  if (pairs < 1) Fail(file, line, "a glyph needs at least its bounds");
  const std::string_view coordinates = text.substr(CoordinatesStart);
  if (coordinates.size() != 2 * static_cast<size_t>(pairs)) {
    Fail(file, line,
         std::to_string(pairs) + " coordinate pairs need " + std::to_string(2 * pairs) +
             " characters, the line has " + std::to_string(coordinates.size()));
  }

  HersheyGlyph glyph;
  glyph.left = Coordinate(coordinates[0], file, line);
  glyph.right = Coordinate(coordinates[1], file, line);
  if (glyph.right < glyph.left) Fail(file, line, "right bound left of the left bound");
  glyph.strokes.emplace_back();
  for (size_t i = 2; i < coordinates.size(); i += 2) {
    if (coordinates[i] == PenUpFirst && coordinates[i + 1] == PenUpSecond) {
      glyph.strokes.emplace_back();
      continue;
    }
    glyph.strokes.back().push_back(
        {Coordinate(coordinates[i], file, line), Coordinate(coordinates[i + 1], file, line)});
  }
  std::erase_if(glyph.strokes, [](const auto& stroke) { return stroke.empty(); });
  return glyph;
}

std::vector<HersheyGlyph> ReadHershey(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw InputError(file + ": cannot be read");
  std::vector<HersheyGlyph> glyphs;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty()) continue;
    if (static_cast<int>(glyphs.size()) == GlyphsInFile) Fail(file, line, "more than 96 glyphs");
    glyphs.push_back(ParseGlyph(text, file, line));
  }
  if (in.bad()) throw InputError(file + ": read error");
  if (static_cast<int>(glyphs.size()) != GlyphsInFile) {
    throw InputError(file + ": " + std::to_string(glyphs.size()) +
                     " glyphs, expected 96 (characters 32..127)");
  }
  glyphs.resize(LastFileCharacter - FirstCharacter + 1);
  return glyphs;
}

struct Ratio {
  int multiplier;
  int divisor;
};

// --- Shapes: glyphs and the pieces that characters are composed of ---

// Composition works in eighths of a Hershey unit, so that a piece scaled to a half or
// two thirds keeps its shape until the face is scaled to its design size.
constexpr int SubUnits = 8;

struct Point {
  int x;
  int y;
};

using Polyline = std::vector<Point>;

// A glyph on its way to the design size: its strokes and its left and right bounds
// (the pen advances right - left), all in eighths of a Hershey unit.
struct Shape {
  int left = 0;
  int right = 0;
  std::vector<Polyline> strokes;
};

struct Box {
  int left;
  int top;
  int right;
  int bottom;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  int CentreX() const { return (left + right) / 2; }
  int CentreY() const { return (top + bottom) / 2; }
};

class UnfitFace : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool HasInk(const Shape& shape) { return !shape.strokes.empty(); }

// The box around a shape's points. Composition only measures pieces with ink (see
// Source::Piece); a piece that lost all its strokes on the way is a fault of the data.
Box Ink(const Shape& shape) {
  if (!HasInk(shape)) throw UnfitFace("a piece of a composed character has no strokes");
  Box box{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
          std::numeric_limits<int>::min(), std::numeric_limits<int>::min()};
  for (const Polyline& stroke : shape.strokes) {
    for (const Point point : stroke) {
      box.left = std::min(box.left, point.x);
      box.right = std::max(box.right, point.x);
      box.top = std::min(box.top, point.y);
      box.bottom = std::max(box.bottom, point.y);
    }
  }
  return box;
}

// How far left and right the ink goes within rows top..bottom, the strokes cut there.
Box InkBetweenRows(const Shape& shape, int top, int bottom) {
  Box box{std::numeric_limits<int>::max(), top, std::numeric_limits<int>::min(), bottom};
  auto take = [&](double x) {
    box.left = std::min(box.left, static_cast<int>(std::floor(x)));
    box.right = std::max(box.right, static_cast<int>(std::ceil(x)));
  };
  for (const Polyline& stroke : shape.strokes) {
    if (stroke.size() == 1 && stroke[0].y >= top && stroke[0].y <= bottom) take(stroke[0].x);
    for (size_t i = 1; i < stroke.size(); ++i) {
      const Point a = stroke[i - 1];
      const Point b = stroke[i];
      const int low = std::max(std::min(a.y, b.y), top);
      const int high = std::min(std::max(a.y, b.y), bottom);
      if (low > high) continue;
      if (a.y == b.y) {
        take(a.x);
        take(b.x);
        continue;
      }
      for (const int y : {low, high}) take(a.x + double(b.x - a.x) * (y - a.y) / (b.y - a.y));
    }
  }
  if (box.left > box.right) return Ink(shape);
  return box;
}

template <typename Map>
Shape MapPoints(Shape shape, Map map) {
  for (Polyline& stroke : shape.strokes) {
    for (Point& point : stroke) point = map(point);
  }
  return shape;
}

Shape Moved(Shape shape, int dx, int dy) {
  shape.left += dx;
  shape.right += dx;
  return MapPoints(std::move(shape), [&](Point p) { return Point{p.x + dx, p.y + dy}; });
}

// Scaled about an anchor point; the bounds scale with the strokes.
Shape Scaled(Shape shape, Ratio sx, Ratio sy, Point anchor) {
  auto x = [&](int v) { return anchor.x + ScaleRound(v - anchor.x, sx.multiplier, sx.divisor); };
  auto y = [&](int v) { return anchor.y + ScaleRound(v - anchor.y, sy.multiplier, sy.divisor); };
  shape.left = x(shape.left);
  shape.right = x(shape.right);
  return MapPoints(std::move(shape), [&](Point p) { return Point{x(p.x), y(p.y)}; });
}

Shape Scaled(Shape shape, Ratio scale, Point anchor) {
  return Scaled(std::move(shape), scale, scale, anchor);
}

// Mirrored left to right between its bounds.
Shape Mirrored(Shape shape) {
  const int sum = shape.left + shape.right;
  return MapPoints(std::move(shape), [&](Point p) { return Point{sum - p.x, p.y}; });
}

// Turned upside down about the middle of the capitals, as the Spanish ! and ? are.
Shape Turned(Shape shape) {
  const int sumX = shape.left + shape.right;
  const int sumY = (CapitalTop + CapitalBottom) * SubUnits;
  return MapPoints(std::move(shape), [&](Point p) { return Point{sumX - p.x, sumY - p.y}; });
}

// The strokes of `piece` drawn with `shape`; the bounds stay those of `shape`.
Shape With(Shape shape, const Shape& piece) {
  shape.strokes.insert(shape.strokes.end(), piece.strokes.begin(), piece.strokes.end());
  return shape;
}

// Bounds that leave `bearing` beside the ink on either side.
Shape WithBearings(Shape shape, int bearing) {
  const Box ink = Ink(shape);
  shape.left = ink.left - bearing;
  shape.right = ink.right + bearing;
  return shape;
}

// `second` follows `first`, its ink starting `overlap` left of where `first`'s ends.
Shape Joined(const Shape& first, const Shape& second, int overlap) {
  const Shape moved = Moved(second, Ink(first).right - overlap - Ink(second).left, 0);
  Shape joined = With(first, moved);
  joined.right = moved.right;
  return joined;
}

Shape ToShape(const HersheyGlyph& glyph) {
  Shape shape{glyph.left * SubUnits, glyph.right * SubUnits, {}};
  for (const auto& stroke : glyph.strokes) {
    Polyline& line = shape.strokes.emplace_back();
    for (const HersheyPoint point : stroke) line.push_back({point.x * SubUnits, point.y * SubUnits});
  }
  return shape;
}

// A face or a file of pieces: characters 32..126.
struct Source {
  std::string file;
  std::vector<Shape> glyphs;

  // A glyph that a composed character needs; it must have ink.
  const Shape& Piece(int character) const {
    const Shape& shape = glyphs.at(static_cast<size_t>(character - FirstCharacter));
    if (!HasInk(shape)) {
      throw InputError(file + ": character " + std::to_string(character) +
                       " is needed as a piece but has no strokes");
    }
    return shape;
  }
};

Source ReadSource(const std::string& file) {
  Source source{file, {}};
  for (const HersheyGlyph& glyph : ReadHershey(file)) source.glyphs.push_back(ToShape(glyph));
  return source;
}

// --- Code page 437: what bytes 128..255 are composed of ---

enum class Mark { Acute, Grave, Circumflex, Diaeresis, Ring, Tilde, Cedilla };

const char* MarkName(Mark mark) {
  switch (mark) {
    case Mark::Acute:
      return "acute";
    case Mark::Grave:
      return "grave";
    case Mark::Circumflex:
      return "circumflex";
    case Mark::Diaeresis:
      return "diaeresis";
    case Mark::Ring:
      return "ring";
    case Mark::Tilde:
      return "tilde";
    case Mark::Cedilla:
      return "cedilla";
  }
  return "";
}

struct AccentedLetter {
  int code;
  char base;
  Mark mark;
};

constexpr AccentedLetter AccentedLetters[] = {
    {128, 'C', Mark::Cedilla},    {129, 'u', Mark::Diaeresis},  {130, 'e', Mark::Acute},
    {131, 'a', Mark::Circumflex}, {132, 'a', Mark::Diaeresis},  {133, 'a', Mark::Grave},
    {134, 'a', Mark::Ring},       {135, 'c', Mark::Cedilla},    {136, 'e', Mark::Circumflex},
    {137, 'e', Mark::Diaeresis},  {138, 'e', Mark::Grave},      {139, 'i', Mark::Diaeresis},
    {140, 'i', Mark::Circumflex}, {141, 'i', Mark::Grave},      {142, 'A', Mark::Diaeresis},
    {143, 'A', Mark::Ring},       {144, 'E', Mark::Acute},      {147, 'o', Mark::Circumflex},
    {148, 'o', Mark::Diaeresis},  {149, 'o', Mark::Grave},      {150, 'u', Mark::Circumflex},
    {151, 'u', Mark::Grave},      {152, 'y', Mark::Diaeresis},  {153, 'O', Mark::Diaeresis},
    {154, 'U', Mark::Diaeresis},  {160, 'a', Mark::Acute},      {161, 'i', Mark::Acute},
    {162, 'o', Mark::Acute},      {163, 'u', Mark::Acute},      {164, 'n', Mark::Tilde},
    {165, 'N', Mark::Tilde},
};

// Where the Greek input keeps the letters of code page 437. 225 is the German sharp s
// and the Greek beta at once; beta's shape serves both, as it does in the code page.
struct GreekLetter {
  int code;
  char at;
};

constexpr GreekLetter GreekLetters[] = {
    {224, 'a'}, {225, 'b'}, {226, 'G'}, {227, 'p'}, {228, 'S'}, {229, 's'}, {230, 'm'},
    {231, 't'}, {232, 'F'}, {233, 'Q'}, {234, 'W'}, {235, 'd'}, {237, 'f'}, {238, 'e'},
};

// Two letters drawn as one.
struct Ligature {
  int code;
  char first;
  char second;
};

constexpr Ligature Ligatures[] = {{145, 'a', 'e'}, {146, 'A', 'E'}};

// Small letters and digits standing at the top of the capitals; the ordinal signs are
// underlined.
struct RaisedCharacter {
  int code;
  char character;
  bool underlined;
};

constexpr RaisedCharacter RaisedCharacters[] = {
    {166, 'a', true}, {167, 'o', true}, {252, 'n', false}, {253, '2', false}};

struct TurnedCharacter {
  int code;
  char character;
};

constexpr TurnedCharacter TurnedCharacters[] = {{168, '?'}, {173, '!'}};

// Signs taken whole from MATHS, by the character under which that file keeps them.
struct MathSign {
  int code;
  char at;
};

constexpr MathSign MathSigns[] = {
    {236, '_'},   // infinity
    {239, 'g'},   // intersection
    {240, '@'},   // identical to
    {241, '!'},   // plus or minus
    {242, '\''},  // greater than or equal to
    {243, '&'},   // less than or equal to
    {246, 'x'},   // division
    {248, '`'},   // degree
    {251, 'b'},   // square root
};
constexpr char MathDegreeSign = '`';  // also the ring above the A

// How the marks sit on their letters, in Hershey units.
constexpr int MarkGap = 2;                // between a lower-case letter's top and its mark
constexpr int CapitalMarkGap = 1;         // capitals have less room above them
constexpr int TopReach = 3;               // the rows of a letter's top that its mark centres on
constexpr int CedillaTuck = 1;            // the cedilla's top reaches this far into its letter
constexpr int SmallestDotSpacing = 8;     // between the centres of a diaeresis's dots...
constexpr Ratio DotSpacingOfWidth{2, 5};  // ... or this part of the letter's width
// The marks' sizes, across and up, against the glyphs they are taken from.
constexpr Ratio GraveSize{2, 3};
constexpr Ratio CircumflexWidth{1, 2};
constexpr Ratio CircumflexHeight{1, 1};
constexpr Ratio TildeWidth{1, 2};
constexpr Ratio TildeHeight{2, 3};
constexpr Ratio RingSize{1, 2};
// Ligatures overlap their letters' ink by this much: a stroke's width in the lower
// case; in the capitals, two thirds of the A, so that the E's stem stands near the
// A's apex.
constexpr int LowerCaseLigatureOverlap = 2;
constexpr Ratio CapitalLigatureOverlap{2, 3};
constexpr Ratio RaisedSize{1, 2};
constexpr int UnderlineGap = 1;
// The bars of the yen sign, the stroke of the cent sign and the pieces of fractions.
constexpr Ratio YenBarWidth{3, 5};
constexpr Ratio YenBarHeight{1, 2};
constexpr int YenBarsCentre = 4;
constexpr int CentStrokeReach = 2;  // above and below the c
constexpr Ratio PesetaTSize{2, 3};
constexpr int PesetaGap = 1;
constexpr int NotSignDrop = 4;     // how far the not sign's end goes down
constexpr Ratio GuillemetSize{1, 2};
constexpr Ratio GuillemetStep{3, 5};  // of one chevron's width, to the next
constexpr Ratio TildeInAlmostEqual{2, 3};
constexpr int AlmostEqualSpread = 3;  // the two tildes above and below the middle
constexpr Ratio BulletSize{3, 2};
constexpr int FractionGap = 1;

// A face's own characters and the pieces it borrows.
struct Pieces {
  const Source& own;
  const Source& greek;
  const Source& marks;
  const Source& hookedF;  // its f has a descender
  const Source& maths;
};

int XHeightTop(const Pieces& pieces) { return Ink(pieces.own.Piece('x')).top; }

// Placed with its ink's centre at x and its ink's bottom at y.
Shape PlacedAbove(const Shape& mark, int x, int y) {
  const Box ink = Ink(mark);
  return Moved(mark, x - ink.CentreX(), y - ink.bottom);
}

Shape MarkShape(const Pieces& pieces, Mark mark, const Box& letter) {
  const Shape& grave = pieces.marks.Piece('`');
  switch (mark) {
    case Mark::Grave:
      return Scaled(grave, GraveSize, {0, 0});
    case Mark::Acute:
      return Scaled(Mirrored(grave), GraveSize, {0, 0});
    case Mark::Circumflex:
      return Scaled(pieces.marks.Piece('^'), CircumflexWidth, CircumflexHeight, {0, 0});
    case Mark::Tilde:
      return Scaled(pieces.marks.Piece('~'), TildeWidth, TildeHeight, {0, 0});
    case Mark::Ring:
      return Scaled(pieces.maths.Piece(MathDegreeSign), RingSize, {0, 0});
    case Mark::Diaeresis: {
      const Shape& dot = pieces.own.Piece('.');
      const int spacing = std::max(
          SmallestDotSpacing * SubUnits,
          ScaleRound(letter.Width(), DotSpacingOfWidth.multiplier, DotSpacingOfWidth.divisor));
      return With(Moved(dot, -spacing / 2, 0), Moved(dot, spacing - spacing / 2, 0));
    }
    case Mark::Cedilla:
      return pieces.own.Piece(',');
  }
  throw UnfitFace("no such mark");
}

// The i loses its dot under a mark: the strokes wholly above the x-height go.
Shape Dotless(Shape letter, int xHeightTop) {
  std::erase_if(letter.strokes, [&](const Polyline& stroke) {
    return std::all_of(stroke.begin(), stroke.end(), [&](Point p) { return p.y < xHeightTop; });
  });
  return letter;
}

Shape Accented(const Pieces& pieces, const AccentedLetter& letter) {
  Shape base = pieces.own.Piece(letter.base);
  if (letter.base == 'i') base = Dotless(std::move(base), XHeightTop(pieces));
  const Box ink = Ink(base);
  const Shape mark = MarkShape(pieces, letter.mark, ink);
  if (letter.mark == Mark::Cedilla) {
    const Box foot = InkBetweenRows(base, ink.bottom - TopReach * SubUnits, ink.bottom);
    const Box markInk = Ink(mark);
    return With(base, Moved(mark, foot.CentreX() - markInk.CentreX(),
                            ink.bottom - CedillaTuck * SubUnits - markInk.top));
  }
  // Centred on the letter's top, so that marks follow a slanted letter.
  const Box top = InkBetweenRows(base, ink.top, ink.top + TopReach * SubUnits);
  const int gap = ink.top <= CapitalTop * SubUnits ? CapitalMarkGap : MarkGap;
  return With(base, PlacedAbove(mark, top.CentreX(), ink.top - gap * SubUnits));
}

Shape LigatureOf(const Pieces& pieces, const Ligature& ligature) {
  const Shape& first = pieces.own.Piece(ligature.first);
  const Shape& second = pieces.own.Piece(ligature.second);
  const bool capitals = ligature.first >= 'A' && ligature.first <= 'Z';
  const int overlap = capitals ? ScaleRound(Ink(first).Width(), CapitalLigatureOverlap.multiplier,
                                            CapitalLigatureOverlap.divisor)
                               : LowerCaseLigatureOverlap * SubUnits;
  return Joined(first, second, overlap);
}

// A character at the raised size with its ink's top at the capitals' top.
Shape Raised(const Shape& character) {
  const Shape small = Scaled(character, RaisedSize, {character.left, 0});
  return Moved(small, 0, CapitalTop * SubUnits - Ink(small).top);
}

// A character at the raised size standing on the line.
Shape Lowered(const Shape& character) {
  const Shape small = Scaled(character, RaisedSize, {character.left, 0});
  return Moved(small, 0, Baseline * SubUnits - Ink(small).bottom);
}

// A horizontal piece (the face's own underscore) stretched or shrunk to `width`,
// its line at y.
Shape Rule(const Pieces& pieces, int left, int width, int y) {
  const Shape& underscore = pieces.own.Piece('_');
  const Box ink = Ink(underscore);
  const Shape sized = Scaled(underscore, {width, ink.Width()}, {1, 1}, {ink.left, ink.top});
  return Moved(sized, left - ink.left, y - ink.top);
}

Shape RaisedCharacterOf(const Pieces& pieces, const RaisedCharacter& raised) {
  const Shape small = Raised(pieces.own.Piece(raised.character));
  if (!raised.underlined) return small;
  const Box ink = Ink(small);
  return With(small, Rule(pieces, ink.left, ink.Width(), ink.bottom + UnderlineGap * SubUnits));
}

// A piece of the face's own vertical bar, `height` tall, with its top at (x, top).
Shape Bar(const Pieces& pieces, int x, int top, int height) {
  const Shape& bar = pieces.own.Piece('|');
  const Box ink = Ink(bar);
  const Shape sized = Scaled(bar, {1, 1}, {height, ink.Height()}, {ink.CentreX(), ink.top});
  return Moved(sized, x - ink.CentreX(), top - ink.top);
}

Shape Cent(const Pieces& pieces) {
  const Shape& c = pieces.own.Piece('c');
  const Box ink = Ink(c);
  const int reach = CentStrokeReach * SubUnits;
  return With(c, Bar(pieces, ink.CentreX(), ink.top - reach, ink.Height() + 2 * reach));
}

Shape Yen(const Pieces& pieces) {
  const Shape& y = pieces.own.Piece('Y');
  const Shape& bars = pieces.own.Piece('=');
  const Box yInk = Ink(y);
  const Box barsInk = Ink(bars);
  const Ratio width{ScaleRound(yInk.Width(), YenBarWidth.multiplier, YenBarWidth.divisor),
                    barsInk.Width()};
  const Shape sized = Scaled(bars, width, YenBarHeight, {barsInk.CentreX(), barsInk.CentreY()});
  const Box sizedInk = Ink(sized);
  return With(y, Moved(sized, yInk.CentreX() - sizedInk.CentreX(),
                       YenBarsCentre * SubUnits - sizedInk.CentreY()));
}

Shape Peseta(const Pieces& pieces) {
  const Shape& t = pieces.own.Piece('t');
  const Shape small = Scaled(t, PesetaTSize, {t.left, Baseline * SubUnits});
  return Joined(pieces.own.Piece('P'), small, -PesetaGap * SubUnits);
}

// The not sign: a dash whose right end turns down; mirrored, the reversed one.
Shape NotSign(const Pieces& pieces) {
  const Shape& dash = pieces.own.Piece('-');
  const Box ink = Ink(dash);
  return With(dash, Bar(pieces, ink.right, ink.top, NotSignDrop * SubUnits));
}

Shape Guillemets(const Pieces& pieces, char chevron) {
  const Shape& one = pieces.own.Piece(chevron);
  const Box ink = Ink(one);
  const Shape small = Scaled(one, GuillemetSize, {ink.CentreX(), ink.CentreY()});
  const int step = ScaleRound(Ink(small).Width(), GuillemetStep.multiplier, GuillemetStep.divisor);
  const Shape both = With(Moved(small, -step / 2, 0), Moved(small, step - step / 2, 0));
  return WithBearings(both, Ink(one).left - one.left);
}

Shape Fraction(const Pieces& pieces, char denominator) {
  const Shape one = Raised(pieces.own.Piece('1'));
  const Shape lower = Lowered(pieces.own.Piece(denominator));
  const Shape& slash = pieces.own.Piece('/');
  const Box slashInk = Ink(slash);
  const Shape smallSlash = Scaled(slash, RaisedSize, {slashInk.CentreX(), slashInk.CentreY()});
  const int middle = Ink(one).right + FractionGap * SubUnits;
  Shape fraction = With(one, Moved(smallSlash, middle - Ink(smallSlash).CentreX(),
                                   (CapitalTop + CapitalBottom) * SubUnits / 2 -
                                       Ink(smallSlash).CentreY()));
  fraction = With(fraction, Moved(lower, middle + FractionGap * SubUnits - Ink(lower).left, 0));
  return WithBearings(fraction, Ink(pieces.own.Piece('1')).left - pieces.own.Piece('1').left);
}

Shape AlmostEqual(const Pieces& pieces) {
  const Shape& tilde = pieces.own.Piece('~');
  const Box ink = Ink(tilde);
  const Shape small = Scaled(tilde, TildeInAlmostEqual, {ink.CentreX(), ink.CentreY()});
  const int spread = AlmostEqualSpread * SubUnits;
  return With(Moved(small, 0, -spread), Moved(small, 0, spread));
}

// The period at the height of the dash: the middle dot, and larger the bullet.
Shape MiddleDot(const Pieces& pieces, Ratio size) {
  const Shape& dot = pieces.own.Piece('.');
  const Box ink = Ink(dot);
  const Shape sized = Scaled(dot, size, {ink.CentreX(), ink.CentreY()});
  return Moved(sized, 0, Ink(pieces.own.Piece('-')).top - Ink(sized).CentreY());
}

struct Composed {
  Shape shape;
  std::string what;  // for the generated file's comments
};

std::string Quoted(char c) { return "'" + std::string(1, c) + "'"; }

// The characters 128..255 that have a picture, by code; the others stay blank.
std::vector<std::optional<Composed>> CodePage437Upper(const Pieces& p) {
  std::vector<std::optional<Composed>> upper(LastCharacter - FirstUpperCharacter + 1);
  auto set = [&](int code, Shape shape, std::string what) {
    const auto index = static_cast<size_t>(code - FirstUpperCharacter);
    upper[index] = Composed{std::move(shape), std::move(what)};
  };
  for (const AccentedLetter& letter : AccentedLetters) {
    set(letter.code, Accented(p, letter), Quoted(letter.base) + " " + MarkName(letter.mark));
  }
  for (const GreekLetter& letter : GreekLetters) {
    set(letter.code, p.greek.Piece(letter.at), "Greek at " + Quoted(letter.at));
  }
  for (const Ligature& ligature : Ligatures) {
    set(ligature.code, LigatureOf(p, ligature),
        Quoted(ligature.first) + " " + Quoted(ligature.second) + " joined");
  }
  for (const RaisedCharacter& raised : RaisedCharacters) {
    set(raised.code, RaisedCharacterOf(p, raised), Quoted(raised.character) + " raised");
  }
  for (const TurnedCharacter& turned : TurnedCharacters) {
    set(turned.code, Turned(p.own.Piece(turned.character)), Quoted(turned.character) + " turned");
  }
  for (const MathSign& sign : MathSigns) {
    set(sign.code, p.maths.Piece(sign.at), "sign at " + Quoted(sign.at));
  }
  set(155, Cent(p), "cent");
  set(157, Yen(p), "yen");
  set(158, Peseta(p), "peseta");
  set(159, p.hookedF.Piece('f'), "hooked f");
  set(169, Mirrored(NotSign(p)), "reversed not");
  set(170, NotSign(p), "not");
  set(171, Fraction(p, '2'), "one half");
  set(172, Fraction(p, '4'), "one quarter");
  set(174, Guillemets(p, '<'), "left guillemet");
  set(175, Guillemets(p, '>'), "right guillemet");
  set(247, AlmostEqual(p), "almost equal");
  set(249, MiddleDot(p, BulletSize), "bullet");
  set(250, MiddleDot(p, {1, 1}), "middle dot");
  return upper;
}

// --- Design sizes ---

// The rows a face's ink may take, in design units: nothing above `top`, nothing below
// `bottom`. Glyphs that reach further are squeezed towards the line they stand on.
struct Band {
  int top;
  int bottom;
};

constexpr int NoLimit = std::numeric_limits<int>::max();

// Unless a face says otherwise, it keeps its Hershey size and is moved down so that
// nothing it draws is above the top line.
constexpr int TopMargin = 4;
constexpr int BelowTheTopLineShift = -CapitalTop + TopMargin;
constexpr Band BelowTheTopLine{0, NoLimit};

struct FaceStyle {
  const char* name;  // prefix of the generated identifiers
  Ratio scaleX{1, 1};
  Ratio scaleY{1, 1};
  int shiftBeforeScaling = BelowTheTopLineShift;  // added to Hershey y, before scaling
  int shiftAfterScaling = 0;                      // added to the scaled y
  bool trimSideBearings = false;
  Band band = BelowTheTopLine;
  bool kernCapitals = false;
  bool qFromO = false;  // the face's own Q is drawn like a 2 (see ScriptQ)
  // Code page 437's characters 128..255 composed (see CodePage437Upper), rather than
  // left blank. The pieces they borrow are chosen to match Bold.
  bool composesUpperHalf = false;
};

// Small and European are only made known, never drawn; the title is the only text in
// Triplex Script.
constexpr FaceStyle SmallStyle{.name = "Small", .scaleX = {1, 3}, .scaleY = {1, 3}};
constexpr FaceStyle TriplexScriptStyle{
    .name = "TriplexScript", .trimSideBearings = true, .kernCapitals = true, .qFromO = true};
constexpr FaceStyle EuropeanStyle{.name = "European"};

// Bold draws names and numbers at height 1/2 in the status area's bands of 30 rows,
// which share their edge rows with their neighbours and are erased whenever a
// neighbour is redrawn: all its ink keeps to rows 9..37 below the text's top there.
// Its capitals are 40 units tall and start 19 units down.
constexpr int BoldCapitalHeight = 40;
constexpr int BoldCapitalTop = 19;
constexpr Ratio BandHeight{1, 2};
constexpr int BandFirstRow = 9;
constexpr int BandLastRow = 37;

// The design rows that land on rows first..last at the band's height.
constexpr Band DesignRowsOf(int first, int last) {
  int top = 0;
  while (ScaleRound(top, BandHeight.multiplier, BandHeight.divisor) < first) ++top;
  int bottom = top;
  while (ScaleRound(bottom + 1, BandHeight.multiplier, BandHeight.divisor) <= last) ++bottom;
  return {top, bottom};
}

constexpr FaceStyle BoldStyle{.name = "Bold",
                              .scaleX = {7, 5},
                              .scaleY = {BoldCapitalHeight, CapitalBottom - CapitalTop},
                              .shiftBeforeScaling = -CapitalTop,
                              .shiftAfterScaling = BoldCapitalTop,
                              .band = DesignRowsOf(BandFirstRow, BandLastRow),
                              .composesUpperHalf = true};

// The widest side bearing kept where a face has its bearings trimmed.
constexpr int TrimmedBearing = 1;

struct DesignPoint {
  int x;
  int y;
};

struct DesignGlyph {
  int advance;
  std::vector<std::vector<DesignPoint>> strokes;
  std::string note;  // for the generated file's comments
};

using DesignFace = std::vector<DesignGlyph>;  // characters FirstCharacter..LastCharacter

int DesignY(int subY, const FaceStyle& style) {
  return ScaleRound(subY + style.shiftBeforeScaling * SubUnits, style.scaleY.multiplier,
                    style.scaleY.divisor * SubUnits) +
         style.shiftAfterScaling;
}

DesignGlyph ToDesign(const Shape& shape, const FaceStyle& style) {
  int left = shape.left;
  int right = shape.right;
  if (style.trimSideBearings && HasInk(shape)) {
    const Box ink = Ink(shape);
    left = std::max(left, ink.left - TrimmedBearing * SubUnits);
    right = std::min(right, ink.right + TrimmedBearing * SubUnits);
  }
  const auto scaleX = [&](int v) {
    return ScaleRound(v, style.scaleX.multiplier, style.scaleX.divisor * SubUnits);
  };

  DesignGlyph design;
  design.advance = scaleX(right - left);
  for (const Polyline& stroke : shape.strokes) {
    auto& points = design.strokes.emplace_back();
    for (const Point point : stroke) points.push_back({scaleX(point.x - left), DesignY(point.y, style)});
  }
  return design;
}

// Squeezes a glyph that reaches out of the face's band towards the line it stands
// on: the part above the line so that its top lands on the band's top, the part
// below so that its bottom lands on the band's bottom. Letters that fit stay as
// they are.
void FitToBand(DesignGlyph& glyph, const FaceStyle& style) {
  if (glyph.strokes.empty()) return;
  const int line = DesignY(Baseline * SubUnits, style);
  int top = std::numeric_limits<int>::max();
  int bottom = std::numeric_limits<int>::min();
  for (const auto& stroke : glyph.strokes) {
    for (const DesignPoint& point : stroke) {
      top = std::min(top, point.y);
      bottom = std::max(bottom, point.y);
    }
  }
  const Band& band = style.band;
  const bool high = top < band.top;
  const bool low = bottom > band.bottom;
  if (!high && !low) return;
  for (auto& stroke : glyph.strokes) {
    for (DesignPoint& point : stroke) {
      if (high && point.y < line) {
        point.y = line - ScaleRound(line - point.y, line - band.top, line - top);
      } else if (low && point.y > line) {
        point.y = line + ScaleRound(point.y - line, band.bottom - line, bottom - line);
      }
    }
  }
  glyph.note = "squeezed from y " + std::to_string(top) + ".." + std::to_string(bottom) + " to " +
               std::to_string(std::max(top, band.top)) + ".." +
               std::to_string(std::min(bottom, band.bottom));
}

// --- Kerning: even gaps between Triplex Script capitals ---

// Capitals of a script lean and swing out past their bounds, so bounds alone space
// some pairs far apart and let others touch. Each pair of capitals is moved so that
// the narrowest horizontal gap between its ink, row by row, is the same. Only
// capitals are kerned: the lower case joins up, and must stay where it joins.
constexpr int KerningTarget = 2;        // design units between capitals at their closest
constexpr int KerningRowsPerUnit = 16;  // rows sampled, per design unit

struct KerningPair {
  int left;
  int right;
  int adjustment;
};

struct InkSpan {
  double left;
  double right;
};

// Where a glyph's ink is in row y (design units; y need not be whole).
std::optional<InkSpan> InkInRow(const DesignGlyph& glyph, double y) {
  std::optional<InkSpan> span;
  auto take = [&](double x) {
    if (!span) span = InkSpan{x, x};
    span->left = std::min(span->left, x);
    span->right = std::max(span->right, x);
  };
  for (const auto& stroke : glyph.strokes) {
    if (stroke.size() == 1 && stroke[0].y == y) take(stroke[0].x);
    for (size_t i = 1; i < stroke.size(); ++i) {
      const DesignPoint a = stroke[i - 1];
      const DesignPoint b = stroke[i];
      if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
      if (a.y == b.y) {
        take(a.x);
        take(b.x);
      } else {
        take(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
      }
    }
  }
  return span;
}

std::optional<double> NarrowestGap(const DesignGlyph& left, const DesignGlyph& right) {
  std::optional<double> narrowest;
  int top = std::numeric_limits<int>::max();
  int bottom = std::numeric_limits<int>::min();
  for (const DesignGlyph* glyph : {&left, &right}) {
    for (const auto& stroke : glyph->strokes) {
      for (const DesignPoint& point : stroke) {
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
      }
    }
  }
  for (int step = top * KerningRowsPerUnit; step <= bottom * KerningRowsPerUnit; ++step) {
    const double y = double(step) / KerningRowsPerUnit;
    const auto l = InkInRow(left, y);
    const auto r = InkInRow(right, y);
    if (!l || !r) continue;
    const double gap = left.advance + r->left - l->right;
    narrowest = narrowest ? std::min(*narrowest, gap) : gap;
  }
  return narrowest;
}

std::vector<KerningPair> KernCapitals(const DesignFace& face) {
  std::vector<KerningPair> pairs;
  for (int left = 'A'; left <= 'Z'; ++left) {
    for (int right = 'A'; right <= 'Z'; ++right) {
      const auto gap = NarrowestGap(face[left - FirstCharacter], face[right - FirstCharacter]);
      if (!gap) continue;
      const int adjustment = static_cast<int>(std::lround(KerningTarget - *gap));
      if (adjustment != 0) pairs.push_back({left, right, adjustment});
    }
  }
  return pairs;
}

// --- The Triplex Script Q ---

// The script's own Q is drawn like a 2. Its capital O with the flourish that ends
// that Q laid across the O's foot, as a tail, reads as a Q.
constexpr Point ScriptQTailStart{-7, 9};  // where the flourish leaves the 2's diagonal
constexpr Point ScriptQTailShift{5, 3};

Shape ScriptQ(const Source& script) {
  const Shape& drawnLikeTwo = script.Piece('Q');
  Polyline tail;
  for (const Polyline& stroke : drawnLikeTwo.strokes) {
    const auto start = std::find_if(stroke.begin(), stroke.end(), [](Point p) {
      return p.x == ScriptQTailStart.x * SubUnits && p.y == ScriptQTailStart.y * SubUnits;
    });
    if (start != stroke.end() && start + 1 != stroke.end()) tail.assign(start, stroke.end());
  }
  if (tail.empty()) throw InputError(script.file + ": the Q's flourish is not where it should be");
  Shape flourish{0, 0, {tail}};
  return With(script.Piece('O'), Moved(flourish, ScriptQTailShift.x * SubUnits, ScriptQTailShift.y * SubUnits));
}

// --- What the game's screens need of the faces ---

std::string CharacterName(int character) {
  if (character > LastFileCharacter) return std::to_string(character);
  return "'" + std::string(1, static_cast<char>(character)) + "'";
}

void CheckBand(const DesignFace& face, const FaceStyle& style) {
  for (int character = FirstCharacter; character <= LastCharacter; ++character) {
    for (const auto& stroke : face[character - FirstCharacter].strokes) {
      for (const DesignPoint& point : stroke) {
        if (point.y < style.band.top || point.y > style.band.bottom) {
          throw UnfitFace(std::string(style.name) + " " + CharacterName(character) +
                          " reaches design row " + std::to_string(point.y) + ", outside its band");
        }
      }
    }
  }
}

constexpr int NarrowestScriptCapital = 16;
constexpr int WidestScriptCapital = 30;

void CheckScriptCapitals(const DesignFace& face) {
  for (int character = 'A'; character <= 'Z'; ++character) {
    const int advance = face[character - FirstCharacter].advance;
    if (advance < NarrowestScriptCapital || advance > WidestScriptCapital) {
      throw UnfitFace("Triplex Script " + CharacterName(character) + " is " +
                      std::to_string(advance) + " units wide, not 16..30");
    }
  }
}

// Names are laid out for the widest letter; no composed character may be wider.
void CheckWidths(const DesignFace& face, const FaceStyle& style) {
  int widest = 0;
  for (const auto& [first, last] : {std::pair{'A', 'Z'}, std::pair{'a', 'z'}}) {
    for (int c = first; c <= last; ++c) widest = std::max(widest, face[c - FirstCharacter].advance);
  }
  for (int character = LastFileCharacter + 1; character <= LastCharacter; ++character) {
    const int advance = face[character - FirstCharacter].advance;
    if (advance > widest) {
      throw UnfitFace(std::string(style.name) + " " + CharacterName(character) + " is " +
                      std::to_string(advance) + " units wide, wider than any letter (" +
                      std::to_string(widest) + ")");
    }
  }
}

// --- The output ---

constexpr int PointsPerLine = 8;
constexpr int KerningPairsPerLine = 6;

void CheckFits(int64_t value, int64_t low, int64_t high, const char* what) {
  if (value < low || value > high) throw UnfitFace(std::string(what) + " does not fit its field");
}

void CheckInt16(int value, const char* what) {
  CheckFits(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), what);
}

void CheckUint16(size_t value, const char* what) {
  CheckFits(static_cast<int64_t>(value), 0, std::numeric_limits<uint16_t>::max(), what);
}

std::string CharacterComment(int character, const DesignGlyph& glyph) {
  std::string comment = character == ' ' ? "space" : CharacterName(character);
  if (!glyph.note.empty()) comment += ": " + glyph.note;
  return comment;
}

void WritePoints(std::ostream& out, const FaceStyle& style, const DesignFace& face) {
  out << "constexpr Point " << style.name << "Points[] = {\n";
  int onLine = 0;
  for (const DesignGlyph& glyph : face) {
    for (const auto& stroke : glyph.strokes) {
      for (const DesignPoint& point : stroke) {
        CheckInt16(point.x, "a point's x");
        CheckInt16(point.y, "a point's y");
        out << (onLine == 0 ? "    " : " ") << "{" << point.x << ", " << point.y << "},";
        if (++onLine == PointsPerLine) {
          out << "\n";
          onLine = 0;
        }
      }
    }
  }
  if (onLine != 0) out << "\n";
  out << "};\n\n";
}

void WriteStrokes(std::ostream& out, const FaceStyle& style, const DesignFace& face) {
  out << "constexpr Stroke " << style.name << "Strokes[] = {\n";
  size_t firstPoint = 0;
  for (const DesignGlyph& glyph : face) {
    for (const auto& stroke : glyph.strokes) {
      CheckUint16(firstPoint, "a stroke's first point");
      CheckUint16(stroke.size(), "a stroke's point count");
      out << "    {" << firstPoint << ", " << stroke.size() << "},\n";
      firstPoint += stroke.size();
    }
  }
  out << "};\n\n";
}

void WriteGlyphs(std::ostream& out, const FaceStyle& style, const DesignFace& face) {
  out << "constexpr Glyph " << style.name << "Glyphs[] = {\n";
  size_t firstStroke = 0;
  for (size_t i = 0; i < face.size(); ++i) {
    const DesignGlyph& glyph = face[i];
    CheckUint16(firstStroke, "a glyph's first stroke");
    CheckUint16(glyph.strokes.size(), "a glyph's stroke count");
    CheckInt16(glyph.advance, "a glyph's advance");
    out << "    {" << firstStroke << ", " << glyph.strokes.size() << ", " << glyph.advance
        << "},  // " << CharacterComment(FirstCharacter + static_cast<int>(i), glyph) << "\n";
    firstStroke += glyph.strokes.size();
  }
  out << "};\n\n";
}

void WriteKerning(std::ostream& out, const FaceStyle& style, const std::vector<KerningPair>& pairs) {
  if (pairs.empty()) return;
  out << "constexpr KerningPair " << style.name << "Kerning[] = {\n";
  int onLine = 0;
  for (const KerningPair& pair : pairs) {
    CheckInt16(pair.adjustment, "a kerning adjustment");
    out << (onLine == 0 ? "    " : " ") << "{" << CharacterName(pair.left) << ", "
        << CharacterName(pair.right) << ", " << pair.adjustment << "},";
    if (++onLine == KerningPairsPerLine) {
      out << "\n";
      onLine = 0;
    }
  }
  if (onLine != 0) out << "\n";
  out << "};\n\n";
}

bool HasStrokes(const DesignFace& face) {
  return std::any_of(face.begin(), face.end(),
                     [](const DesignGlyph& glyph) { return !glyph.strokes.empty(); });
}

struct Face {
  const FaceStyle* style;
  std::string input;
  DesignFace design;
  std::vector<KerningPair> kerning;  // ordered by left, then right
};

void WriteFace(std::ostream& out, const Face& face) {
  if (!HasStrokes(face.design)) throw UnfitFace(std::string(face.style->name) + " has no strokes at all");
  WritePoints(out, *face.style, face.design);
  WriteStrokes(out, *face.style, face.design);
  WriteGlyphs(out, *face.style, face.design);
  WriteKerning(out, *face.style, face.kerning);
}

std::string Generate(const std::vector<Face>& faces) {
  std::ostringstream out;
  out << "// Written by tools/fontgen from the Hershey font files; not for editing.\n\n"
      << "#include \"platform/fonts.h\"\n\n"
      << "namespace platform::fonts {\n"
      << "namespace {\n\n";
  for (const Face& face : faces) {
    out << "// " << face.style->name << ", from " << face.input << "\n\n";
    WriteFace(out, face);
  }
  out << "}  // namespace\n\n";
  for (const Face& face : faces) {
    const std::string name = face.style->name;
    out << "constinit const FontData " << name << "Font = {" << name << "Glyphs, " << name
        << "Strokes, " << name << "Points, " << (face.kerning.empty() ? "{}" : name + "Kerning")
        << "};\n";
  }
  out << "\n}  // namespace platform::fonts\n";
  return out.str();
}

void WriteOutput(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::remove(path.c_str());
    throw std::runtime_error(path + ": cannot be written");
  }
}

// --- Putting a face together ---

// Characters 32..255: the face's own, 127 blank, then code page 437's upper half,
// composed from `pieces` or, without them, blank.
DesignFace DesignOf(const Source& own, const FaceStyle& style, const Pieces* pieces) {
  std::vector<Shape> shapes = own.glyphs;
  std::vector<std::string> what(shapes.size());
  if (style.qFromO) {
    shapes['Q' - FirstCharacter] = ScriptQ(own);
    what['Q' - FirstCharacter] = "the O with a tail";
  }
  const Shape blank{0, own.glyphs[0].right - own.glyphs[0].left, {}};  // as wide as the space
  shapes.push_back(blank);  // 127
  what.push_back("blank");
  std::vector<std::optional<Composed>> upper(LastCharacter - FirstUpperCharacter + 1);
  if (pieces) upper = CodePage437Upper(*pieces);
  for (auto& composed : upper) {
    shapes.push_back(composed ? composed->shape : blank);
    what.push_back(composed ? composed->what : "blank");
  }

  DesignFace face;
  for (size_t i = 0; i < shapes.size(); ++i) {
    DesignGlyph glyph = ToDesign(shapes[i], style);
    FitToBand(glyph, style);
    if (!what[i].empty()) glyph.note = what[i] + (glyph.note.empty() ? "" : ", " + glyph.note);
    face.push_back(std::move(glyph));
  }
  return face;
}

// The inputs, in the order of the command line.
enum FaceIndex { SmallFace, TriplexScriptFace, EuropeanFace, BoldFace, FaceCount };
enum PieceIndex { GreekInput, MarksInput, BoldItalicInput, MathsInput, PieceCount };
constexpr const FaceStyle* Styles[FaceCount] = {&SmallStyle, &TriplexScriptStyle, &EuropeanStyle,
                                                &BoldStyle};
constexpr int FirstInputArgument = 2;
constexpr int ArgumentCount = FirstInputArgument + FaceCount + PieceCount;

}  // namespace

int main(int argc, char** argv) {
  if (argc != ArgumentCount) {
    std::cerr << "usage: fontgen OUTPUT.cpp SMALL.jhf TRIPLEX_SCRIPT.jhf EUROPEAN.jhf BOLD.jhf\n"
                 "               GREEK.jhf MARKS.jhf BOLD_ITALIC.jhf MATHS.jhf\n";
    return 1;
  }
  try {
    std::vector<Source> sources;
    for (int i = FirstInputArgument; i < ArgumentCount; ++i) sources.push_back(ReadSource(argv[i]));
    const auto piece = [&](PieceIndex index) -> const Source& { return sources[size_t{FaceCount} + index]; };

    std::vector<Face> faces;
    for (int i = 0; i < FaceCount; ++i) {
      const FaceStyle& style = *Styles[i];
      const Source& own = sources[i];
      const Pieces pieces{own, piece(GreekInput), piece(MarksInput), piece(BoldItalicInput),
                          piece(MathsInput)};
      const Pieces* upperHalf = style.composesUpperHalf ? &pieces : nullptr;
      Face face{&style, own.file, DesignOf(own, style, upperHalf), {}};
      CheckBand(face.design, style);
      CheckWidths(face.design, style);
      if (style.kernCapitals) face.kerning = KernCapitals(face.design);
      faces.push_back(std::move(face));
    }
    CheckScriptCapitals(faces[TriplexScriptFace].design);
    WriteOutput(argv[1], Generate(faces));
  } catch (const std::exception& error) {
    std::cerr << "fontgen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
