// Text in the built-in stroked fonts: every glyph is a few strokes, drawn as lines in
// the current colour and scaled by the text scale.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/fonts.h"
#include "platform/internal.h"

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

// Code page 437's accented Latin letters are drawn as their base letters; the
// ligatures ae and AE among them as a and A.
constexpr int AccentedRunOneStart = 128;
constexpr std::string_view AccentedRunOneBases = "CueaaaaceeeiiiAAEaAooouuyOU";  // 128..154
constexpr int AccentedRunTwoStart = 160;
constexpr std::string_view AccentedRunTwoBases = "aiounN";  // 160..165

// The character whose glyph each byte draws. Bytes without a glyph take the space:
// they draw nothing and advance as far as a space does.
constexpr std::array<uint8_t, 256> DrawnAs = [] {
  std::array<uint8_t, 256> drawnAs{};
  drawnAs.fill(' ');
  for (int c = fonts::FirstCharacter; c <= fonts::LastCharacter; ++c) {
    drawnAs[c] = static_cast<uint8_t>(c);
  }
  for (size_t i = 0; i < AccentedRunOneBases.size(); ++i) {
    drawnAs[AccentedRunOneStart + i] = static_cast<uint8_t>(AccentedRunOneBases[i]);
  }
  for (size_t i = 0; i < AccentedRunTwoBases.size(); ++i) {
    drawnAs[AccentedRunTwoStart + i] = static_cast<uint8_t>(AccentedRunTwoBases[i]);
  }
  return drawnAs;
}();

const Glyph& GlyphOf(const FontData& font, char byte) {
  return font.GlyphOf(DrawnAs[static_cast<uint8_t>(byte)]);
}

// v * m / d rounded half up; floors, so negative v round the same way.
int ScaleRound(int v, int m, int d) {
  const int64_t numerator = 2 * int64_t{v} * m + d;
  const int64_t denominator = 2 * int64_t{d};
  int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return static_cast<int>(quotient);
}

int ScaleX(int designX) { return ScaleRound(designX, Drawing.multiplierX, Drawing.divisorX); }
int ScaleY(int designY) { return ScaleRound(designY, Drawing.multiplierY, Drawing.divisorY); }

int DesignWidth(const FontData& font, std::string_view text) {
  int width = 0;
  for (const char byte : text) width += GlyphOf(font, byte).advance;
  return width;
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
  int pen = 0;
  for (const char byte : text) {
    const Glyph& glyph = GlyphOf(font, byte);
    for (const fonts::Stroke& stroke : font.StrokesOf(glyph)) {
      DrawStroke(font.PointsOf(stroke), x, y, pen);
    }
    pen += glyph.advance;
  }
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
