// Project files: the file layout (pure functions over byte arrays) and Load and Save, which move
// the whole file image through sBuffer in one read or write.
#include "project/project_file.h"

#include "display/renderer.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_calls.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

unsigned char sBuffer[SBUFFER_BYTES];

namespace {

constexpr int MAX_VERSION = 2;
constexpr int SETTING_CONTROLS[3] = {MAIN_SETTING_1, MAIN_SETTING_2, MAIN_SETTING_3};
constexpr int MODULE_BYTE = PROJECT_MAGIC_BYTES; // offset of the module-count byte
constexpr int SETTINGS_AT = MODULE_BYTE + 1;     // version 2: offset of the three setting bytes

bool Valid(int version, int moduleCount) {
    return version >= 1 && version <= MAX_VERSION && moduleCount >= 0 && moduleCount <= PROJECT_MAX_MODULE;
}

// Bytes of one row block and of one frame record in the file.
long Row_Block(int moduleCount) { return 3L * (moduleCount + 1); }
long Record(int moduleCount) { return 8 * Row_Block(moduleCount); }

// Calls copy(row, bytes) for rows 0..rows-1 with the row block size as a constant, so that each
// small copy compiles to a few moves instead of a library call; eight modules fill whole rows, and
// then the rows are one contiguous run.
template <int Block, typename Copy> void Copy_Rows_Of(long rows, Copy copy) {
    if constexpr (Block == ROW_BYTES) {
        copy(0, static_cast<std::size_t>(rows) * ROW_BYTES);
    } else {
        for (long row = 0; row < rows; ++row) copy(row, Block);
    }
}
template <typename Copy> void Copy_Rows(int moduleCount, long rows, Copy copy) {
    switch (moduleCount) {
    case 0: Copy_Rows_Of<3>(rows, copy); break;
    case 1: Copy_Rows_Of<6>(rows, copy); break;
    case 2: Copy_Rows_Of<9>(rows, copy); break;
    case 3: Copy_Rows_Of<12>(rows, copy); break;
    case 4: Copy_Rows_Of<15>(rows, copy); break;
    case 5: Copy_Rows_Of<18>(rows, copy); break;
    case 6: Copy_Rows_Of<21>(rows, copy); break;
    default: Copy_Rows_Of<24>(rows, copy); break;
    }
}

// A short read adds what it brought, a failed one nothing, so the sum reaches the layout length
// only when every byte arrived.
long Moved(long result) { return result > 0 ? result : 0; }

} // namespace

static_assert(SBUFFER_BYTES >= 24L * 8 * FRAMES_TYPE_1 + 2L * FRAMES_TYPE_1 + 14,
              "the largest file image must fit the transfer buffer");

int Project_Frames(int version) {
    if (version == 1) return FRAMES_TYPE_0;
    if (version == 2) return FRAMES_TYPE_1;
    return 0;
}

int Project_Header_Length(int version) {
    if (version == 1) return SETTINGS_AT;
    if (version == 2) return SETTINGS_AT + 3;
    return 0;
}

long Project_File_Length(int version, int moduleCount) {
    if (!Valid(version, moduleCount)) return -1;
    const long n = Project_Frames(version);
    return Project_Header_Length(version) + Record(moduleCount) * n + n * version;
}

long Project_Byte_Offset(int version, int moduleCount, int frame, int row, int module, int plane) {
    if (!Valid(version, moduleCount) || frame < 0 || frame >= Project_Frames(version) || row < 0 || row > 7 ||
        module < 0 || module > moduleCount || plane < 0 || plane > 2)
        return -1;
    return Project_Header_Length(version) + Record(moduleCount) * frame + Row_Block(moduleCount) * row +
           3L * module + plane;
}

int Project_Version(const unsigned char* header) {
    char text[PROJECT_MAGIC_BYTES + 1] = {};
    std::memcpy(text, header, PROJECT_MAGIC_BYTES);
    if (FindPattern(text, 0, -1, PROJECT_MAGIC_1, 0, 0) >= 0) return 1;
    if (FindPattern(text, 0, -1, PROJECT_MAGIC_2, 0, 0) >= 0) return 2;
    return 0;
}

