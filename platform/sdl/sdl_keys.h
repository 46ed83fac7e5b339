// SPDX-License-Identifier: MIT
#pragma once
// How the window's key presses and typed text become the game's key codes, by the
// rules of platform/key_codes.h.

#include <SDL.h>

#include "platform/key_codes.h"

// A key press or typed text event of the window.
TranslatedKeys TranslateEvent(const SDL_Event& event);
