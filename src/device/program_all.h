// Programming every module of the chain in one run: module 1 to N in turn through Program_Run,
// either on one cable moved from module to module (the user is asked before each module after the
// first) or with a port of its own for each module (nothing asked).
#pragma once

#include "device/programming.h"

#include <functional>
#include <string>
#include <vector>

// What the user says before the next module on one cable: go on, leave this module out, or end the run.
enum class Module_Step { Go, Skip, Stop };

struct Program_All_Request {
    // Pacing, retries, the port of the one cable, cancel and the hooks; module and batchLine are set
    // for each module.
    Program_Request each;
    int modules = 1; // 1..8
    // A port for each module, in module order, each module programmed on its own without a
    // question; empty: every module on each.port, with before asked before each module after the first.
    std::vector<std::string> ports;
    // Asked before module (0-based, 1 or more) of modules on one cable; null: go on.
    std::function<Module_Step(int module, int modules)> before;
    // Just before a module's transfer starts, and after each module's end (programmed, skipped or
    // failed); either may be null.
    std::function<void(int module, int modules)> starting;
    std::function<void(int module, const struct Program_All_Module& entry)> finished;
    // The Programming panel's line for module of modules; null: Module_Of_Line.
    std::function<std::string(int module, int modules)> batchLine;
};

enum class Module_Outcome { Programmed, Skipped, Failed };

struct Program_All_Module {
    Module_Outcome outcome = Module_Outcome::Skipped;
    std::string reason;    // why it failed or was skipped; empty when programmed
    Program_Result result; // of its transfer, when it had one
};

struct Program_All_Result {
    std::vector<Program_All_Module> modules; // one per module, in order
    bool cancelled = false;                  // a transfer was cancelled: the run ended there
    bool stopped = false;                    // the user ended the run before a module
    bool All_Programmed() const;
};

// "Module 2 of 3", as the Programming panel shows it beside its page bar.
std::string Module_Of_Line(int module, int modules);
// A module's line of the summary: "module 2: programmed (58 of 58 pages written)", "module 3:
// skipped (the run was stopped)", "module 1: failed: The module did not answer".
std::string Program_All_Line(int module, const Program_All_Module& entry);

// Runs every module; refused (every module Failed, nothing sent) when ports is given but does not
// hold one port per module.
Program_All_Result Program_All(const Program_All_Request& request);

// Why a module was not programmed, for the summary.
constexpr const char* SKIPPED_BY_USER = "skipped";
constexpr const char* SKIPPED_STOPPED = "the run was stopped";
constexpr const char* SKIPPED_CANCELLED = "the run was cancelled";
