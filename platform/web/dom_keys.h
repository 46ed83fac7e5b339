// SPDX-License-Identifier: MIT
#pragma once
// How a page's key presses become the game's key codes, by the rules of
// platform/key_codes.h. A browser reports each key press once, with the character it
// types, if any, already in it.

#include <string_view>

#include "platform/key_codes.h"

struct DomKeyPress {
  std::string_view code;  // the key's place ("KeyA", "Digit1", "ArrowLeft", "Numpad8")
  std::string_view key;   // what it means ("a", "!", "ArrowLeft", "Enter", "é")
  bool alt = false;
  bool ctrl = false;
  bool shift = false;
  bool meta = false;
  bool altGraph = false;  // a second shift, as on many European layouts
};

// A key press as the page passes it on: modifier letters (a alt, c ctrl, s shift, m meta,
// g AltGraph, n Num Lock), a tab, the code, a tab, the key. False when malformed.
bool ParseDomKeyPress(std::string_view text, DomKeyPress& press);

TranslatedKeys TranslateDomKeyPress(const DomKeyPress& press);
