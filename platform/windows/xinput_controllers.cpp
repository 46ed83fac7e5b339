// SPDX-License-Identifier: MIT
// XInput's controllers, read as the shared controller mapping wants them.

#include "platform/windows/xinput_controllers.h"

#include <windows.h>
#include <xinput.h>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <utility>

#include "platform/clock.h"
#include "platform/controller_mapping.h"

namespace {

using platform::controller::Button;
using platform::controller::Held;
using platform::controller::HeldButtons;

using GetStateFunction = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);

// The first of these the system has; xinput1_4 comes with Windows 8 and later.
constexpr const wchar_t* Libraries[] = {L"xinput1_4.dll", L"xinput9_1_0.dll"};
// A connected controller is read this often at most: the polls of a waiting program
// come every ConnectedWaitMilliseconds, those of a busy one more often.
constexpr int64_t ReadInterval = 2 * NanosPerMillisecond;
constexpr int ConnectedWaitMilliseconds = 4;
// The slots without a controller are looked at this often at most, besides when a
// device comes or goes: XInput takes long to answer for an empty slot.
constexpr int64_t EmptySlotsInterval = 2000 * NanosPerMillisecond;
constexpr int64_t LongAgo = std::numeric_limits<int64_t>::min() / 2;

constexpr std::array<std::pair<WORD, Button>, 8> Buttons = {{
    {XINPUT_GAMEPAD_DPAD_UP, Button::Up},
    {XINPUT_GAMEPAD_DPAD_DOWN, Button::Down},
    {XINPUT_GAMEPAD_DPAD_LEFT, Button::Left},
    {XINPUT_GAMEPAD_DPAD_RIGHT, Button::Right},
    {XINPUT_GAMEPAD_A, Button::A},
    {XINPUT_GAMEPAD_B, Button::B},
    {XINPUT_GAMEPAD_START, Button::Start},
    {XINPUT_GAMEPAD_BACK, Button::Back},
}};

struct Slot {
  bool connected = false;
  platform::controller::Pad pad;
};

struct ControllerState {
  GetStateFunction getState = nullptr;
  std::array<Slot, XUSER_MAX_COUNT> slots;
  bool lookAtEmptySlots = true;
  int64_t lastRead = LongAgo;
  int64_t lastLookAtEmptySlots = LongAgo;
};

ControllerState State;

HeldButtons HeldOf(WORD buttons) {
  HeldButtons held;
  for (const auto& [bit, button] : Buttons) {
    if ((buttons & bit) != 0) held |= Held(button);
  }
  return held;
}

// XInput's stick is positive upwards, the mapping's downwards.
int Downwards(SHORT upwards) { return std::min(-static_cast<int>(upwards), static_cast<int>(SHRT_MAX)); }

void ReadSlot(DWORD index) {
  Slot& slot = State.slots[index];
  XINPUT_STATE state{};
  if (State.getState(index, &state) != ERROR_SUCCESS) {
    slot = Slot{};
    return;
  }
  slot.connected = true;  // a controller new in the slot starts with its first reading
  slot.pad.Read(HeldOf(state.Gamepad.wButtons), state.Gamepad.sThumbLX, Downwards(state.Gamepad.sThumbLY));
}

bool AnyConnected() {
  return std::any_of(State.slots.begin(), State.slots.end(), [](const Slot& slot) { return slot.connected; });
}

GetStateFunction LoadXInput() {
  for (const wchar_t* name : Libraries) {
    const HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) continue;
    if (const FARPROC found = GetProcAddress(library, "XInputGetState"); found != nullptr) {
      return reinterpret_cast<GetStateFunction>(reinterpret_cast<void (*)()>(found));
    }
    FreeLibrary(library);
  }
  return nullptr;
}

}  // namespace

namespace xinput_controllers {

void Start(int64_t now) {
  State.getState = LoadXInput();
  State.lookAtEmptySlots = true;
  Read(now);
}

void DevicesChanged() { State.lookAtEmptySlots = true; }

void Read(int64_t now) {
  if (State.getState == nullptr) return;
  const bool lookAtEmptySlots = State.lookAtEmptySlots || now - State.lastLookAtEmptySlots >= EmptySlotsInterval;
  const bool readConnected = AnyConnected() && now - State.lastRead >= ReadInterval;
  if (!lookAtEmptySlots && !readConnected) return;
  if (lookAtEmptySlots) {
    State.lookAtEmptySlots = false;
    State.lastLookAtEmptySlots = now;
  }
  if (readConnected) State.lastRead = now;
  for (DWORD index = 0; index < XUSER_MAX_COUNT; ++index) {
    if (State.slots[index].connected ? readConnected : lookAtEmptySlots) ReadSlot(index);
  }
}

int LongestWait() { return AnyConnected() ? ConnectedWaitMilliseconds : -1; }

}  // namespace xinput_controllers
