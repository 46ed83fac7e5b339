// SPDX-License-Identifier: MIT
#pragma once
// The 640 x 480 screen in 16 colours: lines and stroked-font text.
// Drawing goes straight into the surface that the window shows.

#include <cstdint>
#include <string_view>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

// Indices of the standard 16-colour palette.
enum Colour : int16_t {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
};
constexpr int ColourCount = 16;

// 0xRRGGBB of a palette index.
uint32_t PaletteRgb(int colour);

// The stroked fonts, by their standard numbers.
enum class Font : int16_t { Small = 2, TriplexScript = 7, European = 9, Bold = 10 };

// Start-up. The driver and fonts are data built into the program; making them known
// lets StartGraphics use them. StartGraphics writes back the driver and mode it chose.
// Nothing is reported here: when no screen could be opened, the first drawing
// operation tells the player so (TellPlayer) and ends the program with exit code 1.
void MakeGraphicsDriverKnown();
void MakeFontKnown(Font font);
void StartGraphics(int16_t& driver, int16_t& mode, std::string_view driverPath);

// Makes the whole screen colour 0 and the current position (0, 0).
void ClearScreen();
void SetColour(int colour);
// A solid line one pixel wide, both end points included, clipped to the screen.
void DrawLine(int x1, int y1, int x2, int y2);
// A band: lines from (left, y) to (right, y) for every y from top to bottom.
void DrawLinesAcross(int left, int right, int top, int bottom);
void MoveTo(int x, int y);

// Text is always horizontal and placed by its top-left corner. A style's size n
// scales the font's design size by n/1 until SetTextScale replaces the scaling.
void SelectTextStyle(Font font, int size);
void SetTextScale(int multiplierX, int divisorX, int multiplierY, int divisorY);
// Draws at the current position and moves it to the end of the text.
void DrawText(std::string_view text);
// Draws with its top-left corner at (x, y); the current position stays.
void DrawTextAt(int x, int y, std::string_view text);
// Width in pixels of a text in the current style.
int TextWidth(std::string_view text);
