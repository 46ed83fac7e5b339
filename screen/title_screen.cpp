// SPDX-License-Identifier: MIT
#include "screen/title_screen.h"

#include "game/game_state.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/program.h"

namespace {

constexpr int TitleX = 30;
constexpr int TitleY = 50;
constexpr int TitleStyleSize = 10;  // replaced at once by the text scale below
constexpr int PromptX = 460;
constexpr int PromptY = 440;
constexpr uint8_t FirstPrintableCode = 32;

}  // namespace

void TitleScreen() {
  ClearScreen();
  SelectTextStyle(Font::TriplexScript, TitleStyleSize);
  SetTextScale(40, 10, 8, 1);
  SetColour(Yellow);
  MoveTo(TitleX, TitleY);
  DrawText("QUADRON");
  MoveTo(PromptX, PromptY);
  SelectTextStyle(Font::Bold, 1);
  SetTextScale(1, 2, 1, 2);
  DrawText("Press any key");
  NameEntryState = NameToBeEntered;

  // The 0 of a key without a character is a control code and is passed over, so its
  // scan code is judged next by the same rule.
  for (;;) {
    while (!KeyWaiting()) {
    }
    const uint8_t code = ReadKey();
    if (code == Key::Esc) EndProgram(0);
    if (code == Key::Enter || code >= FirstPrintableCode) return;
  }
}
