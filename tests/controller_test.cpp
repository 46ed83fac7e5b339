// SPDX-License-Identifier: MIT
// Game controllers as the window backend reads them: SDL's virtual joysticks, with the
// controller mappings SDL gives them, plugged in and unplugged while the backend's
// controller code runs, their buttons, stick and hat set as a player would; what they
// give is read from the key buffer, as the game reads it. Needs SDL but no display.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/sdl/game_controller.h"

namespace {

using Codes = std::vector<uint8_t>;

const Codes Left = {0, 75};
const Codes Right = {0, 77};
const Codes Down = {0, 80};
const Codes Turn = {0, 72};
const Codes Drop = {32};
const Codes Enter = {13};
const Codes Esc = {27};
const Codes None = {};

Codes operator+(Codes a, const Codes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Handles every event queued, as the backend does, and gives the keys they made.
Codes HandleQueued(bool& sawControllerEvent) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type >= SDL_JOYAXISMOTION && event.type <= SDL_CONTROLLERSENSORUPDATE) sawControllerEvent = true;
    game_controller::HandleEvent(event);
  }
  Codes keys;
  while (platform::KeysAvailable()) keys.push_back(platform::TakeKey());
  return keys;
}

// Fetches what the controllers have new and handles it, until nothing more comes: a
// controller opened or closed can bring events of its own.
Codes Pump() {
  Codes keys;
  for (;;) {
    SDL_GameControllerUpdate();
    bool sawControllerEvent = false;
    keys = keys + HandleQueued(sawControllerEvent);
    if (!sawControllerEvent) return keys;
  }
}

// A controller that SDL maps by itself: its buttons and axes are numbered as SDL's
// controller buttons and axes, its D-pad four buttons.
SDL_VirtualJoystickDesc MappedBySdl() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Virtual Pad";
  return desc;
}

// A controller whose D-pad is a hat, as many are, mapped as SDL's mapping database
// maps those.
constexpr const char* HatPadMapping =
    ",Hat Pad,a:b0,b:b1,back:b4,start:b6,leftx:a0,lefty:a1,"
    "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,";
constexpr Uint16 HatPadVendor = 0x1234;
constexpr Uint16 HatPadProduct = 0x5678;
constexpr int HatPadButtons = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER + 1;

SDL_VirtualJoystickDesc HatPad() {
  SDL_VirtualJoystickDesc desc = MappedBySdl();
  desc.nbuttons = HatPadButtons;
  desc.nhats = 1;
  desc.vendor_id = HatPadVendor;
  desc.product_id = HatPadProduct;
  desc.name = "Hat Pad";
  return desc;
}

// A virtual controller plugged in; the backend's code opens it once it has handled
// the events that say so.
class VirtualController {
 public:
  explicit VirtualController(const SDL_VirtualJoystickDesc& desc, const char* mapping = nullptr) {
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    id_ = SDL_JoystickGetDeviceInstanceID(index);
    if (mapping) {
      char guid[33];
      SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
      EXPECT_GE(SDL_GameControllerAddMapping((std::string(guid) + mapping).c_str()), 0) << SDL_GetError();
    }
  }
  VirtualController(const VirtualController&) = delete;
  VirtualController& operator=(const VirtualController&) = delete;
  ~VirtualController() { Unplug(); }

  // The controller as SDL has it open: only the backend opens it.
  SDL_Joystick* Opened() const { return SDL_JoystickFromInstanceID(id_); }
  bool IsOpenAsController() const { return SDL_GameControllerFromInstanceID(id_) != nullptr; }

  Codes Button(int button, bool down) { return Set(SDL_JoystickSetVirtualButton(Opened(), button, down ? 1 : 0)); }
  Codes Press(int button) { return Button(button, true) + Button(button, false); }
  Codes Axis(int axis, Sint16 value) { return Set(SDL_JoystickSetVirtualAxis(Opened(), axis, value)); }
  Codes Hat(Uint8 value) { return Set(SDL_JoystickSetVirtualHat(Opened(), 0, value)); }

