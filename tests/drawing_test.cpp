// SPDX-License-Identifier: MIT
// Lines, clearing and the palette of the drawing surface, and where a window shows it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/picture_place.h"
#include "platform/surface.h"
#include "tests/support/game_fixture.h"

namespace {

// Scans the whole surface, each comparison adding 0 or 1, so a stray pixel anywhere changes the
// count. That is how the line tests notice drawing in the wrong place.
int CountPixels(int colour) {
  int count = 0;
  for (const uint8_t pixel : SurfacePixels()) count += pixel == colour;
  return count;
}

class Drawing : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartHeadlessGraphics();
  }
};

TEST_F(Drawing, PaletteIsTheStandardSixteenColours) {
  const std::vector<uint32_t> expected = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // The table is indexed by colour number, so its order matters and it needs at least ColourCount
  // entries.
  for (int colour = 0; colour < ColourCount; ++colour) {
    const uint32_t rgb = expected[static_cast<size_t>(colour)];
    EXPECT_EQ(PaletteRgb(colour), rgb) << colour;
    const RgbColour parts = PaletteColour(colour);
    // Packs the separate parts back into 0xRRGGBB to show that both palette functions agree: 0xAA,
    // 0x55, 0x00 for colour 6 gives 0xAA5500.
    EXPECT_EQ((uint32_t{parts.red} << 16) | (uint32_t{parts.green} << 8) | parts.blue, rgb) << colour;
  }
}

// Every window shows the picture at the largest whole-number scale that fits, centred.
TEST(PicturePlacing, LargestWholeScaleThatFitsCentred) {
  struct PlaceCase {
    int width;
    int height;
    PicturePlace place;
  };
  // For 1920 x 1200 the width allows scale 3 and the height 2; the smaller wins, leaving margins
  // of (1920 - 1280) / 2 = 320 and (1200 - 960) / 2 = 120. An odd remainder loses its half: (1279
  // - 640) / 2 gives 319. The scale never drops below 1, so a small window gets negative offsets.
  const std::vector<PlaceCase> cases = {
      {640, 480, {1, 0, 0, 640, 480}},        {1279, 959, {1, 319, 239, 640, 480}},
      {1280, 960, {2, 0, 0, 1280, 960}},      {1920, 1200, {2, 320, 120, 1280, 960}},
      {2000, 1500, {3, 40, 30, 1920, 1440}},  {1920, 480, {1, 640, 0, 640, 480}},  // the height decides
      {320, 240, {1, -160, -120, 640, 480}},  // too small even at scale 1: the middle shows
  };
  for (const PlaceCase& c : cases) {
    const PicturePlace place = PlacePicture(c.width, c.height);
    const std::string area = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_EQ(place.scale, c.place.scale) << area;
    EXPECT_EQ(place.x, c.place.x) << area;
    EXPECT_EQ(place.y, c.place.y) << area;
    EXPECT_EQ(place.width, c.place.width) << area;
    EXPECT_EQ(place.height, c.place.height) << area;
  }
}

struct LineCase {
  int x1, y1, x2, y2;
  // Both ends count, so this is the longer of the two distances plus one: 639 - 460 + 1 = 180, and
  // for the shallow slope 9 + 1 = 10.
  int pixels;  // how many are drawn
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; failures then show coordinates instead of raw bytes.
void PrintTo(const LineCase& l, std::ostream* out) {
  *out << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}

class LineEnds : public Drawing, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineEnds, DrawsBothEndPointsAndNothingElseOutside) {
  const LineCase line = GetParam();
  SetColour(LightRed);
  DrawLine(line.x1, line.y1, line.x2, line.y2);
  EXPECT_EQ(PixelAt(line.x1, line.y1), LightRed);
  EXPECT_EQ(PixelAt(line.x2, line.y2), LightRed);
  // The exact total catches gaps and overshoot that the two end checks would miss.
  EXPECT_EQ(CountPixels(LightRed), line.pixels);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineEnds,
                         ::testing::Values(LineCase{460, 388, 639, 388, 180},  // a band line
                                           LineCase{639, 10, 460, 10, 180},    // drawn backwards
                                           LineCase{77, 454, 77, 474, 21},     // vertical
                                           LineCase{70, 215, 80, 225, 11},     // a chevron's arm
                                           LineCase{90, 215, 80, 225, 11},
                                           LineCase{5, 5, 5, 5, 1},            // one point
                                           LineCase{0, 0, 9, 3, 10}));         // shallow slope

TEST_F(Drawing, LinesReplaceWhatIsUnderThem) {
  SetColour(Yellow);
  DrawLine(0, 100, 639, 100);
  SetColour(Black);
  DrawLine(100, 100, 199, 100);
  // The black line takes 100 of the 640 yellow pixels.
  EXPECT_EQ(CountPixels(Yellow), 540);
  EXPECT_EQ(PixelAt(100, 100), Black);
  EXPECT_EQ(PixelAt(99, 100), Yellow);
}

TEST_F(Drawing, LinesAreClippedToTheScreen) {
  SetColour(White);
  DrawLine(-50, 10, 700, 10);      // across the screen
  DrawLine(20, -30, 20, 9);        // ends at the top part
  DrawLine(-10, -10, 10, 10);      // through the corner
  DrawLine(700, 500, 900, 900);    // wholly off the screen
  DrawLine(-32768, 479, 32767, 479);
  // In order: the full row 10; rows 0 to 9 of column 20, which stop short of that row; the
  // diagonal from (0,0) to (10,10), less the point (10,10) it shares with row 10; nothing for the
  // line off the screen; the full bottom row.
  EXPECT_EQ(CountPixels(White), 640 + 10 + 11 - 1 + 640);
  EXPECT_EQ(PixelAt(0, 0), White);
  EXPECT_EQ(PixelAt(639, 479), White);
}

TEST_F(Drawing, ClearingMakesEverythingBlack) {
  SetColour(White);
  DrawLine(0, 0, 639, 479);
  ClearScreen();
  EXPECT_EQ(CountPixels(Black), ScreenWidth * ScreenHeight);
}

// A plain TEST, since the Drawing fixture would already have started graphics before the options
// here could refuse the screen.
TEST(DrawingWithoutScreen, FirstDrawingEndsTheProgramWithOneLine) {
  headless::Options options;
  options.screenOpens = false;
  headless::Reset(options);
  testing::internal::CaptureStderr();
  const int exitCode = headless::Run([] {
    StartHeadlessGraphics();
    SetColour(White);  // not a drawing operation
    MoveTo(10, 10);
    ClearScreen();
  });
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 1);
  EXPECT_NE(message.find("graphics not initialized"), std::string::npos) << message;
  EXPECT_NE(message.find("no display"), std::string::npos) << message;
  // The first newline must be the last character, hence exactly one line. An empty message would
  // pass here too, as size() - 1 wraps to npos, but it fails the searches above.
  EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
}

}  // namespace
