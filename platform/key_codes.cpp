// SPDX-License-Identifier: MIT
// The key rules and tables every backend shares: code page 437, named keys, Alt and
// Ctrl with a key.

#include "platform/key_codes.h"

#include <array>
#include <string_view>

#include "platform/keyboard.h"

namespace {

// Code points of the bytes 128..255 of code page 437.
constexpr std::array<char16_t, 128> CodePage437Upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr uint8_t FirstPrintable = 32;
constexpr uint8_t LastPrintable = 126;

// Changes the letters A to Z alone; an accented letter is left as it is, so its two cases stay
// different in a comparison.
char32_t LowerCase(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The code page 437 byte (128..255) of a character, or 0 where it has none.
uint8_t CodePage437Byte(char32_t character) {
  // The position in the table gives the byte: index 5 is byte 133. As results start at 128, 0 is
  // free to mean that there is none.
  for (size_t i = 0; i < CodePage437Upper.size(); ++i) {
    if (CodePage437Upper[i] == character) return static_cast<uint8_t>(128 + i);
  }
  return 0;
}

// The Alt scan code of a place; NoScanCode for places without one.
uint8_t AltScanCodeOfPlace(char usCharacter) {
  constexpr uint8_t AltQ = 16;     // the top letter row, Q..P: 16..25
  constexpr uint8_t AltA = 30;     // the middle row, A..L: 30..38
  constexpr uint8_t AltZ = 44;     // the bottom row, Z..M: 44..50
  constexpr uint8_t AltOne = 120;  // the digit row, 1..9 then 0: 120..129
  constexpr std::string_view TopRow = "qwertyuiop";
  constexpr std::string_view MiddleRow = "asdfghjkl";
  constexpr std::string_view BottomRow = "zxcvbnm";
  constexpr std::string_view DigitRow = "1234567890";
  // Scan codes run on along a row, so the position in the row is added to the code of its first
  // key: 'e' is at 2 in the top row and gives 18, and '0' is at 9 in the digit row and gives 129.
  if (const size_t at = TopRow.find(usCharacter); at != std::string_view::npos) return static_cast<uint8_t>(AltQ + at);
  if (const size_t at = MiddleRow.find(usCharacter); at != std::string_view::npos) return static_cast<uint8_t>(AltA + at);
  if (const size_t at = BottomRow.find(usCharacter); at != std::string_view::npos) return static_cast<uint8_t>(AltZ + at);
  if (const size_t at = DigitRow.find(usCharacter); at != std::string_view::npos) return static_cast<uint8_t>(AltOne + at);
  switch (usCharacter) {
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    default: return NoScanCode;
  }
}

// Ctrl with a letter: 1 for A to 26 for Z.
uint8_t ControlCodeOf(char letter) { return static_cast<uint8_t>(letter - 'a' + 1); }

}  // namespace

TranslatedKeys TypedKey(uint8_t code) { return TranslatedKeys{.codes = {code}}; }

// The order matters: PushKeys knows an extended key by exactly two codes with Key::Extended first,
// and then puts both into the buffer or neither.
TranslatedKeys ExtendedKey(uint8_t scanCode) { return TranslatedKeys{.codes = {Key::Extended, scanCode}}; }

uint8_t ScanCodeOf(NamedKey key) {
  switch (key) {
    case NamedKey::Up: return ScanCode::Up;
    case NamedKey::Down: return ScanCode::Down;
    case NamedKey::Left: return ScanCode::Left;
    case NamedKey::Right: return ScanCode::Right;
    case NamedKey::Home: return ScanCode::Home;
    case NamedKey::End: return ScanCode::End;
    case NamedKey::PageUp: return ScanCode::PageUp;
    case NamedKey::PageDown: return ScanCode::PageDown;
    case NamedKey::Insert: return ScanCode::Insert;
    case NamedKey::Delete: return ScanCode::Delete;
  }
  // Reached only by a value that is none of the named keys.
  return NoScanCode;
}

uint8_t ScanCodeOfFunctionKey(int number) {
  constexpr int LastOfTheFirstTen = 10;
  // The first ten follow on from F1, so 10 gives F1 + 9. Keys 11 and 12 have constants of their
  // own below.
  if (number >= 1 && number <= LastOfTheFirstTen) return static_cast<uint8_t>(ScanCode::F1 + number - 1);
  if (number == 11) return ScanCode::F11;
  if (number == 12) return ScanCode::F12;
  return NoScanCode;
}

// Decodes one UTF-8 sequence at `at`, advancing it; malformed bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  // Needs `at` to be inside the text. The lead byte is taken before anything is checked, so a
  // caller's loop moves on even over malformed bytes.
  const auto lead = static_cast<unsigned char>(text[at++]);
  int extra = 0;
  char32_t value = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    value = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  for (; extra > 0; --extra) {
    // The byte that breaks the sequence is not taken, so it is read next as a lead byte: C3 41
    // gives U+FFFD and then 'A'. The length is checked first, so a sequence cut off by the end of
    // the text reads nothing beyond it.
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) return 0xFFFD;
    // Each further byte adds its low six bits: for C3 A9 the lead gives 3, and 3 shifted by six
    // with 29 (hex) added is E9.
    value = (value << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return value;
}

TranslatedKeys TranslateTypedText(std::string_view utf8) {
  TranslatedKeys result;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t character = NextCodePoint(utf8, at);
    // Characters that are neither printable ASCII nor in the code page are dropped, among them
    // control characters and the U+FFFD of malformed bytes.
    if (character >= FirstPrintable && character <= LastPrintable) {
      result.codes.push_back(static_cast<uint8_t>(character));
    } else if (const uint8_t byte = CodePage437Byte(character); byte != 0) {
      result.codes.push_back(byte);
    }
  }
  return result;
}

