// qobrista-cli: the editor's own code run from the command line, one sub-command per task.
#include "cli/cli.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace {

const Options_Spec CLI_OPTIONS = {
    .program = "qobrista-cli",
    .synopsis = "COMMAND [OPTION]... [ARGUMENT]...",
    .about =
        "Runs the QOBrista editor without a window.\n"
        "\n"
        "commands:\n"
        "  info FILE                     what a project file holds\n"
        "  render FILE [-f N] [-o PNG]   one frame as the editor draws it\n"
        "  convert FILE [-o OUT]         the file in the other version (hardware type)\n"
        "  text TEXT [-o OUT]            a new animation with the text written or scrolled in\n"
        "  program FILE --module M|--all program module M (1 to 8, as the Program buttons), or every\n"
        "                                module in turn, over the cable\n"
        "  export FILE --format F        a GIF (gif), a C header (c) or a module's memory image (bin)\n"
        "  import PICTURE [-o OUT]       a new animation of a picture or an animated GIF\n"
        "  ports [--port PATH]...        the serial ports and the one taken as the cable\n"
        "  effect FILE --kind KIND       frames generated from one frame: scrolls, wipes, dissolves...\n"
        "  transform FILE [-o OUT]       flip, rotate, invert, recolour or shift frames or a region\n"
        "  play FILE                     play the animation in a terminal with 24-bit colour\n"
        "\n"
        "options:\n",
    .minArguments = 1,
    .maxArguments = -1,
    .notes = "\n"
             "'qobrista-cli COMMAND --help' describes each command. A project is known by its\n"
             "content, whatever its name. Every command writes to -o FILE or, without it, to\n"
             "standard output; '-' as a file name is standard input (a project or a picture read\n"
             "from a pipe) or standard output. Every error is one line on standard error,\n"
             "'qobrista-cli: COMMAND: WHAT: REASON'; -q leaves out the warnings.\n"
             "Exit status: 0 done, 1 failed (the reason on standard error), 2 bad command line.\n",
    .stopAtArgument = true,
};

// What starting the editor's code needs beyond the libraries already mapped (Qt, fonts, panels).
// Some libraries it starts (fontconfig) do not survive running out of memory on the way, so under
// a limit on the address space (ulimit -v) the room is looked for first.
constexpr std::size_t START_ROOM = std::size_t(64) << 20;

bool Room_To_Start() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    void* room = ::mmap(nullptr, START_ROOM, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return false;
    ::munmap(room, START_ROOM);
    return true;
}

struct Command {
    const char* name;
    int (*run)(int, char**);
};
constexpr Command COMMANDS[] = {{"info", Cmd_Info}, {"render", Cmd_Render},   {"convert", Cmd_Convert},
                                {"text", Cmd_Text}, {"program", Cmd_Program}, {"export", Cmd_Export},
                                {"import", Cmd_Import}, {"ports", Cmd_Ports}, {"effect", Cmd_Effect},
                                {"transform", Cmd_Transform}, {"play", Cmd_Play}};

} // namespace

int main(int argc, char** argv) {
    // One malloc arena: each thread's own would reserve 64 MB of address space, which a ulimit -v
    // counts, for work that is single-threaded anyway.
    mallopt(M_ARENA_MAX, 1);
    if (argc < 2) {
        const std::string help = Options_Help(CLI_OPTIONS);
        std::fwrite(help.data(), 1, help.size(), stderr);
        return EXIT_USAGE;
    }
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    const Options_Result result = Read_Options(CLI_OPTIONS, words);
    if (result.outcome == Options_Outcome::Error) {
        Cli_Error(result.subject.empty() ? "command line" : result.subject,
                  result.subject.empty() ? result.problem : result.reason);
        return EXIT_USAGE;
    }
    Parsed_Options options;
    if (const int code = Parse_Options(CLI_OPTIONS, argc, argv, options); code != OPTIONS_GO_ON) return code;
    // The sub-command reads the rest of the command line itself, its name in place of argv[0].
    const int first = options.firstPositional;
    std::string names;
    for (const Command& command : COMMANDS) {
        if (std::strcmp(argv[first], command.name) == 0) {
            Cli_Set_Command(command.name);
            // Memory that could not be had (a tight ulimit -v, a huge input) ends the command with a
            // message, never an abort; so does a thread that could not be started for the same reason.
            if (!Room_To_Start()) {
                Cli_Error("not enough memory for starting: less than 64 MB of address space is left (ulimit -v)");
                return EXIT_FAIL;
            }
            try {
                return command.run(argc - first, argv + first);
            } catch (const std::bad_alloc&) {
                Cli_Error("not enough memory for the work of this command");
            } catch (const std::system_error& e) {
                Cli_Error(std::string("not enough memory for a thread of this command (") + e.what() + ")");
            }
            return EXIT_FAIL;
        }
        names += std::string(names.empty() ? "" : ", ") + command.name;
    }
    Cli_Error(argv[first],
              "unknown command (the commands are " + names + "; qobrista-cli --help tells more)");
    return EXIT_USAGE;
}