  void Unplug() {
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id_) SDL_JoystickDetachVirtual(index);
    }
  }

 private:
  static Codes Set(int result) {
    EXPECT_EQ(result, 0) << SDL_GetError();
    return Pump();
  }

  SDL_JoystickID id_ = -1;
};

class Controller : public testing::Test {
 protected:
  void SetUp() override {
    // SIGTERM and SIGINT end a test that hangs, rather than becoming SDL_QUIT events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    platform::ResetKeys();
  }
  // Starts the controller code as the backend does; what it finds then is open.
  void StartBackend() {
    ASSERT_TRUE(game_controller::Start());
    Pump();
    // Controllers of the machine's own, should it have any, are left out of the counts.
    others_ = game_controller::OpenCount() - plugged_;
  }
  void TearDown() override {
    game_controller::Stop();
    SDL_Quit();
  }

  std::unique_ptr<VirtualController> Plug(const SDL_VirtualJoystickDesc& desc, const char* mapping = nullptr) {
    ++plugged_;
    return std::make_unique<VirtualController>(desc, mapping);
  }
  size_t OpenVirtual() const { return game_controller::OpenCount() - others_; }

  size_t plugged_ = 0;
  size_t others_ = 0;
};

TEST_F(Controller, ButtonsAreKeys) {
  StartBackend();
  auto pad = Plug(MappedBySdl());
  Pump();
  ASSERT_NE(pad->Opened(), nullptr);
  struct ButtonCase {
    SDL_GameControllerButton button;
    Codes keys;
  };
  const std::vector<ButtonCase> cases = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Left},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Right},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Down},   {SDL_CONTROLLER_BUTTON_DPAD_UP, Turn},
      {SDL_CONTROLLER_BUTTON_A, Turn},           {SDL_CONTROLLER_BUTTON_B, Drop},
      {SDL_CONTROLLER_BUTTON_START, Enter},      {SDL_CONTROLLER_BUTTON_BACK, Esc},
      {SDL_CONTROLLER_BUTTON_X, None},           {SDL_CONTROLLER_BUTTON_Y, None},
      {SDL_CONTROLLER_BUTTON_GUIDE, None},       {SDL_CONTROLLER_BUTTON_LEFTSTICK, None},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, None},  {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, None},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, None}, {SDL_CONTROLLER_BUTTON_MISC1, None},
      {SDL_CONTROLLER_BUTTON_PADDLE1, None},     {SDL_CONTROLLER_BUTTON_TOUCHPAD, None},
  };
  for (const ButtonCase& c : cases) {
    const char* name = SDL_GameControllerGetStringForButton(c.button);
    // The key comes with the press; letting go gives none.
    EXPECT_EQ(pad->Button(c.button, true), c.keys) << name << " pressed";
    EXPECT_EQ(pad->Button(c.button, false), None) << name << " let go";
  }
  // Held buttons give their keys once each, not again while another is pressed.
  EXPECT_EQ(pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), Left);
  EXPECT_EQ(pad->Press(SDL_CONTROLLER_BUTTON_B), Drop);
  EXPECT_EQ(pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false), None);
}

// A sequence of stick positions, each with the keys it gives: one key for each push
// past half way, none for staying there or coming back; back within three eighths of
// the way the stick counts as let go.
struct StickStep {
  SDL_GameControllerAxis axis;
  Sint16 value;
  Codes keys;
};

