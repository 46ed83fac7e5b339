// SPDX-License-Identifier: MIT
// The window's key messages in the game's key codes, by the rules of
// platform/key_codes.h: here Windows' keys are named in its terms.

#include "platform/windows/windows_keys.h"

#include <string_view>

#include "platform/keyboard.h"

namespace {

constexpr int PlaceShift = 16;  // the key's place: bits 16..23 of a key message's lParam
constexpr LPARAM PlaceMask = 0xFF;
constexpr wchar_t FirstPrintable = 0x20;
constexpr wchar_t Delete = 0x7F;
constexpr int MaximumUtf8Bytes = 4;  // of one character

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

// The letter of a key for Ctrl: the virtual keys of the letters are their capitals.
char LetterOf(WPARAM key) { return key >= 'A' && key <= 'Z' ? static_cast<char>(key - 'A' + 'a') : 0; }

uint8_t EditingKeyOf(WPARAM key) {
  switch (key) {
    case VK_RETURN: return Key::Enter;
    case VK_ESCAPE: return Key::Esc;
    case VK_BACK: return Key::Backspace;
    case VK_TAB: return Key::Tab;
    default: return 0;
  }
}

}  // namespace

// The right Alt of a layout with a second shift comes as Ctrl and Alt together.
TranslatedKeys TranslateWindowsKeyDown(WPARAM virtualKey, LPARAM keyData, WindowsKeyState state) {
  const auto place = static_cast<unsigned>((keyData >> PlaceShift) & PlaceMask);
  return TranslateKeyDown(KeyDown{.editingKey = EditingKeyOf(virtualKey),
                                  .scanCode = ScanCodeOfKey(virtualKey),
                                  .usCharacter = UsCharacterAt(place),
                                  .letter = LetterOf(virtualKey),
                                  .ctrl = state.ctrl,
                                  .alt = state.alt,
                                  .secondShift = state.ctrl && state.alt});
}

TranslatedKeys WindowsTypedText::Take(wchar_t unit) {
  if (IS_HIGH_SURROGATE(unit)) {
    highSurrogate_ = unit;
    return {};
  }
  const wchar_t pair[] = {highSurrogate_, unit};
  const bool paired = IS_LOW_SURROGATE(unit);
  highSurrogate_ = 0;
  if (paired && pair[0] == 0) return {};
  // Control characters were keys, decided when they went down.
  if (unit < FirstPrintable || unit == Delete) return {};
  const wchar_t* units = paired ? pair : pair + 1;
  const int unitCount = paired ? 2 : 1;
  char utf8[MaximumUtf8Bytes];
  const int length = WideCharToMultiByte(CP_UTF8, 0, units, unitCount, utf8, sizeof utf8, nullptr, nullptr);
  return length > 0 ? TranslateTypedText(std::string_view(utf8, static_cast<size_t>(length))) : TranslatedKeys{};
}
