#include "tests/support/game_fixture.h"

#include "game/game_state.h"
#include "game/main_loop.h"
#include "game/piece_placement.h"
#include "platform/graphics.h"
#include "results/result_table.h"
#include "screen/cell_renderer.h"

void ResetGameState() {
  Board = BoardGrid{};
  BoardWidth = BoardHeight = OriginX = OriginY = CellWidth = CellHeight = 0;
  PieceTypeCount = OrientationCount = 0;
  PieceShapes = {};
  PieceColours = {};
  NewPiece = ActivePiece = CandidatePiece = PreviewPiece = PieceState{};
  NextType = NextOrientation = 0;
  Score = 0;
  GravityDelay = 0;
  GameStartSeconds = 0;
  NameEntryState = 0;
  PieceFits = false;
  KeyCode = 0;
  GravityReference = 0;
  CellLook = 0;
  ResultTable = {};
  SavedPlayerName = {};
}

void StartHeadlessGraphics() {
  int16_t driver = 0;
  int16_t mode = 0;
  MakeGraphicsDriverKnown();
  for (const Font font : {Font::Small, Font::TriplexScript, Font::European, Font::Bold}) {
    MakeFontKnown(font);
  }
  StartGraphics(driver, mode, "");
}

headless::VirtualTime ScriptToFirstGame() {
  headless::KeyAt(0ms, '\r');
  headless::TypeAt(0ms, "ann\r");
  return 1100ms;  // the table stands for about a second after the name
}
