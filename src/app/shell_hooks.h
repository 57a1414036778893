// The shell's answers to the hooks of the floors below it (wiring/hooks.h).
#pragma once

// Registers every answer: the redraw, the meter after a redraw, the hardware type and module count a
// file or a history step names, and what the shell shows of the history, the selection, the tool,
// what is open, a file that could not be opened, the recovery offer and unsaved work not kept.
// Called first thing at start-up (App_Startup), by the editor, the command-line tool and the tests
// that start the shell alike.
void Register_Shell_Hooks();
