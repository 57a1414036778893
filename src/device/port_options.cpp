// Serial ports from the command line as cables.
#include "device/port_options.h"

#include "device/usb_link.h"
#include "platform/usb/usb.h"

#include <cstdio>

void Add_Port_Options(const std::vector<std::string>& ports) {
    for (const std::string& path : ports)
        Usb_Add_Port(path, std::string(CABLE_DESCRIPTION) + " (" + path + ")");
}

bool Is_Port_Option(const std::string& path, const std::string& description) {
    // Repeats the text Add_Port_Options composes, so both must change together or offered ports
    // stop being recognised.
    return !path.empty() && description == std::string(CABLE_DESCRIPTION) + " (" + path + ")";
}

std::string Usb_Id_Text(const Usb_Port_Info& port) {
    if (port.vendorId < 0 || port.productId < 0) return "-";
    char id[16];
    // The masks hold each id to four hex digits, so the text is nine characters plus the
    // terminator.
    std::snprintf(id, sizeof id, "%04x:%04x", port.vendorId & 0xFFFF, port.productId & 0xFFFF);
    return id;
}
