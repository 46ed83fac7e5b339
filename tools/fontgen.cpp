// Writes the built-in stroked fonts as C++ data, from four Hershey .jhf files.
//
//   fontgen OUTPUT.cpp SMALL.jhf TRIPLEX_SCRIPT.jhf EUROPEAN.jhf BOLD.jhf
//
// Each face is scaled to its design size and rounded to integers here, so that the
// program only ever works with integer geometry. Fails (exit code 1 and a message)
// when an input is missing or malformed or the result would not fit the screens.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// --- The input: one glyph per line, characters 32..127 in order ---

constexpr int FirstCharacter = 32;
constexpr int LastCharacter = 126;  // 127 is in the files but not used
constexpr int GlyphsInFile = 96;
constexpr size_t GlyphNumberColumns = 5;
constexpr size_t PairCountColumns = 3;
constexpr size_t CoordinatesStart = GlyphNumberColumns + PairCountColumns;
constexpr char CoordinateOrigin = 'R';
constexpr char PenUpFirst = ' ';
constexpr char PenUpSecond = 'R';

// Capitals span these rows in the faces we use.
constexpr int CapitalTop = -12;
constexpr int CapitalBottom = 9;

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

std::vector<HersheyGlyph> ReadFace(const std::string& file) {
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
  glyphs.resize(LastCharacter - FirstCharacter + 1);
  return glyphs;
}

// --- Design sizes ---

// v * m / d rounded half up, also for negative v; the same rounding as the renderer's.
int ScaleRound(int v, int m, int d) {
  const int64_t numerator = 2 * int64_t{v} * m + d;
  const int64_t denominator = 2 * int64_t{d};
  int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return static_cast<int>(quotient);
}

struct Ratio {
  int multiplier;
  int divisor;
};

struct FaceStyle {
  const char* name;  // prefix of the generated identifiers
  Ratio scaleX;
  Ratio scaleY;
  int shiftBeforeScaling;  // added to Hershey y, before scaling
  int shiftAfterScaling;   // added to the scaled y
  bool trimSideBearings;
};

// Small, Script and European are moved down so that nothing they draw is above the
// top line; Script and European keep their Hershey size. Bold's capitals are 40 units
// tall and start 19 units down.
constexpr int ScriptTopMargin = 4;
constexpr int ScriptShift = -CapitalTop + ScriptTopMargin;
constexpr FaceStyle SmallStyle{.name = "Small",
                               .scaleX = {1, 3},
                               .scaleY = {1, 3},
                               .shiftBeforeScaling = ScriptShift,
                               .shiftAfterScaling = 0,
                               .trimSideBearings = false};
constexpr FaceStyle TriplexScriptStyle{.name = "TriplexScript",
                                       .scaleX = {1, 1},
                                       .scaleY = {1, 1},
                                       .shiftBeforeScaling = ScriptShift,
                                       .shiftAfterScaling = 0,
                                       .trimSideBearings = true};
constexpr FaceStyle EuropeanStyle{.name = "European",
                                  .scaleX = {1, 1},
                                  .scaleY = {1, 1},
                                  .shiftBeforeScaling = ScriptShift,
                                  .shiftAfterScaling = 0,
                                  .trimSideBearings = false};
constexpr int BoldCapitalHeight = 40;
constexpr int BoldCapitalTop = 19;
constexpr FaceStyle BoldStyle{.name = "Bold",
                              .scaleX = {7, 5},
                              .scaleY = {BoldCapitalHeight, CapitalBottom - CapitalTop},
                              .shiftBeforeScaling = -CapitalTop,
                              .shiftAfterScaling = BoldCapitalTop,
                              .trimSideBearings = false};

// The widest side bearing kept where a face has its bearings trimmed.
constexpr int TrimmedBearing = 1;

struct DesignPoint {
  int x;
  int y;
};

struct DesignGlyph {
  int advance;
  std::vector<std::vector<DesignPoint>> strokes;
};

using DesignFace = std::vector<DesignGlyph>;

DesignGlyph ToDesign(const HersheyGlyph& glyph, const FaceStyle& style) {
  int left = glyph.left;
  int right = glyph.right;
  if (style.trimSideBearings && !glyph.strokes.empty()) {
    int inkLeft = std::numeric_limits<int>::max();
    int inkRight = std::numeric_limits<int>::min();
    for (const auto& stroke : glyph.strokes) {
      for (const HersheyPoint& point : stroke) {
        inkLeft = std::min(inkLeft, point.x);
        inkRight = std::max(inkRight, point.x);
      }
    }
    left = std::max(left, inkLeft - TrimmedBearing);
    right = std::min(right, inkRight + TrimmedBearing);
  }

  DesignGlyph design;
  design.advance = ScaleRound(right - left, style.scaleX.multiplier, style.scaleX.divisor);
  for (const auto& stroke : glyph.strokes) {
    auto& points = design.strokes.emplace_back();
    for (const HersheyPoint& point : stroke) {
      points.push_back({ScaleRound(point.x - left, style.scaleX.multiplier, style.scaleX.divisor),
                        ScaleRound(point.y + style.shiftBeforeScaling, style.scaleY.multiplier,
                                   style.scaleY.divisor) +
                            style.shiftAfterScaling});
    }
  }
  return design;
}

