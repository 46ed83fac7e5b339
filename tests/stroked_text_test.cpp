// Text in the built-in stroked fonts: design sizes, placement, the bands the game's
// screens leave for text, and the bytes without glyphs of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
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
    if (capital != 'J') {  // J descends below the line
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
// at every width the game draws them.
TEST_F(StrokedText, BoldLettersDigitsAndTimePunctuationStayInRows9To37) {
  constexpr std::string_view BandCharacters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.:-";
  constexpr int Top = 100;
  SelectTextStyle(Font::Bold, 1);
  for (const WidthScaling width : {WidthScaling{1, 2}, WidthScaling{1, 3}, WidthScaling{8, 19}}) {
    SetTextScale(width.multiplier, width.divisor, 1, 2);
    for (const char c : BandCharacters) {
      const Ink ink = InkOf(std::string(1, c), 50, Top);
      ASSERT_GT(ink.pixels, 0) << c;
      EXPECT_GE(ink.top, Top + 9) << c << " at " << width.multiplier << "/" << width.divisor;
      EXPECT_LE(ink.bottom, Top + 37) << c << " at " << width.multiplier << "/" << width.divisor;
    }
  }
}

// The title's ink, from the font data, at 40/10 by 8/1: both scalings are whole
// numbers, so every point lands exactly on its scaled design position.
Ink TitleInkFromFontData(std::string_view word, int x, int y) {
  constexpr int ScaleX = 4;
  constexpr int ScaleY = 8;
  const platform::fonts::FontData& font = platform::fonts::TriplexScriptFont;
  Ink ink;
  int pen = 0;
  for (const char c : word) {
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
  EXPECT_EQ(expected.left, 30);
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

TEST_F(StrokedText, BytesWithoutAGlyphAdvanceLikeASpaceAndDrawNothing) {
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(1, 2, 1, 2);
  const std::vector<uint8_t> withSpace = SurfaceOf("A B", 10, 10);
  const int spaceWidth = TextWidth("A B");
  for (const int code : {0x00, 0x01, 0x0D, 0x1F, 0x7F, 155, 176, 219, 225, 255}) {
    const std::string text = "A" + Byte(code) + "B";
    EXPECT_EQ(TextWidth(text), spaceWidth) << code;
    EXPECT_EQ(SurfaceOf(text, 10, 10), withSpace) << code;
  }
}

TEST_F(StrokedText, AccentedLettersDrawAsTheirBaseLetters) {
  struct Accented {
    int code;
    char base;
  };
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(1, 2, 1, 2);
  for (const Accented letter : {Accented{128, 'C'}, Accented{129, 'u'}, Accented{130, 'e'},
                                Accented{142, 'A'}, Accented{148, 'o'}, Accented{154, 'U'},
                                Accented{160, 'a'}, Accented{164, 'n'}, Accented{165, 'N'}}) {
    const std::vector<uint8_t> base = SurfaceOf(std::string("M") + letter.base + "x", 10, 10);
    EXPECT_EQ(SurfaceOf("M" + Byte(letter.code) + "x", 10, 10), base) << letter.code;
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
