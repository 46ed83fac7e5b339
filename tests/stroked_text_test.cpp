// SPDX-License-Identifier: MIT
// Text in the built-in stroked fonts: design sizes, placement, the bands the game's
// screens leave for text, kerning, and the characters of code page 437.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/surface.h"

namespace {

constexpr Font AllFonts[] = {Font::Small, Font::TriplexScript, Font::European, Font::Bold};
constexpr std::string_view Capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct Ink {
  int left = INT_MAX;
  int top = INT_MAX;
  int right = INT_MIN;
  int bottom = INT_MIN;
  int pixels = 0;

  int Height() const { return bottom - top; }
};

Ink InkOnSurface() {
  Ink ink;
  const auto pixels = SurfacePixels();
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] == 0) continue;
    const int x = static_cast<int>(i % ScreenWidth);
    const int y = static_cast<int>(i / ScreenWidth);
    ink.left = std::min(ink.left, x);
    ink.right = std::max(ink.right, x);
    ink.top = std::min(ink.top, y);
    ink.bottom = std::max(ink.bottom, y);
    ++ink.pixels;
  }
  return ink;
}

std::vector<uint8_t> Snapshot() {
  const auto pixels = SurfacePixels();
  return {pixels.begin(), pixels.end()};
}

// The ink of a text drawn alone on a cleared screen.
Ink InkOf(std::string_view text, int x, int y) {
  ClearScreen();
  DrawTextAt(x, y, text);
  return InkOnSurface();
}

std::vector<uint8_t> SurfaceOf(std::string_view text, int x, int y) {
  ClearScreen();
  DrawTextAt(x, y, text);
  return Snapshot();
}

std::string Byte(int code) { return std::string(1, static_cast<char>(code)); }

class StrokedText : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    int16_t driver = 0, mode = 0;
    MakeGraphicsDriverKnown();
    for (const Font font : AllFonts) MakeFontKnown(font);
    StartGraphics(driver, mode, "");
    SetColour(White);
  }
};

// --- Design sizes ---

TEST_F(StrokedText, BoldCapitalsAreFortyUnitsTallStarting19UnitsDown) {
  for (const char capital : Capitals) {
    if (capital == 'Q') continue;  // its tail goes below the line
    const std::string text(1, capital);
    SelectTextStyle(Font::Bold, 1);
    const Ink full = InkOf(text, 100, 100);
    EXPECT_EQ(full.top, 100 + 19) << capital;
    EXPECT_EQ(full.Height(), 40) << capital;
    SetTextScale(1, 2, 1, 2);
    EXPECT_EQ(InkOf(text, 100, 100).Height(), 20) << capital;
  }
}

TEST_F(StrokedText, PressAnyKeyIsAbout173PixelsWideAtHalfSize) {
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(1, 2, 1, 2);
  const int width = TextWidth("Press any key");
  EXPECT_GE(width, 170);
  EXPECT_LE(width, 176);
  const Ink ink = InkOf("Press any key", 200, 300);
  EXPECT_GE(ink.left, 200);
  EXPECT_LT(ink.right, 200 + width);
  EXPECT_GT(ink.right, 200 + width - 10);  // the final 'y' ends near the text's end
}

TEST_F(StrokedText, TriplexScriptCapitalsAre21UnitsTallAnd16To30Wide) {
  SelectTextStyle(Font::TriplexScript, 1);
  for (const char capital : Capitals) {
    const std::string text(1, capital);
    if (capital != 'J' && capital != 'Q') {  // J and the Q's tail descend below the line
      EXPECT_EQ(InkOf(text, 100, 100).Height(), 21) << capital;
    }
    EXPECT_GE(TextWidth(text), 16) << capital;
    EXPECT_LE(TextWidth(text), 30) << capital;
  }
}

TEST_F(StrokedText, NoGlyphReachesAboveTheTopLine) {
  for (const Font font : AllFonts) {
    SelectTextStyle(font, 1);
    for (int c = platform::fonts::FirstCharacter; c <= platform::fonts::LastCharacter; ++c) {
      const Ink ink = InkOf(Byte(c), 100, 100);
      if (ink.pixels > 0) {
        EXPECT_GE(ink.top, 100) << static_cast<int>(font) << " " << c;
      }
    }
  }
}

