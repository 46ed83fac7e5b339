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

struct Size {
  Font font;
  int multiplierX;
  int divisorX;
  int multiplierY;
  int divisorY;
};

// Each font at its design size (Small at three times, its design size being tiny),
// and Bold as names are drawn beside the well.
constexpr Size LetterSizes[] = {{Font::Small, 3, 1, 3, 1},
                                {Font::TriplexScript, 1, 1, 1, 1},
                                {Font::European, 1, 1, 1, 1},
                                {Font::Bold, 1, 1, 1, 1},
                                {Font::Bold, 1, 3, 1, 2}};

void UseSize(const Size& size) {
  SelectTextStyle(size.font, 1);
  SetTextScale(size.multiplierX, size.divisorX, size.multiplierY, size.divisorY);
}

// The picture of one character drawn alone; large enough for any glyph at these sizes.
std::vector<uint8_t> PictureOf(int code) {
  constexpr int Size = 160;
  ClearScreen();
  DrawTextAt(40, 10, Byte(code));
  std::vector<uint8_t> picture;
  const auto pixels = SurfacePixels();
  for (int y = 0; y < Size; ++y) {
    const auto row = pixels.begin() + y * ScreenWidth;
    picture.insert(picture.end(), row, row + Size);
  }
  return picture;
}

constexpr int HookedF = 159;

// A player can type these into a name, so each must show, and show as itself: an e
// with an acute is neither the e nor the e with a grave. (Pairs of ASCII letters are
// the faces' own business: in Small, l and I are the same stroke.) The script's own
// f is a hooked f, and serves as one.
TEST_F(StrokedText, EveryLetterOfCodePage437HasAPictureOfItsOwn) {
  std::vector<int> asciiLetters;
  for (int c = 'A'; c <= 'Z'; ++c) asciiLetters.push_back(c);
  for (int c = 'a'; c <= 'z'; ++c) asciiLetters.push_back(c);
  for (const Size& size : LetterSizes) {
    UseSize(size);
    const std::string where =
        "font " + std::to_string(static_cast<int>(size.font)) + " at 1/" + std::to_string(size.divisorX);
    std::vector<std::pair<std::vector<uint8_t>, int>> pictures;
    for (const int code : asciiLetters) pictures.emplace_back(PictureOf(code), code);
    for (const int code : CodePage437Letters()) {
      std::vector<uint8_t> picture = PictureOf(code);
      EXPECT_GT(InkOnSurface().pixels, 0) << where << ": code " << code;
      for (const auto& [other, otherCode] : pictures) {
        if (size.font == Font::TriplexScript && code == HookedF && otherCode == 'f') continue;
        EXPECT_NE(picture, other) << where << ": code " << code << " looks like " << otherCode;
      }
      pictures.emplace_back(std::move(picture), code);
    }
  }
}

enum class MarkSide { Above, Below };

struct AccentedLetter {
  int code;
  char base;
  MarkSide mark;
};

constexpr AccentedLetter AccentedLetters[] = {
    {128, 'C', MarkSide::Below}, {129, 'u', MarkSide::Above}, {130, 'e', MarkSide::Above},
    {131, 'a', MarkSide::Above}, {132, 'a', MarkSide::Above}, {133, 'a', MarkSide::Above},
    {134, 'a', MarkSide::Above}, {135, 'c', MarkSide::Below}, {136, 'e', MarkSide::Above},
    {137, 'e', MarkSide::Above}, {138, 'e', MarkSide::Above}, {139, 'i', MarkSide::Above},
    {140, 'i', MarkSide::Above}, {141, 'i', MarkSide::Above}, {142, 'A', MarkSide::Above},
    {143, 'A', MarkSide::Above}, {144, 'E', MarkSide::Above}, {147, 'o', MarkSide::Above},
    {148, 'o', MarkSide::Above}, {149, 'o', MarkSide::Above}, {150, 'u', MarkSide::Above},
    {151, 'u', MarkSide::Above}, {152, 'y', MarkSide::Above}, {153, 'O', MarkSide::Above},
    {154, 'U', MarkSide::Above}, {160, 'a', MarkSide::Above}, {161, 'i', MarkSide::Above},
    {162, 'o', MarkSide::Above}, {163, 'u', MarkSide::Above}, {164, 'n', MarkSide::Above},
    {165, 'N', MarkSide::Above},
};

// An accented letter is its base letter with a mark above it or, for the cedilla,
// below it, standing on the same line. A lower-case base is kept whole; the i's mark
// takes the place of its dot, so it need not reach higher. Capitals are shortened
// where the mark would otherwise rise out of the text's rows.
TEST_F(StrokedText, AccentedLettersAreTheirBaseLettersWithAMark) {
  for (const Size& size : LetterSizes) {
    UseSize(size);
    for (const AccentedLetter& letter : AccentedLetters) {
      const std::vector<uint8_t> base = PictureOf(letter.base);
      const Ink baseInk = InkOnSurface();
      const std::vector<uint8_t> accented = PictureOf(letter.code);
      const Ink ink = InkOnSurface();
      const std::string what = "font " + std::to_string(static_cast<int>(size.font)) + " at 1/" +
                               std::to_string(size.divisorX) + ", code " + std::to_string(letter.code);
      EXPECT_NE(accented, base) << what;
      if (letter.mark == MarkSide::Above) {
        if (letter.base != 'i') {
          EXPECT_LT(ink.top, baseInk.top) << what;
        }
        EXPECT_EQ(ink.bottom, baseInk.bottom) << what;
      } else {
        EXPECT_EQ(ink.top, baseInk.top) << what;
        EXPECT_GT(ink.bottom, baseInk.bottom) << what;
      }
      if (letter.base >= 'a' && letter.base <= 'z' && letter.base != 'i') {
        int missing = 0;
        for (size_t i = 0; i < base.size(); ++i) missing += base[i] != 0 && accented[i] == 0;
        EXPECT_EQ(missing, 0) << what;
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
