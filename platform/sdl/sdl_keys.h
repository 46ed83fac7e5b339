// SPDX-License-Identifier: MIT
#pragma once
// How the window's key presses and typed text become the game's key codes (the
// tables are those of platform/key_codes.h). Alt+Enter switches full screen and is no
// key.

#include <SDL.h>

#include <string_view>

#include "platform/key_codes.h"

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numLock = false;
};

// A key press, named as the window system names its keys ("Left", "Return", "F11", "A").
TranslatedKeys TranslateKeyPress(std::string_view keyName, KeyModifiers modifiers = {});
// A key press or typed text event of the window.
TranslatedKeys TranslateEvent(const SDL_Event& event);
