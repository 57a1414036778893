// The hooks registry: calls a lower floor makes that the shell answers, each registered by the shell
// at start-up. A hook nobody registered does nothing, so the command-line tool and tests that start
// without the shell's answers run the same code.
#pragma once

#include <string>

// The recovery file cannot keep the unsaved work: line is what the user must be told ("Unsaved work
// is not being kept: No space left on device (~/.local/state/qobrista)"), or empty once the work
// is kept again. Told when it changes, not on every attempt.
using Keeping_Hook = void (*)(const std::string& line);
void Register_Keeping_Hook(Keeping_Hook hook);
void Tell_Keeping(const std::string& line);
