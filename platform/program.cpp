// SPDX-License-Identifier: MIT
// Ending the program, and whether it was asked to close.

#include "platform/program.h"

#include "platform/backend.h"
#include "platform/internal.h"

void EndProgram(int exitCode) { platform::backend::Exit(exitCode); }

bool CloseRequested() { return platform::CloseRequested(); }