DesignFace ToDesign(const std::vector<HersheyGlyph>& glyphs, const FaceStyle& style) {
  DesignFace face;
  for (const HersheyGlyph& glyph : glyphs) face.push_back(ToDesign(glyph, style));
  return face;
}

// --- What the game's screens need of the faces ---

class UnfitFace : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string CharacterName(int character) {
  return "'" + std::string(1, static_cast<char>(character)) + "'";
}

// Bold at height 1/2 keeps names and numbers inside their bands: rows 9..37 below
// the top line, for letters, digits and the punctuation of times and scores.
constexpr Ratio BandHeight{1, 2};
constexpr int BandFirstRow = 9;
constexpr int BandLastRow = 37;
constexpr std::string_view BandPunctuation = ".:-";

bool InBand(int character) {
  const auto c = static_cast<char>(character);
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         BandPunctuation.find(c) != std::string_view::npos;
}

void CheckBoldBand(const DesignFace& face) {
  for (int character = FirstCharacter; character <= LastCharacter; ++character) {
    if (!InBand(character)) continue;
    for (const auto& stroke : face[character - FirstCharacter].strokes) {
      for (const DesignPoint& point : stroke) {
        const int row = ScaleRound(point.y, BandHeight.multiplier, BandHeight.divisor);
        if (row < BandFirstRow || row > BandLastRow) {
          throw UnfitFace("Bold " + CharacterName(character) + " reaches row " +
                          std::to_string(row) + ", outside rows 9..37 of its band");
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

// --- The output ---

constexpr int PointsPerLine = 8;

void CheckFits(int64_t value, int64_t low, int64_t high, const char* what) {
  if (value < low || value > high) throw UnfitFace(std::string(what) + " does not fit its field");
}

void CheckInt16(int value, const char* what) {
  CheckFits(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), what);
}

void CheckUint16(size_t value, const char* what) {
  CheckFits(static_cast<int64_t>(value), 0, std::numeric_limits<uint16_t>::max(), what);
}

std::string CharacterComment(int character) {
  if (character == ' ') return "space";
  return CharacterName(character);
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
        << "},  // " << CharacterComment(FirstCharacter + static_cast<int>(i)) << "\n";
    firstStroke += glyph.strokes.size();
  }
  out << "};\n\n";
}

bool HasStrokes(const DesignFace& face) {
  return std::any_of(face.begin(), face.end(),
                     [](const DesignGlyph& glyph) { return !glyph.strokes.empty(); });
}

void WriteFace(std::ostream& out, const FaceStyle& style, const DesignFace& face) {
  if (!HasStrokes(face)) throw UnfitFace(std::string(style.name) + " has no strokes at all");
  WritePoints(out, style, face);
  WriteStrokes(out, style, face);
  WriteGlyphs(out, style, face);
}

struct Face {
  const FaceStyle* style;
  std::string input;
  DesignFace design;
};

std::string Generate(const std::vector<Face>& faces) {
  std::ostringstream out;
  out << "// Written by tools/fontgen from the Hershey font files; not for editing.\n\n"
      << "#include \"platform/fonts.h\"\n\n"
      << "namespace platform::fonts {\n"
      << "namespace {\n\n";
  for (const Face& face : faces) {
    out << "// " << face.style->name << ", from " << face.input << "\n\n";
    WriteFace(out, *face.style, face.design);
  }
  out << "}  // namespace\n\n";
  for (const Face& face : faces) {
    const char* name = face.style->name;
    out << "constinit const FontData " << name << "Font = {" << name << "Glyphs, " << name
        << "Strokes, " << name << "Points};\n";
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

// The inputs, in the order of the command line.
enum FaceIndex { SmallFace, TriplexScriptFace, EuropeanFace, BoldFace, FaceCount };
constexpr const FaceStyle* Styles[FaceCount] = {&SmallStyle, &TriplexScriptStyle, &EuropeanStyle,
                                                &BoldStyle};
constexpr int FirstInputArgument = 2;
constexpr int ArgumentCount = FirstInputArgument + FaceCount;

}  // namespace

int main(int argc, char** argv) {
  if (argc != ArgumentCount) {
    std::cerr << "usage: fontgen OUTPUT.cpp SMALL.jhf TRIPLEX_SCRIPT.jhf EUROPEAN.jhf BOLD.jhf\n";
    return 1;
  }
  try {
    std::vector<Face> faces;
    for (int i = 0; i < FaceCount; ++i) {
      const std::string input = argv[FirstInputArgument + i];
      faces.push_back({Styles[i], input, ToDesign(ReadFace(input), *Styles[i])});
    }
    CheckScriptCapitals(faces[TriplexScriptFace].design);
    CheckBoldBand(faces[BoldFace].design);
    WriteOutput(argv[1], Generate(faces));
  } catch (const std::exception& error) {
    std::cerr << "fontgen: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