TEST_F(Controller, TheLeftStickPushedPastHalfWayIsAKey) {
  StartBackend();
  auto pad = Plug(MappedBySdl());
  Pump();
  ASSERT_NE(pad->Opened(), nullptr);
  constexpr auto X = SDL_CONTROLLER_AXIS_LEFTX;
  constexpr auto Y = SDL_CONTROLLER_AXIS_LEFTY;
  const std::vector<StickStep> steps = {
      {X, -20000, Left},  {X, -32768, None}, {X, 0, None},        // left and back
      {X, 20000, Right},  {X, 32767, None},  {X, 0, None},        // right and back
      {Y, 20000, Down},   {Y, 0, None},      {Y, -20000, Turn},   // down, up
      {Y, 0, None},
      {X, 16384, None},   {X, -16384, None}, {X, 0, None},        // half way is not past
      {X, 16385, Right},  {X, 0, None},      {X, -16385, Left},   // just past it is
      {X, 0, None},
      // Resting about half way, the stick does not chatter: it is let go only once
      // back within three eighths of the way (12288).
      {X, -17000, Left},  {X, -16000, None}, {X, -17000, None},   {X, -12289, None},
      {X, -20000, None},  {X, -12288, None}, {X, -20000, Left},   {X, -10000, None},
      {X, 17000, Right},  {X, 13000, None},  {X, 17000, None},    {X, 12000, None},
      {X, 17000, Right},
      // Straight across from one side to the other, and diagonally.
      {X, -20000, Left},  {X, 20000, Right}, {X, 0, None},
      {Y, -20000, Turn},  {X, -20000, Left}, {Y, 0, None},        {X, 0, None},
      // The right stick and the triggers give nothing.
      {SDL_CONTROLLER_AXIS_RIGHTX, -32768, None}, {SDL_CONTROLLER_AXIS_RIGHTX, 32767, None},
      {SDL_CONTROLLER_AXIS_RIGHTY, -32768, None}, {SDL_CONTROLLER_AXIS_RIGHTY, 32767, None},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, None}, {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, None},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const StickStep& step = steps[i];
    EXPECT_EQ(pad->Axis(step.axis, step.value), step.keys)
        << "step " << i << ": " << SDL_GameControllerGetStringForAxis(step.axis) << " at " << step.value;
  }
}

TEST_F(Controller, AHatDPadIsTheArrows) {
  StartBackend();
  auto pad = Plug(HatPad(), HatPadMapping);
  Pump();
  ASSERT_NE(pad->Opened(), nullptr);
  struct HatCase {
    Uint8 hat;
    Codes keys;
  };
  const std::vector<HatCase> cases = {
      {SDL_HAT_LEFT, Left},      {SDL_HAT_CENTERED, None}, {SDL_HAT_RIGHT, Right}, {SDL_HAT_CENTERED, None},
      {SDL_HAT_DOWN, Down},      {SDL_HAT_CENTERED, None}, {SDL_HAT_UP, Turn},     {SDL_HAT_CENTERED, None},
      {SDL_HAT_LEFT, Left},      {SDL_HAT_RIGHT, Right},   {SDL_HAT_CENTERED, None},
      // Rolling from a side into a corner presses the second direction only.
      {SDL_HAT_DOWN, Down},      {SDL_HAT_RIGHTDOWN, Right}, {SDL_HAT_DOWN, None}, {SDL_HAT_CENTERED, None},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(pad->Hat(cases[i].hat), cases[i].keys) << "step " << i << ": hat " << int{cases[i].hat};
  }
  // Straight into a corner: both directions, in whichever order SDL reports them.
  Codes corner = pad->Hat(SDL_HAT_LEFTUP);
  EXPECT_TRUE(corner == Left + Turn || corner == Turn + Left) << testing::PrintToString(corner);
  EXPECT_EQ(pad->Hat(SDL_HAT_CENTERED), None);
  // Its buttons are those of the mapping.
  EXPECT_EQ(pad->Press(0), Turn);
  EXPECT_EQ(pad->Press(1), Drop);
  EXPECT_EQ(pad->Press(6), Enter);
  EXPECT_EQ(pad->Press(4), Esc);
}

