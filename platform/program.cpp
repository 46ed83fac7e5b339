#include "platform/program.h"

#include "platform/backend.h"

void EndProgram(int exitCode) { platform::backend::Exit(exitCode); }
