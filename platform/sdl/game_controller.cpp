// SPDX-License-Identifier: MIT
// Game controllers: SDL's controller events handed to the shared mapping, and the
// controllers opened and closed as SDL tells of them coming and going.

#include "platform/sdl/game_controller.h"

#include <map>
#include <optional>

#include "platform/controller_mapping.h"

namespace {

using platform::controller::Axis;
using platform::controller::Button;

// While a controller is open, SDL reads its news whenever events are taken, so waits
// end this often; a player is at the controls then. Otherwise waits end this often
// to hear of controllers plugged in, as SDL's own event wait does.
constexpr int OpenControllerWaitMilliseconds = 4;
constexpr int HotPlugWaitMilliseconds = 3000;

std::optional<Button> ButtonOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Button::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Button::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Button::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Button::Right;
    case SDL_CONTROLLER_BUTTON_A: return Button::A;
    case SDL_CONTROLLER_BUTTON_B: return Button::B;
    case SDL_CONTROLLER_BUTTON_START: return Button::Start;
    case SDL_CONTROLLER_BUTTON_BACK: return Button::Back;
    default: return std::nullopt;
  }
}

struct Controller {
  SDL_GameController* handle = nullptr;
  platform::controller::Pad pad;
};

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
    State.open[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle))] = Controller{.handle = handle, .pad = {}};
  }
}

void CloseController(SDL_JoystickID id) {
  const auto it = State.open.find(id);
  if (it == State.open.end()) return;
  SDL_GameControllerClose(it->second.handle);
  State.open.erase(it);
}

platform::controller::Pad* PadOf(SDL_JoystickID id) {
  const auto it = State.open.find(id);
  return it == State.open.end() ? nullptr : &it->second.pad;
}

void HandleButton(const SDL_ControllerButtonEvent& press) {
  platform::controller::Pad* pad = PadOf(press.which);
  const std::optional<Button> button = ButtonOf(press.button);
  if (pad && button) pad->Pressed(*button);
}

void HandleAxis(const SDL_ControllerAxisEvent& motion) {
  platform::controller::Pad* pad = PadOf(motion.which);
  if (!pad) return;
  if (motion.axis == SDL_CONTROLLER_AXIS_LEFTX) pad->StickMoved(Axis::X, motion.value);
  if (motion.axis == SDL_CONTROLLER_AXIS_LEFTY) pad->StickMoved(Axis::Y, motion.value);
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

void HandleEvent(const SDL_Event& event) {
  if (!State.started) return;
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenNewControllers();
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
      HandleButton(event.cbutton);
      return;
    case SDL_CONTROLLERAXISMOTION:
      HandleAxis(event.caxis);
      return;
    default:
      return;
  }
}

size_t OpenCount() { return State.open.size(); }

int LongestWait() {
  if (!State.started) return -1;
  return State.open.empty() ? HotPlugWaitMilliseconds : OpenControllerWaitMilliseconds;
}

}  // namespace game_controller
