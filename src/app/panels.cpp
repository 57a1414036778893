// Start-up and shutdown, the panels and their close boxes, the module control tables, and the
// hardware type and module count callbacks.
#include "app/panels.h"

#include "app/settings.h"
#include "app/shell_hooks.h"

#include "app/commands.h"
#include "app/effects_panel.h"
#include "app/port_dialog.h"
#include "app/history_panel.h"
#include "app/file_menu.h"
#include "app/navigation.h"
#include "app/open_file.h"
#include "app/playback.h"
#include "app/tools.h"
#include "app/transform_commands.h"
#include "app/view.h"
#include "device/programming.h"
#include "display/palette_select.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/draw.h"
#include "document/history.h"
#include "document/selection.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "project/recovery.h"
#include "text/text_writer.h"
#include "wiring/catalogue.h"
#include "wiring/hooks.h"

#include <string>

namespace {

// Controls that only mean something on hardware type 1.
constexpr int TYPE_1_CONTROLS[] = {MAIN_PALETTE_BUTTON, MAIN_SET_PALETTE, MAIN_PALETTE_AUTO_NEXT, MAIN_PALETTE_ENTRY,
                                   MAIN_SETTING_1,      MAIN_SETTING_2,   MAIN_SETTING_3};
constexpr int COUNT_CONTROLS[] = {MAIN_COPY_COUNT, MAIN_INSERT_COUNT, MAIN_REMOVE_COUNT};
// SIGTERM, SIGHUP or SIGINT (a logout, kill, Ctrl+C in a terminal): what the editor would write at
// quit is written, its locks released; then the signal ends it.
void End_On_Signal(int) { Recovery_Stop(); }

} // namespace

void Register_Callbacks() {
    RegisterPanelCallback("Main_Panel", Main_Panel);
    RegisterPanelCallback("Edit_Panel", Edit_Panel);
    RegisterPanelCallback("Welc_Panel", Welc_Panel);
    RegisterPanelCallback("Pale_Panel", Pale_Panel);
    RegisterPanelCallback("Prog_Panel", Prog_Panel);
    RegisterCtrlCallback("Welcome_Recover", Welcome_Recover);
    RegisterCtrlCallback("Hardware_Select", Hardware_Select);
    RegisterCtrlCallback("Module_Count", Module_Count);
    RegisterCtrlCallback("Module_Draw", Module_Draw);
    RegisterCtrlCallback("Select_Color", Select_Color);
    RegisterCtrlCallback("Write_Text", Write_Text);
    RegisterCtrlCallback("Palette_Select", Palette_Select);
    RegisterCtrlCallback("Palette_Select_Color", Palette_Select_Color);
    RegisterCtrlCallback("Frame", Frame);
    RegisterCtrlCallback("Play_Timer", Play_Timer);
    RegisterCtrlCallback("Command", Command);
    RegisterCtrlCallback("Tool_Select", Tool_Select);
    RegisterCtrlCallback("Transform_Button", Transform_Button);
    RegisterCtrlCallback("Onion_Skin", Onion_Skin);
    RegisterCtrlCallback("Frame_Strip", Frame_Strip);
    RegisterCtrlCallback("Go_To_Frame", Go_To_Frame);
    RegisterPanelCallback("Effe_Panel", Effe_Panel);
    RegisterCtrlCallback("Effects_Control", Effects_Control);
    RegisterMenuCallback("Menu_Select", Menu_Select);
    RegisterPanelCallback("Hist_Panel", Hist_Panel);
    RegisterPanelCallback("Port_Panel", Port_Panel);
    RegisterCtrlCallback("Port_Control", Port_Control);
    RegisterCtrlCallback("History_Select", History_Select);
}

namespace {

// After every user event: a change of the store that no action recorded still gets its entry, then
// the title and the recovery file follow what is shown, and Play is held down while playing.
void After_User_Event() {
    History_Catch_Up();
    Unsaved_Check();
    Show_Play_State();
}

} // namespace

