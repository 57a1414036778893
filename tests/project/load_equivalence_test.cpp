// Load against a reference copy of the algorithm it replaced (clear everything, redraw after the
// clear, after the hardware type and after the module count, then spread the file over the store):
// from the same starting state, every module count, both versions, both starting types, and short
// and damaged files leave the same frames and bytes, the same controls and canvases, the same
// messages, and the same undo.
#include "project/project_fixture.h"

#include <QImage>

#include <cstring>

namespace {

using Messages = std::vector<std::pair<std::string, std::string>>;

constexpr int TYPE_1_CONTROLS[] = {MAIN_PALETTE_BUTTON, MAIN_SET_PALETTE, MAIN_PALETTE_AUTO_NEXT, MAIN_PALETTE_ENTRY,
                                   MAIN_SETTING_1,      MAIN_SETTING_2,   MAIN_SETTING_3};

long Moved(long result) { return result > 0 ? result : 0; }

// The earlier Load, step by step, with the file dialog's answer given.
void Reference_Load(const std::string& path) {
    const int file = CVI_OpenFile(path.c_str(), FILE_READ, FILE_OPEN_AS_IS, 0);
    ASSERT_GE(file, 0);
    std::memset(sBuffer, 0, 11);
    long count = Moved(CVI_ReadFile(file, sBuffer, 11));
    int version = count >= PROJECT_MAGIC_BYTES ? Project_Version(sBuffer) : 0;
    if (version != 0 && count > 10 && sBuffer[10] > PROJECT_MAX_MODULE) version = 0;
    if (version == 0) {
        MessagePopup("ERROR LOADING FILE!", "Wrong format!");
        Report_Open_Failure(path.c_str(), "Wrong format!"); // the file named in the Log
    } else {
        // The animation it replaces becomes the snapshot, so that Undo brings it back.
        Undo();
        iPaletteNum = 0;
        // The clearing of the whole animation: frames, transitions and palettes.
        const std::size_t bytes = static_cast<std::size_t>(iMaxFrames) * FRAME_BYTES;
        std::memset(ucWorkspace, 0, bytes);
        std::memset(ucTransition, 0, static_cast<std::size_t>(iMaxFrames));
        std::memset(ucPalette, iPaletteNum, static_cast<std::size_t>(iMaxFrames));
        iFrame = 0;
        Show_Display(0);
        ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");
        iFrame = 0;
        SetCtrlVal(iPanelMain, MAIN_HARDWARE, version - 1);
        Hardware_Select(0, 0, EV_COMMIT, nullptr, 0, 0);
        const bool moduleRead = count == 11;
        if (moduleRead) {
            iModuleCount = sBuffer[10];
            const long length = Project_File_Length(version, iModuleCount);
            count += Moved(CVI_ReadFile(file, sBuffer + 11, length - 11));
            const int header = Project_Header_Length(version);
            const int settings[3] = {MAIN_SETTING_1, MAIN_SETTING_2, MAIN_SETTING_3};
            for (int i = 0; i < header - 11 && 11 + i < count; ++i)
                SetCtrlVal(iPanelMain, settings[i], sBuffer[11 + i]);
            // Every byte of the body that was read, to its place.
            const unsigned char* body = sBuffer + header;
            const long available = count - header;
            const long n = Project_Frames(version), block = 3L * (iModuleCount + 1), records = 8 * block * n;
            for (long i = 0; i < std::min(available, records); ++i)
                ucWorkspace[(i / block) * ROW_BYTES + i % block] = body[i];
            for (long f = 0; f < n && records + f < available; ++f) ucTransition[f] = body[records + f];
            if (version == 2)
                for (long f = 0; f < n && records + n + f < available; ++f) ucPalette[f] = body[records + n + f];
        }
        if (!moduleRead || count != Project_File_Length(version, iModuleCount)) {
            MessagePopup("ERROR READING FILE!", "Wrong file len!");
            Report_Open_Failure(path.c_str(), "Wrong file len! (read in part)");
        }
    }
    CVI_CloseFile(file);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, iModuleCount);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
}

void Fill_Store(unsigned seed) {
    for (auto& b : ucWorkspace) b = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
    for (int f = 0; f < STORE_FRAMES; ++f) {
        ucTransition[f] = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
        ucPalette[f] = static_cast<unsigned char>(((seed = seed * 1103515245u + 12345u) >> 16) % 70);
    }
}

// Everything a Load may leave behind that a user or the next operation can see.
struct Seen {
    std::vector<unsigned char> ws, tr, pal;
    std::vector<int> numbers;
    std::vector<std::string> texts;
    std::vector<QImage> canvases;
    Messages messages;
};

