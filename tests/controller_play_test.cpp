// SPDX-License-Identifier: MIT
// The window program played by a game controller alone: an SDL virtual controller,
// plugged in before the start, takes it from the title through a name picked letter by
// letter and a game to the stored result, and ends it. The player's hands are a thread
// of their own that holds each button until the program has seen it; the window is
// SDL's dummy one, so that no display is needed.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "game/main_loop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto Patience = 20s;
constexpr auto PollInterval = 5ms;
constexpr size_t TableBytes = 189;

// The player's thread cannot fail a test where the program runs: it says why and ends
// the program with a code of its own.
constexpr int PlayerFailed = 2;
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "the player: %s\n", why.c_str());
  std::fflush(stderr);
  _exit(PlayerFailed);
}

void Await(const std::function<bool()>& done, const std::string& what) {
  for (auto waited = 0ms; waited < Patience; waited += PollInterval) {
    if (done()) return;
    std::this_thread::sleep_for(PollInterval);
  }
  Fail("waited in vain for " + what);
}

std::vector<uint8_t> TableOnDisk() {
  std::ifstream file("rcrdlsta", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// The name of the table's first record.
std::string FirstName(const std::vector<uint8_t>& table) {
  if (table.size() != TableBytes || table[0] > 8) return {};
  return std::string(table.begin() + 1, table.begin() + 1 + table[0]);
}

// A controller SDL maps by itself: its buttons and axes numbered as SDL's own.
SDL_VirtualJoystickDesc VirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Virtual Pad";
  return desc;
}

// The hands on the controller that the program has opened.
class Player {
 public:
  explicit Player(SDL_JoystickID id) {
    Await([&] { return (pad_ = SDL_JoystickFromInstanceID(id)) != nullptr; }, "the program to open the controller");
  }

  // Pressed and let go, each held until the program has taken it.
  void Press(SDL_GameControllerButton button) {
    Button(button, 1);
    Button(button, 0);
  }
  void Presses(std::initializer_list<SDL_GameControllerButton> buttons) {
    for (const SDL_GameControllerButton button : buttons) Press(button);
  }
  // The left stick pushed and back at rest.
  void Push(SDL_GameControllerAxis axis, Sint16 value) {
    Axis(axis, value);
    Axis(axis, 0);
  }
  // Pressed, and the hands taken away: the program may end on it.
  void LastPress(SDL_GameControllerButton button) { SDL_JoystickSetVirtualButton(pad_, button, 1); }

 private:
  void Button(SDL_GameControllerButton button, Uint8 value) {
    if (SDL_JoystickSetVirtualButton(pad_, button, value) != 0) Fail(SDL_GetError());
    Await([&] { return SDL_JoystickGetButton(pad_, button) == value; },
          std::string("the program to see ") + SDL_GameControllerGetStringForButton(button));
  }
  void Axis(SDL_GameControllerAxis axis, Sint16 value) {
    if (SDL_JoystickSetVirtualAxis(pad_, axis, value) != 0) Fail(SDL_GetError());
    Await([&] { return SDL_JoystickGetAxis(pad_, axis) == value; },
          std::string("the program to see ") + SDL_GameControllerGetStringForAxis(axis));
  }

  SDL_Joystick* pad_ = nullptr;
};

// Runs the program in the current directory with a virtual controller plugged in and
// `play` as its player; never returns.
[[noreturn]] void RunWithPlayer(void (*play)(Player&)) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // SDL passes over controllers while none of the program's windows has the focus, and
  // the dummy window never gets it.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) Fail(SDL_GetError());
  const SDL_VirtualJoystickDesc desc = VirtualPad();
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) Fail(SDL_GetError());
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  std::thread([id, play] {
    Player player(id);
    play(player);
  }).detach();
  MainLoop();
  Fail("the program's main loop returned");
}

class ControllerPlay : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quadron-controller-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    before_ = fs::current_path();
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(before_);
    fs::remove_all(directory_);
  }

  fs::path directory_;
  fs::path before_;
};

using enum SDL_GameControllerButton;

// From the title (Start) the name "BA": ↑ offers A, the stick up makes it B, A takes
// it; ↓ makes the offer A, → takes it, Start ends the name. In the game the stick
// moves the piece, A turns it, B drops it and Back ends the game; once its result is on
// disk, Back ends the program from the table after it.
void PlayAWholeRun(Player& player) {
  player.Press(SDL_CONTROLLER_BUTTON_START);
  player.Press(SDL_CONTROLLER_BUTTON_DPAD_UP);
  player.Push(SDL_CONTROLLER_AXIS_LEFTY, -20000);
  player.Presses({SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                  SDL_CONTROLLER_BUTTON_START});
  player.Push(SDL_CONTROLLER_AXIS_LEFTX, -20000);
  player.Presses({SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B,
                  SDL_CONTROLLER_BUTTON_BACK});
  Await([] { return FirstName(TableOnDisk()) == "BA"; }, "the game's result in the table");
  player.LastPress(SDL_CONTROLLER_BUTTON_BACK);
}

TEST_F(ControllerPlay, ANameAndAGameFromTheTitleToTheStoredResult) {
  EXPECT_EXIT(RunWithPlayer(PlayAWholeRun), testing::ExitedWithCode(0), "");
  const std::vector<uint8_t> table = TableOnDisk();
  ASSERT_EQ(FirstName(table), "BA");
  const int score = table[9] | table[10] << 8;
  EXPECT_GT(score, 0);  // the hard drop's points
}

// Start on a name nobody began ends the program, as Enter does.
void StartOnAnEmptyName(Player& player) {
  player.Press(SDL_CONTROLLER_BUTTON_START);
  player.LastPress(SDL_CONTROLLER_BUTTON_START);
}

TEST_F(ControllerPlay, StartOnAnEmptyNameEndsTheProgram) {
  EXPECT_EXIT(RunWithPlayer(StartOnAnEmptyName), testing::ExitedWithCode(0), "");
  EXPECT_EQ(FirstName(TableOnDisk()), "Player 1");  // the default table, no game in it
}

}  // namespace
