// The Help menu.
#include "app/help.h"

#include "platform/options/options.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"

// Shows the user guide in a document window, with a warning instead when that window cannot be
// shown, and the About text in a message box. About_Text builds its text from separately
// translated pieces, with the program's name and version joined on untranslated.
void Show_User_Guide() {
    if (ShowDocumentWindow(Words::tr("QOBrista – User guide").c_str(), USER_GUIDE_FILE) != UI_OK)
        WarningPopup(Words::tr("User guide").c_str(),
                     Words::tr("The user guide (user-guide.md) is not installed beside the program.").c_str());
}

std::string About_Text() {
    std::string text = std::string("QOBrista ") + Project_Version();
    // An empty commit leaves out the whole bracket, not just its content.
    if (*Project_Commit()) text += Words::arg(Words::tr(" (commit %1)"), {Project_Commit()});
    text += "\n\n" + Words::tr("Draws animations for chains of 8×8 LED matrix modules and programs the modules over a "
                                "USB-serial cable.") +
            "\n\n" + Words::tr("Licence: MIT (see the LICENSE file, installed as /usr/share/doc/qobrista/copyright).") +
            "\n" + Words::tr("Project home: https://qobrista.org/") + "\n" +
            Words::tr("The user guide: Help ▸ User guide (F1).");
    return text;
}

void Show_About() { MessagePopup(Words::tr("About QOBrista").c_str(), About_Text().c_str()); }
