// Program all modules from the File menu, through the device's Program_All.
#include "app/program_all_menu.h"

#include "app/settings.h"
#include "device/program_all.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"

#include <string>
#include <vector>

namespace {

// text with %1 and %2 put in.
std::string Filled(std::string text, const std::string& one, const std::string& two = {}) {
    // Only the first occurrence of each marker is replaced, and a text without a marker passes
    // unchanged, so a sentence with %1 alone can leave two empty.
    if (const std::size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, one);
    if (const std::size_t at = text.find("%2"); at != std::string::npos) text.replace(at, 2, two);
    return text;
}

// module counts from 0 and is shown from 1: module 0 with 3 of 8 pages written gives "Module 1:
// programmed (3 of 8 pages written)". The page count is filled first, then put in as %2.
std::string Summary_Line(int module, const Program_All_Module& entry) {
    const std::string k = std::to_string(module + 1);
    switch (entry.outcome) {
    case Module_Outcome::Programmed:
        return Filled(Words::tr("Module %1: programmed (%2)"), k,
                      Filled(Words::tr("%1 of %2 pages written"), std::to_string(entry.result.pages.written),
                             std::to_string(entry.result.pages.total)));
    case Module_Outcome::Skipped:
        if (entry.reason == SKIPPED_BY_USER) return Filled(Words::tr("Module %1: skipped"), k);
        // A reason other than the user's own skip or a stopped run reads as cancelled.
        return Filled(Words::tr("Module %1: skipped (%2)"), k,
                      entry.reason == SKIPPED_STOPPED ? Words::tr("the run was stopped") : Words::tr("the run was cancelled"));
    // Failure leaves the switch for the return below it, which gives the function a result on
    // every path.
    case Module_Outcome::Failed: break;
    }
    return Filled(Words::tr("Module %1: failed: %2"), k, entry.reason);
}

} // namespace

void Program_All_Menu() {
    // As the Program buttons: nothing while a transfer runs or playback is on.
    if (Program_Running() || ucPlayFlag) return;
    // iModuleCount is one less than the number of modules: 0 means a chain of one.
    const int modules = iModuleCount + 1;
    std::vector<std::string> ports = Settings_Module_Ports();
    // Cut or padded to the chain's length, so portEach judges exactly its modules. With three
    // modules and two remembered ports the third entry is empty and portEach turns false.
    ports.resize(std::size_t(modules));
    bool portEach = true;
    for (const std::string& p : ports) portEach = portEach && !p.empty();

    const std::string title = Words::tr("Program all modules");
    Program_All_Request request;
    request.modules = modules;
    // All or nothing: one module without a port leaves request.ports as it was, and the single
    // port of request.each is what the settings supply.
    if (portEach) request.ports = ports;
    request.each.pacing = Settings_Fast_Transfer() ? PACING_FAST : PACING_STANDARD;
    request.each.port = Settings_Port();
    // title is captured by reference, which holds because request is a local declared after it and
    // so is destroyed first.
    request.before = [&title](int module, int) {
        const std::string text =
            Filled(Words::tr("Connect the cable to module %1, then press OK"), std::to_string(module + 1));
        return OkCancelPopup(title.c_str(), text.c_str()) ? Module_Step::Go : Module_Step::Stop;
    };
    request.batchLine = [](int module, int count) {
        return Filled(Words::tr("Module %1 of %2"), std::to_string(module + 1), std::to_string(count));
    };
    const Program_All_Result result = Program_All(request);
    std::string summary;
    // The loop runs over the whole chain, so result.modules must have an entry for each module, a
    // skipped one included. The line break goes before each line but the first.
    for (int k = 0; k < modules; ++k) summary += (k ? "\n" : "") + Summary_Line(k, result.modules[std::size_t(k)]);
    MessagePopup(title.c_str(), summary.c_str());
}
