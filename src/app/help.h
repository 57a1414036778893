// The Help menu: the user guide in a window of its own, and About.
#pragma once

#include <string>

// The user guide's file, found beside the program or in the installed data folder.
constexpr const char* USER_GUIDE_FILE = "user-guide.md";

// Help > User guide (F1): docs/user-guide.md as installed, rendered in a window of its own; a
// message says where it was looked for when it is not there.
void Show_User_Guide();
// Help > About: the version, the licence and the project's home.
void Show_About();
// About's text.
std::string About_Text();
