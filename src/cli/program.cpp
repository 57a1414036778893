// The program sub-command: one module programmed through the editor's Program, with the Programming
// panel's progress shown as a bar on standard error.
#include "cli/cli.h"

#include "app/panels.h"
#include "device/port_options.h"
#include "device/programming.h"
#include "device/usb_link.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/usb/usb.h"
#include "wiring/catalogue.h"

#include <QTimer>

#include <cstdio>
#include <string>

namespace {

const Options_Spec PROGRAM_OPTIONS = {
    .program = "qobrista-cli program",
    .synopsis = "FILE --module M [--port PATH]...",
    .about = "Loads FILE and sends module M's share of it over the USB-serial cable, showing a progress bar\n"
             "on standard error. A communication error is not retried.\n",
    .options = {{"--module", 0, "M", "module number in the chain, 0 to 7"},
                {"--port", 0, "PATH",
                 "offer the serial port PATH as the cable, ahead of the ones the system lists\n"
                 "(the one option that may be repeated, once per port; e.g. the pseudo-terminal\n"
                 "qobrista-module-sim prints)",
                 OPTION_REPEATS}},
    .minArguments = 1,
    .maxArguments = 1,
    .notes = "Exit status 1 when no cable is found, the module does not identify itself, or a page is not\n"
             "acknowledged.\n",
};

constexpr int BAR_WIDTH = 20;

// The page the Programming panel names in its label, or -1 before the first one.
int Label_Page() {
    char label[128] = {};
    GetCtrlAttribute(iPanelProgram, PROGRAM_PROGRESS, ATTR_LABEL_TEXT, label, sizeof label);
    int page = -1;
    return std::sscanf(label, "Programming page %d", &page) == 1 ? page : -1;
}

void Print_Bar(int done, int total) {
    const int filled = total > 0 ? done * BAR_WIDTH / total : 0;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(BAR_WIDTH - filled), '.');
    std::fprintf(stderr, "\r[%s] page %d/%d", bar.c_str(), done, total);
    std::fflush(stderr);
    Cli_Line_Open(true);
}

} // namespace

int Cmd_Program(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, PROGRAM_OPTIONS, args); code >= 0) return code;
    int module = -1;
    if (!Cli_Int(args, "--module", 0, 7, -1, module)) return EXIT_USAGE;
    if (module < 0) {
        Cli_Error("program: --module M is needed");
        return EXIT_USAGE;
    }
    if (!Cli_Start() || !Cli_Load(args.positional[0])) return EXIT_FAIL;
    if (module > iModuleCount) {
        Cli_Error("module " + std::to_string(module) + " is not in this file's chain of " +
                  std::to_string(iModuleCount + 1));
        return EXIT_FAIL;
    }
    Add_Port_Options(args.all("--port"));

    // Program runs the event queue after each acknowledged page; a zero timer polls the panel then.
    const int total = PAGES_PER_TYPE * (iHardwareTyp + 1);
    int shown = -1;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const int page = Label_Page();
        if (page >= 0 && page + 1 != shown) {
            shown = page + 1; // the label names the page whose acknowledgement has just come
            Print_Bar(shown, total);
        }
    });
    poll.start();

    const int messagesBefore = Cli_Message_Count();
    const int confirmsBefore = Cli_Confirm_Count();
    Program(module);
    poll.stop();
    if (iDeviceNum < 0) {
        Cli_Error("no cable found (give the port with --port PATH)");
        return EXIT_FAIL;
    }
    int ledColour = 0;
    GetCtrlAttribute(iPanelProgram, PROGRAM_MODULE_LED, ATTR_OFF_COLOR, &ledColour);
    if (ledColour != LED_GREEN) {
        Cli_Error("the module did not identify itself as hardware type " + std::to_string(iHardwareTyp));
        return EXIT_FAIL;
    }
    if (Cli_Confirm_Count() != confirmsBefore || Cli_Message_Count() != messagesBefore) {
        Cli_Error("the transfer was cut off");
        return EXIT_FAIL;
    }
    // Every page went out: the last label names the last page sent, acknowledged or the transfer
    // would have been cut.
    const int sent = Label_Page() + 1;
    if (sent != shown) Print_Bar(sent, total);
    Cli_End_Line();
    std::fprintf(stderr, "module %d programmed: %d page(s)%s\n", module, sent,
                 sent < total ? ", up to the end marker" : "");
    return 0;
}