Seen Look() {
    Seen s;
    s.ws.assign(ucWorkspace, ucWorkspace + sizeof ucWorkspace);
    s.tr.assign(ucTransition, ucTransition + STORE_FRAMES);
    s.pal.assign(ucPalette, ucPalette + STORE_FRAMES);
    s.numbers = {iFrame,       iMaxFrames, iModuleCount, iHardwareTyp, iPaletteNum, iHoldTime, iFadeIn, iFadeOut,
                 ucFadeInAnim, ucFadeOutAnim, ucPlayFlag, ucPenColor,  iUndoFrame};
    for (int control : {MAIN_HARDWARE, MAIN_MODULE_COUNT, MAIN_SETTING_1, MAIN_SETTING_2, MAIN_SETTING_3, MAIN_FRAME,
                        MAIN_HOLD, MAIN_FADE, MAIN_COPY_COUNT, MAIN_INSERT_COUNT, MAIN_REMOVE_COUNT})
        s.numbers.push_back(AppTest::Value(control));
    for (int control : {MAIN_FRAME, MAIN_COPY_COUNT, MAIN_INSERT_COUNT, MAIN_REMOVE_COUNT})
        s.numbers.push_back(AppTest::Attribute(control, ATTR_MAX_VALUE));
    for (int control : TYPE_1_CONTROLS) s.numbers.push_back(AppTest::Attribute(control, ATTR_DIMMED));
    for (int m = 0; m < 8; ++m) {
        s.numbers.push_back(AppTest::Attribute(iModule[m], ATTR_VISIBLE));
        s.numbers.push_back(AppTest::Attribute(iProgButton[m], ATTR_VISIBLE));
    }
    s.numbers.push_back(AppTest::Attribute(MAIN_PEN_COLOR, ATTR_ON_COLOR));
    s.numbers.push_back(AppTest::Value(MAIN_PEN_COLOR));
    s.texts = {AppTest::FrameLabel(), AppTest::Log()};
    for (int m = 0; m < 8; ++m) s.canvases.push_back(*GetCanvasImage(iPanelMain, iModule[m]));
    for (int c = 0; c < 8; ++c) s.canvases.push_back(*GetCanvasImage(iPanelMain, iColor[c]));
    s.messages = Popups().messages;
    return s;
}

::testing::AssertionResult Same(const Seen& expected, const Seen& actual) {
    auto firstDiff = [](const auto& a, const auto& b) -> long {
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (!(a[i] == b[i])) return static_cast<long>(i);
        return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
    };
    if (long i = firstDiff(expected.ws, actual.ws); i >= 0)
        return ::testing::AssertionFailure() << "pixel byte " << i % FRAME_BYTES << " of frame " << i / FRAME_BYTES
                                             << ": " << int(actual.ws[i]) << ", expected " << int(expected.ws[i]);
    if (long i = firstDiff(expected.tr, actual.tr); i >= 0)
        return ::testing::AssertionFailure() << "transition byte of frame " << i;
    if (long i = firstDiff(expected.pal, actual.pal); i >= 0)
        return ::testing::AssertionFailure() << "palette byte of frame " << i;
    if (long i = firstDiff(expected.numbers, actual.numbers); i >= 0)
        return ::testing::AssertionFailure() << "state or control number " << i << ": " << actual.numbers[i]
                                             << ", expected " << expected.numbers[i];
    if (long i = firstDiff(expected.texts, actual.texts); i >= 0)
        return ::testing::AssertionFailure() << "text " << i << ": '" << actual.texts[i] << "', expected '"
                                             << expected.texts[i] << "'";
    if (long i = firstDiff(expected.canvases, actual.canvases); i >= 0)
        return ::testing::AssertionFailure() << (i < 8 ? "module canvas " : "swatch ") << i % 8;
    if (expected.messages != actual.messages) return ::testing::AssertionFailure() << "messages differ";
    return ::testing::AssertionSuccess();
}

struct LoadCase {
    const char* name;
    int version, m;    // the file's
    int type, modules; // the editor's before the load (modules minus one)
    long length;       // bytes of the file kept, -1 for all
    bool newLog;       // the log reads "New" before the load
    const char* header = nullptr; // replaces the file's first bytes
};

