// SPDX-License-Identifier: MIT
#include "results/result_screen.h"

#include <string>

#include "game/game_state.h"
#include "game/line_clearing.h"
#include "game/piece_placement.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "results/result_file.h"
#include "screen/playfield.h"

namespace {

constexpr int16_t FirstScreenState = 1;  // NameEntryState while the name is still to come
constexpr int16_t NameKnownState = 2;

constexpr int BandTop = 15;
constexpr int BandBottom = 385;
constexpr int RowSpacing = 40;
constexpr int RowTopOffset = 20;      // row i has its top at 40 i - 20
constexpr int HighlightReach = 25;    // a highlight band spans 40 i - 25 .. 40 i + 25
constexpr int NameX = 40;
constexpr int ScoreX = 270;
constexpr int DateX = 400;
constexpr int TimeX = 540;
constexpr int ColumnGap = 4;  // kept clear at a column's right end
constexpr int PromptX = 40;
constexpr int PromptTop = 420;
constexpr int PromptBandBottom = 479;
constexpr const char* Prompt = "Your name: ";
constexpr int PauseTicks = 18;
constexpr uint8_t FirstCharacterCode = 32;

void LinesAcross(int top, int bottom) { DrawLinesAcross(0, ScreenWidth - 1, top, bottom); }

void UseTableTextSize() { SetTextScale(8, 19, 1, 2); }
void UsePromptTextSize() { SetTextScale(2, 3, 1, 2); }

// Decimal, with a 0 in front of a single character: 7 gives 07, -5 stays -5.
std::string TwoDigits(int value) {
  const std::string text = std::to_string(value);
  return text.size() == 1 ? "0" + text : text;
}

// A text at (x, y), cut to the characters that end before `right`: the numbers of a
// damaged table (a year of -32768) would run into the next column, or off the screen.
void DrawInColumn(int x, int y, int right, std::string text) {
  while (!text.empty() && x + TextWidth(text) > right - ColumnGap) text.pop_back();
  MoveTo(x, y);
  DrawText(text);
}

void DrawRow(int i) {
  const ResultRecord& record = ResultTable[i];
  const int y = RowSpacing * i - RowTopOffset;
  DrawInColumn(NameX, y, ScoreX, std::string(record.name.Text()));
  DrawInColumn(ScoreX, y, DateX, std::to_string(record.score));
  DrawInColumn(DateX, y, TimeX,
               std::to_string(record.year) + "." + TwoDigits(record.month) + "." + TwoDigits(record.day));
  DrawInColumn(TimeX, y, ScreenWidth, TwoDigits(record.hour) + "." + TwoDigits(record.minute));
}

// The file is open when this begins; each row is read into its slot and drawn.
void DrawTable() {
  ClearScreen();
  SetColour(Blue);
  LinesAcross(BandTop, BandBottom);
  SelectTextStyle(Font::Bold, 1);
  UseTableTextSize();
  SetColour(Yellow);
  for (int i = 1; i <= StoredResults; ++i) {
    ReadResultRecord(ResultTable[i]);
    DrawRow(i);
  }
  ResultFile.Close();
}

void ClearPromptBand() {
  SetColour(Black);
  LinesAcross(PromptTop, PromptBandBottom);
}

// "Your name: " and the name so far, over what is there.
void DrawPromptAndName() { DrawTextAt(PromptX, PromptTop, std::string(Prompt) + std::string(PlayerName.Text())); }

void ShowPrompt() {
  ClearPromptBand();
  SetColour(White);
  UsePromptTextSize();
  DrawPromptAndName();
}

uint8_t WaitAndReadKey() {
  while (!KeyWaiting()) {
  }
  return ReadKey();
}

// True when the name is complete (Enter, or its 8th character); false when a control
// code asks for the entry to start again.
bool TypeName() {
  while (PlayerName.length < NameCapacity) {
    const uint8_t code = WaitAndReadKey();
    if (code == Key::Esc) EndProgram(0);
    if (code == Key::Enter) return true;
    // The 0 that begins a key without a character is a control code too: the entry
    // starts again and the key's scan code arrives as the new name's first character.
    if (code < FirstCharacterCode) return false;
    PlayerName.Append(static_cast<char>(code));
    // Drawn over the prompt without clearing: the new text covers the old.
    DrawPromptAndName();
  }
  return true;
}

void EnterName() {
  do {
    PlayerName.Clear();
    ShowPrompt();
  } while (!TypeName());
  if (PlayerName.Empty()) EndProgram(0);
  NameEntryState = NameKnownState;
  SavedPlayerName.Assign(PlayerName.Text());
}

void HighlightPlayersRows() {
  for (int i = 1; i <= StoredResults; ++i) {
    if (!SameText(ResultTable[i].name, PlayerName)) continue;
    SetColour(Yellow);
    LinesAcross(RowSpacing * i - HighlightReach, RowSpacing * i + HighlightReach);
    SetColour(Black);
    UseTableTextSize();
    DrawRow(i);
  }
}

// About a second: the clock's hundredths change once per timer tick.
void Pause() {
  for (int tick = 0; tick < PauseTicks; ++tick) {
    const int16_t noted = ReadTimeOfDay().hundredths;
    while (ReadTimeOfDay().hundredths == noted) {
    }
  }
}

void PrepareNextGame() {
  DrawNewBoard();
  Score = 0;
  ShowScore();
  ChooseNextPiece();
}

}  // namespace

void ShowResults() {
  if (NameEntryState == FirstScreenState) {
    FirstResultScreen();
  } else {
    ResultScreen();
  }
}

void FirstResultScreen() {
  OpenResultFileFirstTime();
  DrawTable();
  EnterName();
  HighlightPlayersRows();
  Pause();
  // Closing the window during the pause ends the run here: no game was played, so
  // none is recorded.
  if (CloseRequested()) EndProgram(0);
  PrepareNextGame();
}

void ResultScreen() {
  OpenResultFileToShow();
  DrawTable();
  ShowPrompt();
  HighlightPlayersRows();
  Pause();
  if (WaitAndReadKey() == Key::Esc) EndProgram(0);
  PrepareNextGame();
}