// The six panels loaded and checked, the animation made empty, the main window and the Welcome
// panel shown. -1 when a panel cannot be loaded.
static int Load_And_Show() {
    // Load order matters: the handles are kept as they come, and a missing panel ends start-up silently.
    struct Load {
        int* handle;
        int resource;
    };
    const Load loads[] = {{&iPanelMain, MAIN},
                          {&iPanelEdit, EDIT},
                          {&iPanelProgram, PROGRAM},
                          {&iPanelPalette, PALETTE},
                          {&iPanelWelcome, WELCOME},
                          {&iPanelHistory, HISTORY}};
    for (const Load& load : loads) {
        *load.handle = LoadPanel(0, UIR_FILE, load.resource);
        if (*load.handle < 0) return -1;
    }
    Display_Forget(); // the canvases are new

    SetCtrlVal(iPanelMain, MAIN_PEN_COLOR, 1);
    SetCtrlAttribute(iPanelMain, MAIN_PEN_COLOR, ATTR_ON_COLOR, 0x000000);
    Make_Palette();
    Hardware_Select(iPanelMain, MAIN_HARDWARE, EV_COMMIT, nullptr, 0, 0);
    Workspace_Clear();
    History_Start("Start");
    Settings_Show();
    Restore_Text_Font();
    Show_Recent_Files();
    Set_View_Zoom_Fit(Settings_Zoom_Fit());
    SetPanelFileDrop(iPanelMain, Project_Dropped);
    // The title follows what is open from here on, checked after every user event.
    Document_Untitled();
    SetAfterEventHook(After_User_Event);
    SetKeyHook(Canvas_Key);
    SetCanvasCursorKeyHook(Canvas_Cursor_Key);
    DisplayPanel(iPanelMain);
    DisplayPanel(iPanelWelcome);
    return 0;
}

int App_Startup(int, char** argv, bool inOwnLanguage) {
    Register_Shell_Hooks();
    Register_Callbacks();
    // The panels' file is read while the application connects to the display.
    PrefetchPanelFile(UIR_FILE);
    if (InitCVIRTE(nullptr, argv, nullptr) == 0) return -1;
    if (inOwnLanguage)
        LoadTranslation("qobrista");
    else
        UnloadTranslation();
    StartBackgroundPreparation();
    const int status = Load_And_Show();
    AwaitBackgroundPreparation();
    return status;
}

void App_Shutdown() {
    Effects_Discard();
    Port_Discard();
    for (int* handle : {&iPanelMain, &iPanelEdit, &iPanelProgram, &iPanelPalette, &iPanelWelcome, &iPanelHistory}) {
        if (*handle > 0) DiscardPanel(*handle);
        *handle = 0;
    }
}

int App_Main(int argc, char** argv, const char* openPath) {
    if (App_Startup(argc, argv, true) < 0) return -1;
    CatchEndSignals(End_On_Signal);
    // Only the editor keeps recovery files; the command-line tool starts without them. Taking the
    // lock (which waits for the disk) and looking for files left behind wait until the main window
    // is on the screen; the Welcome panel offers what is found then. A file named on the command
    // line waits for that offer: recovery is looked for first, and the file is opened at once only
    // when nothing is offered, else once the offer is declined.
    if (openPath) {
        Recovery_Start();
        Open_After_Recovery_Offer(openPath);
    } else {
        CallAfterFirstPaint(iPanelMain, Recovery_Start);
    }
    RunUserInterface();
    Recovery_Stop();
    SetAfterEventHook(nullptr);
    SetKeyHook(nullptr);
    SetCanvasCursorKeyHook(nullptr);
    App_Shutdown();
    return 0;
}

int Main_Panel(int, int event, void*, int, int) {
    if (event == EV_CLOSE) QuitUserInterface(0);
    // With Zoom to fit the zoom follows the window's new size.
    if (event == EV_PANEL_SIZE && View_Zoom_Fit()) Apply_View_Zoom();
    return 0;
}

int Edit_Panel(int, int event, void*, int, int) {
    if (event == EV_CLOSE) HidePanel(iPanelEdit);
    return 0;
}

