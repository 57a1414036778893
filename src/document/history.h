// The edit history: every state of the animation the editor has shown since it started (as far as
// memory allows), each named for the action that made it, and the way back to any of them.
//
// An action that changes the frame store records an entry right after its change, before its
// redraw, with one call:
//     History_Record("Blur in frame " + std::to_string(iFrame));
// The entry holds the store as it is then (every frame's pixels, transition and palette bytes),
// the current frame, the hardware type and the module count. Going to an entry brings all of it
// back. The storage is document/history_store.h.
#pragma once

#include <string>

// Memory the history may take, and the entries it keeps at most; past either the oldest go.
constexpr long HISTORY_BUDGET_BYTES = 48L << 20;
constexpr int HISTORY_MAX_ENTRIES = 10000;

// Starts the history anew with one entry for the animation as it is: "Start" at start-up.
void History_Start(const char* name);
// Records an entry for the state the store is in now, named name, at the end of the list; the
// marker moves to it. The one call for every action that changes the store.
void History_Record(const std::string& name);
// The same for an action that changed the current frame only (a click, a stroke): cheaper.
void History_Record_Frame(const std::string& name);
// For an action that goes on (a stroke through more cells, a shape being dragged): replaces the
// entry it recorded, which it names by the number History_Serial gave right after recording it,
// when that entry is still the newest and at the marker; otherwise records a new one. Current
// frame only, as History_Record_Frame.
void History_Amend_Frame(long long serial, const std::string& name);
// The serial number of the entry at the marker (-1 while there is none).
long long History_Serial();
// Records an entry named "Edit in frame N" (the first frame that changed) when the store no longer holds the state at the marker:
// after every user event, so that a change nobody recorded still finds its way into the list.
void History_Catch_Up();

// Goes to entry index (0 the oldest kept): takes the undo snapshot first (so MAIN_UNDO takes the
// jump back), brings the entry's state back, applies its hardware type and module count where they
// differ, and redraws once. Adds no entry.
void History_Go(int index);
// Moves the marker by delta entries (-1 back, +1 forward), as History_Go does.
void History_Step(int delta);

// What the list shows.
int History_Count();
int History_Marker();
const std::string& History_Name(int index);
int History_Frame(int index);
long long History_Time(int index);      // milliseconds since the epoch
long long History_Serial_Of(int index); // stays with the entry as older ones go
long long History_Dropped();            // entries that went because the history was full
long History_Bytes();                   // memory the history accounts for now
