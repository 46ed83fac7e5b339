#pragma once
// Ends the program at once with an exit code.
[[noreturn]] void EndProgram(int exitCode);
