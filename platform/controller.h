// SPDX-License-Identifier: MIT
#pragma once
// A game controller in the name entry. Everywhere else its presses are keys (see
// platform/controller_mapping.h). Between BeginNameEntry and EndNameEntry they are
// choices instead, which pick the name letter by letter; they wait among the keys in
// the order they came, and KeyWaiting is false while one is next. Back is Esc in the
// name entry too. Presses not read when the name entry ends are keys again.

#include <cstdint>

enum class NameChoice : uint8_t {
  Up,        // D-pad or stick up: the character at the cursor changes
  Down,      // D-pad or stick down: it changes the other way
  Take,      // right, or A: the character at the cursor is taken
  TakeBack,  // left, or B: the last character is taken back
  Finish,    // Start: the name as it stands
};

void BeginNameEntry();
void EndNameEntry();
// True when a controller's choice is next, rather than a key. Asks nothing of the
// system: KeyWaiting, called first, has taken what arrived.
bool ChoiceWaiting();
// The choice that is next; only when ChoiceWaiting.
NameChoice ReadChoice();
