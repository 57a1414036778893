// Every module of the chain in one run, module after module through Program_Run.
#include "device/program_all.h"

bool Program_All_Result::All_Programmed() const {
    for (const Program_All_Module& m : modules)
        if (m.outcome != Module_Outcome::Programmed) return false;
    // A run of no modules passes the loop untouched, and must not count as a success.
    return !modules.empty();
}

std::string Module_Of_Line(int module, int modules) {
    return "Module " + std::to_string(module + 1) + " of " + std::to_string(modules);
}

std::string Program_All_Line(int module, const Program_All_Module& entry) {
    const std::string name = "module " + std::to_string(module + 1) + ": ";
    switch (entry.outcome) {
    case Module_Outcome::Programmed: return name + "programmed (" + Pages_Written_Text(entry.result.pages) + ")";
    case Module_Outcome::Skipped:
        // SKIPPED_BY_USER is itself the word "skipped"; without this test the line would read
        // "skipped (skipped)".
        return name + "skipped" + (entry.reason == SKIPPED_BY_USER ? "" : " (" + entry.reason + ")");
    case Module_Outcome::Failed: break;
    }
    return name + "failed: " + entry.reason;
}

Program_All_Result Program_All(const Program_All_Request& request) {
    Program_All_Result run;
    const int n = request.modules;
    // A negative count would become a huge size in the conversion, so it is taken as zero.
    run.modules.resize(std::size_t(n > 0 ? n : 0));
    if (!request.ports.empty() && int(request.ports.size()) != n) {
        for (Program_All_Module& m : run.modules) {
            m.outcome = Module_Outcome::Failed;
            m.reason = "a port for each of the " + std::to_string(n) + " modules is needed, not " +
                       std::to_string(request.ports.size());
        }
        // Neither starting nor finished is called for a refused run; the reasons are only in the
        // result.
        return run;
    }
    const bool oneCable = request.ports.empty();
    for (int k = 0; k < n; ++k) {
        Program_All_Module& entry = run.modules[std::size_t(k)];
        auto done = [&] {
            if (request.finished) request.finished(k, entry);
        };
        // The loop goes on after a stop or cancel, so that each remaining module still gets its
        // reason and its finished call; outcome is Skipped by default. A failed module sets
        // neither flag, and the next is still tried.
        if (run.stopped || run.cancelled) {
            entry.reason = run.cancelled ? SKIPPED_CANCELLED : SKIPPED_STOPPED;
            done();
            continue;
        }
        if (oneCable && k > 0 && request.before) {
            const Module_Step step = request.before(k, n);
            if (step == Module_Step::Stop) {
                run.stopped = true;
                entry.reason = SKIPPED_STOPPED;
                done();
                continue;
            }
            if (step == Module_Step::Skip) {
                entry.reason = SKIPPED_BY_USER;
                done();
                continue;
            }
        }
        // A copy, since the request is const and module, batchLine and perhaps port differ for
        // each module.
        Program_Request one = request.each;
        one.module = k;
        one.batchLine = request.batchLine ? request.batchLine(k, n) : Module_Of_Line(k, n);
        if (!oneCable) one.port = request.ports[std::size_t(k)];
        if (request.starting) request.starting(k, n);
        entry.result = Program_Run(one);
        entry.reason = entry.result.reason;
        // A cancelled transfer counts as Failed with its own reason: if module 2 of 3 is
        // cancelled, module 3 is Skipped with SKIPPED_CANCELLED.
        entry.outcome = entry.result.end == Program_End::Done ? Module_Outcome::Programmed : Module_Outcome::Failed;
        if (entry.result.end == Program_End::Cancelled) run.cancelled = true;
        done();
    }
    return run;
}
