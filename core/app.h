#pragma once

#include "core/errors.h" // ProgramEnded

#include <functional>

// Ends the program at once, as the fatal start-up checks and the parameter
// loaders require: the database is closed and the process exits. Tests
// install a handler that throws instead, so that they can observe the end.
[[noreturn]] void EndProgram(int exitCode = 0);
void setEndProgramHandler(std::function<void(int)> handler); // empty: the real end
