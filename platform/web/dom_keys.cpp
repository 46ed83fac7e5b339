// SPDX-License-Identifier: MIT
// The page's key presses, as the page hands them over, in the game's key codes, by the
// rules of platform/key_codes.h: here the browser's keys are named in its terms.

#include "platform/web/dom_keys.h"

#include <array>
#include <utility>

#include "platform/keyboard.h"

namespace {

struct NamedKeyName {
  std::string_view name;
  NamedKey key;
};

// The browser's names of the keys without a character.
constexpr std::array<NamedKeyName, 10> NamedKeys = {{
    {"ArrowUp", NamedKey::Up},
    {"ArrowDown", NamedKey::Down},
    {"ArrowLeft", NamedKey::Left},
    {"ArrowRight", NamedKey::Right},
    {"Home", NamedKey::Home},
    {"End", NamedKey::End},
    {"PageUp", NamedKey::PageUp},
    {"PageDown", NamedKey::PageDown},
    {"Insert", NamedKey::Insert},
    {"Delete", NamedKey::Delete},
}};

uint8_t ScanCodeOfKeyName(std::string_view key) {
  for (const NamedKeyName& named : NamedKeys) {
    if (named.name == key) return ScanCodeOf(named.key);
  }
  // F1..F12
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int number = 0;
    for (const char digit : key.substr(1)) {
      if (digit < '0' || digit > '9') return NoScanCode;
      number = number * 10 + (digit - '0');
    }
    return ScanCodeOfFunctionKey(number);
  }
  return NoScanCode;
}

// What the key at this place types on a US keyboard without Shift; 0 for others.
char UsCharacterAt(std::string_view code) {
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') return code[5];
  constexpr std::array<std::pair<std::string_view, char>, 11> Punctuation = {{
      {"Minus", '-'},
      {"Equal", '='},
      {"BracketLeft", '['},
      {"BracketRight", ']'},
      {"Semicolon", ';'},
      {"Quote", '\''},
      {"Backquote", '`'},
      {"Backslash", '\\'},
      {"Comma", ','},
      {"Period", '.'},
      {"Slash", '/'},
  }};
  for (const auto& [name, character] : Punctuation) {
    if (name == code) return character;
  }
  return 0;
}

uint8_t EditingKeyOf(std::string_view key) {
  if (key == "Enter") return Key::Enter;
  if (key == "Escape") return Key::Esc;
  if (key == "Backspace") return Key::Backspace;
  if (key == "Tab") return Key::Tab;
  return 0;
}

// A key that types one character: its key is that character.
bool TypesACharacter(std::string_view key) {
  size_t at = 0;
  if (key.empty()) return false;
  NextCodePoint(key, at);
  return at == key.size();
}

}  // namespace

bool ParseDomKeyPress(std::string_view text, DomKeyPress& press) {
  const size_t firstTab = text.find('\t');
  if (firstTab == std::string_view::npos) return false;
  const size_t secondTab = text.find('\t', firstTab + 1);
  if (secondTab == std::string_view::npos) return false;
  press = DomKeyPress{};
  for (const char flag : text.substr(0, firstTab)) {
    switch (flag) {
      case 'a': press.alt = true; break;
      case 'c': press.ctrl = true; break;
      case 's': press.shift = true; break;
      case 'm': press.meta = true; break;
      case 'g': press.altGraph = true; break;
      case 'n': break;  // Num Lock shows in the key itself: a digit, or an arrow
      default: return false;
    }
  }
  press.code = text.substr(firstTab + 1, secondTab - firstTab - 1);
  press.key = text.substr(secondTab + 1);
  return true;
}

// The browser tells Alt from a second shift itself, and what a key types comes with it.
// Alt+Enter, full screen, is the page's own (page.js); it never comes here.
TranslatedKeys TranslateDomKeyPress(const DomKeyPress& press) {
  const char place = UsCharacterAt(press.code);
  return TranslateKeyDown(KeyDown{.editingKey = EditingKeyOf(press.key),
                                  .scanCode = ScanCodeOfKeyName(press.key),
                                  .usCharacter = place,
                                  .letter = place,  // Ctrl takes the letter by the key's place
                                  .typed = TypesACharacter(press.key) && !press.meta ? press.key : "",
                                  .ctrl = press.ctrl,
                                  .alt = press.alt,
                                  // Ctrl with Alt is how some systems report a second shift.
                                  .secondShift = press.altGraph || (press.ctrl && press.alt),
                                  .altEnterSwitchesFullScreen = false});
}