long Project_Pack(unsigned char* image, int version, int moduleCount, const unsigned char* workspace,
                  const unsigned char* transition, const unsigned char* palette, const unsigned char* settings) {
    if (!Valid(version, moduleCount)) return -1;
    const int n = Project_Frames(version);
    const long block = Row_Block(moduleCount);
    unsigned char* out = image;
    std::memcpy(out, version == 1 ? PROJECT_MAGIC_1 : PROJECT_MAGIC_2, PROJECT_MAGIC_BYTES);
    out += PROJECT_MAGIC_BYTES;
    *out++ = static_cast<unsigned char>(moduleCount);
    if (version == 2) {
        std::memcpy(out, settings, 3);
        out += 3;
    }
    Copy_Rows(moduleCount, 8L * n, [&](long row, std::size_t bytes) {
        std::memcpy(out + row * block, workspace + row * ROW_BYTES, bytes);
    });
    out += block * 8L * n;
    std::memcpy(out, transition, static_cast<std::size_t>(n));
    out += n;
    if (version == 2) {
        std::memcpy(out, palette, static_cast<std::size_t>(n));
        out += n;
    }
    return out - image;
}

void Project_Unpack_Body(const unsigned char* body, long available, int version, int moduleCount,
                         unsigned char* workspace, unsigned char* transition, unsigned char* palette) {
    if (!Valid(version, moduleCount) || available <= 0) return;
    const long n = Project_Frames(version);
    const long block = Row_Block(moduleCount);
    const long records = Record(moduleCount) * n;
    // Each piece takes the bytes of it that the body reaches, the last one perhaps only in part.
    auto take = [&](long from, long size) { return std::clamp(available - from, 0L, size); };

    const long pixels = take(0, records);
    const long whole = pixels / block;
    Copy_Rows(moduleCount, whole, [&](long row, std::size_t bytes) {
        std::memcpy(workspace + row * ROW_BYTES, body + row * block, bytes);
    });
    if (const long part = pixels - whole * block; part > 0)
        std::memcpy(workspace + whole * ROW_BYTES, body + whole * block, static_cast<std::size_t>(part));
    std::memcpy(transition, body + records, static_cast<std::size_t>(take(records, n)));
    if (version == 2) std::memcpy(palette, body + records + n, static_cast<std::size_t>(take(records + n, n)));
}

int Project_Header_Version(const unsigned char* header, long available) {
    if (available < PROJECT_MAGIC_BYTES) return 0;
    const int version = Project_Version(header);
    if (version != 0 && available > MODULE_BYTE && header[MODULE_BYTE] > PROJECT_MAX_MODULE) return 0;
    return version;
}

namespace {

void Load_Failed(const std::string& why) {
    MessagePopup("ERROR LOADING FILE!", why.c_str());
}

// After a failed write the user learns whether the old file is still whole: where it was written in
// place, its copy is named.
void Save_Failed() {
    std::string text = "Can't write file!";
    if (const std::string backup = GetFileBackupPath(); !backup.empty())
        text += "\n\nThe old file is kept in " + backup;
    else if (GetFileError() == FILE_ERR_NOT_REGULAR)
        text = "Can't write file: " + GetFileErrorText() + " (only regular files are saved)";
    MessagePopup("ERROR WRITING FILE!", text.c_str());
}

} // namespace

