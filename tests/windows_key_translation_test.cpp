// SPDX-License-Identifier: MIT
// The Windows window's key messages become the game's key codes: the same codes as the
// SDL window's (key_translation_test.cpp), from WM_KEYDOWN / WM_SYSKEYDOWN and WM_CHAR.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/windows/windows_keys.h"

namespace {

using Codes = std::vector<uint8_t>;

constexpr int PlaceShift = 16;  // bits 16..23 of a key message's lParam: the set 1 scan code
constexpr LPARAM OnePress = 1;  // the repeat count, bits 0..15

LPARAM KeyData(unsigned place) { return (static_cast<LPARAM>(place) << PlaceShift) | OnePress; }

// The places (set 1 scan codes) of the keys below, on any layout.
constexpr unsigned PlaceOfUp = 0x48, PlaceOfLeft = 0x4B, PlaceOfRight = 0x4D, PlaceOfDown = 0x50;
constexpr unsigned PlaceOfReturn = 0x1C, PlaceOfEscape = 0x01, PlaceOfBackspace = 0x0E, PlaceOfTab = 0x0F;
constexpr unsigned PlaceOfSpace = 0x39, PlaceOfShift = 0x2A;

struct KeyDownCase {
  std::string label;
  WPARAM virtualKey;
  unsigned place;
  WindowsKeyState state;
  Codes codes;
};

TEST(WindowsKeyTranslation, KeyDowns) {
  const WindowsKeyState none;
  const WindowsKeyState ctrl{.ctrl = true};
  const WindowsKeyState alt{.alt = true};
  const WindowsKeyState altGr{.ctrl = true, .alt = true};
  const WindowsKeyState numLock{.numLock = true};
  const std::vector<KeyDownCase> cases = {
      {"Up", VK_UP, PlaceOfUp, none, {0, 72}},
      {"Left", VK_LEFT, PlaceOfLeft, none, {0, 75}},
      {"Right", VK_RIGHT, PlaceOfRight, none, {0, 77}},
      {"Down", VK_DOWN, PlaceOfDown, none, {0, 80}},
      {"F1", VK_F1, 0x3B, none, {0, 59}},
      {"F2", VK_F2, 0x3C, none, {0, 60}},
      {"F3", VK_F3, 0x3D, none, {0, 61}},
      {"F4", VK_F4, 0x3E, none, {0, 62}},
      {"F5", VK_F5, 0x3F, none, {0, 63}},
      {"F6", VK_F6, 0x40, none, {0, 64}},
      {"F7", VK_F7, 0x41, none, {0, 65}},
      {"F8", VK_F8, 0x42, none, {0, 66}},
      {"F9", VK_F9, 0x43, none, {0, 67}},
      {"F10", VK_F10, 0x44, none, {0, 68}},
      {"F11", VK_F11, 0x57, none, {0, 133}},
      {"F12", VK_F12, 0x58, none, {0, 134}},
      {"Home", VK_HOME, 0x47, none, {0, 71}},
      {"End", VK_END, 0x4F, none, {0, 79}},
      {"PageUp", VK_PRIOR, 0x49, none, {0, 73}},
      {"PageDown", VK_NEXT, 0x51, none, {0, 81}},
      {"Insert", VK_INSERT, 0x52, none, {0, 82}},
      {"Delete", VK_DELETE, 0x53, none, {0, 83}},
      {"Enter", VK_RETURN, PlaceOfReturn, none, {13}},
      {"Esc", VK_ESCAPE, PlaceOfEscape, none, {27}},
      {"Backspace", VK_BACK, PlaceOfBackspace, none, {8}},
      {"Tab", VK_TAB, PlaceOfTab, none, {9}},
      {"Ctrl+A", 'A', 0x1E, ctrl, {1}},
      {"Ctrl+M", 'M', 0x32, ctrl, {13}},
      {"Ctrl+Z", 'Z', 0x2C, ctrl, {26}},
      // The keypad without Num Lock sends the movement keys; with it, digits as text.
      {"Keypad 8 without Num Lock", VK_UP, PlaceOfUp, none, {0, 72}},
      {"Keypad 8 with Num Lock", VK_NUMPAD8, PlaceOfUp, numLock, {}},
      // Keys with a character come as WM_CHAR; Shift alone is no key.
      {"A", 'A', 0x1E, none, {}},
      {"Space", VK_SPACE, PlaceOfSpace, none, {}},
      {"Shift", VK_SHIFT, PlaceOfShift, none, {}},
      // Alt with a key that has no character is that key as before.
      {"Alt+Left", VK_LEFT, PlaceOfLeft, alt, {0, 75}},
      {"Alt+F1", VK_F1, 0x3B, alt, {0, 59}},
      {"Alt+Space", VK_SPACE, PlaceOfSpace, alt, {}},
      // Ctrl and Alt together are the second shift (AltGr): its character comes as
      // WM_CHAR, and Enter is Enter.
      {"AltGr+Q", 'Q', 0x10, altGr, {}},
      {"AltGr+E", 'E', 0x12, altGr, {}},
      {"AltGr+Enter", VK_RETURN, PlaceOfReturn, altGr, {13}},
  };
  for (const KeyDownCase& c : cases) {
    const TranslatedKeys keys = TranslateWindowsKeyDown(c.virtualKey, KeyData(c.place), c.state);
    EXPECT_EQ(keys.codes, c.codes) << c.label;
    EXPECT_FALSE(keys.switchesFullScreen) << c.label;
    EXPECT_FALSE(keys.altKey) << c.label;
  }
}

TEST(WindowsKeyTranslation, AltEnterSwitchesFullScreenAndIsNoKey) {
  const TranslatedKeys keys = TranslateWindowsKeyDown(VK_RETURN, KeyData(PlaceOfReturn), {.alt = true});
  EXPECT_TRUE(keys.codes.empty());
  EXPECT_TRUE(keys.switchesFullScreen);
}

// Alt with a letter, a digit or a punctuation key is 0 and the Alt scan code of the
// key's place on the keyboard, whatever the layout puts there.
TEST(WindowsKeyTranslation, AltWithACharacterKeyIsItsPlacesScanCode) {
  struct AltCase {
    std::string label;
    WPARAM virtualKey;
    unsigned place;
    uint8_t scanCode;
  };
  const std::vector<AltCase> cases = {
      {"Q", 'Q', 0x10, 16},          {"P", 'P', 0x19, 25},          {"A", 'A', 0x1E, 30},
      {"L", 'L', 0x26, 38},          {"Z", 'Z', 0x2C, 44},          {"X", 'X', 0x2D, 45},
      {"M", 'M', 0x32, 50},          {"1", '1', 0x02, 120},         {"9", '9', 0x0A, 128},
      {"0", '0', 0x0B, 129},         {"-", VK_OEM_MINUS, 0x0C, 130}, {"=", VK_OEM_PLUS, 0x0D, 131},
      {"[", VK_OEM_4, 0x1A, 26},     {"]", VK_OEM_6, 0x1B, 27},     {";", VK_OEM_1, 0x27, 39},
      {"'", VK_OEM_7, 0x28, 40},     {"`", VK_OEM_3, 0x29, 41},     {"\\", VK_OEM_5, 0x2B, 43},
      {",", VK_OEM_COMMA, 0x33, 51}, {".", VK_OEM_PERIOD, 0x34, 52}, {"/", VK_OEM_2, 0x35, 53},
      // On a French keyboard A sits where Q is, and Alt+A is the combination of that place.
      {"AZERTY's A", 'A', 0x10, 16},
  };
  for (const AltCase& c : cases) {
    const TranslatedKeys keys = TranslateWindowsKeyDown(c.virtualKey, KeyData(c.place), {.alt = true});
    EXPECT_EQ(keys.codes, (Codes{0, c.scanCode})) << c.label;
    EXPECT_FALSE(keys.switchesFullScreen) << c.label;
  }
}

// WM_CHAR's UTF-16 units, one message each, in code page 437 where a character is not
// printable ASCII; control characters were keys at key-down and give nothing here.
TEST(WindowsKeyTranslation, TypedText) {
  struct TextCase {
    std::string label;
    std::vector<wchar_t> units;
    Codes codes;
  };
  const std::vector<TextCase> cases = {
      {"letters", {L'a', L'B'}, {'a', 'B'}},
      {"space and signs", {L' ', L'~', L'+'}, {' ', '~', '+'}},
      {"accented letters", {0x00E9, 0x00DF, 0x00D1}, {130, 225, 165}},  // é ß Ñ
      {"Greek, box drawing, no-break space", {0x03B1, 0x2591, 0x00A0}, {224, 176, 255}},
      {"the euro sign has no byte of its own", {0x20AC, L'x'}, {'x'}},
      {"control characters", {L'\r', L'\b', 0x1B, L'\t', 0x01, 0x7F}, {}},
      // U+1F600 has no byte either; the pair is one character, and what follows is typed.
      {"a surrogate pair", {0xD83D, 0xDE00, L'x'}, {'x'}},
      {"a second half alone", {0xDE00, L'x'}, {'x'}},
      {"a first half not followed by a second", {0xD83D, L'y'}, {'y'}},
  };
  for (const TextCase& c : cases) {
    WindowsTypedText text;
    Codes codes;
    for (const wchar_t unit : c.units) {
      const TranslatedKeys keys = text.Take(unit);
      codes.insert(codes.end(), keys.codes.begin(), keys.codes.end());
    }
    EXPECT_EQ(codes, c.codes) << c.label;
  }
}

}  // namespace
