// SPDX-License-Identifier: MIT
#include "results/result_screen.h"

#include <string>
#include <string_view>

#include "game/game_state.h"
#include "game/line_clearing.h"
#include "game/piece_placement.h"
#include "platform/clock.h"
#include "platform/controller.h"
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

// The characters a controller offers, in the order up steps through them (down steps
// back): the letters, the digits, the space and the punctuation.
constexpr std::string_view OfferOrder =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// The controller's part of the name entry. Once it has begun (its first up or down,
// or a character taken back), it offers a character where the next one goes, which up
// and down change and right or A takes.
struct ControllerOffer {
  bool begun = false;
  size_t at = 0;  // in OfferOrder
};

ControllerOffer Offer;

bool OfferShown() { return Offer.begun && PlayerName.length < NameCapacity; }

// The prompt band cleared, "Your name: " and the name; and, while the controller
// offers one, the character it offers in yellow, just where the next one would be drawn.
void ShowPrompt() {
  ClearPromptBand();
  UsePromptTextSize();
  if (OfferShown()) {
    SetColour(Yellow);
    DrawTextAt(PromptX, PromptTop, std::string(Prompt) + std::string(PlayerName.Text()) + OfferOrder[Offer.at]);
  }
  SetColour(White);
  DrawPromptAndName();
}

uint8_t WaitAndReadKey() {
  while (!KeyWaiting()) {
  }
  return ReadKey();
}

enum class Outcome { GoesOn, Complete, StartsAgain };

// A key, taken as the name entry always took it.
Outcome TakeTypedKey(uint8_t code) {
  if (code == Key::Esc) EndProgram(0);
  if (code == Key::Enter) return Outcome::Complete;
  // The 0 that begins a key without a character is a control code too: the entry
  // starts again and the key's scan code arrives as the new name's first character.
  if (code < FirstCharacterCode) return Outcome::StartsAgain;
  PlayerName.Append(static_cast<char>(code));
  if (Offer.begun) {
    ShowPrompt();  // the offer moves on with the cursor
  } else {
    // Drawn over the prompt without clearing: the new text covers the old.
    DrawPromptAndName();
  }
  return Outcome::GoesOn;
}

void StepOffer(NameChoice choice) {
  if (!Offer.begun) {
    Offer = {.begun = true, .at = 0};  // the first up or down starts at "A"
    return;
  }
  const size_t count = OfferOrder.size();
  Offer.at = choice == NameChoice::Up ? (Offer.at + 1) % count : (Offer.at + count - 1) % count;
}

// The last character goes back to the cursor, to be chosen again.
void TakeBackLastCharacter() {
  const size_t at = OfferOrder.find(PlayerName.Text().back());
  PlayerName.DropLast();
  if (at != std::string_view::npos) {
    Offer = {.begun = true, .at = at};
  } else {
    Offer.begun = true;
  }
}

Outcome TakeChoice(NameChoice choice) {
  switch (choice) {
    case NameChoice::Up:
    case NameChoice::Down:
      StepOffer(choice);
      break;
    case NameChoice::Take:
      if (Offer.begun) {
        PlayerName.Append(OfferOrder[Offer.at]);
      } else {
        StepOffer(choice);  // nothing offered yet: it offers "A"
      }
      break;
    case NameChoice::TakeBack:
      if (PlayerName.Empty()) return Outcome::GoesOn;
      TakeBackLastCharacter();
      break;
    case NameChoice::Finish:
      // An empty name ends the program, as Enter does; but not one the controller has
      // begun and taken back to nothing: then Start waits for a character.
      return PlayerName.Empty() && Offer.begun ? Outcome::GoesOn : Outcome::Complete;
  }
  ShowPrompt();
  return Outcome::GoesOn;
}

// The next key, or the next choice of a controller, as they come.
Outcome TakeNextInput() {
  for (;;) {
    if (KeyWaiting()) return TakeTypedKey(ReadKey());
    if (ChoiceWaiting()) return TakeChoice(ReadChoice());
  }
}

// True when the name is complete (Enter, Start, or its 8th character); false when a
// control code asks for the entry to start again.
bool TypeName() {
  while (PlayerName.length < NameCapacity) {
    const Outcome outcome = TakeNextInput();
    if (outcome == Outcome::Complete) return true;
    if (outcome == Outcome::StartsAgain) return false;
  }
  return true;
}

void EnterName() {
  Offer = {};
  BeginNameEntry();
  do {
    PlayerName.Clear();
    ShowPrompt();
  } while (!TypeName());
  EndNameEntry();
  // The name as it stands, without the character the controller still offered.
  const bool offered = OfferShown();
  Offer = {};
  if (offered) ShowPrompt();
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
