// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Ends the program at once with an exit code.
[[noreturn]] void EndProgram(int exitCode);
// The window was closed, or the program was told to stop (SIGINT, SIGTERM): every key
// read gives Esc from then on.
bool CloseRequested();
// Tells the player, in one line, of a failure the program goes on after (a result table
// that could not be saved): on standard error, or where the program has none (a
// Windows program started from the Start menu or Explorer), in a message box.
void TellPlayer(const std::string& line);
