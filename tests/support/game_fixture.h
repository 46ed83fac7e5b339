// SPDX-License-Identifier: MIT
#pragma once
// A fresh run for every test: the headless backend reset and all game state back
// to zero, as when the program starts.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/headless.h"
#include "tests/support/game_reset.h"

using namespace std::chrono_literals;
// Opens the headless screen with every font known, as the game's start-up does.
void StartHeadlessGraphics();

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    ResetGameState();
  }
};

// Schedules the keys that take a run from the title into its first game and
// returns the moment from which keys reach that game.
headless::VirtualTime ScriptToFirstGame();
