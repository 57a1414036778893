// Reading --port and --help from the front of the command line.
#include "device/port_options.h"

#include "platform/usb/usb.h"

#include <cstring>

Port_Options Take_Port_Options(int& argc, char** argv) {
    Port_Options options;
    int taken = 1;
    while (taken < argc) {
        const char* arg = argv[taken];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.help = true;
            ++taken;
        } else if (std::strcmp(arg, "--port") == 0) {
            if (taken + 1 >= argc || argv[taken + 1][0] == 0) {
                options.error = "--port needs a path";
                break;
            }
            options.ports.emplace_back(argv[taken + 1]);
            taken += 2;
        } else if (std::strncmp(arg, "--port=", 7) == 0) {
            if (arg[7] == 0) {
                options.error = "--port needs a path";
                break;
            }
            options.ports.emplace_back(arg + 7);
            ++taken;
        } else if (std::strcmp(arg, "--") == 0) {
            ++taken;
            break;
        } else {
            break;
        }
    }
    const int removed = taken - 1;
    for (int i = 1; i + removed <= argc; ++i) argv[i] = argv[i + removed]; // the closing null moves too
    argc -= removed;
    return options;
}

void Add_Port_Options(const Port_Options& options) {
    for (const std::string& path : options.ports) Usb_Add_Port(path, "TTL232R (" + path + ")");
}

const char* Port_Usage() {
    return "usage: qobrista [--port PATH]... [--help]\n"
           "  --port PATH  offer the serial port PATH as a module cable, ahead of the ports the\n"
           "               system lists (repeatable; e.g. the pseudo-terminal that\n"
           "               qobrista-module-sim prints)\n"
           "  --help       show this text and exit\n";
}
