// Test support: a pop-up handler that answers at once and records every question, and paths.
#pragma once

#include "platform/ui/ui.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

struct RecordingPopups : PopupHandler {
    std::vector<std::pair<std::string, std::string>> messages; // (title, text) of MessagePopup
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
