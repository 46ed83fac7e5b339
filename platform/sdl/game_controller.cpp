// SPDX-License-Identifier: MIT
// Game controllers: SDL's controller events as the game's keys, and the controllers
// opened and closed as SDL tells of them coming and going.

#include "platform/sdl/game_controller.h"

#include <cstdint>
#include <map>
#include <utility>

#include "platform/keyboard.h"

namespace {

// The stick counts as pushed past half way, and as let go once back within three
// eighths of the way: in between it stays as it was.
constexpr int StickPushedBeyond = 16384;
constexpr int StickLetGoWithin = 12288;

// While a controller is open, SDL reads its news whenever events are taken, so waits
// end this often; a player is at the controls then. Otherwise waits end this often
// to hear of controllers plugged in, as SDL's own event wait does.
constexpr int OpenControllerWaitMilliseconds = 4;
constexpr int HotPlugWaitMilliseconds = 3000;

TranslatedKeys Typed(uint8_t code) {
  TranslatedKeys keys;
  keys.codes = {code};
  return keys;
}

TranslatedKeys Extended(uint8_t scanCode) {
  TranslatedKeys keys;
  keys.codes = {Key::Extended, scanCode};
  return keys;
}

TranslatedKeys KeysOfButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Extended(ScanCode::Left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Extended(ScanCode::Right);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Extended(ScanCode::Down);
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_A: return Extended(ScanCode::Up);
    case SDL_CONTROLLER_BUTTON_B: return Typed(Key::Space);
    case SDL_CONTROLLER_BUTTON_START: return Typed(Key::Enter);
    case SDL_CONTROLLER_BUTTON_BACK: return Typed(Key::Esc);
    default: return {};
  }
}

// Where one axis of the stick is: pushed towards its negative end (left, up), towards
// its positive end (right, down), or neither.
enum class StickSide { Centre, Negative, Positive };

StickSide SideAfter(StickSide before, int value) {
  if (value > StickPushedBeyond) return StickSide::Positive;
  if (value < -StickPushedBeyond) return StickSide::Negative;
  if (before == StickSide::Positive && value > StickLetGoWithin) return StickSide::Positive;
  if (before == StickSide::Negative && value < -StickLetGoWithin) return StickSide::Negative;
  return StickSide::Centre;
}

struct Controller {
  SDL_GameController* handle = nullptr;
  StickSide x = StickSide::Centre;
  StickSide y = StickSide::Centre;
};

// A push past half way is a key; staying there, or coming back, is none.
TranslatedKeys KeysOfStick(StickSide& side, int value, uint8_t negativeKey, uint8_t positiveKey) {
  const StickSide before = std::exchange(side, SideAfter(side, value));
  if (side == before || side == StickSide::Centre) return {};
  return Extended(side == StickSide::Negative ? negativeKey : positiveKey);
}

struct ControllerState {
  bool started = false;
  std::map<SDL_JoystickID, Controller> open;
};

ControllerState State;

// Every controller plugged in that is not open yet: the device index of a
// SDL_CONTROLLERDEVICEADDED can be out of date by the time it is read, when another
// controller went meanwhile.
void OpenNewControllers() {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (!SDL_IsGameController(index) || State.open.contains(SDL_JoystickGetDeviceInstanceID(index))) continue;
    SDL_GameController* handle = SDL_GameControllerOpen(index);
    if (!handle) continue;
    State.open[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle))] = Controller{.handle = handle};
  }
}

void CloseController(SDL_JoystickID id) {
  const auto it = State.open.find(id);
  if (it == State.open.end()) return;
  SDL_GameControllerClose(it->second.handle);
  State.open.erase(it);
}

TranslatedKeys KeysOfAxis(const SDL_ControllerAxisEvent& motion) {
  const auto it = State.open.find(motion.which);
  if (it == State.open.end()) return {};
  Controller& controller = it->second;
  switch (motion.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return KeysOfStick(controller.x, motion.value, ScanCode::Left, ScanCode::Right);
    case SDL_CONTROLLER_AXIS_LEFTY:
      return KeysOfStick(controller.y, motion.value, ScanCode::Up, ScanCode::Down);
    default: return {};
  }
}

}  // namespace

namespace game_controller {

bool Start() {
  if (State.started) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  State.started = true;
  OpenNewControllers();
  return true;
}

void Stop() {
  if (!State.started) return;
  for (const auto& [id, controller] : State.open) SDL_GameControllerClose(controller.handle);
  State.open.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  State.started = false;
}

TranslatedKeys HandleEvent(const SDL_Event& event) {
  if (!State.started) return {};
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenNewControllers();
      return {};
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      return {};
    case SDL_CONTROLLERBUTTONDOWN:
      return State.open.contains(event.cbutton.which) ? KeysOfButton(event.cbutton.button) : TranslatedKeys{};
    case SDL_CONTROLLERAXISMOTION:
      return KeysOfAxis(event.caxis);
    default:
      return {};
  }
}

size_t OpenCount() { return State.open.size(); }

int LongestWait() {
  if (!State.started) return -1;
  return State.open.empty() ? HotPlugWaitMilliseconds : OpenControllerWaitMilliseconds;
}

}  // namespace game_controller
