// SPDX-License-Identifier: MIT
#pragma once
// Ends the program at once with an exit code.
[[noreturn]] void EndProgram(int exitCode);
// The window was closed, or the program was told to stop (SIGINT, SIGTERM): every key
// read gives Esc from then on.
bool CloseRequested();
