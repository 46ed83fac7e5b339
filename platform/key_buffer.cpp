// SPDX-License-Identifier: MIT
// The key buffer, which the backends fill and the key reads empty, and the close
// request, after which every key read gives Esc. A controller's press waits in it as
// the press itself, and is read as its keys, or in the name entry as its choice.

#include <array>

#include "platform/internal.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

// Room for as many keys as a player can type ahead; more are dropped.
constexpr size_t KeyBufferSize = 64;

// A key code, or a controller's press (its button's number in `code`).
struct Entry {
  uint8_t code = 0;
  bool press = false;

  controller::Button Button() const { return static_cast<controller::Button>(code); }
};

struct KeyState {
  std::array<Entry, KeyBufferSize> entries{};
  size_t first = 0;
  size_t count = 0;
  bool closed = false;
  uint64_t inputsArrived = 0;  // keys pushed, presses and close requests, ever

  bool HasRoomFor(size_t n) const { return !closed && count + n <= KeyBufferSize; }
  void Push(Entry entry) { entries[(first + count++) % KeyBufferSize] = entry; }
  Entry& Next() { return entries[first]; }
  void Drop() {
    first = (first + 1) % KeyBufferSize;
    --count;
  }
};

KeyState Keys;
bool NameEntry = false;

bool ChoiceNext() {
  if (!NameEntry || Keys.closed || Keys.count == 0) return false;
  const Entry& next = Keys.Next();
  return next.press && controller::ChoiceOf(next.Button()).has_value();
}

}  // namespace

void PushKey(uint8_t code) {
  if (!Keys.HasRoomFor(1)) return;
  Keys.Push({.code = code});
  ++Keys.inputsArrived;
}

void PushExtendedKey(uint8_t scanCode) {
  if (!Keys.HasRoomFor(2)) return;
  Keys.Push({.code = Key::Extended});
  Keys.Push({.code = scanCode});
  ++Keys.inputsArrived;
}

void PushKeys(const TranslatedKeys& keys) {
  if (keys.codes.size() == 2 && keys.codes[0] == Key::Extended) {
    PushExtendedKey(keys.codes[1]);
  } else {
    for (const uint8_t code : keys.codes) PushKey(code);
  }
}

void PushControllerPress(controller::Button button) {
  if (!Keys.HasRoomFor(1)) return;
  Keys.Push({.code = static_cast<uint8_t>(button), .press = true});
  ++Keys.inputsArrived;
}

void RequestClose() {
  const uint64_t arrived = Keys.inputsArrived;
  Keys = KeyState{.closed = true, .inputsArrived = arrived + 1};
}

bool CloseRequested() { return Keys.closed; }

bool KeysAvailable() { return Keys.closed || (Keys.count > 0 && !ChoiceNext()); }

bool ChoicesAvailable() { return ChoiceNext(); }

bool InputAvailable() { return Keys.closed || Keys.count > 0; }

uint8_t TakeKey() {
  if (Keys.closed) return Key::Esc;
  Entry& next = Keys.Next();
  if (next.press) {
    // A press that gives two codes, 0 and a scan code, leaves the scan code next.
    const TranslatedKeys keys = controller::KeysOf(next.Button());
    if (keys.codes.size() == 2) {
      next = Entry{.code = keys.codes[1]};
      return keys.codes[0];
    }
    Keys.Drop();
    return keys.codes[0];
  }
  const uint8_t code = next.code;
  Keys.Drop();
  return code;
}

NameChoice TakeChoice() {
  const NameChoice choice = *controller::ChoiceOf(Keys.Next().Button());
  Keys.Drop();
  return choice;
}

void SetNameEntry(bool on) { NameEntry = on; }

bool InNameEntry() { return NameEntry; }

size_t KeysInBuffer() {
  size_t codes = 0;
  for (size_t i = 0; i < Keys.count; ++i) {
    const Entry& entry = Keys.entries[(Keys.first + i) % KeyBufferSize];
    codes += entry.press ? controller::KeysOf(entry.Button()).codes.size() : 1;
  }
  return codes;
}

uint64_t InputsArrived() { return Keys.inputsArrived; }

void ResetKeys() {
  Keys = KeyState{};
  NameEntry = false;
}

}  // namespace platform
