// The hooks registry: what a lower floor asks of the floors above it, each hook named for what it
// asks. The shell registers the answers at start-up (Register_Shell_Hooks, app/panels.h); a hook
// nobody registered does nothing (the few that return a value say what they return then), so code
// that runs without the shell's answers runs the same code.
#pragma once

#include <string>

// ---- Drawing -------------------------------------------------------------------------------------
// The current frame is to be drawn again at brightness level (0: full), where it changed below the
// display (an edit of the store, an undo, a history step). Answered by the renderer (Show_Display).
using Redraw_Hook = void (*)(int level);
void Register_Redraw_Hook(Redraw_Hook hook);
void Request_Redraw(int level);

// The current frame has just been drawn: what follows every drawing follows it (the memory meter).
using Drawn_Hook = void (*)();
void Register_Drawn_Hook(Drawn_Hook hook);
void Tell_Frame_Drawn();

// ---- Hardware type and module count --------------------------------------------------------------
// The hardware type MAIN_HARDWARE holds is to take effect (the frame capacity, the type's controls),
// without a redraw. False when the control holds no type, or nobody answers.
using Hardware_Type_Hook = bool (*)();
void Register_Hardware_Type_Hook(Hardware_Type_Hook hook);
bool Apply_Hardware_Type();

// The module count MAIN_MODULE_COUNT holds is to take effect (the canvases and program buttons
// shown, the scroll region's width), without a redraw: a history step redraws once at its end.
using Module_Count_Hook = void (*)();
void Register_Module_Count_Hook(Module_Count_Hook hook);
void Apply_Module_Count();

// The module count MAIN_MODULE_COUNT holds is committed as the control commits it: playback stops,
// the count takes effect and the frame is drawn. recorded: the history gains the count's own entry
// ("3 modules"); a load records itself as a whole instead.
using Module_Count_Commit_Hook = void (*)(bool recorded);
void Register_Module_Count_Commit_Hook(Module_Count_Commit_Hook hook);
void Commit_Module_Count(bool recorded);

// ---- What changed, for the shell to show ---------------------------------------------------------
// The edit history gained an entry or moved its marker (the History panel follows).
using History_Hook = void (*)();
void Register_History_Hook(History_Hook hook);
void Tell_History_Changed();

// What the selection offers changed: made, moved, placed or dropped (the shell dims the transforms
// it cannot do).
using Selection_Hook = void (*)();
void Register_Selection_Hook(Selection_Hook hook);
void Tell_Selection_Changed();

// The drawing tool in use changed (pen, fill, line, rectangle, select), other than by its buttons.
using Tool_Hook = void (*)();
void Register_Tool_Hook(Tool_Hook hook);
void Tell_Tool_Changed();

// What is open, by the name the title shows ("Untitled", "Recovered", "anim.qob"), and whether it
// has unsaved changes; told whenever either changes.
using Open_Document_Hook = void (*)(const std::string& name, bool unsaved);
void Register_Open_Document_Hook(Open_Document_Hook hook);
void Tell_Open_Document(const std::string& name, bool unsaved);

// A file could not be opened (or was read only in part): line names it and says why ("Could not
// open /tmp/a.qob: Wrong format!"), one line. The pop-up that says why is the caller's own.
using Open_Failure_Hook = void (*)(const std::string& line);
void Register_Open_Failure_Hook(Open_Failure_Hook hook);
void Tell_Open_Failure(const std::string& line);

// The recovery file offered at start: info says what it holds ("Unsaved animation from …") and
// button is the text of the button that recovers it; info empty: nothing is offered (any more).
using Recovery_Offer_Hook = void (*)(const std::string& info, const std::string& button);
void Register_Recovery_Offer_Hook(Recovery_Offer_Hook hook);
void Tell_Recovery_Offer(const std::string& info, const std::string& button);

// The line naming recovery files that cannot be read at all, for the user to keep or delete; "" for
// none.
using Unreadable_Recovery_Hook = void (*)(const std::string& line);
void Register_Unreadable_Recovery_Hook(Unreadable_Recovery_Hook hook);
void Tell_Unreadable_Recovery(const std::string& line);

// The recovery file cannot keep the unsaved work: line is what the user must be told ("Unsaved work
// is not being kept: No space left on device (~/.local/state/qobrista)"), or empty once the work
// is kept again. Told when it changes, not on every attempt.
using Keeping_Hook = void (*)(const std::string& line);
void Register_Keeping_Hook(Keeping_Hook hook);
void Tell_Keeping(const std::string& line);
