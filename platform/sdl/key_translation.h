#pragma once
// How key presses and typed text in the window become the game's key codes.
// Printable characters come as typed, with the keyboard layout respected; other
// typed characters as their code page 437 byte where it has one; keys without a
// character as 0 and their scan code. Alt+Enter switches full screen and is no key.
// Alt with a letter, a digit or a punctuation key is a key without a character too
// (Alt+X is 0, 45), its scan code that of the key's place on the keyboard.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

// A key pressed with Alt whose meaning depends on the text it types, if any: where the
// layout makes Alt a second shift (AltGr) the key types a character of its own, which
// the player means; otherwise it is the Alt key combination.
struct AltKey {
  uint8_t scanCode = 0;
  char32_t plainCharacter = 0;  // what the key types without modifiers
};

struct TranslatedKeys {
  std::vector<uint8_t> codes;
  bool switchesFullScreen = false;
  std::optional<AltKey> altKey;  // to be settled by the text that follows, if any
};

// A key press, named as the window system names its keys ("Left", "Return", "F11", "A").
TranslatedKeys TranslateKeyPress(std::string_view keyName, KeyModifiers modifiers = {});
// Text the window system reports as typed, in UTF-8.
TranslatedKeys TranslateTypedText(std::string_view utf8);
// An Alt key once its text is known: the text that came right after it (empty when
// none came). Its own plain character, in either case, means the combination.
TranslatedKeys SettleAltKey(const AltKey& key, std::string_view typedUtf8);

// The code page 437 byte (128..255) of a character, or 0 where it has none.
uint8_t CodePage437Byte(char32_t character);