void Load() {
    // Paths are as long as the run-time's dialog allows; a path cut short would name another file.
    char path[UI_MAX_PATH] = {};
    const int chosen =
        FileSelectPopup("", "*.qob", "*.qob", "Load qobrista file", FILE_SELECT_LOAD, 0, 0, 1, 0, path);
    if (chosen == FILE_SELECT_TOO_LONG) return Load_Failed(std::string("Can't open file: ") + std::strerror(ENAMETOOLONG));
    if (chosen != FILE_SELECT_EXISTING) return;
    DisableBreakOnLibraryErrors();
    const int file = CVI_OpenFile(path, FILE_READ, FILE_OPEN_AS_IS, 0);
    EnableBreakOnLibraryErrors();
    if (file < 0) return Load_Failed("Can't open file: " + GetFileErrorText());

    if (FindPattern(path, 0, -1, ".qob", 0, 0) < 0) {
        Load_Failed("Not a project file name (.qob)");
    } else {
        // The header is judged before anything is cleared, so a wrong file keeps the open work. A
        // short header must not match what an earlier file left in the buffer.
        std::memset(sBuffer, 0, SETTINGS_AT);
        long count = Moved(CVI_ReadFile(file, sBuffer, SETTINGS_AT));
        const int version = Project_Header_Version(sBuffer, count);
        if (version == 0) {
            Load_Failed("Wrong format!");
        } else {
            iPaletteNum = 0;
            Workspace_Clear();
            iFrame = 0;
            SetCtrlVal(iPanelMain, MAIN_HARDWARE, version - 1);
            Hardware_Select(0, 0, EV_COMMIT, nullptr, 0, 0);
            // Without its module byte a file has no layout; the length check below reports it.
            const bool moduleRead = count == SETTINGS_AT;
            if (moduleRead) {
                iModuleCount = sBuffer[MODULE_BYTE];
                const long length = Project_File_Length(version, iModuleCount);
                const long rest = Moved(CVI_ReadFile(file, sBuffer + SETTINGS_AT, length - SETTINGS_AT));
                count += rest;
                const int header = Project_Header_Length(version);
                for (int i = 0; i < header - SETTINGS_AT && i < rest; ++i)
                    SetCtrlVal(iPanelMain, SETTING_CONTROLS[i], sBuffer[SETTINGS_AT + i]);
                Project_Unpack_Body(sBuffer + header, count - header, version, iModuleCount, ucWorkspace,
                                    ucTransition, ucPalette);
            }
            if (!moduleRead || count != Project_File_Length(version, iModuleCount))
                MessagePopup("ERROR READING FILE!", "Wrong file len!");
        }
    }

    CVI_CloseFile(file);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, iModuleCount);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
}

void Save() {
    char path[UI_MAX_PATH] = {};
    const int chosen =
        FileSelectPopup("", "*.qob", "*.qob", "Save qobrista file", FILE_SELECT_SAVE, 0, 0, 1, 0, path);
    if (chosen == FILE_SELECT_TOO_LONG) {
        MessagePopup("ERROR WRITING FILE!", (std::string("Can't write file: ") + std::strerror(ENAMETOOLONG)).c_str());
        return;
    }
    if (chosen != FILE_SELECT_EXISTING && chosen != FILE_SELECT_NEW) return;
    DisableBreakOnLibraryErrors();
    const int file = CVI_OpenFile(path, FILE_WRITE, FILE_TRUNCATE, 0);
    EnableBreakOnLibraryErrors();
    // A save that cannot even begin is said, as one that fails later is: the user must not believe
    // the work kept.
    if (file < 0) return Save_Failed();

    const int version = iHardwareTyp == 0 ? 1 : 2;
    unsigned char settings[3] = {};
    if (version == 2)
        for (int i = 0; i < 3; ++i) {
            int value = 0;
            GetCtrlVal(iPanelMain, SETTING_CONTROLS[i], &value);
            settings[i] = static_cast<unsigned char>(value & 0xFF);
        }
    const long length =
        Project_Pack(sBuffer, version, iModuleCount, ucWorkspace, ucTransition, ucPalette, settings);
    long count = length > 0 ? Moved(CVI_WriteFile(file, sBuffer, length)) : 0;

    // The run-time keeps the file only if its last buffered bytes reach the disk at close.
    if (CVI_CloseFile(file) < 0) count = 0;
    Show_Display(0);
    if (count != Project_File_Length(version, iModuleCount)) Save_Failed();
}
