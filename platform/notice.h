// SPDX-License-Identifier: MIT
#pragma once
// A line for the player on standard error, such as the one that tells of a failed save.

#include <string_view>

// Writes `line` at once or not at all: where standard error would keep the program
// waiting (a full pipe that nobody reads, a terminal whose output is stopped) the line is
// dropped, so that no notice ever stops the game.
void WriteNotice(std::string_view line);
