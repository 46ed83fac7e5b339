// SPDX-License-Identifier: MIT
#pragma once
// The table of results: slots 1..9 are the stored table, slot 10 the player's own
// entry, whose name is PlayerName.

#include <array>
#include <cstdint>

#include "game/bounded_string.h"

constexpr size_t NameCapacity = 8;
using NameText = BoundedString<NameCapacity>;

struct ResultRecord {
  NameText name;
  int16_t score;
  int16_t year;
  int16_t month;
  int16_t day;
  int16_t hour;
  int16_t minute;
};

constexpr int StoredResults = 9;
constexpr int PlayerSlot = 10;

// Index 0 is not used.
extern std::array<ResultRecord, PlayerSlot + 1> ResultTable;
extern NameText& PlayerName;
// The name accepted on the first result screen, from which PlayerName is restored.
extern BoundedString<255> SavedPlayerName;
