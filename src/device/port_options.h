// Serial ports named on a command line (qobrista --port, qobrista-cli program --port), offered as
// cables: a module simulator's pseudo-terminal, a port the OS does not list.
#pragma once

#include "platform/usb/usb.h"

#include <string>
#include <vector>

// Offers every port, in order and ahead of the ports the system lists, described as
// "TTL232R (PATH)" so the cable search takes it. A path is the bytes the command line gave.
void Add_Port_Options(const std::vector<std::string>& ports);
// Whether a listed port (its path and description) is one that Add_Port_Options offered.
bool Is_Port_Option(const std::string& path, const std::string& description);
// A port's USB vendor and product id, "0403:6001"; "-" for a port that is not a USB device.
std::string Usb_Id_Text(const Usb_Port_Info& port);