// --- The bands the game's screens leave for text ---

struct WidthScaling {
  int multiplier;
  int divisor;
};

// Names, scores and times drawn in Bold at height 1/2 keep to rows 9..37 of their line,
// at every width the game draws them: a name may hold any character from the space up,
// brackets and accented capitals as well as letters and digits.
TEST_F(StrokedText, EveryBoldCharacterStaysInRows9To37) {
  constexpr std::string_view MustDraw =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:-()[]{}|/#$";
  constexpr int Top = 100;
  SelectTextStyle(Font::Bold, 1);
  for (const WidthScaling width : {WidthScaling{1, 2}, WidthScaling{1, 3}, WidthScaling{8, 19}}) {
    SetTextScale(width.multiplier, width.divisor, 1, 2);
    for (int c = platform::fonts::FirstCharacter; c <= platform::fonts::LastCharacter; ++c) {
      const Ink ink = InkOf(Byte(c), 50, Top);
      if (MustDraw.find(static_cast<char>(c)) != std::string_view::npos) {
        ASSERT_GT(ink.pixels, 0) << c;
      }
      if (ink.pixels == 0) continue;
      EXPECT_GE(ink.top, Top + 9) << c << " at " << width.multiplier << "/" << width.divisor;
      EXPECT_LE(ink.bottom, Top + 37) << c << " at " << width.multiplier << "/" << width.divisor;
    }
  }
}

// The title's ink, from the font data, at 40/10 by 8/1: both scalings are whole
// numbers, so every point lands exactly on its scaled design position. The pen moves
// by each glyph's advance and by the kerning of each pair of capitals.
Ink TitleInkFromFontData(std::string_view word, int x, int y) {
  constexpr int ScaleX = 4;
  constexpr int ScaleY = 8;
  const platform::fonts::FontData& font = platform::fonts::TriplexScriptFont;
  Ink ink;
  int pen = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (i > 0) pen += font.KerningOf(word[i - 1], c);
    const platform::fonts::Glyph& glyph = font.GlyphOf(c);
    for (const platform::fonts::Stroke& stroke : font.StrokesOf(glyph)) {
      for (const platform::fonts::Point point : font.PointsOf(stroke)) {
        ink.left = std::min(ink.left, x + ScaleX * (pen + point.x));
        ink.right = std::max(ink.right, x + ScaleX * (pen + point.x));
        ink.top = std::min(ink.top, y + ScaleY * point.y);
        ink.bottom = std::max(ink.bottom, y + ScaleY * point.y);
      }
    }
    pen += glyph.advance;
  }
  return ink;
}

TEST_F(StrokedText, TitleWordLiesWhollyOnTheScreenAboveRow440) {
  SelectTextStyle(Font::TriplexScript, 4);
  SetTextScale(40, 10, 8, 1);
  const Ink expected = TitleInkFromFontData("QUADRON", 30, 50);
  EXPECT_GE(expected.left, 30);
  EXPECT_LE(expected.left, 30 + 4);  // bearings trimmed to one design unit
  EXPECT_LT(expected.right, ScreenWidth);
  EXPECT_GE(expected.top, 50);
  EXPECT_LT(expected.bottom, 440);

  const Ink drawn = InkOf("QUADRON", 30, 50);
  EXPECT_GT(drawn.pixels, 1000);
  EXPECT_EQ(drawn.left, expected.left);  // nothing clipped
  EXPECT_EQ(drawn.right, expected.right);
  EXPECT_EQ(drawn.top, expected.top);
  EXPECT_EQ(drawn.bottom, expected.bottom);
}

// --- Drawing ---

TEST_F(StrokedText, TextIsDrawnInTheCurrentColourOnly) {
  SelectTextStyle(Font::Bold, 1);
  for (const int colour : {Yellow, LightRed, Blue}) {
    ClearScreen();
    SetColour(colour);
    DrawTextAt(20, 20, "Level 7: 0123");
    int inColour = 0;
    for (const uint8_t pixel : SurfacePixels()) {
      ASSERT_TRUE(pixel == 0 || pixel == colour) << colour;
      inColour += pixel == colour;
    }
    EXPECT_GT(inColour, 0) << colour;
  }
}

