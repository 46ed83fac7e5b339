// SPDX-License-Identifier: MIT
#pragma once
// The built-in stroked fonts. tools/fontgen writes their data at build time from the
// Hershey font files; nothing is read while the program runs.
//
// All geometry is in design units, integers. A glyph's x is measured from its left
// bound, y downwards from the top line of the text; the pen moves by the advance.

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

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

// Characters FirstCharacter..LastCharacter, one glyph each, in order: the printable
// ASCII characters, then code page 437's upper half. A character without a picture
// has a glyph without strokes that advances as far as the space.
constexpr int FirstCharacter = 32;
constexpr int LastCharacter = 255;
constexpr int GlyphCount = LastCharacter - FirstCharacter + 1;

// How much further the pen moves, in design units, between `left` and a `right`
// that follows it in the same text; pairs not listed move by the advance alone.
struct KerningPair {
  uint8_t left;
  uint8_t right;
  int16_t adjustment;
};

struct FontData {
  std::span<const Glyph> glyphs;  // GlyphCount of them
  std::span<const Stroke> strokes;
  std::span<const Point> points;
  std::span<const KerningPair> kerning;  // ordered by left, then right

  const Glyph& GlyphOf(int character) const { return glyphs[character - FirstCharacter]; }
  int KerningOf(int left, int right) const {
    const auto pair = std::lower_bound(kerning.begin(), kerning.end(), std::pair{left, right},
                                       [](const KerningPair& k, std::pair<int, int> key) {
                                         return std::pair<int, int>{k.left, k.right} < key;
                                       });
    return pair != kerning.end() && pair->left == left && pair->right == right ? pair->adjustment : 0;
  }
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
