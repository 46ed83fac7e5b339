// SPDX-License-Identifier: MIT
#include "tests/support/game_fixture.h"

#include "platform/graphics.h"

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
