// The edit history over the frame store's globals: recording after each action, going back and
// forth, and what the History panel lists.
#include "document/history.h"

#include "document/history_store.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"
#include "wiring/hooks.h"

#include <chrono>
#include <memory>

namespace {

History_Store& Store() {
    // Made on first use, so that a program that never records pays nothing for it.
    static History_Store store(STORE_FRAMES, static_cast<std::size_t>(HISTORY_BUDGET_BYTES),
                               HISTORY_MAX_ENTRIES);
    return store;
}

History_View View() {
    return {ucWorkspace, ucTransition, ucPalette};
}

History_Scalars Scalars() {
    return {iFrame, iHardwareTyp, iModuleCount};
}

long long Now_Ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Nothing is recorded before the shell starts the history: start-up's own steps are no actions.
bool g_started = false;

// Set by every record and every jump, cleared by the check after the user event: an event whose
// action recorded (every event of a stroke) needs no comparison of the whole store. A change made
// after its record within the same event is found by the check after the next event.
bool g_touched = false;

void Changed() {
    g_touched = true;
    Tell_History_Changed();
}

} // namespace

void History_Start(const char* name) {
    g_started = true;
    Store().reset(View(), Scalars(), name, iFrame, Now_Ms());
    Changed();
}

void History_Record(const std::string& name) {
    if (!g_started) return;
    Store().record(View(), Scalars(), name, iFrame, Now_Ms());
    Changed();
}

void History_Record_Frame(const std::string& name) {
    if (!g_started) return;
    Store().record(View(), Scalars(), name, iFrame, Now_Ms(), iFrame, 1);
    Changed();
}

void History_Amend_Frame(long long serial, const std::string& name) {
    if (!g_started) return;
    History_Store& store = Store();
    const bool same =
        !store.empty() && store.marker() == store.size() - 1 && store.entry(store.marker()).serial == serial;
    if (same)
        store.amend(View(), Scalars(), name, iFrame, Now_Ms(), iFrame, 1);
    else
        store.record(View(), Scalars(), name, iFrame, Now_Ms(), iFrame, 1);
    Changed();
}

long long History_Serial() {
    const History_Store& store = Store();
    return store.empty() ? -1 : store.entry(store.marker()).serial;
}

void History_Catch_Up() {
    if (!g_started) return;
    if (g_touched) {
        g_touched = false;
        return;
    }
    History_Store& store = Store();
    if (store.empty() || store.shows_marker(View(), Scalars())) return;
    // The current frame alone is no change: moving through the frames records nothing.
    const History_Scalars marked = store.entry(store.marker()).scalars;
    if (marked.hardware == iHardwareTyp && marked.modules == iModuleCount) {
        History_Scalars now = Scalars();
        now.frame = marked.frame;
        if (store.shows_marker(View(), now)) return;
    }
    const int changed = store.first_change(View());
    History_Record("Edit in frame " + std::to_string(changed >= 0 ? changed : iFrame));
}

void History_Go(int index) {
    History_Store& store = Store();
    if (index < 0 || index >= store.size()) return;
    Undo();
    const History_Scalars s = store.go(index, View());
    if (s.hardware != iHardwareTyp) {
        SetCtrlVal(iPanelMain, MAIN_HARDWARE, s.hardware);
        Apply_Hardware_Type();
    }
    if (s.modules != iModuleCount) {
        SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, s.modules);
        Apply_Module_Count();
    }
    iFrame = s.frame < iMaxFrames ? s.frame : iMaxFrames - 1;
    Request_Redraw(0);
    Changed();
}

void History_Step(int delta) {
    History_Go(Store().marker() + delta);
}

int History_Count() {
    return Store().size();
}
int History_Marker() {
    return Store().marker();
}
const std::string& History_Name(int index) {
    return Store().entry(index).name;
}
int History_Frame(int index) {
    return Store().entry(index).frame;
}
long long History_Time(int index) {
    return Store().entry(index).time;
}
long long History_Serial_Of(int index) {
    return Store().entry(index).serial;
}
long long History_Dropped() {
    return Store().dropped();
}
long History_Bytes() {
    return static_cast<long>(Store().bytes());
}
