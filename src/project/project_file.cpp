// Project files: the file layout (pure functions over byte arrays) and Load and Save, which move
// the whole file image through sBuffer in one read or write.
#include "project/project_file.h"

#include "display/renderer.h"
#include "document/history.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "project/recovery.h"
#include "wiring/catalogue.h"
#include "wiring/hooks.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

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

static_assert(PROJECT_MAX_HEADER == SETTINGS_AT + 3, "the longest header is version 2's");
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

long Project_Header(unsigned char* header, int version, int moduleCount, const unsigned char* settings) {
    if (!Valid(version, moduleCount)) return -1;
    std::memcpy(header, version == 1 ? PROJECT_MAGIC_1 : PROJECT_MAGIC_2, PROJECT_MAGIC_BYTES);
    header[MODULE_BYTE] = static_cast<unsigned char>(moduleCount);
    if (version == 2) std::memcpy(header + SETTINGS_AT, settings, 3);
    return Project_Header_Length(version);
}

long Project_Pack(unsigned char* image, int version, int moduleCount, const unsigned char* workspace,
                  const unsigned char* transition, const unsigned char* palette, const unsigned char* settings) {
    if (!Valid(version, moduleCount)) return -1;
    const int n = Project_Frames(version);
    const long block = Row_Block(moduleCount);
    unsigned char* out = image + Project_Header(image, version, moduleCount, settings);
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

int Project_Pieces(Image_Piece* pieces, unsigned char* header, unsigned char* scratch, int version, int moduleCount,
                   const unsigned char* workspace, const unsigned char* transition, const unsigned char* palette,
                   const unsigned char* settings) {
    if (!Valid(version, moduleCount)) return 0;
    if (moduleCount != PROJECT_MAX_MODULE) {
        pieces[0] = {scratch, Project_Pack(scratch, version, moduleCount, workspace, transition, palette, settings)};
        return 1;
    }
    // Eight modules: the records are the store's frames as they lie, the header is all that is made.
    const long n = Project_Frames(version);
    int count = 0;
    pieces[count++] = {header, Project_Header(header, version, moduleCount, settings)};
    pieces[count++] = {workspace, Record(moduleCount) * n};
    pieces[count++] = {transition, n};
    if (version == 2) pieces[count++] = {palette, n};
    return count;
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

namespace {

// Rows of `Block` file bytes into the store's 24-byte rows, the rest of each row zero: the rows are
// zeroed in one run first (the library's fill is much faster than a short fill per row), then the
// small blocks are placed.
// Blocks shorter than a word (one and two modules, most of the rows small files have) go as one
// word each: loaded with the first bytes of the blocks after it, which are cleared before the word
// is stored over the zeros of the row; the last rows, with too few bytes after them, go bytewise.
template <int Block> void Take_Rows(const unsigned char* from, unsigned char* to, long rows) {
    std::memset(to, 0, static_cast<std::size_t>(rows) * ROW_BYTES);
    long row = 0;
    if constexpr (Block < 8) {
        constexpr long TAIL = (8 - Block + Block - 1) / Block; // rows whose word would run past the end
        // The first Block bytes of the word in memory order.
        constexpr std::uint64_t KEEP = std::endian::native == std::endian::little ? (1ULL << (8 * Block)) - 1
                                                                                  : ~0ULL << (8 * (8 - Block));
        for (; row < rows - TAIL; ++row, from += Block, to += ROW_BYTES) {
            std::uint64_t word;
            std::memcpy(&word, from, 8);
            word &= KEEP;
            std::memcpy(to, &word, 8);
        }
    }
    for (; row < rows; ++row, from += Block, to += ROW_BYTES) std::memcpy(to, from, Block);
}

void Take_Whole_Rows(int moduleCount, const unsigned char* from, unsigned char* to, long rows) {
    switch (moduleCount) {
    case 0: Take_Rows<3>(from, to, rows); break;
    case 1: Take_Rows<6>(from, to, rows); break;
    case 2: Take_Rows<9>(from, to, rows); break;
    case 3: Take_Rows<12>(from, to, rows); break;
    case 4: Take_Rows<15>(from, to, rows); break;
    case 5: Take_Rows<18>(from, to, rows); break;
    case 6: Take_Rows<21>(from, to, rows); break;
    default:
        // Eight modules: the records are whole frames of the store, and may already be in place. A
        // file that ends before its records has none (from is null), and a copy from null is
        // undefined even when empty.
        if (rows > 0 && from != to) std::memcpy(to, from, static_cast<std::size_t>(rows) * ROW_BYTES);
        break;
    }
}

} // namespace

void Project_Take_Records(const unsigned char* records, long available, int frames, int moduleCount, int cleared,
                          unsigned char* workspace) {
    if (moduleCount < 0 || moduleCount > PROJECT_MAX_MODULE) return;
    const long block = Row_Block(moduleCount);
    const long reached = std::clamp(available, 0L, Record(moduleCount) * std::max(frames, 0));
    const long rows = reached / block; // rows that arrived whole
    const long clearedRows = 8L * std::clamp(cleared, 0, STORE_FRAMES);
    // Whole rows of cleared frames: their bytes, then zeros.
    const long zeroFilled = std::min(rows, clearedRows);
    Take_Whole_Rows(moduleCount, records, workspace, zeroFilled);
    // Whole rows above the cleared frames: their bytes only; the rest of those rows stays.
    const bool inPlace = records == workspace; // eight modules read straight into the store
    for (long row = zeroFilled; row < rows && !inPlace; ++row)
        std::memcpy(workspace + row * ROW_BYTES, records + row * block, static_cast<std::size_t>(block));
    // The row cut short, and every row of the cleared frames that the bytes never reached.
    long next = rows;
    if (const long part = reached - rows * block; part > 0) {
        unsigned char* row = workspace + rows * ROW_BYTES;
        if (!inPlace) std::memcpy(row, records + rows * block, static_cast<std::size_t>(part));
        if (rows < clearedRows) std::memset(row + part, 0, static_cast<std::size_t>(ROW_BYTES - part));
        next = rows + 1;
    }
    if (next < clearedRows)
        std::memset(workspace + next * ROW_BYTES, 0, static_cast<std::size_t>(clearedRows - next) * ROW_BYTES);
}

void Project_Take_Bytes(unsigned char* target, const unsigned char* from, long available, int count, int cleared,
                        unsigned char fill) {
    const long got = std::clamp(available, 0L, static_cast<long>(std::max(count, 0)));
    if (from && from != target) std::memmove(target, from, static_cast<std::size_t>(got));
    if (got < cleared) std::memset(target + got, fill, static_cast<std::size_t>(cleared - got));
}

int Project_Header_Version(const unsigned char* header, long available) {
    if (available < PROJECT_MAGIC_BYTES) return 0;
    const int version = Project_Version(header);
    if (version != 0 && available > MODULE_BYTE && header[MODULE_BYTE] > PROJECT_MAX_MODULE) return 0;
    return version;
}

namespace {

// The pop-up says what went wrong; the Log and the status bar say which file it was.
void Load_Failed(const char* path, const std::string& why) {
    WarningPopup("ERROR LOADING FILE!", why.c_str());
    Report_Open_Failure(path, why);
}

void Save_Failed() {
    WarningPopup("ERROR WRITING FILE!", Write_Failed_Text().c_str());
}

// The digest of what a save would write right after a whole file of this version was read: the
// file's bytes, except that the header is the one a save makes (the settings as their controls took
// them). The body is hashed where it was just read, still in the cache: the store itself with eight
// modules (records, transition bytes, palette numbers), otherwise sBuffer.
Image_Digest Loaded_Digest(int version) {
    unsigned char head[PROJECT_MAX_HEADER];
    Image_Piece pieces[PROJECT_PIECES];
    if (iModuleCount == PROJECT_MAX_MODULE) return Digest_Of(pieces, Project_Pieces_Current(pieces, head, nullptr));
    const long header = Project_Header_Current(head);
    pieces[0] = {head, header};
    pieces[1] = {sBuffer + header, Project_File_Length(version, iModuleCount) - header};
    return Digest_Of(pieces, 2);
}

} // namespace

// After a failed write the user learns whether the old file is still whole: where it was written in
// place, its copy is named.
std::string Write_Failed_Text() {
    if (const std::string backup = GetFileBackupPath(); !backup.empty())
        return "Can't write file!\n\nThe old file is kept in " + backup;
    if (GetFileError() == FILE_ERR_NOT_REGULAR)
        return "Can't write file: " + GetFileErrorText() + " (only regular files are saved)";
    return "Can't write file!";
}

void Report_Open_Failure(const char* path, const std::string& why) {
    std::string line = Words::arg(Words::tr("Could not open %1: %2"), {std::string(path ? path : ""), why});
    for (char& c : line)
        if (c == '\n') c = ' ';
    Tell_Open_Failure(line);
}

void Load() {
    // Paths are as long as the run-time's dialog allows; a path cut short would name another file.
    char path[UI_MAX_PATH] = {};
    const int chosen =
        FileSelectPopup("", "*.qob", "*.qob", "Load qobrista file", FILE_SELECT_LOAD, 0, 0, 1, 0, path);
    if (chosen == FILE_SELECT_TOO_LONG) {
        WarningPopup("ERROR LOADING FILE!", ("Can't open file: " + FileNameTooLongText()).c_str());
        return;
    }
    if (chosen != FILE_SELECT_EXISTING) return;
    Load_Keeping_Unsaved(path);
}

int Load_Path(const char* path, bool shortExpected) {
    DisableBreakOnLibraryErrors();
    const int file = CVI_OpenFile(path, FILE_READ, FILE_OPEN_AS_IS, 0);
    EnableBreakOnLibraryErrors();
    if (file < 0) {
        Load_Failed(path, "Can't open file: " + GetFileErrorText());
        return 0;
    }

    int outcome = 0; // 1: the whole layout was read; -1: the file's type is in force, not all of it read
    std::pair<int, int> dropped{1, 0}; // modules shown before that the file's module count hides
    Image_Digest open;                 // of what a save would write, when the whole file was read
    if (FindPattern(path, 0, -1, ".qob", 0, 0) < 0) {
        Load_Failed(path, "Not a project file name (.qob)");
    } else {
        // The header is judged before anything is cleared, so a wrong file keeps the open work. A
        // short header must not match what an earlier file left in the buffer.
        std::memset(sBuffer, 0, SETTINGS_AT);
        long count = Moved(CVI_ReadFile(file, sBuffer, SETTINGS_AT));
        const int version = Project_Header_Version(sBuffer, count);
        if (version == 0) {
            Load_Failed(path, "Wrong format!");
        } else {
            // The animation is replaced as if cleared first (as many frames as the capacity in force
            // now, before the file's type applies) and then read, but each byte is written once:
            // what the file brings goes to its place, and only the rest of the cleared frames is
            // zeroed. The display is drawn once, at the end.
            const int cleared = iMaxFrames;
            const int shown = iModuleCount;
            // The animation as it was is the snapshot, so MAIN_UNDO right after the load brings it back.
            Undo();
            iPaletteNum = 0;
            iFrame = 0;
            ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");
            SetCtrlVal(iPanelMain, MAIN_HARDWARE, version - 1);
            Apply_Hardware_Type();
            const int frames = Project_Frames(version);
            const int header = Project_Header_Length(version);
            // Without its module byte a file has no layout; the length check below reports it.
            const bool moduleRead = count == SETTINGS_AT;
            long settings = 0;
            if (!moduleRead) {
                Project_Take_Records(nullptr, 0, frames, iModuleCount, cleared, ucWorkspace);
                Project_Take_Bytes(ucTransition, nullptr, 0, frames, cleared, 0);
                Project_Take_Bytes(ucPalette, nullptr, 0, frames, cleared, 0);
            } else if ((iModuleCount = sBuffer[MODULE_BYTE]) == PROJECT_MAX_MODULE) {
                // Eight modules: the file's frame records are the store's frames, so they, the
                // transition bytes and the palette numbers are read straight into place.
                const long records = Record(iModuleCount) * frames;
                settings = Moved(CVI_ReadFile(file, sBuffer + SETTINGS_AT, header - SETTINGS_AT));
                const long pixels = Moved(CVI_ReadFile(file, ucWorkspace, records));
                const long transitions = Moved(CVI_ReadFile(file, ucTransition, frames));
                const long palettes = version == 2 ? Moved(CVI_ReadFile(file, ucPalette, frames)) : 0;
                count += settings + pixels + transitions + palettes;
                Project_Take_Records(ucWorkspace, pixels, frames, iModuleCount, cleared, ucWorkspace);
                Project_Take_Bytes(ucTransition, ucTransition, transitions, frames, cleared, 0);
                Project_Take_Bytes(ucPalette, ucPalette, palettes, frames, cleared, 0);
            } else {
                // Fewer modules: the whole rest in one read, then each row block to its row.
                const long length = Project_File_Length(version, iModuleCount);
                const long rest = Moved(CVI_ReadFile(file, sBuffer + SETTINGS_AT, length - SETTINGS_AT));
                count += rest;
                settings = std::min<long>(rest, header - SETTINGS_AT);
                const unsigned char* body = sBuffer + header;
                const long available = count - header, records = Record(iModuleCount) * frames;
                Project_Take_Records(body, available, frames, iModuleCount, cleared, ucWorkspace);
                Project_Take_Bytes(ucTransition, body + records, available - records, frames, cleared, 0);
                Project_Take_Bytes(ucPalette, body + records + frames,
                                   version == 2 ? available - records - frames : 0, frames, cleared, 0);
            }
            for (int i = 0; i < settings; ++i) SetCtrlVal(iPanelMain, SETTING_CONTROLS[i], sBuffer[SETTINGS_AT + i]);
            outcome = moduleRead && count == Project_File_Length(version, iModuleCount) ? 1 : -1;
            if (outcome < 0 && !shortExpected) {
                WarningPopup("ERROR READING FILE!", "Wrong file len!");
                Report_Open_Failure(path, "Wrong file len! (read in part)");
            }
            if (outcome > 0) open = Loaded_Digest(version);
            dropped = {iModuleCount + 1, shown};
        }
    }

    CVI_CloseFile(file);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, iModuleCount);
    Commit_Module_Count(false);
    // Modules that were shown before the file dropped them show the cleared frame, as they did
    // after the animation was cleared; hidden, they keep it until shown again.
    Show_Empty_Modules(dropped.first, dropped.second);
    // A file taken in part is what is open now, but what memory holds is not what it holds.
    if (outcome != 0) {
        Document_File(path, open);
        History_Record("Load " + Path_File_Name(path));
    }
    return outcome == 1 ? 1 : 0;
}

void Save() {
    char path[UI_MAX_PATH] = {};
    const int chosen =
        FileSelectPopup("", "*.qob", "*.qob", "Save qobrista file", FILE_SELECT_SAVE, 0, 0, 1, 0, path);
    if (chosen == FILE_SELECT_TOO_LONG) {
        WarningPopup("ERROR WRITING FILE!", ("Can't write file: " + FileNameTooLongText()).c_str());
        return;
    }
    if (chosen != FILE_SELECT_EXISTING && chosen != FILE_SELECT_NEW) return;
    Save_Path(path);
}

int Save_Path(const char* path) {
    DisableBreakOnLibraryErrors();
    const int file = CVI_OpenFile(path, FILE_WRITE, FILE_TRUNCATE, 0);
    EnableBreakOnLibraryErrors();
    // A save that cannot even begin is said, as one that fails later is: the user must not believe
    // the work kept.
    if (file < 0) {
        Save_Failed();
        return 0;
    }

    const int version = iHardwareTyp == 0 ? 1 : 2;
    const long length = Project_Pack_Current(sBuffer);
    long count = length > 0 ? Moved(CVI_WriteFile(file, sBuffer, length)) : 0;

    // The run-time keeps the file only if its last buffered bytes reach the disk at close.
    if (CVI_CloseFile(file) < 0) count = 0;
    Show_Display(0);
    if (count != Project_File_Length(version, iModuleCount)) {
        Save_Failed();
        return 0;
    }
    Document_File(path, true);
    return 1;
}

namespace {

int Current_Version() { return iHardwareTyp == 0 ? 1 : 2; }

// The three setting bytes as their controls hold them (version 2 only; zeros otherwise).
void Current_Settings(unsigned char* settings) {
    if (Current_Version() != 2) return;
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        GetCtrlVal(iPanelMain, SETTING_CONTROLS[i], &value);
        settings[i] = static_cast<unsigned char>(value & 0xFF);
    }
}

} // namespace

long Project_Pack_Current(unsigned char* image) {
    unsigned char settings[3] = {};
    Current_Settings(settings);
    return Project_Pack(image, Current_Version(), iModuleCount, ucWorkspace, ucTransition, ucPalette, settings);
}

long Project_Header_Current(unsigned char* header) {
    unsigned char settings[3] = {};
    Current_Settings(settings);
    return Project_Header(header, Current_Version(), iModuleCount, settings);
}

int Project_Pieces_Current(Image_Piece* pieces, unsigned char* header, unsigned char* scratch) {
    unsigned char settings[3] = {};
    Current_Settings(settings);
    return Project_Pieces(pieces, header, scratch, Current_Version(), iModuleCount, ucWorkspace, ucTransition,
                          ucPalette, settings);
}
