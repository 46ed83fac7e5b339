// SPDX-License-Identifier: MIT
#pragma once
// What every backend turns keys into: the game's key codes. Printable characters come
// as typed, with the keyboard layout respected; other typed characters as their code
// page 437 byte where it has one; keys without a character as 0 and their scan code.
// Alt with a letter, a digit or a punctuation key is a key without a character too
// (Alt+X is 0, 45), its scan code that of the key's place on the keyboard. Ctrl with a
// letter is its control code; Alt+Enter switches full screen and is no key.
//
// The rules are all here, for every backend: a backend names its system's keys in the
// terms of KeyDown and hands typed text to TranslateTypedText.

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
  std::vector<uint8_t> codes{};
  bool switchesFullScreen = false;
  std::optional<AltKey> altKey{};  // to be settled by the text that follows, if any
};

// One key code, or 0 and a scan code.
TranslatedKeys TypedKey(uint8_t code);
TranslatedKeys ExtendedKey(uint8_t scanCode);

constexpr uint8_t NoScanCode = 0;
// Keys without a character that the game knows by their scan codes.
enum class NamedKey { Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete };
uint8_t ScanCodeOf(NamedKey key);
// F1..F12; NoScanCode for other numbers.
uint8_t ScanCodeOfFunctionKey(int number);

// A key that went down, as a backend names it.
struct KeyDown {
  // Key::Enter, Key::Esc, Key::Backspace or Key::Tab for those keys; 0 for the others.
  uint8_t editingKey = 0;
  // The scan code of a key without a character (ScanCodeOf); NoScanCode for the others.
  uint8_t scanCode = NoScanCode;
  // The key's place on the keyboard, named by what it types on a US keyboard without
  // Shift ('q', '1', '-', '/' ...): Alt with it is the place's combination. 0 for
  // places without a character.
  char usCharacter = 0;
  // The letter that Ctrl makes a control code of, 'a' to 'z'; any other character, or
  // 0, makes none.
  char letter = 0;
  // The text the key types, where the system tells it with the key (a browser); empty
  // where the text comes apart, as an event or message of its own.
  std::string_view typed{};
  bool ctrl = false;
  bool alt = false;
  // The layout's second shift (AltGr), where the system tells it apart: the key then
  // types its character, and is no Ctrl or Alt combination.
  bool secondShift = false;
  // Where the system cannot tell Alt from a second shift, an Alt combination waits for
  // the text that follows (TranslatedKeys::altKey): what the key types without
  // modifiers means the combination.
  bool altSettledByText = false;
  char32_t plainCharacter = 0;
  // False where the system's own window switches full screen at Alt+Enter (a page's),
  // and the key is Enter whatever comes with it.
  bool altEnterSwitchesFullScreen = true;
};
TranslatedKeys TranslateKeyDown(const KeyDown& key);

// Text typed, in UTF-8.
TranslatedKeys TranslateTypedText(std::string_view utf8);
// An Alt key once its text is known: the text that came right after it (empty when
// none came). Its own plain character, in either case, means the combination.
TranslatedKeys SettleAltKey(const AltKey& key, std::string_view typedUtf8);

// Decodes one UTF-8 sequence at `at`, advancing it; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at);
