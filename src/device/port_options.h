// The command-line options in front of the editor's own arguments: serial ports to offer as
// cables (a module simulator's pseudo-terminal, a port the OS does not list) and --help.
#pragma once

#include <string>
#include <vector>

struct Port_Options {
    std::vector<std::string> ports; // each --port PATH, in order
    bool help = false;
    std::string error; // not empty: the options could not be read
};

// Takes the leading options out of argv: argc shrinks, argv keeps the program name, the rest in
// order and its closing null pointer. Stops at the first other argument or after "--".
Port_Options Take_Port_Options(int& argc, char** argv);
// Offers every port to the serial back end, described as "TTL232R (PATH)" so the search takes it.
void Add_Port_Options(const Port_Options& options);
// The usage text of --help.
const char* Port_Usage();