TEST_F(StrokedText, DrawTextStartsAtTheCurrentPositionAndMovesByItsWidth) {
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(1, 3, 1, 2);
  ClearScreen();
  DrawTextAt(100, 200, "Lines");
  DrawTextAt(100 + TextWidth("Lines"), 200, "12");
  const std::vector<uint8_t> expected = Snapshot();

  ClearScreen();
  MoveTo(100, 200);
  DrawText("Lines");
  DrawText("12");
  EXPECT_EQ(Snapshot(), expected);
}

TEST_F(StrokedText, DrawTextAtLeavesTheCurrentPosition) {
  SelectTextStyle(Font::Bold, 1);
  ClearScreen();
  DrawTextAt(300, 40, "Elsewhere");
  DrawTextAt(100, 200, "Here");
  const std::vector<uint8_t> expected = Snapshot();

  ClearScreen();
  MoveTo(100, 200);
  DrawTextAt(300, 40, "Elsewhere");
  DrawText("Here");
  EXPECT_EQ(Snapshot(), expected);
}

// The pen moves in design units, so a long text is as wide as its design width
// scaled once, to the nearest pixel, whatever the scaling.
TEST_F(StrokedText, LongTextWidthIsItsDesignWidthScaledOnce) {
  const std::string text = "Press any key 0123456789 Level: Lines- PLAYER one.";
  std::string longText;
  for (int i = 0; i < 6; ++i) longText += text;
  for (const Font font : {Font::Bold, Font::TriplexScript}) {
    SelectTextStyle(font, 1);
    const int designWidth = TextWidth(longText);
    for (const WidthScaling scaling :
         {WidthScaling{1, 2}, WidthScaling{1, 3}, WidthScaling{8, 19}, WidthScaling{40, 10}}) {
      SetTextScale(scaling.multiplier, scaling.divisor, 1, 1);
      const int exactTwice = 2 * designWidth * scaling.multiplier;  // in 1/(2 divisor) pixels
      EXPECT_LE(std::abs(2 * scaling.divisor * TextWidth(longText) - exactTwice), scaling.divisor)
          << static_cast<int>(font) << " " << scaling.multiplier << "/" << scaling.divisor;
    }
  }
}

// Script capitals such as N reach left of their bound, so their ink starts left of
// the text's x, and scaling must keep that side exact.
TEST_F(StrokedText, InkLeftOfAGlyphsBoundScalesLikeAnyOther) {
  const platform::fonts::FontData& font = platform::fonts::TriplexScriptFont;
  int leftmost = INT_MAX;
  for (const platform::fonts::Stroke& stroke : font.StrokesOf(font.GlyphOf('N'))) {
    for (const platform::fonts::Point point : font.PointsOf(stroke)) {
      leftmost = std::min<int>(leftmost, point.x);
    }
  }
  ASSERT_LT(leftmost, 0);
  ASSERT_EQ(leftmost % 2, 0);  // so that half of it is exact
  SelectTextStyle(Font::TriplexScript, 1);
  SetTextScale(1, 2, 1, 2);
  EXPECT_EQ(InkOf("N", 100, 100).left, 100 + leftmost / 2);
}

TEST_F(StrokedText, NonsenseSizesAreClampedToDrawableOnes) {
  SelectTextStyle(Font::Bold, 1);
  const int width = TextWidth("Score");
  SetTextScale(1, 0, 1, -4);  // divisors below 1 count as 1
  EXPECT_EQ(TextWidth("Score"), width);
  EXPECT_GT(InkOf("Score", 10, 10).pixels, 0);
  SetTextScale(-3, 1, 1, 1);  // no mirrored text
  EXPECT_EQ(TextWidth("Score"), 0);
}

// --- Bytes ---

// Control codes, and the characters of code page 437 that have no picture (box
// drawing, blocks, a few signs), take the space's place.
TEST_F(StrokedText, BytesWithoutAGlyphAdvanceLikeASpaceAndDrawNothing) {
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(1, 2, 1, 2);
  const std::vector<uint8_t> withSpace = SurfaceOf("A B", 10, 10);
  const int spaceWidth = TextWidth("A B");
  for (const int code : {0x00, 0x01, 0x0D, 0x1F, 0x7F, 156, 176, 196, 219, 244, 254, 255}) {
    const std::string text = "A" + Byte(code) + "B";
    EXPECT_EQ(TextWidth(text), spaceWidth) << code;
    EXPECT_EQ(SurfaceOf(text, 10, 10), withSpace) << code;
  }
}

