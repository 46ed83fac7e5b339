// SPDX-License-Identifier: MIT
#pragma once
// How the window's key messages become the game's key codes, by the rules of
// platform/key_codes.h. Keys with a character arrive as WM_CHAR and are typed text;
// keys without one, Enter, Esc, Backspace, Tab, Ctrl with a letter and Alt with a key
// are decided at WM_KEYDOWN or WM_SYSKEYDOWN, and their WM_CHAR or WM_SYSCHAR gives
// nothing more. Alt+Enter switches full screen and is no key. The right Alt of a layout
// with a second shift (AltGr) comes as Ctrl and Alt together, and its key as typed text.

#include <windows.h>

#include "platform/key_codes.h"

struct WindowsKeyState {
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

// A WM_KEYDOWN or WM_SYSKEYDOWN of virtual key `virtualKey`, with the lParam of the
// message (its bits 16..23 are the key's place on the keyboard).
TranslatedKeys TranslateWindowsKeyDown(WPARAM virtualKey, LPARAM keyData, WindowsKeyState state);

// Typed text, one UTF-16 unit of a WM_CHAR at a time: the first half of a pair is kept
// until the second comes.
class WindowsTypedText {
 public:
  TranslatedKeys Take(wchar_t unit);

 private:
  wchar_t highSurrogate_ = 0;
};
