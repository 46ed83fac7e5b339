// SPDX-License-Identifier: MIT
// Ending the program, whether it was asked to close, and telling the player of a failure.

#include "platform/program.h"

#include "platform/backend.h"
#include "platform/internal.h"

void EndProgram(int exitCode) { platform::backend::Exit(exitCode); }

bool CloseRequested() { return platform::CloseRequested(); }

void TellPlayer(const std::string& line) { platform::backend::TellPlayer(line); }