// Only Bold, the face typed text is drawn in, has pictures in code page 437's upper
// half; in the other faces each of those bytes takes the space's place.
TEST_F(StrokedText, OnlyBoldDrawsTheUpperHalfOfCodePage437) {
  for (const Font font : {Font::Small, Font::TriplexScript, Font::European}) {
    SelectTextStyle(font, 1);
    const std::vector<uint8_t> withSpace = SurfaceOf("A B", 10, 10);
    const int spaceWidth = TextWidth("A B");
    for (int code = 128; code <= platform::fonts::LastCharacter; ++code) {
      const std::string text = "A" + Byte(code) + "B";
      EXPECT_EQ(TextWidth(text), spaceWidth) << static_cast<int>(font) << " " << code;
      EXPECT_EQ(SurfaceOf(text, 10, 10), withSpace) << static_cast<int>(font) << " " << code;
    }
  }
}

// The letters of code page 437's upper half: Latin letters with accents, the
// ligatures, the hooked f, the ordinal a and o, the Greek letters and the raised n.
std::vector<int> CodePage437Letters() {
  std::vector<int> letters;
  for (int code = 128; code <= 154; ++code) letters.push_back(code);
  for (int code = 159; code <= 167; ++code) letters.push_back(code);
  for (int code = 224; code <= 235; ++code) letters.push_back(code);
  for (const int code : {237, 238, 252}) letters.push_back(code);
  return letters;
}

struct Scaling {
  int multiplierX;
  int divisorX;
  int multiplierY;
  int divisorY;
};

// Bold at its design size, and as names are drawn beside the well.
constexpr Scaling BoldLetterScalings[] = {{1, 1, 1, 1}, {1, 3, 1, 2}};

void UseBoldAt(const Scaling& scaling) {
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(scaling.multiplierX, scaling.divisorX, scaling.multiplierY, scaling.divisorY);
}

std::string Describe(const Scaling& scaling, int code) {
  return "at " + std::to_string(scaling.multiplierX) + "/" + std::to_string(scaling.divisorX) +
         " by " + std::to_string(scaling.multiplierY) + "/" + std::to_string(scaling.divisorY) +
         ", code " + std::to_string(code);
}

// The picture of one character drawn alone, PictureSize pixels square; large enough
// for any glyph at these scalings.
constexpr int PictureSize = 160;
using Picture = std::vector<uint8_t>;

Picture PictureOf(int code) {
  ClearScreen();
  DrawTextAt(40, 10, Byte(code));
  Picture picture;
  const auto pixels = SurfacePixels();
  for (int y = 0; y < PictureSize; ++y) {
    const auto row = pixels.begin() + y * ScreenWidth;
    picture.insert(picture.end(), row, row + PictureSize);
  }
  return picture;
}

bool RowHasInk(const Picture& picture, int y) {
  const auto row = picture.begin() + y * PictureSize;
  return std::any_of(row, row + PictureSize, [](uint8_t pixel) { return pixel != 0; });
}

// The first and last rows with ink; a picture without ink has none.
Ink RowsOf(const Picture& picture) {
  Ink ink;
  for (int y = 0; y < PictureSize; ++y) {
    if (!RowHasInk(picture, y)) continue;
    ink.top = std::min(ink.top, y);
    ink.bottom = std::max(ink.bottom, y);
  }
  return ink;
}

// The picture with everything above its first blank row gone: for the i, its stem
// without the dot.
Picture BelowTheDot(Picture picture) {
  const Ink rows = RowsOf(picture);
  int gap = rows.top;
  while (gap <= rows.bottom && RowHasInk(picture, gap)) ++gap;
  EXPECT_LT(gap, rows.bottom) << "no blank row under the dot";
  std::fill(picture.begin(), picture.begin() + gap * PictureSize, uint8_t{0});
  return picture;
}

// The pixels `whole` lights that `part` leaves dark.
int Missing(const Picture& whole, const Picture& part) {
  int missing = 0;
  for (size_t i = 0; i < whole.size(); ++i) missing += whole[i] != 0 && part[i] == 0;
  return missing;
}

