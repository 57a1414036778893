// The editor's executable: the cable options of the command line, then everything in qobrista_core.
#include "app/panels.h"
#include "device/port_options.h"

#include <cstdio>

int main(int argc, char** argv) {
    const Port_Options options = Take_Port_Options(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "qobrista: %s\n%s", options.error.c_str(), Port_Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(Port_Usage(), stdout);
        return 0;
    }
    Add_Port_Options(options);
    return App_Main(argc, argv);
}
