// qobrista-cli: the editor's own code run from the command line, one sub-command per task.
#include "cli/cli.h"

#include <cstdio>
#include <cstring>

namespace {

const char* USAGE =
    "usage: qobrista-cli COMMAND [OPTION]... [ARGUMENT]...\n"
    "Runs the QOBrista editor without a window.\n"
    "\n"
    "commands:\n"
    "  info FILE                     what a project file holds\n"
    "  render FILE [-f N] -o PNG     one frame as the editor draws it\n"
    "  convert FILE -o OUT           the file in the other version (hardware type)\n"
    "  text TEXT -o OUT              a new animation with the text written or scrolled in\n"
    "  program FILE --module M       program one module over the cable\n"
    "  export FILE --format gif|c    an animated GIF, or C arrays of the module data\n"
    "\n"
    "'qobrista-cli COMMAND --help' describes each command. '-' as a file name is standard output.\n"
    "Exit status: 0 done, 1 failed (the reason on standard error), 2 bad command line.\n";

struct Command {
    const char* name;
    int (*run)(int, char**);
};
constexpr Command COMMANDS[] = {{"info", Cmd_Info}, {"render", Cmd_Render},   {"convert", Cmd_Convert},
                                {"text", Cmd_Text}, {"program", Cmd_Program}, {"export", Cmd_Export}};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    for (const Command& command : COMMANDS)
        if (std::strcmp(argv[1], command.name) == 0) return command.run(argc, argv);
    std::fprintf(stderr, "qobrista-cli: unknown command '%s'\n%s", argv[1], USAGE);
    return EXIT_USAGE;
}
