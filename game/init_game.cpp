// SPDX-License-Identifier: MIT
#include "game/init_game.h"

#include <string_view>

#include "game/game_state.h"
#include "platform/graphics.h"
#include "platform/random.h"

namespace {

// Seven steps of 5 from either limit of the speed keys: 25 at the fastest, 95 at the slowest.
constexpr int32_t StartingGravityDelay = 60;

struct CatalogueEntry {
  // Each text holds four column and row pairs: "0/000102" gives the offsets (0,-1), (0,0), (0,1),
  // (0,2), an upright bar. Entering at row 15, it fills rows 14 to 17 and just reaches the top
  // row.
  std::array<std::string_view, MaxOrientations> shapes;
  int16_t colour;
};

// Types 1..7: the four orientations, then the colour.
constexpr std::array<CatalogueEntry, MaxPieceTypes> Catalogue = {{
    {{"0/000102", "/0001020", "0/000102", "/0001020"}, LightGreen},
    {{"0/000111", "/000101/", "//0/0001", "/1/00010"}, LightCyan},
    {{"/0001011", "01000/1/", "///00010", "/101000/"}, Yellow},
    {{"00011011", "00011011", "00011011", "00011011"}, Green},
    {{"/0001001", "01000/10", "/000100/", "01000//0"}, LightMagenta},
    {{"/1010010", "1110000/", "/1010010", "1110000/"}, LightBlue},
    {{"/0000111", "0100101/", "/0000111", "0100101/"}, LightRed},
}};

void StartUpGraphics() {
  // Ask for the adapter to be detected and its highest-resolution mode used.
  int16_t driver = 0;
  int16_t mode = 0;
  MakeGraphicsDriverKnown();
  MakeFontKnown(Font::Small);
  MakeFontKnown(Font::TriplexScript);
  MakeFontKnown(Font::European);
  MakeFontKnown(Font::Bold);
  StartGraphics(driver, mode, "");
}

// Shifts the table by one, from entries 0..6 to types 1..7, and leaves index 0 untouched.
void FillPieceCatalogue() {
  for (int type = 1; type <= PieceTypeCount; ++type) {
    const CatalogueEntry& entry = Catalogue[static_cast<size_t>(type - 1)];
    for (int orientation = 1; orientation <= OrientationCount; ++orientation) {
      PieceShapes[type][orientation] = entry.shapes[static_cast<size_t>(orientation - 1)];
    }
    PieceColours[type] = entry.colour;
  }
}

}  // namespace

void InitGame() {
  SeedRandom();
  StartUpGraphics();
  BoardWidth = 10;
  BoardHeight = 17;
  OriginX = 190;
  OriginY = 444;
  CellWidth = 24;
  CellHeight = 24;
  PieceTypeCount = MaxPieceTypes;
  OrientationCount = MaxOrientations;
  GravityDelay = StartingGravityDelay;
  // Has to come after the two counts are set: its loops run up to them, and at zero they would
  // copy nothing.
  FillPieceCatalogue();
}
