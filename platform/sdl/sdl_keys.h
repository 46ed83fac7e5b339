#pragma once
// Translation of SDL keyboard events, shared by the window and the tests.

#include <SDL.h>

#include "platform/sdl/key_translation.h"

TranslatedKeys TranslateEvent(const SDL_Event& event);
