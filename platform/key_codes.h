// SPDX-License-Identifier: MIT
#pragma once
// What every backend turns keys into: the game's key codes. Printable characters come
// as typed, with the keyboard layout respected; other typed characters as their code
// page 437 byte where it has one; keys without a character as 0 and their scan code.
// Alt with a letter, a digit or a punctuation key is a key without a character too
// (Alt+X is 0, 45), its scan code that of the key's place on the keyboard. The tables
// here are the backends' common ground; each backend names its keys its own way.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// Keys without a character that the game knows by their scan codes.
enum class NamedKey { Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete };
uint8_t ScanCodeOf(NamedKey key);
// F1..F12; 0 for other numbers.
uint8_t ScanCodeOfFunctionKey(int number);

// The Alt scan code of a key, named by what it types on a US keyboard without Shift
// ('q', '1', '-', '/' ...); 0 for keys that have none.
uint8_t AltScanCodeOfPlace(char usCharacter);

// Ctrl with a letter: its control code, 1 for A to 26 for Z.
uint8_t ControlCodeOf(char letter);

// Text typed, in UTF-8.
TranslatedKeys TranslateTypedText(std::string_view utf8);
// An Alt key once its text is known: the text that came right after it (empty when
// none came). Its own plain character, in either case, means the combination.
TranslatedKeys SettleAltKey(const AltKey& key, std::string_view typedUtf8);

// The code page 437 byte (128..255) of a character, or 0 where it has none.
uint8_t CodePage437Byte(char32_t character);
// Decodes one UTF-8 sequence at `at`, advancing it; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at);
