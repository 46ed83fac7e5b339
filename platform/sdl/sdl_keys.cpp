// SPDX-License-Identifier: MIT
// SDL's keys and text events in the game's key codes, through the common tables.

#include "platform/sdl/sdl_keys.h"

#include <string>

#include "platform/keyboard.h"

namespace {

constexpr uint8_t NoScanCode = 0;

uint8_t ScanCodeOf(SDL_Keycode key, bool numLock) {
  switch (key) {
    case SDLK_UP: return ScanCodeOf(NamedKey::Up);
    case SDLK_LEFT: return ScanCodeOf(NamedKey::Left);
    case SDLK_RIGHT: return ScanCodeOf(NamedKey::Right);
    case SDLK_DOWN: return ScanCodeOf(NamedKey::Down);
    case SDLK_HOME: return ScanCodeOf(NamedKey::Home);
    case SDLK_END: return ScanCodeOf(NamedKey::End);
    case SDLK_PAGEUP: return ScanCodeOf(NamedKey::PageUp);
    case SDLK_PAGEDOWN: return ScanCodeOf(NamedKey::PageDown);
    case SDLK_INSERT: return ScanCodeOf(NamedKey::Insert);
    case SDLK_DELETE: return ScanCodeOf(NamedKey::Delete);
    case SDLK_F11: return ScanCodeOfFunctionKey(11);
    case SDLK_F12: return ScanCodeOfFunctionKey(12);
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return ScanCodeOfFunctionKey(static_cast<int>(key - SDLK_F1) + 1);
  // Without Num Lock the keypad is a second set of movement keys; with it, it types
  // digits, which arrive as text.
  if (numLock) return NoScanCode;
  switch (key) {
    case SDLK_KP_8: return ScanCodeOf(NamedKey::Up);
    case SDLK_KP_4: return ScanCodeOf(NamedKey::Left);
    case SDLK_KP_6: return ScanCodeOf(NamedKey::Right);
    case SDLK_KP_2: return ScanCodeOf(NamedKey::Down);
    case SDLK_KP_7: return ScanCodeOf(NamedKey::Home);
    case SDLK_KP_1: return ScanCodeOf(NamedKey::End);
    case SDLK_KP_9: return ScanCodeOf(NamedKey::PageUp);
    case SDLK_KP_3: return ScanCodeOf(NamedKey::PageDown);
    case SDLK_KP_0: return ScanCodeOf(NamedKey::Insert);
    case SDLK_KP_PERIOD: return ScanCodeOf(NamedKey::Delete);
    default: return NoScanCode;
  }
}

// What the key at this place types on a US keyboard without Shift, for its Alt scan
// code; 0 for places without one.
char UsCharacterAt(SDL_Scancode place) {
  if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return static_cast<char>('a' + (place - SDL_SCANCODE_A));
  if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) return static_cast<char>('1' + (place - SDL_SCANCODE_1));
  switch (place) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return '-';
    case SDL_SCANCODE_EQUALS: return '=';
    case SDL_SCANCODE_LEFTBRACKET: return '[';
    case SDL_SCANCODE_RIGHTBRACKET: return ']';
    case SDL_SCANCODE_SEMICOLON: return ';';
    case SDL_SCANCODE_APOSTROPHE: return '\'';
    case SDL_SCANCODE_GRAVE: return '`';
    case SDL_SCANCODE_BACKSLASH: return '\\';
    case SDL_SCANCODE_COMMA: return ',';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_SLASH: return '/';
    default: return 0;
  }
}

TranslatedKeys TranslateKeyDown(const SDL_Keysym& keysym) {
  TranslatedKeys result;
  const SDL_Keycode key = keysym.sym;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  const uint8_t altScan = AltScanCodeOfPlace(UsCharacterAt(keysym.scancode));
  if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
    if (alt) {
      result.switchesFullScreen = true;
    } else {
      result.codes.push_back(Key::Enter);
    }
  } else if (key == SDLK_ESCAPE) {
    result.codes.push_back(Key::Esc);
  } else if (key == SDLK_BACKSPACE) {
    result.codes.push_back(Key::Backspace);
  } else if (key == SDLK_TAB) {
    result.codes.push_back(Key::Tab);
  } else if (ctrl && !alt && key >= SDLK_a && key <= SDLK_z) {
    result.codes.push_back(ControlCodeOf(static_cast<char>(key)));
  } else if (alt && !ctrl && altScan != NoScanCode) {
    result.altKey = AltKey{.scanCode = altScan, .plainCharacter = static_cast<char32_t>(key)};
  } else if (const uint8_t scan = ScanCodeOf(key, (keysym.mod & KMOD_NUM) != 0); scan != NoScanCode) {
    result.codes = {Key::Extended, scan};
  }
  // Every other key types text, which comes as its own event.
  return result;
}

}  // namespace

TranslatedKeys TranslateEvent(const SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) return TranslateKeyDown(event.key.keysym);
  if (event.type == SDL_TEXTINPUT) return TranslateTypedText(event.text.text);
  return {};
}

TranslatedKeys TranslateKeyPress(std::string_view keyName, KeyModifiers modifiers) {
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
