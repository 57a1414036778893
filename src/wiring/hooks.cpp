// The hooks registry: the answers the shell registered, called for the floors below it.
#include "wiring/hooks.h"

#include <utility>

namespace {

// Keeps one function pointer per hook and routes requests through it: a Register function stores
// the pointer, and the matching Request, Apply, Commit or Tell function calls it at once, on the
// caller's thread. The pointers start null, so a request made before registration passes without
// effect. Registering again replaces the earlier answer, and registering null silences the hook.
Redraw_Hook g_redraw = nullptr;
Drawn_Hook g_drawn = nullptr;
Hardware_Type_Hook g_hardwareType = nullptr;
Module_Count_Hook g_moduleCount = nullptr;
Module_Count_Commit_Hook g_moduleCountCommit = nullptr;
History_Hook g_history = nullptr;
Selection_Hook g_selection = nullptr;
Tool_Hook g_tool = nullptr;
Open_Document_Hook g_openDocument = nullptr;
Open_Failure_Hook g_openFailure = nullptr;
Recovery_Offer_Hook g_recoveryOffer = nullptr;
Unreadable_Recovery_Hook g_unreadableRecovery = nullptr;
Keeping_Hook g_keeping = nullptr;

// An unregistered hook does nothing.
template <typename Hook, typename... Args> void Call(Hook hook, Args&&... args) {
    // The null test is what lets callers run without the shell. hook is this call's own copy of
    // the pointer, so an answer that registers another one meanwhile affects only later calls.
    if (hook) hook(std::forward<Args>(args)...);
}

} // namespace

void Register_Redraw_Hook(Redraw_Hook hook) { g_redraw = hook; }
void Request_Redraw(int level) { Call(g_redraw, level); }

void Register_Drawn_Hook(Drawn_Hook hook) { g_drawn = hook; }
void Tell_Frame_Drawn() { Call(g_drawn); }

void Register_Hardware_Type_Hook(Hardware_Type_Hook hook) { g_hardwareType = hook; }
// Call drops a hook's result, so the pointer is tested here instead; false means either no hook or
// a hook that returned false.
bool Apply_Hardware_Type() { return g_hardwareType && g_hardwareType(); }

void Register_Module_Count_Hook(Module_Count_Hook hook) { g_moduleCount = hook; }
void Apply_Module_Count() { Call(g_moduleCount); }

void Register_Module_Count_Commit_Hook(Module_Count_Commit_Hook hook) { g_moduleCountCommit = hook; }
void Commit_Module_Count(bool recorded) { Call(g_moduleCountCommit, recorded); }

void Register_History_Hook(History_Hook hook) { g_history = hook; }
void Tell_History_Changed() { Call(g_history); }

void Register_Selection_Hook(Selection_Hook hook) { g_selection = hook; }
void Tell_Selection_Changed() { Call(g_selection); }

void Register_Tool_Hook(Tool_Hook hook) { g_tool = hook; }
void Tell_Tool_Changed() { Call(g_tool); }

void Register_Open_Document_Hook(Open_Document_Hook hook) { g_openDocument = hook; }
// name reaches the hook by reference, without a copy; a hook that needs it after returning must
// copy it.
void Tell_Open_Document(const std::string& name, bool unsaved) { Call(g_openDocument, name, unsaved); }

void Register_Open_Failure_Hook(Open_Failure_Hook hook) { g_openFailure = hook; }
void Tell_Open_Failure(const std::string& line) { Call(g_openFailure, line); }

void Register_Recovery_Offer_Hook(Recovery_Offer_Hook hook) { g_recoveryOffer = hook; }
void Tell_Recovery_Offer(const std::string& info, const std::string& button) { Call(g_recoveryOffer, info, button); }

void Register_Unreadable_Recovery_Hook(Unreadable_Recovery_Hook hook) { g_unreadableRecovery = hook; }
void Tell_Unreadable_Recovery(const std::string& line) { Call(g_unreadableRecovery, line); }

void Register_Keeping_Hook(Keeping_Hook hook) { g_keeping = hook; }
void Tell_Keeping(const std::string& line) { Call(g_keeping, line); }