int Welc_Panel(int, int event, void*, int, int) {
    if (event == EV_CLOSE) {
        HidePanel(iPanelWelcome);
        Open_Waiting_File();
    }
    return 0;
}

namespace {

// Unsaved changes are not replaced without asking; a file that went since it was offered is said
// to be gone, and offered no more.
void Recover_Unsaved() {
    if (Recovery_Offered().empty()) return;
    ucPlayFlag = 0;
    Unsaved_Check();
    if (Document_Unsaved() &&
        !ConfirmPopup("WARNING!", Words::tr("The unsaved changes will be lost!\n\nRecover the unsaved animation?").c_str()))
        return;
    if (!Recovery_Offer_Readable()) {
        MessagePopup("ERROR LOADING FILE!", Words::tr("The unsaved animation can no longer be read.").c_str());
        Recovery_Drop_Offer();
        return;
    }
    Recovery_Take_Offer();
    HidePanel(iPanelWelcome);
}

} // namespace

int Welcome_Recover(int, int, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    const unsigned long serial = Document_Serial();
    Recover_Unsaved();
    if (Document_Name() == "Recovered") Drop_Waiting_File(serial);
    return 0;
}

int Pale_Panel(int, int event, void*, int, int) {
    if (event == EV_CLOSE) HidePanel(iPanelPalette);
    return 0;
}

int Prog_Panel(int, int event, void*, int, int) {
    // While pages go out the panel is the only sign of the transfer.
    if (event == EV_CLOSE && !Program_Running()) HidePanel(iPanelProgram);
    return 0;
}

int Hardware_Select(int, int, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    if (!Hardware_Apply()) return 0;
    Show_Display(0);
    History_Record("Hardware type " + std::to_string(iHardwareTyp));
    return 0;
}

bool Hardware_Apply() {
    GetCtrlVal(iPanelMain, MAIN_HARDWARE, &iHardwareTyp);
    if (iHardwareTyp != 0 && iHardwareTyp != 1) return false;

    const bool type0 = iHardwareTyp == 0;
    if (type0) iPaletteNum = 0;
    iMaxFrames = type0 ? FRAMES_TYPE_0 : FRAMES_TYPE_1;
    iFrame = 0;
    SetCtrlAttribute(iPanelMain, MAIN_FRAME, ATTR_VALUE, 0);
    SetCtrlAttribute(iPanelMain, MAIN_FRAME, ATTR_MAX_VALUE, iMaxFrames - 1);
    SetCtrlAttribute(iPanelMain, MAIN_GO_FRAME, ATTR_MAX_VALUE, iMaxFrames - 1);
    // A count beyond the capacity would make the insert check look before frame 0.
    for (int control : COUNT_CONTROLS) SetCtrlAttribute(iPanelMain, control, ATTR_MAX_VALUE, iMaxFrames);
    for (int control : TYPE_1_CONTROLS) SetCtrlAttribute(iPanelMain, control, ATTR_DIMMED, type0 ? 1 : 0);
    return true;
}

int Module_Count(int, int control, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    ucPlayFlag = 0;
    Module_Count_Apply();
    Show_Display(0);
    // Load applies the count its file names through here too, and records the load as a whole.
    if (control == MAIN_MODULE_COUNT) History_Record(std::to_string(iModuleCount + 1) + " modules");
    return 0;
}

void Module_Count_Apply() {
    int count = 0;
    GetCtrlVal(iPanelMain, MAIN_MODULE_COUNT, &count);
    // The value indexes the eight-entry module tables.
    iModuleCount = count < 0 ? 0 : (count > 7 ? 7 : count);
    for (int m = 0; m < 8; ++m) {
        const int visible = m <= iModuleCount ? 1 : 0;
        SetCtrlAttribute(iPanelMain, iModule[m], ATTR_VISIBLE, visible);
        SetCtrlAttribute(iPanelMain, iProgButton[m], ATTR_VISIBLE, visible);
    }
    Apply_View_Zoom(); // the scroll region's width follows the modules shown
}
