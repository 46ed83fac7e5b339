// Window key events and typed text become the game's key codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/key_translation.h"

namespace {

using Codes = std::vector<uint8_t>;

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
