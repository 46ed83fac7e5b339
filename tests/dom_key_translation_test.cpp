// SPDX-License-Identifier: MIT
// A page's key presses become the game's key codes: the same codes as the window's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/dom_keys.h"

namespace {

using Codes = std::vector<uint8_t>;

struct PressCase {
  std::string passedOn;  // modifier letters, tab, code, tab, key: as the page passes it
  Codes codes;
};

TEST(DomKeyTranslation, KeyPresses) {
  const std::vector<PressCase> cases = {
      {"\tArrowUp\tArrowUp", {0, 72}},      {"\tArrowLeft\tArrowLeft", {0, 75}},
      {"\tArrowRight\tArrowRight", {0, 77}}, {"\tArrowDown\tArrowDown", {0, 80}},
      {"\tF1\tF1", {0, 59}},                 {"\tF10\tF10", {0, 68}},
      {"\tF12\tF12", {0, 134}},              {"\tHome\tHome", {0, 71}},
      {"\tDelete\tDelete", {0, 83}},         {"\tEnter\tEnter", {13}},
      {"\tNumpadEnter\tEnter", {13}},        {"\tEscape\tEscape", {27}},
      {"\tBackspace\tBackspace", {8}},       {"\tTab\tTab", {9}},
      {"\tKeyA\ta", {'a'}},                  {"s\tKeyA\tA", {'A'}},
      {"\tSpace\t ", {' '}},                 {"s\tEqual\t+", {'+'}},
      {"\tKeyQ\tq", {'q'}},                  {"\tSemicolon\t\xC3\xA9", {130}},  // é on a French layout
      {"\tBracketLeft\t\xC3\x9F", {225}},    // ß
      {"n\tNumpad8\t8", {'8'}},              {"\tNumpad8\tArrowUp", {0, 72}},
      {"c\tKeyA\ta", {1}},                   {"c\tKeyZ\tz", {26}},
      {"a\tKeyX\tx", {0, 45}},               {"a\tKeyQ\tq", {0, 16}},
      {"a\tDigit1\t1", {0, 120}},            {"as\tDigit1\t!", {0, 120}},
      {"a\tMinus\t-", {0, 130}},             {"a\tKeyL\tl", {0, 38}},
      {"g\tKeyQ\t@", {'@'}},                 {"ac\tKeyQ\t@", {'@'}},  // a second shift types
      {"\tShiftLeft\tShift", {}},            {"\tDead\tDead", {}},
      {"m\tKeyR\tr", {}},                    {"\tIntlBackslash\t\xE2\x82\xAC", {}},  // € has no byte
  };
  for (const PressCase& c : cases) {
    DomKeyPress press;
    ASSERT_TRUE(ParseDomKeyPress(c.passedOn, press)) << c.passedOn;
    const TranslatedKeys keys = TranslateDomKeyPress(press);
    EXPECT_EQ(keys.codes, c.codes) << c.passedOn;
    EXPECT_FALSE(keys.switchesFullScreen) << c.passedOn;
  }
}

// The page keeps Alt+Enter (full screen) for itself; with Ctrl or Meta it passes the key
// on, and then it is Enter and nothing more.
TEST(DomKeyTranslation, EnterWithModifiersIsEnter) {
  for (const std::string text : {"ac\tEnter\tEnter", "am\tEnter\tEnter", "s\tEnter\tEnter"}) {
    DomKeyPress press;
    ASSERT_TRUE(ParseDomKeyPress(text, press)) << text;
    const TranslatedKeys keys = TranslateDomKeyPress(press);
    EXPECT_EQ(keys.codes, (std::vector<uint8_t>{13})) << text;
    EXPECT_FALSE(keys.switchesFullScreen) << text;
  }
}

TEST(DomKeyTranslation, MalformedPressesAreRefused) {
  DomKeyPress press;
  for (const std::string text : {"", "KeyA", "\tKeyA", "x\tKeyA\ta"}) {
    EXPECT_FALSE(ParseDomKeyPress(text, press)) << text;
  }
}

}  // namespace
