// SPDX-License-Identifier: MIT
#include "results/result_table.h"

std::array<ResultRecord, PlayerSlot + 1> ResultTable;
// Bound to slot 10's name, so ranking can overwrite it; RecordResult then restores it.
NameText& PlayerName = ResultTable[PlayerSlot].name;
BoundedString<255> SavedPlayerName;
