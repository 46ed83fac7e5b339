// SPDX-License-Identifier: MIT
// The window's key messages in the game's key codes, through the common tables.

#include "platform/windows/windows_keys.h"

#include <string>

#include "platform/keyboard.h"

namespace {

constexpr uint8_t NoScanCode = 0;
constexpr int PlaceShift = 16;  // the key's place: bits 16..23 of a key message's lParam
constexpr LPARAM PlaceMask = 0xFF;
constexpr char32_t FirstPrintable = 0x20;
constexpr char32_t Delete = 0x7F;

TranslatedKeys Keys(std::vector<uint8_t> codes) {
  TranslatedKeys keys;
  keys.codes = std::move(codes);
  return keys;
}

TranslatedKeys Extended(uint8_t scanCode) { return Keys({Key::Extended, scanCode}); }

uint8_t ScanCodeOfKey(WPARAM key) {
  switch (key) {
    case VK_UP: return ScanCodeOf(NamedKey::Up);
    case VK_LEFT: return ScanCodeOf(NamedKey::Left);
    case VK_RIGHT: return ScanCodeOf(NamedKey::Right);
    case VK_DOWN: return ScanCodeOf(NamedKey::Down);
    case VK_HOME: return ScanCodeOf(NamedKey::Home);
    case VK_END: return ScanCodeOf(NamedKey::End);
    case VK_PRIOR: return ScanCodeOf(NamedKey::PageUp);
    case VK_NEXT: return ScanCodeOf(NamedKey::PageDown);
    case VK_INSERT: return ScanCodeOf(NamedKey::Insert);
    case VK_DELETE: return ScanCodeOf(NamedKey::Delete);
    default: break;
  }
  // The keypad without Num Lock sends the movement keys above; with it, digits as text.
  if (key >= VK_F1 && key <= VK_F12) return ScanCodeOfFunctionKey(static_cast<int>(key - VK_F1) + 1);
  return NoScanCode;
}

// What the key at this place (its set 1 scan code) types on a US keyboard without
// Shift, for its Alt scan code; 0 for places without one.
char UsCharacterAt(unsigned place) {
  static constexpr char Rows[][14] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
  static constexpr unsigned RowStarts[] = {0x02, 0x10, 0x1E, 0x2C};
  for (size_t row = 0; row < 4; ++row) {
    const std::string_view keys = Rows[row];
    if (place >= RowStarts[row] && place < RowStarts[row] + keys.size()) return keys[place - RowStarts[row]];
  }
  return place == 0x2B ? '\\' : 0;
}

}  // namespace

TranslatedKeys TranslateWindowsKeyDown(WPARAM virtualKey, LPARAM keyData, WindowsKeyState state) {
  switch (virtualKey) {
    case VK_RETURN: {
      if (state.alt && !state.ctrl) {
        TranslatedKeys keys;
        keys.switchesFullScreen = true;
        return keys;
      }
      return Keys({Key::Enter});
    }
    case VK_ESCAPE: return Keys({Key::Esc});
    case VK_BACK: return Keys({Key::Backspace});
    case VK_TAB: return Keys({Key::Tab});
    default: break;
  }
  const bool secondShift = state.ctrl && state.alt;
  if (state.ctrl && !secondShift && virtualKey >= 'A' && virtualKey <= 'Z') {
    return Keys({ControlCodeOf(static_cast<char>(virtualKey - 'A' + 'a'))});
  }
  if (state.alt && !secondShift) {
    const auto place = static_cast<unsigned>((keyData >> PlaceShift) & PlaceMask);
    if (const uint8_t scan = AltScanCodeOfPlace(UsCharacterAt(place)); scan != NoScanCode) return Extended(scan);
  }
  if (const uint8_t scan = ScanCodeOfKey(virtualKey); scan != NoScanCode) return Extended(scan);
  return {};  // a key that types text, which comes as WM_CHAR; or no key at all
}

TranslatedKeys WindowsTypedText::Take(wchar_t unit) {
  char32_t character = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    highSurrogate_ = unit;
    return {};
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (highSurrogate_ == 0) return {};
    character = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (unit - 0xDC00);
  }
  highSurrogate_ = 0;
  // Control characters were keys, decided when they went down.
  if (character < FirstPrintable || character == Delete) return {};
  std::string utf8;
  if (character < 0x80) {
    utf8 = static_cast<char>(character);
  } else if (character < 0x800) {
    utf8 = {static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))};
  } else if (character < 0x10000) {
    utf8 = {static_cast<char>(0xE0 | (character >> 12)), static_cast<char>(0x80 | ((character >> 6) & 0x3F)),
            static_cast<char>(0x80 | (character & 0x3F))};
  } else {
    utf8 = {static_cast<char>(0xF0 | (character >> 18)), static_cast<char>(0x80 | ((character >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((character >> 6) & 0x3F)), static_cast<char>(0x80 | (character & 0x3F))};
  }
  return TranslateTypedText(utf8);
}