TranslatedKeys SettleAltKey(const AltKey& key, std::string_view typedUtf8) {
  size_t at = 0;
  // The key counts as Alt with itself when no text came, or when the text is just its plain
  // character in either case. With plain character 'q', the text "Q" gives the scan code, while
  // "@" is typed as 64. The empty test must come first, since NextCodePoint needs a byte to read,
  // and `at` is compared only after the decoding has moved it.
  const bool typedItself = typedUtf8.empty() ||
                           (LowerCase(NextCodePoint(typedUtf8, at)) == LowerCase(key.plainCharacter) &&
                            at == typedUtf8.size());
  if (!typedItself) return TranslateTypedText(typedUtf8);
  return ExtendedKey(key.scanCode);
}

// The first rule that fits decides, so the order of the checks is the order of precedence. With
// the second shift held, the Ctrl and Alt rules are passed over, and a key that is neither an
// editing key nor has a scan code gives the text it typed.
TranslatedKeys TranslateKeyDown(const KeyDown& key) {
  const bool ctrlOnly = key.ctrl && !key.alt && !key.secondShift;
  const bool altOnly = key.alt && !key.ctrl && !key.secondShift;
  // Stands before the editing keys, which would otherwise turn this press into a plain Enter.
  if (key.editingKey == Key::Enter && key.alt && !key.secondShift && key.altEnterSwitchesFullScreen) {
    return TranslatedKeys{.switchesFullScreen = true};
  }
  if (key.editingKey != 0) return TypedKey(key.editingKey);
  // ControlCodeOf only subtracts, so this range check is what keeps its result within 1 to 26: 'c'
  // gives 3.
  if (ctrlOnly && key.letter >= 'a' && key.letter <= 'z') return TypedKey(ControlCodeOf(key.letter));
  // The scan code is looked up whatever is held, but used only with Alt alone.
  if (const uint8_t scan = AltScanCodeOfPlace(key.usCharacter); altOnly && scan != NoScanCode) {
    if (!key.altSettledByText) return ExtendedKey(scan);
    // No code is given yet: the result carries what SettleAltKey needs to choose between the scan
    // code and the typed text once that text is known.
    return TranslatedKeys{.altKey = AltKey{.scanCode = scan, .plainCharacter = key.plainCharacter}};
  }
  if (key.scanCode != NoScanCode) return ExtendedKey(key.scanCode);
  // Ctrl with a key types nothing, unless it is the second shift.
  if (!key.typed.empty() && (!key.ctrl || key.secondShift)) return TranslateTypedText(key.typed);
  return {};
}
