// The File menu's Save, Open recent, and the starting folders and names of the exchange dialogs.
#include "app/file_menu.h"

#include "app/open_file.h"
#include "app/settings.h"
#include "document/store.h"
#include "exchange/gif_editor.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "project/recovery.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <sys/stat.h>

#include <algorithm>

// Keeps the recent list and the dialogs' starting folders in the settings, and wraps the load,
// save, import and export commands around them. Open and save take Document_Serial() before they
// run and hand it to Note_Recent_File, which changes the list only if the serial has moved since.
// Import and export get their start from Dialog_Start_For and pass the chosen path to
// Remember_Folder. These commands clear ucPlayFlag first, so playback is stopped before a dialog
// or file is handled.
std::vector<std::string> Recent_Files_With(const std::vector<std::string>& files, const std::string& path) {
    std::vector<std::string> list;
    if (!path.empty()) list.push_back(path);
    // The size test counts path too: with eight files listed and a new path, the path and the
    // first seven stay and the eighth drops out.
    for (const std::string& f : files)
        if (f != path && !f.empty() && static_cast<int>(list.size()) < RECENT_FILES) list.push_back(f);
    return list;
}

std::string Path_Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    // A file directly under the root, such as "/a", keeps "/" as its folder; substr would give "",
    // which callers take as no folder.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string Dialog_Name_For(const std::string& documentPath, const std::string& extension) {
    if (documentPath.empty()) return {};
    std::string name = Path_File_Name(documentPath);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, so "a.b.qob" with ".gif" gives "a.b.gif". A leading dot is not
    // taken as the start of an extension, so ".qob" stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? std::string() : name + extension;
}

namespace {

void Open_Recent_Chosen(int, int, int index) {
    const std::vector<std::string> files = Settings_Recent_Files();
    // The index refers to the list as read now, which may be shorter than the one the menu was
    // filled from.
    if (index < 0 || index >= static_cast<int>(files.size())) return;
    // A file gone since is still tried, so that the user learns why it cannot be opened.
    Open_Project_Path(files[static_cast<std::size_t>(index)].c_str());
}

void Recent_Opening(int, int) { Show_Recent_Files(); }

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The dialog's folder is remembered for its kind once a file was chosen in it.
void Remember_Folder(const std::string& kind, const std::string& chosen) {
    if (chosen.empty()) return;
    // Made absolute first, since a bare file name has no folder part and nothing would be
    // remembered.
    const std::string folder = Path_Folder(Absolute_Path(chosen));
    if (!folder.empty()) Settings_Set_Folder(kind, folder);
}

} // namespace

void Note_Recent_File(unsigned long serial) {
    // An unchanged serial means that the command put no other document state in place, so the list
    // stays as it is.
    if (Document_Serial() == serial) return;
    const std::string path = Document_Path();
    if (path.empty()) return;
    Settings_Set_Recent_Files(Recent_Files_With(Settings_Recent_Files(), path));
    Show_Recent_Files();
}

void Show_Recent_Files() {
    static bool hooked = false;
    if (!hooked) {
        // Stays false when the call fails, so the next showing tries again; after a success the
        // callback is not set twice.
        hooked = SetMenuOpeningCallback(iPanelMain, MENU_OPEN_RECENT, Recent_Opening) == UI_OK;
    }
    std::vector<MenuListEntry> entries;
    const std::vector<std::string> files = Settings_Recent_Files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Only 1 to 9 get an access key, as the "&" marks a single character.
        const std::string number = i + 1 < 10 ? "&" + std::to_string(i + 1) : std::to_string(i + 1);
        entries.push_back({number + "  " + files[i], Exists(files[i])});
    }
    SetMenuListEntries(iPanelMain, MENU_OPEN_RECENT, entries, Open_Recent_Chosen);
    SetMenuBarAttribute(iPanelMain, MENU_CLEAR_RECENT, ATTR_DIMMED, files.empty() ? 1 : 0);
}

void Save_To_Open_File() {
    ucPlayFlag = 0;
    const std::string path = Document_Path();
    if (path.empty()) return Save_With_Dialog();
    // Must be read before Save_Path, or Note_Recent_File would have nothing to compare with.
    const unsigned long serial = Document_Serial();
    Save_Path(path.c_str());
    Note_Recent_File(serial);
}

void Open_With_Dialog() {
    ucPlayFlag = 0;
    const unsigned long serial = Document_Serial();
    Load();
    Note_Recent_File(serial);
}

void Save_With_Dialog() {
    ucPlayFlag = 0;
    const unsigned long serial = Document_Serial();
    Save();
    Note_Recent_File(serial);
}

File_Dialog_Start Dialog_Start_For(const std::string& kind, const std::string& extension) {
    File_Dialog_Start start;
    const std::string document = Document_Path();
    start.directory = Settings_Folder(kind);
    if (start.directory.empty()) start.directory = Path_Folder(document);
    start.name = Dialog_Name_For(document, extension);
    return start;
}

void Import_Picture_Menu() {
    ucPlayFlag = 0;
    // A picture is offered by name only where one of that name is there to be opened.
    File_Dialog_Start start = Dialog_Start_For("picture", ".png");
    // With no directory the bare name is tested, and so looked up in the working directory.
    if (!start.name.empty() && !Exists((start.directory.empty() ? "" : start.directory + "/") + start.name))
        start.name.clear();
    Remember_Folder("picture", Import_Picture(start));
}

void Export_Gif_From_Menu() {
    ucPlayFlag = 0;
    Remember_Folder("gif", Export_Gif_Menu(Dialog_Start_For("gif", ".gif")));
}

void Export_Module_Image_Menu() {
    ucPlayFlag = 0;
    Remember_Folder("module_image", Export_Module_Image(Dialog_Start_For("module_image", ".bin")));
}