TEST_F(Controller, ControllersPluggedInBeforeTheStartAreOpenedByIt) {
  auto first = Plug(MappedBySdl());
  auto second = Plug(HatPad(), HatPadMapping);
  ASSERT_TRUE(game_controller::Start());
  // Open at once, before any event is handled...
  EXPECT_TRUE(first->IsOpenAsController());
  EXPECT_TRUE(second->IsOpenAsController());
  ASSERT_GE(game_controller::OpenCount(), 2u);
  others_ = game_controller::OpenCount() - 2;
  // ...and once only: SDL's own events for them, still queued, open nothing more.
  EXPECT_EQ(Pump(), None);
  EXPECT_EQ(OpenVirtual(), 2u);
  EXPECT_EQ(first->Press(SDL_CONTROLLER_BUTTON_A), Turn);
  EXPECT_EQ(second->Hat(SDL_HAT_DOWN), Down);
  // Unplugged, each is closed for good.
  first->Unplug();
  second->Unplug();
  EXPECT_EQ(Pump(), None);
  EXPECT_EQ(OpenVirtual(), 0u);
  EXPECT_FALSE(first->IsOpenAsController());
  EXPECT_FALSE(second->IsOpenAsController());
}

TEST_F(Controller, ControllersComeAndGoWhileTheProgramRuns) {
  StartBackend();
  EXPECT_EQ(OpenVirtual(), 0u);
  auto first = Plug(MappedBySdl());
  EXPECT_EQ(first->Opened(), nullptr);  // nobody has opened it before its event is handled
  EXPECT_EQ(Pump(), None);
  ASSERT_NE(first->Opened(), nullptr);
  EXPECT_TRUE(first->IsOpenAsController());
  EXPECT_EQ(OpenVirtual(), 1u);
  EXPECT_EQ(first->Axis(SDL_CONTROLLER_AXIS_LEFTX, -20000), Left);

  // A second controller, plugged in later, works beside the first; each stick is its own.
  auto second = Plug(HatPad(), HatPadMapping);
  EXPECT_EQ(Pump(), None);
  ASSERT_NE(second->Opened(), nullptr);
  EXPECT_EQ(OpenVirtual(), 2u);
  EXPECT_EQ(second->Axis(SDL_CONTROLLER_AXIS_LEFTX, -20000), Left);
  EXPECT_EQ(second->Hat(SDL_HAT_RIGHT), Right);
  EXPECT_EQ(first->Press(SDL_CONTROLLER_BUTTON_B), Drop);

  // Unplugged with a button held and the stick pushed: closed, and no key from it.
  EXPECT_EQ(first->Button(SDL_CONTROLLER_BUTTON_A, true), Turn);
  first->Unplug();
  EXPECT_EQ(Pump(), None);
  EXPECT_EQ(OpenVirtual(), 1u);
  EXPECT_FALSE(first->IsOpenAsController());
  EXPECT_EQ(second->Press(0), Turn);

  // One plugged in again starts with its stick at rest.
  first = Plug(MappedBySdl());
  EXPECT_EQ(Pump(), None);
  EXPECT_EQ(OpenVirtual(), 2u);
  EXPECT_EQ(first->Axis(SDL_CONTROLLER_AXIS_LEFTX, -20000), Left);

  second->Unplug();
  first->Unplug();
  EXPECT_EQ(Pump(), None);
  EXPECT_EQ(OpenVirtual(), 0u);
}

// SDL reads the controllers' news when events are taken: while one is open, waits end
// within a few milliseconds; otherwise now and then, to hear of one plugged in.
TEST_F(Controller, WaitsAreShortWhileAControllerIsOpen) {
  StartBackend();
  if (others_ > 0) GTEST_SKIP() << "the machine has controllers of its own";
  EXPECT_EQ(game_controller::LongestWait(), 3000);
  auto pad = Plug(MappedBySdl());
  Pump();
  ASSERT_EQ(OpenVirtual(), 1u);
  EXPECT_EQ(game_controller::LongestWait(), 4);
  pad->Unplug();
  Pump();
  EXPECT_EQ(game_controller::LongestWait(), 3000);
  game_controller::Stop();
  EXPECT_EQ(game_controller::LongestWait(), -1);
}

}  // namespace
