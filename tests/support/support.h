// Test support: a pop-up handler that answers at once and records every question, and paths.
#pragma once

#include "platform/ui/ui.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

struct RecordingPopups : PopupHandler {
    std::vector<std::pair<std::string, std::string>> messages; // (title, text) of MessagePopup
    std::vector<std::size_t> warnings; // indices into messages of those shown with the warning icon
    std::vector<std::pair<std::string, std::string>> confirms; // (title, text) of ConfirmPopup
    std::deque<bool> confirmAnswers;                           // next answers; empty: confirmDefault
    bool confirmDefault = true;
    std::vector<FileSelectRequest> fileRequests;
    std::deque<std::pair<int, std::string>> fileAnswers; // next answers; empty: cancelled
    std::vector<std::pair<std::string, int>> progressStarts; // (title, total) of each progress window
    std::vector<int> progressSteps;                          // every step told, in order
    int cancelProgressAt = -1; // the user cancels once this many steps are done; -1: never
    bool progressOpen = false;
    std::vector<std::pair<std::string, std::vector<std::string>>> choices; // (title, choices) of ChoicePopup
    std::deque<int> choiceAnswers;                                         // next answers; empty: cancelled
    std::vector<int> choiceCurrents; // the choice selected as each list opened (0 where none is given)

    void message(const std::string& title, const std::string& text) override;
    void warning(const std::string& title, const std::string& text) override;
    bool confirm(const std::string& title, const std::string& text) override;
    int fileSelect(const FileSelectRequest& request, std::string& path) override;
    void progressStart(const std::string& title, const std::string& text, int total) override;
    bool progress(int done) override;
    void progressEnd() override;
    int choose(const std::string& title, const std::string& text, const std::vector<std::string>& list) override;
    int chooseFrom(const std::string& title, const std::string& text, const std::vector<std::string>& list,
                   int current) override;
    void clear();
};

// The handler that the test main installs before any test runs.
RecordingPopups& Popups();

// Folder of the test executable, where the build copies the resources.
std::string BinDir();
// A path in the source tree.
std::string SourcePath(const std::string& relative);
// A fresh, empty temporary folder for this test; removed at exit.
std::string TempDir();
// A folder that every user may enter (0755, in the temporary folder) holding copies of the named
// programs of BinDir() with the resources they load from beside them: what a test runs as an
// unprivileged user, who may not enter the folder of the checkout and its build. Removed at exit;
// empty (with the reason in `error`) when the copies could not be made.
std::string ProgramsForAnyUser(const std::vector<std::string>& programs, std::string* error = nullptr);

// Limits the size of the files this process may write to `bytes`, as a full disk would, with SIGXFSZ
// ignored so that a write past it fails instead of ending the process. Both are put back by Lift()
// or at the end of the scope; `ok` is false when the limit could not be set.
struct FileSizeLimit {
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    void Lift();
    bool ok = false;

  private:
    unsigned long savedCurrent_ = 0, savedMaximum_ = 0;
    void (*savedHandler_)(int) = nullptr;
    bool set_ = false;
};

// Shows folder at `at` read-only, with the file `name` in it (if not empty) mounted writable over
// its place there: a folder where no file can be made while that one can be written. The mounts
// are in a mount namespace of the calling thread's own (the test's), and go with this object.
// `error` is empty when it was done, else why it could not be (no CAP_SYS_ADMIN, no namespaces).
struct ReadOnlyFolderMount {
    ReadOnlyFolderMount(const std::string& folder, const std::string& at, const std::string& name);
    ~ReadOnlyFolderMount();
    ReadOnlyFolderMount(const ReadOnlyFolderMount&) = delete;
    ReadOnlyFolderMount& operator=(const ReadOnlyFolderMount&) = delete;
    std::string error;
    std::vector<std::string> mounted; // innermost last
};
