// File menu commands of the exchange: importing a picture into the animation and writing a module
// image, each around the same functions the command line calls.
#include "exchange/editor_exchange.h"

#include "display/renderer.h"
#include "document/history.h"
#include "document/store.h"
#include "document/undo.h"
#include "exchange/module_image.h"
#include "exchange/picture_import.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "project/recovery.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <QByteArray>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The whole file, or false when it cannot be opened or read. Only regular files: a pipe or a
// device would hold the editor up for as long as it gives bytes.
bool Read_Whole(const char* path, QByteArray& bytes) {
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    DisableBreakOnLibraryErrors();
    const int file = CVI_OpenFile(path, FILE_READ, FILE_OPEN_AS_IS, 0);
    EnableBreakOnLibraryErrors();
    if (file < 0) return false;
    bytes.clear();
    char chunk[65536];
    long n = 0;
    while ((n = CVI_ReadFile(file, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, n);
    CVI_CloseFile(file);
    return n == 0;
}

std::string Sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

} // namespace

void Import_Picture() {
    char path[UI_MAX_PATH] = {};
    const int chosen =
        FileSelectPopup("", "*.png;*.gif", "*.png;*.gif", "Import picture", FILE_SELECT_LOAD, 0, 0, 1, 0, path);
    if (chosen == FILE_SELECT_TOO_LONG) {
        MessagePopup("ERROR IMPORTING PICTURE!", (std::string("Can't read file: ") + std::strerror(ENAMETOOLONG)).c_str());
        return;
    }
    if (chosen != FILE_SELECT_EXISTING) return;
    QByteArray bytes;
    if (!Read_Whole(path, bytes)) {
        MessagePopup("ERROR IMPORTING PICTURE!", "Can't read file!");
        return;
    }
    const int modules = iModuleCount + 1;
    Import_Animation animation;
    std::string error;
    bool wrongSize = false;
    if (!Import_Decode(bytes, Import_Request_Now(modules, false, false, iPaletteNum), animation, error, &wrongSize)) {
        if (!wrongSize) {
            MessagePopup("ERROR IMPORTING PICTURE!", Sentence(error).c_str());
            return;
        }
        const std::string question =
            Sentence(error) + "\n\nScale it to fit " + std::to_string(modules) + " module(s)?";
        if (!ConfirmPopup("Import picture", question.c_str())) return;
        if (!Import_Decode(bytes, Import_Request_Now(modules, false, true, iPaletteNum), animation, error)) {
            MessagePopup("ERROR IMPORTING PICTURE!", Sentence(error).c_str());
            return;
        }
    }
    if (ConfirmPopup("WARNING!", "All data will be lost!\n\nImport the picture?")) {
        Undo();
        Import_Replace(animation, iPaletteNum);
        History_Record("Import " + Path_File_Name(path));
        // What the import left out goes into the Log, as characters without a glyph do.
        const std::string name = path;
        const std::size_t slash = name.find_last_of('/');
        for (const std::string& warning :
             Import_Warnings(animation, slash == std::string::npos ? name : name.substr(slash + 1),
                             Import_Request_Now(modules, false, false, iPaletteNum), ""))
            SetCtrlVal(iPanelEdit, EDIT_LOG, ("Import: " + warning + "\n").c_str());
    }
    Show_Display(0);
}

void Export_Module_Image() {
    int module = 0;
    if (iModuleCount > 0) {
        std::vector<std::string> choices;
        for (int m = 0; m <= iModuleCount; ++m)
            choices.push_back("Module " + std::to_string(m + 1));
        module = ChoicePopup("Export module image", "The memory of which module?", choices);
        if (module < 0) return;
    }
    char path[UI_MAX_PATH] = {};
    const int chosen =
        FileSelectPopup("", "*.bin", "*.bin", "Export module image", FILE_SELECT_SAVE, 0, 0, 1, 0, path);
    if (chosen == FILE_SELECT_TOO_LONG) {
        MessagePopup("ERROR WRITING FILE!", (std::string("Can't write file: ") + std::strerror(ENAMETOOLONG)).c_str());
        return;
    }
    if (chosen != FILE_SELECT_EXISTING && chosen != FILE_SELECT_NEW) return;
    const QByteArray image = Module_Image(module, false);
    DisableBreakOnLibraryErrors();
    const int file = CVI_OpenFile(path, FILE_WRITE, FILE_TRUNCATE, 0);
    EnableBreakOnLibraryErrors();
    // The file takes its place only when every byte went out (the run-time writes beside it).
    bool written = file >= 0 && CVI_WriteFile(file, image.constData(), image.size()) == image.size();
    if (file >= 0 && CVI_CloseFile(file) < 0) written = false;
    if (!written) MessagePopup("ERROR WRITING FILE!", Write_Failed_Text().c_str());
}
