// The GIF export from the editor's menu: the same Export_Gif_File as qobrista-cli export.
#include "exchange/gif_editor.h"

#include "exchange/gif_export.h"
#include "platform/ui/ui.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr const char* TITLE = "Export GIF";

} // namespace

std::string Export_Gif_Menu(const File_Dialog_Start& start) {
    char path[UI_MAX_PATH] = {};
    const int answer = FileSelectPopup(start.directory.c_str(), start.name.empty() ? "*.gif" : start.name.c_str(),
                                       "*.gif", TITLE, FILE_SELECT_SAVE, 0, 1, 1, 1, path);
    if (answer == FILE_SELECT_TOO_LONG) {
        MessagePopup(TITLE, ("Cannot export the GIF: " + FileNameTooLongText() + ".").c_str());
        return {};
    }
    if (answer != FILE_SELECT_EXISTING && answer != FILE_SELECT_NEW) return {};
    const Gif_Options options;
    Gif_Range range;
    std::string error;
    if (!Gif_Plan(options, range, error)) {
        MessagePopup(TITLE, ("Cannot export the GIF: " + error + ".").c_str());
        return path;
    }
    const std::string chosen = path;
    const std::string name = chosen.substr(chosen.rfind('/') + 1);
    const int progress = CreateProgressDialog(TITLE, ("Writing " + name + "…").c_str(), range.count);
    const Gif_Status status =
        Export_Gif_File(path, options, error, [progress](int done, int) { return !UpdateProgressDialog(progress, done); });
    DiscardProgressDialog(progress);
    if (status == GIF_FAILED) MessagePopup(TITLE, ("Cannot export the GIF: " + error + ".").c_str());
    return path;
}
