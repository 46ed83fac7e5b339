// SPDX-License-Identifier: MIT
// SDL's keys and text events in the game's key codes, by the rules of
// platform/key_codes.h: here SDL's keys are named in its terms.

#include "platform/sdl/sdl_keys.h"

#include "platform/keyboard.h"

namespace {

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

// The letter of a key for Ctrl, by the layout in use.
char LetterOf(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z ? static_cast<char>(key) : 0; }

uint8_t EditingKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE: return Key::Esc;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    default: return 0;
  }
}

}  // namespace

// SDL cannot tell Alt from a second shift: an Alt combination is settled by the text
// that follows, if any. Every key's text comes as an event of its own.
TranslatedKeys TranslateEvent(const SDL_Event& event) {
  if (event.type == SDL_TEXTINPUT) return TranslateTypedText(event.text.text);
  if (event.type != SDL_KEYDOWN) return {};
  const SDL_Keysym& keysym = event.key.keysym;
  return TranslateKeyDown(KeyDown{.editingKey = EditingKeyOf(keysym.sym),
                                  .scanCode = ScanCodeOf(keysym.sym, (keysym.mod & KMOD_NUM) != 0),
                                  .usCharacter = UsCharacterAt(keysym.scancode),
                                  .letter = LetterOf(keysym.sym),
                                  .ctrl = (keysym.mod & KMOD_CTRL) != 0,
                                  .alt = (keysym.mod & KMOD_ALT) != 0,
                                  .altSettledByText = true,
                                  .plainCharacter = static_cast<char32_t>(keysym.sym)});
}
