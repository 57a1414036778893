// The editor's executable: its command line, then everything in qobrista_core.
#include "app/panels.h"
#include "device/port_options.h"
#include "platform/options/options.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const Options_Spec EDITOR_OPTIONS = {
    .program = "qobrista",
    .synopsis = "[FILE.qob] [--port PATH]... [-- QT-OPTION...]",
    .about = "Draws animations for chains of 8x8 LED matrix modules and programs the modules over a\n"
             "USB-serial cable.\n",
    .options = {{"--port", 0, "PATH",
                 "offer the serial port PATH as a module cable, ahead of the ports the\n"
                 "system lists (the one option that may be repeated, once per port; e.g.\n"
                 "the pseudo-terminal that qobrista-module-sim prints)",
                 OPTION_REPEATS}},
    .maxArguments = -1,
    .notes = "FILE.qob is opened at start. Arguments after '--' go to Qt, e.g. qobrista -- -style fusion.\n",
};

} // namespace

int main(int argc, char** argv) {
    // Read before any application object exists, so --help and --version need no display.
    Parsed_Options options;
    if (const int code = Parse_Options(EDITOR_OPTIONS, argc, argv, options); code != OPTIONS_GO_ON) return code;
    Add_Port_Options(options.all("--port"));

    // The arguments after a lone "--" are Qt's; one before it names the file to open.
    std::size_t forQt = 0;
    for (int i = argc - 1; i >= 1; --i)
        if (std::string(argv[i]) == "--") {
            forQt = static_cast<std::size_t>(argc - 1 - i);
            break;
        }
    forQt = std::min(forQt, options.positional.size());
    const std::size_t files = options.positional.size() - forQt;
    if (files > 1) {
        std::fprintf(stderr, "qobrista: one project file at a time, not %zu\n", files);
        return OPTIONS_EXIT_USAGE;
    }
    const std::string openPath = files == 1 ? options.positional.front() : std::string();

    // The run-time's initialisation gets the program name and the arguments that are not ours.
    std::vector<std::string> kept{argv[0]};
    kept.insert(kept.end(), options.positional.begin() + static_cast<std::ptrdiff_t>(files), options.positional.end());
    std::vector<char*> args;
    for (std::string& arg : kept)
        args.push_back(arg.data());
    args.push_back(nullptr);
    const int status = App_Main(static_cast<int>(kept.size()), args.data(), openPath.empty() ? nullptr : openPath.c_str());
    // The run-time refuses to start without a display rather than let Qt abort; say why.
    if (status < 0 && !DisplayToOpen(args.data()))
        std::fputs("qobrista: cannot open a display (set DISPLAY, or use qobrista-cli without one)\n", stderr);
    return status;
}
