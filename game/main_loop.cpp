// SPDX-License-Identifier: MIT
#include "game/main_loop.h"

#include <algorithm>

#include "game/game_state.h"
#include "game/init_game.h"
#include "game/line_clearing.h"
#include "game/piece_placement.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "results/result_file.h"
#include "results/result_screen.h"
#include "screen/cell_renderer.h"
#include "screen/status_displays.h"
#include "screen/title_screen.h"

int16_t KeyCode;
int16_t GravityReference;

namespace {

constexpr int16_t GravityTick = 0;
constexpr int32_t FastestGravityDelay = 25;
constexpr int32_t SlowestGravityDelay = 95;
constexpr int32_t GravityDelayStep = 5;

bool IsFasterKey(int code) { return code == '+' || code == '=' || code == '.' || code == '>'; }
bool IsSlowerKey(int code) { return code == '-' || code == '_' || code == ',' || code == '<'; }
bool IsRepaintKey(int code) { return code == 'l' || code == 'L'; }
bool IsEndKey(int code) { return code == Key::Esc || code == 'x' || code == 'X'; }
bool IsArrow(int code) {
  return code == ScanCode::Left || code == ScanCode::Right || code == ScanCode::Up || code == ScanCode::Down;
}

void TakeGravityReference() { GravityReference = ReadTimeOfDay().hundredths; }

void TakeGameStart() { GameStartSeconds = WholeSeconds(ReadTimeOfDay()); }

// The next piece enters. False when it has no room: the game is over, and the
// blocked piece is not drawn.
bool BringInPiece() {
  SpawnPiece();
  TakeGravityReference();
  CandidatePiece = NewPiece;
  CandidateFits();
  if (!PieceFits) return false;
  ActivePiece = NewPiece;
  StampActivePiece();
  ShowClock();
  return true;
}

// One attempt, with no shifted second try; the gravity timer is not touched. The
// down arrow moves the piece a row down where it fits, but never lands it.
void MoveByArrow() {
  EraseActivePiece();
  CandidatePiece = ActivePiece;
  switch (KeyCode) {
    case ScanCode::Left:
      --CandidatePiece.column;
      break;
    case ScanCode::Right:
      ++CandidatePiece.column;
      break;
    case ScanCode::Up:
      CandidatePiece.orientation = static_cast<int16_t>(CandidatePiece.orientation % OrientationCount + 1);
      break;
    case ScanCode::Down:
      --CandidatePiece.row;
      break;
    default:
      break;
  }
  CandidateFits();
  if (PieceFits) ActivePiece = CandidatePiece;
  StampActivePiece();
  ShowClock();
}

void TestOneRowLower() {
  EraseActivePiece();
  CandidatePiece = ActivePiece;
  --CandidatePiece.row;
  CandidateFits();
}

// True when the piece could fall no further and has landed.
bool GravityStep() {
  TestOneRowLower();
  if (PieceFits) {
    ActivePiece = CandidatePiece;
    StampActivePiece();
    ShowClock();
    TakeGravityReference();
    return false;
  }
  StampActivePiece();
  ShowClock();
  ClearFullRows();
  return true;
}

void HardDrop() {
  for (TestOneRowLower(); PieceFits; TestOneRowLower()) {
    Score = ScoreAfterAdding(1);
    ShowScore();
    ActivePiece = CandidatePiece;
    StampActivePiece();
  }
  StampActivePiece();
  ShowClock();
  ClearFullRows();
}

// One game, from its first piece until a piece has no room or the player ends it.
void PlayGame() {
  while (BringInPiece()) {
    for (bool landed = false; !landed;) {
      WaitForKeyOrTick();
      if (IsEndKey(KeyCode)) {
        RecordResult();  // the falling piece stays drawn where it was
        return;
      }
      if (IsArrow(KeyCode)) {
        MoveByArrow();
      } else if (KeyCode == GravityTick) {
        landed = GravityStep();
      } else if (KeyCode == Key::Space) {
        HardDrop();
        landed = true;
      }
    }
  }
  RecordResult();
}

}  // namespace

void MainLoop() {
  InitGame();
  TitleScreen();
  for (;;) {
    ShowResults();
    TakeGameStart();
    PlayGame();
  }
}

void WaitForKeyOrTick() {
  for (;;) {
    // Only the reading that ends the interval matters here, or a key.
    AwaitHundredthsPast(GravityReference, GravityDelay);
    // Only the hundredths of the reading and of the reference are compared.
    if (LiesPast(ReadTimeOfDay().hundredths, GravityReference, GravityDelay)) {
      KeyCode = GravityTick;
      return;
    }
    if (!KeyWaiting()) continue;
    KeyCode = ReadKey();
    if (IsFasterKey(KeyCode)) {
      GravityDelay = std::max(GravityDelay - GravityDelayStep, FastestGravityDelay);
      DrawSpeedGauge();
    }
    if (IsSlowerKey(KeyCode)) {
      GravityDelay = std::min(GravityDelay + GravityDelayStep, SlowestGravityDelay);
      DrawSpeedGauge();
    }
    if (KeyCode == Key::Space || IsEndKey(KeyCode)) return;
    if (IsRepaintKey(KeyCode)) {
      CellLook = static_cast<int16_t>(1 - CellLook);
      RedrawAllCells();
    }
    if (KeyCode != Key::Extended) continue;
    // The first half of a key without a character: only the arrows are commands.
    KeyCode = ReadKey();
    if (IsArrow(KeyCode)) return;
  }
}
