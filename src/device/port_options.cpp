// Serial ports from the command line as cables.
#include "device/port_options.h"

#include "device/usb_link.h"
#include "platform/usb/usb.h"

void Add_Port_Options(const std::vector<std::string>& ports) {
    for (const std::string& path : ports)
        Usb_Add_Port(path, std::string(CABLE_DESCRIPTION) + " (" + path + ")");
}
