// The hooks registry: the functions the shell registered, called for the floors below it.
#include "wiring/hooks.h"

namespace {

Keeping_Hook g_keeping = nullptr;

} // namespace

void Register_Keeping_Hook(Keeping_Hook hook) { g_keeping = hook; }

void Tell_Keeping(const std::string& line) {
    if (g_keeping) g_keeping(line);
}
