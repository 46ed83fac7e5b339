// SPDX-License-Identifier: MIT
// The key buffer, which the backends fill and the key reads empty, and the close
// request, after which every key read gives Esc.

#include <array>

#include "platform/internal.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

// Room for as many keys as a player can type ahead; more are dropped.
constexpr size_t KeyBufferSize = 64;

struct KeyState {
  std::array<uint8_t, KeyBufferSize> codes{};
  size_t first = 0;
  size_t count = 0;
  bool closed = false;
  uint64_t inputsArrived = 0;  // keys pushed and close requests, ever

  bool HasRoomFor(size_t n) const { return !closed && count + n <= KeyBufferSize; }
  void Push(uint8_t code) { codes[(first + count++) % KeyBufferSize] = code; }
};

KeyState Keys;

}  // namespace

void PushKey(uint8_t code) {
  if (!Keys.HasRoomFor(1)) return;
  Keys.Push(code);
  ++Keys.inputsArrived;
}

void PushExtendedKey(uint8_t scanCode) {
  if (!Keys.HasRoomFor(2)) return;
  Keys.Push(Key::Extended);
  Keys.Push(scanCode);
  ++Keys.inputsArrived;
}

void PushKeys(const TranslatedKeys& keys) {
  if (keys.codes.size() == 2 && keys.codes[0] == Key::Extended) {
    PushExtendedKey(keys.codes[1]);
  } else {
    for (const uint8_t code : keys.codes) PushKey(code);
  }
}

void RequestClose() {
  const uint64_t arrived = Keys.inputsArrived;
  Keys = KeyState{.closed = true, .inputsArrived = arrived + 1};
}

bool CloseRequested() { return Keys.closed; }

bool KeysAvailable() { return Keys.closed || Keys.count > 0; }

uint8_t TakeKey() {
  if (Keys.closed) return Key::Esc;
  const uint8_t code = Keys.codes[Keys.first];
  Keys.first = (Keys.first + 1) % KeyBufferSize;
  --Keys.count;
  return code;
}

size_t KeysInBuffer() { return Keys.count; }

uint64_t InputsArrived() { return Keys.inputsArrived; }

void ResetKeys() { Keys = KeyState{}; }

}  // namespace platform
