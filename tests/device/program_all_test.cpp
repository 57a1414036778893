// Program_All over the simulated module: each module its own transfer, the answers before each
// module on one cable (go on, skip, stop), a failed module that does not end the run, a cancelled
// one that does, and a port list that does not fit the chain.
#include "device/device_fixture.h"
#include "device/program_all.h"

namespace {

using DeviceProgramAllTest = DeviceTest;

// One scripted run over three modules: the first three fields drive the callbacks and the faults,
// the rest is what must come out. The vectors outcomes and lines hold one entry per module,
// skipped ones included.
struct Chain {
    std::vector<Module_Step> answers; // before modules 2, 3
    int silentModule = -1;            // the module (0-based) that does not answer
    bool cancelInFirst = false;
    std::vector<Module_Outcome> outcomes;
    std::vector<std::string> lines;
    // A module that stays silent still counts, because it was asked; a skipped one does not. So
    // the chain with silent module 2 expects 3, and the one that skips module 2 expects 2.
    int transfers; // identifications the module saw
};

TEST_F(DeviceProgramAllTest, EachModuleInTurnAsTheAnswersSay) {
    Use(0);
    FillStore(5);
    // The marker of frame 30 is stream byte 25 * 30 + 24 = 774, and 774 / 128 gives page 6, hence
    // the 7 pages in the expected lines.
    ucTransition[30] = END_MARKER;
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 2);
    Module_Count(iPanelMain, MAIN_MODULE_COUNT, EV_COMMIT, nullptr, 0, 0);
    const Chain chains[] = {
        {{Module_Step::Go, Module_Step::Go},
         -1, false,
         {Module_Outcome::Programmed, Module_Outcome::Programmed, Module_Outcome::Programmed},
         {"module 1: programmed (7 of 7 pages written)", "module 2: programmed (7 of 7 pages written)",
          "module 3: programmed (7 of 7 pages written)"},
         3},
        {{Module_Step::Skip, Module_Step::Go},
         -1, false,
         {Module_Outcome::Programmed, Module_Outcome::Skipped, Module_Outcome::Programmed},
         {"module 1: programmed (7 of 7 pages written)", "module 2: skipped",
          "module 3: programmed (7 of 7 pages written)"},
         2},
        {{Module_Step::Stop},
         -1, false,
         {Module_Outcome::Programmed, Module_Outcome::Skipped, Module_Outcome::Skipped},
         {"module 1: programmed (7 of 7 pages written)", "module 2: skipped (the run was stopped)",
          "module 3: skipped (the run was stopped)"},
         1},
        {{Module_Step::Go, Module_Step::Go},
         1, false,
         {Module_Outcome::Programmed, Module_Outcome::Failed, Module_Outcome::Programmed},
         {"module 1: programmed (7 of 7 pages written)", "module 2: failed: The module did not answer",
          "module 3: programmed (7 of 7 pages written)"},
         3},
        {{},
         -1, true,
         {Module_Outcome::Failed, Module_Outcome::Skipped, Module_Outcome::Skipped},
         {"module 1: failed: Cancelled after page 0 of 7", "module 2: skipped (the run was cancelled)",
          "module 3: skipped (the run was cancelled)"},
         1},
    };
    for (const Chain& c : chains) {
        // A fresh simulator for each chain makes its identifications count from zero; the filled
        // store is shared by all chains.
        sim = SimModule(0);
        std::size_t asked = 0;
        Program_All_Request request;
        request.modules = 3;
        request.each.pacing = PACING_FAST;
        request.each.retries = 0;
        // The answer is yes from the first time it is asked, so module 1 is identified but ends
        // after page 0.
        if (c.cancelInFirst) request.each.cancel = [] { return true; };
        // Called ahead of modules 2 and 3 but not of module 1. The module number is 0-based, so
        // the first question carries 1, which is asked + 1. A question beyond the scripted answers
        // gets Stop, which keeps the index inside the vector.
        request.before = [&](int module, int modules) {
            EXPECT_EQ(modules, 3);
            EXPECT_EQ(module, int(asked) + 1);
            return asked < c.answers.size() ? c.answers[asked++] : Module_Step::Stop;
        };
        std::vector<std::string> batchLines;
        // The fault is set or cleared for each module as it starts, so module 3 answers again
        // after a silent module 2.
        request.starting = [&](int module, int) {
            sim.fault = module == c.silentModule ? SimModule::Fault::Silent : SimModule::Fault::None;
        };
        request.finished = [&](int, const Program_All_Module&) {
            char text[64] = {};
            GetCtrlAttribute(iPanelProgram, PROGRAM_BATCH, ATTR_LABEL_TEXT, text, sizeof text);
            batchLines.push_back(text);
        };
        const Program_All_Result result = Program_All(request);
        ASSERT_EQ(result.modules.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(result.modules[k].outcome, c.outcomes[k]) << "module " << k + 1;
            EXPECT_EQ(Program_All_Line(k, result.modules[k]), c.lines[k]);
        }
        // Derived from the expected outcomes: true for the first chain, false once a module was
        // skipped or failed.
        EXPECT_EQ(result.All_Programmed(), c.outcomes == std::vector<Module_Outcome>(3, Module_Outcome::Programmed));
        EXPECT_EQ(result.cancelled, c.cancelInFirst);
        EXPECT_EQ(sim.identifications, c.transfers);
        // Stop and cancel must end the questions early: one is asked in the third chain, none in
        // the last.
        EXPECT_EQ(asked, c.answers.size());
        // What the panel showed beside its page bar while module 1 went out.
        EXPECT_EQ(batchLines.front(), "Module 1 of 3");
    }
}

// Two ports for three modules fail the whole request, with the same reason for each module. That
// no device was opened shows the count is checked before the first transfer, not when module 3
// finds no port.
TEST_F(DeviceProgramAllTest, APortListThatDoesNotFitTheChainSendsNothing) {
    Use(0);
    FillStore(6);
    Program_All_Request request;
    request.modules = 3;
    request.ports = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    const Program_All_Result result = Program_All(request);
    for (const Program_All_Module& m : result.modules) {
        EXPECT_EQ(m.outcome, Module_Outcome::Failed);
        EXPECT_EQ(m.reason, "a port for each of the 3 modules is needed, not 2");
    }
    EXPECT_EQ(sim.opens, 0);
}

} // namespace
