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
#include "platform/ui/words.h"
#include "project/project_file.h"
#include "project/recovery.h"
#include "wiring/catalogue.h"
#include "wiring/hooks.h"
#include "wiring/shell_state.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Opens a regular file for the import, false when it cannot be opened. Only regular files: a pipe
// or a device would hold the editor up for as long as it gives bytes.
bool Open_Regular(const char* path, QFile& file) {
    if (!IsRegularFile(path)) return false;
    file.setFileName(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly);
}

// Import_Read with a progress window (with Cancel) for an import that takes more than a moment;
// the window opens once the number of frames is known.
Import_Status Read_With_Progress(QFile& file, const Import_Request& request, Import_Animation& animation,
                                 std::string& error) {
    int dialog = 0;
    const Import_Status status = Import_Read(file, request, animation, error, [&dialog](int done, int total) {
        if (dialog == 0) dialog = CreateProgressDialog("Import picture", "Reading the picture…", total);
        return !UpdateProgressDialog(dialog, done);
    });
    if (dialog != 0) DiscardProgressDialog(dialog);
    return status;
}

std::string Sentence(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text + ".";
}

} // namespace

std::string Import_Picture(const File_Dialog_Start& start) {
    char path[UI_MAX_PATH] = {};
    const int chosen = FileSelectPopup(start.directory.c_str(), start.name.empty() ? "*.png;*.gif" : start.name.c_str(),
                                       "*.png;*.gif", Words::tr("Import picture").c_str(), FILE_SELECT_LOAD, 0, 0, 1, 0, path);
    if (chosen == FILE_SELECT_TOO_LONG) {
        MessagePopup(Words::tr("ERROR IMPORTING PICTURE!").c_str(), ("Can't read file: " + FileNameTooLongText()).c_str());
        return {};
    }
    if (chosen != FILE_SELECT_EXISTING) return {};
    QFile file;
    if (!Open_Regular(path, file)) {
        MessagePopup(Words::tr("ERROR IMPORTING PICTURE!").c_str(), "Can't read file!");
        return path;
    }
    const int modules = iModuleCount + 1;
    int chain = 0; // the module count the import sets, 0: the one in use
    Import_Animation animation;
    std::string error;
    Import_Status status =
        Read_With_Progress(file, Import_Request_Now(modules, false, false, iPaletteNum), animation, error);
    if (status == Import_Status::Wrong_Size) {
        // A picture made for another chain (8 N LEDs wide, or a multiple): that chain is offered
        // beside scaling.
        Import_Animation made;
        std::string unused;
        const bool other =
            Read_With_Progress(file, Import_Request_Now(0, false, false, iPaletteNum), made, unused) ==
                Import_Status::Done &&
            made.modules >= 1 && made.modules <= 8 && made.modules != modules;
        const std::string scale = Words::arg(Words::tr("Scale it to fit %1 module(s)"), {std::to_string(modules)});
        int picked = 1;
        if (other) {
            const std::string use = Words::arg(Words::tr("Use %1 modules"), {std::to_string(made.modules)});
            picked = ChoicePopup(Words::tr("Import picture").c_str(),
                                 (Sentence(error) + "\n\n" + Words::arg(Words::tr("%1, or scale it?"), {use})).c_str(),
                                 {use, scale});
            if (picked < 0) return path;
        } else if (!ConfirmPopup(Words::tr("Import picture").c_str(), (Sentence(error) + "\n\n" + scale + "?").c_str())) {
            return path;
        }
        if (picked == 0) {
            animation = made;
            chain = made.modules;
        } else {
            status =
                Read_With_Progress(file, Import_Request_Now(modules, false, true, iPaletteNum), animation, error);
        }
        if (picked == 0) status = Import_Status::Done;
    }
    // A cancelled import changes nothing and needs no word.
    if (status == Import_Status::Cancelled) return path;
    if (status == Import_Status::No_Memory) error = "not enough memory for " + error;
    if (status != Import_Status::Done) {
        MessagePopup(Words::tr("ERROR IMPORTING PICTURE!").c_str(), Sentence(error).c_str());
        return path;
    }
    if (ConfirmPopup("WARNING!", "All data will be lost!\n\nImport the picture?")) {
        // One step: the snapshot is taken before the chain changes and the frames are replaced.
        Undo();
        if (chain > 0) {
            SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, chain - 1);
            Commit_Module_Count(true);
        }
        Import_Replace(animation, iPaletteNum);
        History_Record("Import " + Path_File_Name(path));
        // What the import left out goes into the Log, as characters without a glyph do.
        const std::string name = path;
        const std::size_t slash = name.find_last_of('/');
        for (const std::string& warning :
             Import_Warnings(animation, slash == std::string::npos ? name : name.substr(slash + 1),
                             Import_Request_Now(chain > 0 ? chain : modules, false, false, iPaletteNum), ""))
            SetCtrlVal(iPanelEdit, EDIT_LOG, ("Import: " + warning + "\n").c_str());
    }
    Show_Display(0);
    return path;
}

std::string Export_Module_Image(const File_Dialog_Start& start) {
    int module = 0;
    if (iModuleCount > 0) {
        std::vector<std::string> choices;
        for (int m = 0; m <= iModuleCount; ++m)
            choices.push_back(Words::arg(Words::tr("Module %1"), {std::to_string(m + 1)}));
        module = ChoicePopup(Words::tr("Export module image").c_str(), Words::tr("The memory of which module?").c_str(), choices);
        if (module < 0) return {};
    }
    char path[UI_MAX_PATH] = {};
    const int chosen = FileSelectPopup(start.directory.c_str(), start.name.empty() ? "*.bin" : start.name.c_str(),
                                       "*.bin", Words::tr("Export module image").c_str(), FILE_SELECT_SAVE, 0, 0, 1, 0, path);
    if (chosen == FILE_SELECT_TOO_LONG) {
        MessagePopup("ERROR WRITING FILE!", ("Can't write file: " + FileNameTooLongText()).c_str());
        return {};
    }
    if (chosen != FILE_SELECT_EXISTING && chosen != FILE_SELECT_NEW) return {};
    const QByteArray image = Module_Image(module, false);
    DisableBreakOnLibraryErrors();
    const int file = CVI_OpenFile(path, FILE_WRITE, FILE_TRUNCATE, 0);
    EnableBreakOnLibraryErrors();
    // The file takes its place only when every byte went out (the run-time writes beside it).
    bool written = file >= 0 && CVI_WriteFile(file, image.constData(), image.size()) == image.size();
    if (file >= 0 && CVI_CloseFile(file) < 0) written = false;
    if (!written) MessagePopup("ERROR WRITING FILE!", Write_Failed_Text().c_str());
    return path;
}