// A player can type these into a name, so each must show, and show as itself: an e
// with an acute is neither the e nor the e with a grave. (Pairs of ASCII letters are
// the face's own business.)
TEST_F(StrokedText, EveryLetterOfCodePage437HasAPictureOfItsOwn) {
  std::vector<int> asciiLetters;
  for (int c = 'A'; c <= 'Z'; ++c) asciiLetters.push_back(c);
  for (int c = 'a'; c <= 'z'; ++c) asciiLetters.push_back(c);
  for (const Scaling& scaling : BoldLetterScalings) {
    UseBoldAt(scaling);
    std::vector<std::pair<Picture, int>> pictures;
    for (const int code : asciiLetters) pictures.emplace_back(PictureOf(code), code);
    for (const int code : CodePage437Letters()) {
      Picture picture = PictureOf(code);
      EXPECT_GT(InkOnSurface().pixels, 0) << Describe(scaling, code);
      for (const auto& [other, otherCode] : pictures) {
        EXPECT_TRUE(picture != other) << Describe(scaling, code) << " looks like " << otherCode;
      }
      pictures.emplace_back(std::move(picture), code);
    }
  }
}

// Code page 437's accented letters, each with the letter under its accent, as any
// chart of the code page shows them.
struct AccentedLetter {
  int code;
  char base;
};

constexpr AccentedLetter AccentedLetters[] = {
    {128, 'C'}, {129, 'u'}, {130, 'e'}, {131, 'a'}, {132, 'a'}, {133, 'a'}, {134, 'a'},
    {135, 'c'}, {136, 'e'}, {137, 'e'}, {138, 'e'}, {139, 'i'}, {140, 'i'}, {141, 'i'},
    {142, 'A'}, {143, 'A'}, {144, 'E'}, {147, 'o'}, {148, 'o'}, {149, 'o'}, {150, 'u'},
    {151, 'u'}, {152, 'y'}, {153, 'O'}, {154, 'U'}, {160, 'a'}, {161, 'i'}, {162, 'o'},
    {163, 'u'}, {164, 'n'}, {165, 'N'},
};

// The cedilla, on the C and the c, is the only one of their marks that goes below.
bool HasCedilla(const AccentedLetter& letter) { return letter.code == 128 || letter.code == 135; }

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// An accented letter is its base letter, standing on the same line, with ink above it
// or, for the cedilla, below it. The i's mark takes the place of its dot, so the
// base there is the i's stem. The base is drawn whole, but for capitals with a mark
// above: those are shortened where the mark would otherwise rise out of the text's
// rows.
TEST_F(StrokedText, AccentedLettersAreTheirBaseLettersWithAMark) {
  for (const Scaling& scaling : BoldLetterScalings) {
    UseBoldAt(scaling);
    for (const AccentedLetter& letter : AccentedLetters) {
      const std::string what = Describe(scaling, letter.code);
      const Picture plain = PictureOf(letter.base);
      const Picture base = letter.base == 'i' ? BelowTheDot(plain) : plain;
      const Ink baseRows = RowsOf(base);
      const Picture accented = PictureOf(letter.code);
      const Ink rows = RowsOf(accented);
      EXPECT_TRUE(accented != plain) << what << " looks like its base letter";
      if (HasCedilla(letter)) {
        EXPECT_EQ(rows.top, baseRows.top) << what;
        EXPECT_GT(rows.bottom, baseRows.bottom) << what;
      } else {
        EXPECT_LT(rows.top, baseRows.top) << what;
        EXPECT_EQ(rows.bottom, baseRows.bottom) << what;
      }
      const bool shortened = IsCapital(letter.base) && !HasCedilla(letter);
      if (!shortened) {
        EXPECT_EQ(Missing(base, accented), 0) << what;
      }
    }
  }
}

TEST_F(StrokedText, AFontNumberWithoutDataDrawsNothing) {
  const auto noFont = static_cast<Font>(3);
  MakeFontKnown(noFont);
  SelectTextStyle(noFont, 1);
  EXPECT_EQ(TextWidth("Score"), 0);
  EXPECT_EQ(InkOf("Score", 10, 10).pixels, 0);
}

}  // namespace
