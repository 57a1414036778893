// Opening a named project file through the editor's own Load.
#include "app/open_file.h"

#include "app/file_menu.h"
#include "project/recovery.h"

#include "document/store.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Answers Load's file dialog with one name and hands every other pop-up to the handler it replaces,
// so the messages Load shows reach the user as they always do.
class Named_File : public PopupHandler {
  public:
    Named_File(PopupHandler* inner, const char* path) : inner_(inner), path_(path) {}
    void message(const std::string& title, const std::string& text) override { inner_->message(title, text); }
    void warning(const std::string& title, const std::string& text) override { inner_->warning(title, text); }
    void messageWithReason(const std::string& title, const std::string& text, const std::string& reason) override {
        inner_->messageWithReason(title, text, reason);
    }
    bool confirm(const std::string& title, const std::string& text) override { return inner_->confirm(title, text); }
    int fileSelect(const FileSelectRequest&, std::string& path) override {
        path = path_;
        return FILE_SELECT_EXISTING;
    }

  private:
    PopupHandler* inner_;
    std::string path_;
};

} // namespace

void Open_Project_Path(const char* path) {
    ucPlayFlag = 0;
    // Checked first, without opening: a name that is not a readable regular file (a FIFO would
    // block the editor until someone writes into it) is refused with its reason.
    struct stat info {};
    std::string reason;
    if (std::strlen(path) >= UI_MAX_PATH)
        reason = std::strerror(ENAMETOOLONG);
    else if (::stat(path, &info) != 0)
        reason = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        reason = "not a regular file";
    else if (::access(path, R_OK) != 0)
        reason = std::strerror(errno);
    if (!reason.empty()) {
        const std::string text = "Can't open file: " + reason;
        WarningPopup("ERROR LOADING FILE!", text.c_str());
        Report_Open_Failure(path, text);
        return;
    }
    PopupHandler* previous = GetPopupHandler();
    Named_File answer(previous, path);
    SetPopupHandler(&answer);
    const unsigned long serial = Document_Serial();
    Load();
    SetPopupHandler(previous);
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
