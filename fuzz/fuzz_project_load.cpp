// libFuzzer target for the project file loader: every input is written to a .qob file and loaded
// through Load() in an editor started headless once; afterwards the editor state must be in range.
// With QOBRISTA_FUZZ_MAKE_SEEDS=<folder> it writes a few valid files there with Save() and exits.
#include "app/panels.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "wiring/catalogue.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Answers the file dialog with one fixed path and swallows messages: a refused file is a
// normal outcome, not a finding.
struct FixedAnswer : PopupHandler {
    std::string path;
    long messages = 0;
    void message(const std::string&, const std::string&) override { ++messages; }
    bool confirm(const std::string&, const std::string&) override { return true; }
    int fileSelect(const FileSelectRequest& request, std::string& chosen) override {
        chosen = path;
        return request.buttonKind == FILE_SELECT_SAVE ? FILE_SELECT_NEW : FILE_SELECT_EXISTING;
    }
};

FixedAnswer answer;
std::string tempDir;
unsigned long inputs = 0;

void Remove_Temp() {
    if (!answer.path.empty()) std::remove(answer.path.c_str());
    if (!tempDir.empty()) rmdir(tempDir.c_str());
}

[[noreturn]] void Fail(const char* what, int value) {
    std::fprintf(stderr, "fuzz_project_load: invariant broken: %s = %d\n", what, value);
    std::abort();
}

void Check_Invariants() {
    if (iModuleCount < 0 || iModuleCount > PROJECT_MAX_MODULE) Fail("iModuleCount", iModuleCount);
    if (iMaxFrames != FRAMES_TYPE_0 && iMaxFrames != FRAMES_TYPE_1) Fail("iMaxFrames", iMaxFrames);
    if (iFrame != 0) Fail("iFrame", iFrame);
    if (iHardwareTyp != 0 && iHardwareTyp != 1) Fail("iHardwareTyp", iHardwareTyp);
    // The capacity follows the type; a mismatch would let frame indices run past a type 0 file.
    if (iMaxFrames != (iHardwareTyp == 0 ? FRAMES_TYPE_0 : FRAMES_TYPE_1)) Fail("iMaxFrames for type", iMaxFrames);
    int shown = -1;
    GetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, &shown);
    if (shown != iModuleCount) Fail("MAIN_MODULE_COUNT control", shown);
}

// Hardware type and module count as the user sets them.
void Configure(int type, int m) {
    SetCtrlVal(iPanelMain, MAIN_HARDWARE, type);
    Hardware_Select(0, 0, EV_COMMIT, nullptr, 0, 0);
    SetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, m);
    Module_Count(0, 0, EV_COMMIT, nullptr, 0, 0);
}

// Every input starts from the start-up type and module count, so a finding reproduces from its
// file alone; only a load that changed them pays for the two redraws.
int startType = 0, startModules = 0;
void Restore_Start_State() {
    if (iHardwareTyp != startType || iModuleCount != startModules) Configure(startType, startModules);
}

// Valid files of small layouts with varied content, so that mutations start from real structure.
int Make_Seeds(const char* folder) {
    struct Seed {
        int type, m;
        const char* name;
    } const seeds[] = {{1, 0, "type1_m0.qob"}, {0, 0, "type0_m0.qob"}, {0, 1, "type0_m1.qob"}};
    unsigned state = 2024;
    auto next = [&] { return static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 16); };
    for (const Seed& s : seeds) {
        Configure(s.type, s.m);
        for (int f = 0; f < STORE_FRAMES; ++f) {
            // A sparse picture and a mix of transition bytes, ending the animation at frame 40.
            for (int i = 0; i < FRAME_BYTES; i += 7) ucWorkspace[f * FRAME_BYTES + i] = next();
            ucTransition[f] = f == 40 ? END_MARKER : next();
            ucPalette[f] = static_cast<unsigned char>(f % 70);
        }
        SetCtrlVal(iPanelMain, MAIN_SETTING_1, 0x12);
        SetCtrlVal(iPanelMain, MAIN_SETTING_2, 0x80);
        SetCtrlVal(iPanelMain, MAIN_SETTING_3, 0xFF);
        answer.path = std::string(folder) + "/" + s.name;
        const long before = answer.messages;
        Save();
        if (answer.messages != before) {
            std::fprintf(stderr, "fuzz_project_load: could not write %s\n", answer.path.c_str());
            return 1;
        }
        std::printf("wrote %s (%ld bytes)\n", answer.path.c_str(), Project_File_Length(s.type + 1, s.m));
    }
    return 0;
}

} // namespace

// Fontconfig keeps what it allocates at start-up until exit; libFuzzer's leak check after an input
// reports every live leak of the process, so that one would hide the input's own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt gets the program name only; libFuzzer's flags are not for it.
    static char* args[] = {(*argc > 0 ? (*argv)[0] : const_cast<char*>("fuzz_project_load")), nullptr};
    if (InitCVIRTE(nullptr, args, nullptr) == 0) {
        std::fprintf(stderr, "fuzz_project_load: no Qt run-time\n");
        std::exit(1);
    }
    SetResourceSearchPath(QCoreApplication::applicationDirPath().toStdString());
    SetPopupHandler(&answer);
    if (App_Startup(1, args) != 0) {
        std::fprintf(stderr, "fuzz_project_load: start-up failed (resources next to the executable?)\n");
        std::exit(1);
    }
    startType = iHardwareTyp;
    startModules = iModuleCount;

    if (const char* seeds = std::getenv("QOBRISTA_FUZZ_MAKE_SEEDS")) std::exit(Make_Seeds(seeds));

    char pattern[] = "/tmp/qobrista-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("fuzz_project_load: mkdtemp");
        std::exit(1);
    }
    tempDir = pattern;
    answer.path = tempDir + "/input.qob";
    std::atexit(Remove_Temp);

    // One save and load before the first input: what Qt sets up once on first use (fonts, caches)
    // is kept for the process and must not look like a leak of the first input.
    Save();
    Load();
    Restore_Start_State();
    answer.messages = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Restore_Start_State();
    std::FILE* f = std::fopen(answer.path.c_str(), "wb");
    if (!f) {
        std::perror("fuzz_project_load: fopen");
        std::abort();
    }
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    Load();
    Check_Invariants();
    // Qt queues a few calls per load that only an event loop delivers; without one they would
    // pile up (about 430 bytes an input). Events every input would halve the rate for painting
    // alone: Load's own redraws already run the renderer over the loaded bytes.
    if (++inputs % 64 == 0) ProcessSystemEvents();
    return 0;
}
