// SPDX-License-Identifier: MIT
// Window key events and typed text become the game's key codes.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/sdl_keys.h"

namespace {

using Codes = std::vector<uint8_t>;

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

// A key press, named as the window system names its keys ("Left", "Return", "F11", "A").
TranslatedKeys TranslateKeyPress(std::string_view keyName, KeyModifiers modifiers = {}) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.sym = SDL_GetKeyFromName(std::string(keyName).c_str());
  // The key's place, by its name on a US keyboard: independent of the layout in use.
  event.key.keysym.scancode = SDL_GetScancodeFromName(std::string(keyName).c_str());
  Uint16 mod = KMOD_NONE;
  if (modifiers.shift) mod |= KMOD_LSHIFT;
  if (modifiers.ctrl) mod |= KMOD_LCTRL;
  if (modifiers.alt) mod |= KMOD_LALT;
  if (modifiers.numLock) mod |= KMOD_NUM;
  event.key.keysym.mod = mod;
  return TranslateEvent(event);
}

struct PressCase {
  std::string key;
  KeyModifiers modifiers;
  Codes codes;
};

TEST(KeyTranslation, KeyPresses) {
  const KeyModifiers none;
  const KeyModifiers ctrl{.ctrl = true};
  const KeyModifiers numLock{.numLock = true};
  const std::vector<PressCase> cases = {
      {"Up", none, {0, 72}},        {"Left", none, {0, 75}},      {"Right", none, {0, 77}},
      {"Down", none, {0, 80}},      {"F1", none, {0, 59}},        {"F10", none, {0, 68}},
      {"F11", none, {0, 133}},      {"F12", none, {0, 134}},      {"Home", none, {0, 71}},
      {"End", none, {0, 79}},       {"PageUp", none, {0, 73}},    {"PageDown", none, {0, 81}},
      {"Insert", none, {0, 82}},    {"Delete", none, {0, 83}},    {"Return", none, {13}},
      {"Keypad Enter", none, {13}}, {"Escape", none, {27}},       {"Backspace", none, {8}},
      {"Tab", none, {9}},           {"A", ctrl, {1}},             {"Z", ctrl, {26}},
      {"Keypad 8", none, {0, 72}},  {"Keypad 8", numLock, {}},    // typed as text then
      {"A", none, {}},              {"Space", none, {}},          // these come as text
      {"Left Shift", none, {}},
  };
  for (const PressCase& c : cases) {
    const TranslatedKeys keys = TranslateKeyPress(c.key, c.modifiers);
    EXPECT_EQ(keys.codes, c.codes) << c.key;
    EXPECT_FALSE(keys.switchesFullScreen) << c.key;
  }
}

TEST(KeyTranslation, AltEnterSwitchesFullScreenAndIsNoKey) {
  const TranslatedKeys keys = TranslateKeyPress("Return", {.alt = true});
  EXPECT_TRUE(keys.codes.empty());
  EXPECT_TRUE(keys.switchesFullScreen);
}

// Alt with a key that types a character is that key's Alt combination, 0 and a scan
// code by the key's place, unless the layout made the key type a character of its own.
TEST(KeyTranslation, AltWithACharacterKeyIsAKeyWithoutACharacter) {
  struct AltCase {
    std::string key;
    uint8_t scanCode;
  };
  const std::vector<AltCase> cases = {
      {"Q", 16}, {"P", 25}, {"A", 30}, {"L", 38}, {"Z", 44}, {"X", 45}, {"M", 50},
      {"1", 120}, {"9", 128}, {"0", 129}, {"-", 130}, {"=", 131}, {",", 51}, {"/", 53},
  };
  for (const AltCase& c : cases) {
    const TranslatedKeys keys = TranslateKeyPress(c.key, {.alt = true});
    EXPECT_TRUE(keys.codes.empty()) << c.key;  // nothing until its text is known
    ASSERT_TRUE(keys.altKey) << c.key;
    const Codes combination = {0, c.scanCode};
    EXPECT_EQ(SettleAltKey(*keys.altKey, "").codes, combination) << c.key << " typing nothing";
    std::string typed = c.key;
    EXPECT_EQ(SettleAltKey(*keys.altKey, typed).codes, combination) << c.key << " typing itself";
    for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(SettleAltKey(*keys.altKey, typed).codes, combination) << c.key << " typing itself";
  }
  // A second shift: the key types '@' or 'é' of its own, which is what arrives.
  const TranslatedKeys q = TranslateKeyPress("Q", {.alt = true});
  ASSERT_TRUE(q.altKey);
  EXPECT_EQ(SettleAltKey(*q.altKey, "@").codes, Codes{'@'});
  EXPECT_EQ(SettleAltKey(*q.altKey, "\xC3\xA9").codes, Codes{130});
  // Ctrl with Alt, and Alt with keys that type nothing, are as before.
  EXPECT_FALSE(TranslateKeyPress("X", {.ctrl = true, .alt = true}).altKey);
  EXPECT_EQ(TranslateKeyPress("Left", {.alt = true}).codes, (Codes{0, 75}));
  EXPECT_FALSE(TranslateKeyPress("X").altKey);
}

TEST(KeyTranslation, TypedText) {
  struct TextCase {
    std::string utf8;
    Codes codes;
  };
  const std::vector<TextCase> cases = {
      {"a", {'a'}},
      {" ~+", {' ', '~', '+'}},
      {"\xC3\xA9", {130}},                 // é
      {"\xC3\x9F", {225}},                 // ß
      {"\xC3\x91o", {165, 'o'}},           // Ño
      {"\xE2\x82\xAC", {}},                // € has no byte of its own: dropped
      {"\xE2\x82\xACx", {'x'}},
      {"\x7F", {}},                        // not a printable character
      {"\xFF", {}},                        // malformed
  };
  for (const TextCase& c : cases) EXPECT_EQ(TranslateTypedText(c.utf8).codes, c.codes) << c.utf8;
}

}  // namespace
