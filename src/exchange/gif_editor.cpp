// The GIF export from the editor's menu: the same Export_Gif_File as qobrista-cli export.
#include "exchange/gif_editor.h"

#include "exchange/gif_export.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Asks for a path, plans the default export so that a refusal is told before the file is opened,
// then writes it behind a progress window. Failures go to a message box; cancelling ends quietly.
std::string Title() { return Words::tr("Export GIF"); }
std::string Cannot(const std::string& reason) { return Words::arg(Words::tr("Cannot export the GIF: %1."), {reason}); }

} // namespace

std::string Export_Gif_Menu(const File_Dialog_Start& start) {
    char path[UI_MAX_PATH] = {};
    const int answer = FileSelectPopup(start.directory.c_str(), start.name.empty() ? "*.gif" : start.name.c_str(),
                                       "*.gif", Title().c_str(), FILE_SELECT_SAVE, 0, 1, 1, 1, path);
    if (answer == FILE_SELECT_TOO_LONG) {
        MessagePopup(Title().c_str(), Cannot(FileNameTooLongText()).c_str());
        return {};
    }
    if (answer != FILE_SELECT_EXISTING && answer != FILE_SELECT_NEW) return {};
    const Gif_Options options;
    Gif_Range range;
    std::string error;
    // Export_Gif_File plans again for itself; this pass also supplies range.count, the total for
    // the progress window.
    if (!Gif_Plan(options, range, error)) {
        MessagePopup(Title().c_str(), Cannot(error).c_str());
        return path;
    }
    const std::string chosen = path;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    const std::string name = chosen.substr(chosen.rfind('/') + 1);
    const int progress = CreateProgressDialog(Title().c_str(), Words::arg(Words::tr("Writing %1…"), {name}).c_str(), range.count);
    // The export stops when the callback returns false, hence the negation: a nonzero
    // UpdateProgressDialog cancels.
    const Gif_Status status =
        Export_Gif_File(path, options, error, [progress](int done, int) { return !UpdateProgressDialog(progress, done); });
    DiscardProgressDialog(progress);
    if (status == GIF_FAILED) MessagePopup(Title().c_str(), Cannot(error).c_str());
    return path;
}
