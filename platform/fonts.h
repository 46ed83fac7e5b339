#pragma once
// The built-in stroked fonts. tools/fontgen writes their data at build time from the
// Hershey font files; nothing is read while the program runs.
//
// All geometry is in design units, integers. A glyph's x is measured from its left
// bound, y downwards from the top line of the text; the pen moves by the advance.

#include <cstdint>
#include <span>

#include "platform/graphics.h"

namespace platform::fonts {

struct Point {
  int16_t x;
  int16_t y;
};

// Consecutive points joined by lines; the pen is lifted between strokes.
struct Stroke {
  uint16_t firstPoint;
  uint16_t pointCount;
};

struct Glyph {
  uint16_t firstStroke;
  uint16_t strokeCount;
  int16_t advance;
};

// Characters FirstCharacter..LastCharacter, one glyph each, in order.
constexpr int FirstCharacter = 32;
constexpr int LastCharacter = 126;
constexpr int GlyphCount = LastCharacter - FirstCharacter + 1;

struct FontData {
  std::span<const Glyph> glyphs;  // GlyphCount of them
  std::span<const Stroke> strokes;
  std::span<const Point> points;

  const Glyph& GlyphOf(int character) const { return glyphs[character - FirstCharacter]; }
  std::span<const Stroke> StrokesOf(const Glyph& glyph) const {
    return strokes.subspan(glyph.firstStroke, glyph.strokeCount);
  }
  std::span<const Point> PointsOf(const Stroke& stroke) const {
    return points.subspan(stroke.firstPoint, stroke.pointCount);
  }
};

extern const FontData SmallFont;
extern const FontData TriplexScriptFont;
extern const FontData EuropeanFont;
extern const FontData BoldFont;

// The data of a font, or nullptr for a number that is no built-in font.
inline const FontData* DataOf(Font font) {
  switch (font) {
    case Font::Small:
      return &SmallFont;
    case Font::TriplexScript:
      return &TriplexScriptFont;
    case Font::European:
      return &EuropeanFont;
    case Font::Bold:
      return &BoldFont;
  }
  return nullptr;
}

}  // namespace platform::fonts
