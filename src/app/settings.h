// The choices the editor remembers between runs, kept with QSettings (organisation and application
// "QOBrista": $XDG_CONFIG_HOME/QOBrista/QOBrista.conf, else ~/.config/QOBrista/QOBrista.conf) and
// shown on the Settings menu. The command-line tool never reads them.
#pragma once

#include "platform/usb/usb.h"

#include <string>
#include <vector>

// Settings > Fast transfer: program modules with fast pacing.
bool Settings_Fast_Transfer();
void Settings_Set_Fast_Transfer(bool on);

// Settings > Port…: the serial port programming uses, as its device path; empty for the cable
// search by description (the default).
std::string Settings_Port();
void Settings_Set_Port(const std::string& path);
// The choices Settings > Port… offers: "Automatic (cable search)" first, then every port the serial
// back end lists, in the search's order, each described by where it came from (given with --port,
// found by its description TTL232R, chosen in Settings), then the remembered port when it is not
// attached. paths gets the path of each choice (empty for Automatic); current is the one in effect.
struct Port_Choices {
    std::vector<std::string> texts;
    std::vector<std::string> paths;
    int current = 0;
};
Port_Choices Port_Choices_For(const std::vector<Usb_Port_Info>& ports, const std::string& remembered);
constexpr const char* AUTOMATIC_PORT = "Automatic (cable search)";

// Settings > Ports for modules…: a port of its own for each module (index 0 for module 1), as device
// paths; empty entries (and modules beyond the list) have none. File > Program all modules… takes
// them when every module of the chain has one, and then asks nothing.
std::vector<std::string> Settings_Module_Ports();
void Settings_Set_Module_Ports(const std::vector<std::string>& paths);
// Asks for each module of the chain in turn which port it is on ("None of its own" first, then
// the ports the back end lists); Cancel at any module changes nothing.
void Choose_Module_Ports();

// Text > Font…: the font file text is written in; empty for the built-in font (the default).
std::string Settings_Text_Font();
void Settings_Set_Text_Font(const std::string& path);
// File > Open recent: the files opened or saved last, newest first (whole paths, as bytes).
std::vector<std::string> Settings_Recent_Files();
void Settings_Set_Recent_Files(const std::vector<std::string>& files);
// The folder last used in the dialogs of one kind of file ("picture", "gif", "module_image"); ""
// before the first.
std::string Settings_Folder(const std::string& kind);
void Settings_Set_Folder(const std::string& kind, const std::string& folder);
// View > Zoom to fit, on unless the user turned it off.
bool Settings_Zoom_Fit();
void Settings_Set_Zoom_Fit(bool on);

// Puts the remembered choices on the Settings menu (start-up).
void Settings_Show();
