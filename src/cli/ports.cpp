// The ports sub-command: the serial ports the cable search sees, in its order, and the one it
// would take.
#include "cli/cli.h"

#include "device/port_options.h"
#include "device/usb_link.h"
#include "platform/usb/usb.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes one snapshot of the serial ports, lets Cable_Index choose among their descriptions, and
// prints a padded table marking the chosen port. The index counts in the snapshot's order, so the
// descriptions must be passed in that same order. Text goes through Cli_Print, and Cli_Finish_Text
// decides at the end whether the command succeeded.
const Options_Spec PORTS_OPTIONS = {
    .program = "qobrista-cli ports",
    .synopsis = "[--port PATH]... [-o OUT|-]",
    .about = "Lists the serial ports in the order the cable search sees them: path, USB vendor and product\n"
             "id, whether the search would take it as the cable, and the description it is searched in.\n",
    .options = {{"--port", 0, "PATH",
                 "list the serial port PATH first, as qobrista-cli program --port offers it (repeatable)",
                 OPTION_REPEATS},
                {"--output", 'o', "OUT",
                 "the file to write the list to, '-' for standard output (the default)"}},
    .notes =
        "The search takes the first of the first 16 ports whose description contains TTL232R (any case).\n",
};

} // namespace

int Cmd_Ports(int argc, char** argv) {
    Cli_Args args;
    if (const int code = Cli_Parse(argc, argv, PORTS_OPTIONS, args); code >= 0) return code;
    // Has to come before the ports are read, or the named paths would be absent from the list and
    // from the choice.
    Add_Port_Options(args.all("--port"));

    const std::vector<Usb_Port_Info> ports = Usb_Serial_Ports();
    if (ports.empty()) {
        // Having no ports is a valid answer, not a failure: the status is still 0 unless finishing
        // the output fails.
        Cli_Print("no serial ports\n");
        return Cli_Finish_Text(args) ? 0 : EXIT_FAIL;
    }
    auto print = [](int width, const std::string& a, const std::string& b, const std::string& c,
                    const std::string& d) {
        std::string line = a;
        // Taking the larger of the two sizes means a cell is padded but never cut: "no" gets three
        // spaces to fill its 5 columns, while an overlong id pushes the rest of its row to the
        // right.
        line.resize(std::max<std::size_t>(line.size(), static_cast<std::size_t>(width)), ' ');
        std::string id = b, cable = c;
        id.resize(std::max<std::size_t>(id.size(), 9), ' ');
        cable.resize(std::max<std::size_t>(cable.size(), 5), ' ');
        Cli_Print(line + "  " + id + "  " + cable + "  " + d + "\n");
    };
    std::vector<std::string> descriptions;
    for (const Usb_Port_Info& p : ports) descriptions.push_back(p.description);
    const int picked = Cable_Index(descriptions);

    // Starts at the length of the heading PATH, so the heading fits even above shorter paths.
    std::size_t pathWidth = 4;
    for (const Usb_Port_Info& p : ports) pathWidth = std::max(pathWidth, p.path.size());
    print(int(pathWidth), "PATH", "USB ID", "CABLE", "DESCRIPTION");
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const Usb_Port_Info& p = ports[i];
        // A negative index matches no row, so every port then says "no" and the closing line
        // explains why.
        const char* cable = int(i) == picked ? "yes" : "no";
        print(int(pathWidth), p.path, Usb_Id_Text(p), cable, p.description);
    }
    if (picked < 0) Cli_Print("no port is taken as the cable (none of the first 16 names TTL232R)\n");
    return Cli_Finish_Text(args) ? 0 : EXIT_FAIL;
}
