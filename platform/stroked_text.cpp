// SPDX-License-Identifier: MIT
// Text in the built-in stroked fonts: every glyph is a few strokes, drawn as lines in
// the current colour and scaled by the text scale.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/fonts.h"
#include "platform/internal.h"
#include "platform/scale_round.h"

namespace platform {
namespace {

using fonts::FontData;
using fonts::Glyph;
using fonts::Point;

constexpr int LargestFontNumber = static_cast<int>(Font::Bold);
std::array<bool, LargestFontNumber + 1> FontKnown{};

bool IsKnown(Font font) {
  const int number = static_cast<int>(font);
  return number >= 0 && number <= LargestFontNumber && FontKnown[number];
}

// The data of the current font, or nullptr when it was not made known.
const FontData* CurrentFont() {
  return IsKnown(Drawing.font) ? fonts::DataOf(Drawing.font) : nullptr;
}

// The character whose glyph a byte draws: the fonts have a glyph for every byte from
// the space up; control codes draw as the space (nothing, and as wide).
int CharacterOf(char byte) {
  const int code = static_cast<uint8_t>(byte);
  return code < fonts::FirstCharacter ? ' ' : code;
}

// Calls visit(glyph, pen) for each glyph of a text, the pen in design units from the
// text's start, and returns the pen's position after the last one.
template <typename Visit>
int WalkGlyphs(const FontData& font, std::string_view text, Visit visit) {
  int pen = 0;
  int previous = -1;
  for (const char byte : text) {
    const int character = CharacterOf(byte);
    if (previous >= 0) pen += font.KerningOf(previous, character);
    const Glyph& glyph = font.GlyphOf(character);
    visit(glyph, pen);
    pen += glyph.advance;
    previous = character;
  }
  return pen;
}

int ScaleX(int designX) { return ScaleRound(designX, Drawing.multiplierX, Drawing.divisorX); }
int ScaleY(int designY) { return ScaleRound(designY, Drawing.multiplierY, Drawing.divisorY); }

int DesignWidth(const FontData& font, std::string_view text) {
  return WalkGlyphs(font, text, [](const Glyph&, int) {});
}

struct Pixel {
  int x;
  int y;
};

// The pen stays in design units, so rounding never adds up along a text.
Pixel Place(int x, int y, int pen, Point point) {
  return {x + ScaleX(pen + point.x), y + ScaleY(point.y)};
}

void DrawStroke(std::span<const Point> points, int x, int y, int pen) {
  Pixel from = Place(x, y, pen, points.front());
  if (points.size() == 1) DrawLine(from.x, from.y, from.x, from.y);
  for (const Point point : points.subspan(1)) {
    const Pixel to = Place(x, y, pen, point);
    DrawLine(from.x, from.y, to.x, to.y);
    from = to;
  }
}

void DrawGlyphs(const FontData& font, int x, int y, std::string_view text) {
  WalkGlyphs(font, text, [&](const Glyph& glyph, int pen) {
    for (const fonts::Stroke& stroke : font.StrokesOf(glyph)) {
      DrawStroke(font.PointsOf(stroke), x, y, pen);
    }
  });
}

// Sizes beyond these would only draw far off the screen.
constexpr int LargestMultiplier = 1000;
constexpr int SmallestDivisor = 1;

int SaneMultiplier(int multiplier) { return std::clamp(multiplier, 0, LargestMultiplier); }
int SaneDivisor(int divisor) { return std::max(divisor, SmallestDivisor); }

}  // namespace
}  // namespace platform

using platform::Drawing;

void MakeFontKnown(Font font) {
  if (platform::fonts::DataOf(font) == nullptr) return;
  platform::FontKnown[static_cast<int>(font)] = true;
}

void SelectTextStyle(Font font, int size) {
  Drawing.font = font;
  const int scale = std::clamp(size, 1, platform::LargestMultiplier);
  SetTextScale(scale, 1, scale, 1);
}

void SetTextScale(int multiplierX, int divisorX, int multiplierY, int divisorY) {
  Drawing.multiplierX = platform::SaneMultiplier(multiplierX);
  Drawing.divisorX = platform::SaneDivisor(divisorX);
  Drawing.multiplierY = platform::SaneMultiplier(multiplierY);
  Drawing.divisorY = platform::SaneDivisor(divisorY);
}

void DrawText(std::string_view text) {
  platform::RequireScreen();
  const platform::fonts::FontData* font = platform::CurrentFont();
  if (font == nullptr) return;
  platform::DrawGlyphs(*font, Drawing.x, Drawing.y, text);
  Drawing.x += platform::ScaleX(platform::DesignWidth(*font, text));
}

void DrawTextAt(int x, int y, std::string_view text) {
  platform::RequireScreen();
  const platform::fonts::FontData* font = platform::CurrentFont();
  if (font == nullptr) return;
  platform::DrawGlyphs(*font, x, y, text);
}

int TextWidth(std::string_view text) {
  const platform::fonts::FontData* font = platform::CurrentFont();
  if (font == nullptr) return 0;
  return platform::ScaleX(platform::DesignWidth(*font, text));
}
