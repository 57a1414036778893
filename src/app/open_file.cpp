// Opening a named project file through the editor's own Load.
#include "app/open_file.h"

#include "app/file_menu.h"
#include "project/recovery.h"

#include "document/store.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"

#include <cstring>
#include <string>

void Open_Project_Path(const char* path) {
    ucPlayFlag = 0;
    // A name longer than the file dialog hands out is refused as the dialog refuses it; anything
    // else is Load's to judge, with the platform's reasons ("Not a regular file": a FIFO would block
    // the editor until someone writes into it).
    if (std::strlen(path) >= UI_MAX_PATH) {
        const std::string text = "Can't open file: " + FileNameTooLongText();
        WarningPopup("ERROR LOADING FILE!", text.c_str());
        Report_Open_Failure(path, text);
        return;
    }
    const unsigned long serial = Document_Serial();
    Load_Keeping_Unsaved(path);
    Note_Recent_File(serial);
}

void Project_Dropped(int, const char* path) {
    Open_Project_Path(path);
}

namespace {

// A file named on the command line while a recovery is offered: opened once the offer is closed,
// unless the user recovered, or opened something else, first.
std::string sWaitingFile;
unsigned long ulWaitingSerial = 0;

} // namespace

void Open_After_Recovery_Offer(const char* path) {
    if (Recovery_Offered().empty()) return Open_Project_Path(path);
    sWaitingFile = path;
    ulWaitingSerial = Document_Serial();
    DisplayPanel(iPanelWelcome);
}

void Open_Waiting_File() {
    if (sWaitingFile.empty()) return;
    const std::string path = std::move(sWaitingFile);
    sWaitingFile.clear();
    if (Document_Serial() == ulWaitingSerial) Open_Project_Path(path.c_str());
}

void Drop_Waiting_File(unsigned long) {
    if (sWaitingFile.empty()) return;
    const std::string line = "Not opened: " + sWaitingFile + " (the unsaved animation was recovered instead)\n";
    SetCtrlVal(iPanelEdit, EDIT_LOG, line.c_str());
    sWaitingFile.clear();
}

std::string Waiting_File() { return sWaitingFile; }
