// The Help menu.
#include "app/help.h"

#include "platform/options/options.h"
#include "platform/ui/ui.h"

void Show_User_Guide() {
    if (ShowDocumentWindow("QOBrista – User guide", USER_GUIDE_FILE) != UI_OK)
        WarningPopup("User guide", "The user guide (user-guide.md) is not installed beside the program.");
}

std::string About_Text() {
    std::string text = std::string("QOBrista ") + Project_Version();
    if (*Project_Commit()) text += std::string(" (commit ") + Project_Commit() + ")";
    text += "\n\nDraws animations for chains of 8×8 LED matrix modules and programs the modules over a "
            "USB-serial cable.\n\n"
            "Licence: MIT (see the LICENSE file, installed as /usr/share/doc/qobrista/copyright).\n"
            "Project home: https://qobrista.org/\n"
            "The user guide: Help ▸ User guide (F1).";
    return text;
}

void Show_About() { MessagePopup("About QOBrista", About_Text().c_str()); }