class LoadEquivalence : public ProjectTest, public ::testing::WithParamInterface<LoadCase> {
  protected:
    // The same starting state every time: a store full of other content, a snapshot of yet other
    // content taken on frame 3 under the starting type, every module canvas drawn, then the
    // starting module count, settings, pen colour, log and frame.
    void Start(const LoadCase& c) {
        SetCtrlVal(iPanelMain, MAIN_HARDWARE, c.type);
        Hardware_Select(0, 0, EV_COMMIT, nullptr, 0, 0);
        Fill_Store(11);
        iFrame = 3;
        Undo();
        Fill_Store(22);
        SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, 7);
        Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
        SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, c.modules);
        Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
        SetSettings(5, 6, 7);
        ResetTextBox(iPanelEdit, EDIT_LOG, "New\n");
        if (!c.newLog) SetCtrlVal(iPanelEdit, EDIT_LOG, "(3,4)\n");
        ucPenColor = 4;
        iFrame = 9;
        Show_Display(0);
        Popups().messages.clear();
    }

    std::string Write_File(const LoadCase& c) {
        Fill_Store(33);
        const unsigned char settings[3] = {0x81, 0x42, 0x24};
        Bytes image(static_cast<std::size_t>(Project_File_Length(c.version, c.m)));
        Project_Pack(image.data(), c.version, c.m, ucWorkspace, ucTransition, ucPalette, settings);
        // Cut short, or longer than the layout with bytes that must never be read.
        if (c.length >= 0) image.resize(static_cast<std::size_t>(c.length), 0x5A);
        if (c.header) std::memcpy(image.data(), c.header, std::min(image.size(), std::strlen(c.header)));
        const std::string path = PathOf("case.qob");
        WriteBytes(path, image);
        return path;
    }

    // What the load left, then what Undo brings back, twice.
    std::vector<Seen> Outcome() {
        std::vector<Seen> seen{Look()};
        for (int i = 0; i < 2; ++i) {
            Popups().messages.clear();
            Undo_Restore();
            Show_Display(0);
            seen.push_back(Look());
        }
        return seen;
    }
};

TEST_P(LoadEquivalence, LeavesWhatTheEarlierLoadLeft) {
    const LoadCase& c = GetParam();
    const std::string path = Write_File(c);

    Start(c);
    ASSERT_NO_FATAL_FAILURE(Reference_Load(path));
    const std::vector<Seen> expected = Outcome();

    Start(c);
    Popups().fileAnswers.emplace_back(FILE_SELECT_EXISTING, path);
    Load();
    const std::vector<Seen> actual = Outcome();

    EXPECT_TRUE(Same(expected[0], actual[0])) << "after the load";
    EXPECT_TRUE(Same(expected[1], actual[1])) << "after an undo";
    EXPECT_TRUE(Same(expected[2], actual[2])) << "after a second undo";
}

std::vector<LoadCase> Cases() {
    std::vector<LoadCase> cases;
    static std::vector<std::string> names;
    names.reserve(64);
    // Every module count of both versions from both types, the editor showing more modules first
    // (so that the modules the file drops were drawn before) or fewer.
    for (int version = 1; version <= 2; ++version)
        for (int m = 0; m <= 7; ++m)
            for (int type = 0; type <= 1; ++type) {
                names.push_back("V" + std::to_string(version) + "M" + std::to_string(m) + "FromType" +
                                std::to_string(type));
                cases.push_back({names.back().c_str(), version, m, type, (m + 3 + 4 * type) % 8, -1, (m + type) % 2 == 0});
            }
    const long r1 = 11 + 24L * 8 * FRAMES_TYPE_0, r2 = 14 + 24L * 8 * FRAMES_TYPE_1, r2one = 14 + 24L * FRAMES_TYPE_1;
    const LoadCase more[] = {
        {"ShortInTheRecordsV2M7", 2, 7, 0, 7, r2 / 2 + 5, false},
        {"ShortInTheRecordsV2M2", 2, 2, 1, 7, 4000, true},
        {"ShortInTheRecordsV2M0", 2, 0, 1, 7, 14 + 3L * 1001 + 2, true},
        {"ShortInTheRecordsV1M1", 1, 1, 0, 7, 11 + 6L * 777 + 5, false},
        {"ShortInTheRecordsV1M7", 1, 7, 1, 3, r1 - 1000, false},
        {"ShortInTheTransitionsV2M7", 2, 7, 1, 1, r2 + 100, false},
        {"ShortInThePalettesV2M0", 2, 0, 0, 7, r2one + FRAMES_TYPE_1 + 7, true},
        {"ShortInTheTransitionsV1M4", 1, 4, 0, 7, 11 + 24L * 5 * FRAMES_TYPE_0 + 9, false},
        {"LongerThanItsLayout", 2, 3, 0, 5, Project_File_Length(2, 3) + 50, false},
        {"HeaderOnly", 2, 7, 0, 7, 11, false},
        {"NoModuleByte", 1, 5, 1, 7, 10, false},
        {"SettingsCut", 2, 7, 1, 0, 12, true},
        {"WrongMagic", 2, 7, 1, 2, -1, false, "QOBrista30"},
        {"ModuleByteTooLarge", 1, 7, 0, 4, -1, false, "QOBrista10\x09"},
        {"MagicInOtherCase", 1, 6, 1, 7, -1, true, "qobRISTA10"},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, LoadEquivalence, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
