#pragma once
// How key presses and typed text in the window become the game's key codes.
// Printable characters come as typed, with the keyboard layout respected; other
// typed characters as their code page 437 byte where it has one; keys without a
// character as 0 and their scan code. Alt+Enter switches full screen and is no key.

#include <cstdint>
#include <string_view>
#include <vector>

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

struct TranslatedKeys {
  std::vector<uint8_t> codes;
  bool switchesFullScreen = false;
};

// A key press, named as the window system names its keys ("Left", "Return", "F11", "A").
TranslatedKeys TranslateKeyPress(std::string_view keyName, KeyModifiers modifiers = {});
// Text the window system reports as typed, in UTF-8.
TranslatedKeys TranslateTypedText(std::string_view utf8);

// The code page 437 byte (128..255) of a character, or 0 where it has none.
uint8_t CodePage437Byte(char32_t character);
