// The command buttons and the menu bar. The menu and the macros have no logic of their own: they
// invoke Frame and Command as if a control had been committed.
#include "app/commands.h"

#include "app/effects_panel.h"
#include "app/history_panel.h"
#include "app/file_menu.h"
#include "app/help.h"
#include "app/meter.h"
#include "app/navigation.h"
#include "app/open_file.h"
#include "app/panels.h"
#include "app/program_all_menu.h"
#include "app/port_dialog.h"
#include "app/settings.h"
#include "app/tools.h"
#include "app/transform_commands.h"
#include "app/view.h"
#include "device/programming.h"
#include "device/usb_link.h"
#include "display/renderer.h"
#include "document/draw.h"
#include "document/history.h"
#include "document/shift.h"
#include "document/store.h"
#include "document/undo.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "project/recovery.h"
#include "wiring/catalogue.h"

namespace {

// Turns committed controls and chosen menu items into edits of the animation. Most edits follow
// one path through Command: take a snapshot with Undo, change the frame data, record a named
// history entry, then redraw with Show_Display(0). Menu_Select and the macros reach the same cases
// by calling Frame and Command with EV_COMMIT, so a rule kept in Command holds for them too.
// ucPlayFlag is the shared gate: while it is set, Command drops edits. A transfer to a module runs
// inside Command, and a cancel click enters Command a second time and reaches the transfer through
// cancelClicked.
int Control_Value(int control) {
    int value = 0;
    GetCtrlVal(iPanelMain, control, &value);
    return value;
}

// The call is direct and its result is dropped, so a caller cannot tell a refused command from one
// that was carried out.
void Invoke_Frame(int control) { Frame(iPanelMain, control, EV_COMMIT, nullptr, 0, 0); }
void Invoke_Command(int control) { Command(iPanelMain, control, EV_COMMIT, nullptr, 0, 0); }

// Copy, insert and remove of one frame set their count to 1 first, from the menu and from macros.
void Invoke_With_Count_One(int countControl, int control) {
    // Command reads the count back from this control, so it has to be set before the call. It
    // stays at 1 afterwards, replacing what the user had entered.
    SetCtrlVal(iPanelMain, countControl, 1);
    Invoke_Command(control);
}

// These are control ids, not action codes; the array order is the order in which the slots run.
constexpr int MACRO_A_SLOTS[4] = {MAIN_MACRO_A_1, MAIN_MACRO_A_2, MAIN_MACRO_A_3, MAIN_MACRO_A_4};
constexpr int MACRO_B_SLOTS[4] = {MAIN_MACRO_B_1, MAIN_MACRO_B_2, MAIN_MACRO_B_3, MAIN_MACRO_B_4};

// The values are matched against what the slot controls return, so renumbering them changes what a
// chosen slot does.
enum MacroAction : int {
    MACRO_NOTHING = 0,
    MACRO_CLEAR = 1,
    MACRO_COPY = 2,
    MACRO_PASTE = 3,
    MACRO_INSERT = 4,
    MACRO_REMOVE = 5,
    MACRO_NEXT = 6,
    MACRO_PREV = 7,
};

// An empty slot or an unknown code does nothing and does not end the macro: slots 6, 0, 3, 0 step
// to the next frame and then paste.
void Run_Macro_Action(int code) {
    switch (code) {
    case MACRO_CLEAR: Invoke_Command(MAIN_CLEAR_FRAME); break;
    case MACRO_COPY: Invoke_With_Count_One(MAIN_COPY_COUNT, MAIN_COPY); break;
    case MACRO_PASTE: Invoke_Command(MAIN_PASTE); break;
    case MACRO_INSERT: Invoke_With_Count_One(MAIN_INSERT_COUNT, MAIN_INSERT); break;
    case MACRO_REMOVE: Invoke_With_Count_One(MAIN_REMOVE_COUNT, MAIN_REMOVE); break;
    case MACRO_NEXT: Invoke_Frame(MAIN_NEXT); break;
    case MACRO_PREV: Invoke_Frame(MAIN_PREV); break;
    default: break;
    }
}

// Each action passes through Command or Frame by itself, so a macro of clear and paste takes two
// snapshots and records two history entries.
void Run_Macro(const int (&slots)[4]) {
    // Each slot is read just before it runs, so an action may change what the next slot reads.
    for (int slot : slots) Run_Macro_Action(Control_Value(slot));
}

// The set buttons write a field of the current frame, then may step on.
void Set_Field_Then_Next(int autoNextControl) {
    // The step may change iFrame, so callers write and record their field before they come here.
    // The redraw comes last, to show the frame that is current after the step.
    if (Control_Value(autoNextControl) == 1) Invoke_Frame(MAIN_NEXT);
    Show_Display(0);
}

// The default stands for both right-hand buttons, so only the eight shift and step controls may be
// passed in.
Direction Shift_Direction(int control) {
    switch (control) {
    case MAIN_SHIFT_UP:
    case MAIN_STEP_UP: return DIR_UP;
    case MAIN_SHIFT_DOWN:
    case MAIN_STEP_DOWN: return DIR_DOWN;
    case MAIN_SHIFT_LEFT:
    case MAIN_STEP_LEFT: return DIR_LEFT;
    default: return DIR_RIGHT;
    }
}

// Gives the module index 0 to 7, or -1, by which the default case of Command tells a program
// button from a control it does not handle.
int Program_Module(int control) {
    for (int m = 0; m < 8; ++m)
        if (iProgButton[m] == control) return m;
    return -1;
}

const char* Direction_Name(Direction d) {
    switch (d) {
    case DIR_UP: return "up";
    case DIR_DOWN: return "down";
    case DIR_LEFT: return "left";
    default: return "right";
    }
}

// A count of 1 at frame 5 gives "1 frame at 5"; 0 and 3 both take the plural.
std::string Frames_At(int count, int frame) {
    return std::to_string(count) + (count == 1 ? " frame at " : " frames at ") + std::to_string(frame);
}

std::string In_Frame(const std::string& what, int frame) {
    return what + " in frame " + std::to_string(frame);
}

// Set by a second call of Command, polled through the cancel function of the request, and cleared
// before each run so that an old click cannot end a new transfer.
bool cancelClicked = false; // the Programming panel's Cancel, for the transfer under way

} // namespace

int Command(int, int control, int event, void*, int, int) {
    if (event != EV_COMMIT) return 0;
    // Closing the Programming panel changes no frame, so playback does not hold it off.
    if (control == PROGRAM_CLOSE) {
        // During a transfer the panel stays up, which keeps its Cancel button within reach.
        if (!Program_Running()) HidePanel(iPanelProgram);
        return 0;
    }
    // The click comes in while pages go out, between two of them.
    if (control == PROGRAM_CANCEL) {
        // Only the flag is set here; the transfer learns of it when it next calls the cancel
        // function.
        if (Program_Running()) cancelClicked = true;
        return 0;
    }
    // Edits during playback are dropped, not queued. Both Programming panel buttons are handled
    // above this test and so still respond.
    if (ucPlayFlag) return 0;

    switch (control) {
    case MAIN_CLEAR_FRAME:
        // Undo takes the snapshot that Undo_Restore brings back, so it has to run before the frame
        // changes; after the clear it would save the empty frame.
        Undo();
        Frame_Clear(iFrame);
        History_Record_Frame("Clear frame " + std::to_string(iFrame));
        Show_Display(0);
        SetCtrlVal(iPanelEdit, EDIT_LOG, "\nFrame Clear\n");
        break;
    case MAIN_COPY:
        // Copying changes no frame, so there is neither a snapshot nor a history entry.
        Frame_Copy(Control_Value(MAIN_COPY_COUNT));
        Show_Display(0);
        break;
    case MAIN_PASTE:
        Undo();
        // With a capacity of 100 at frame 95, a buffer of 10 gives 105 > 99 and so 100 - 95 = 5
        // frames, while a buffer of 4 gives 99, fits and counts as 4.
        Frame_Paste();
        // The frames the paste wrote: the buffer, cut at the end of the capacity.
        History_Record("Paste " + Frames_At(iCopyBufferLen <= 0 ? 0
                                            : iFrame + iCopyBufferLen > iMaxFrames - 1 ? iMaxFrames - iFrame
                                                                                         : iCopyBufferLen,
                                            iFrame));
        Show_Display(0);
        break;
    case MAIN_INSERT:
        // When Insert_Confirm returns false, nothing is recorded or redrawn.
        if (Insert_Confirm(Control_Value(MAIN_INSERT_COUNT))) {
            History_Record("Insert " + Frames_At(Control_Value(MAIN_INSERT_COUNT), iFrame));
            Show_Display(0);
        }
        break;
    case MAIN_REMOVE:
        Undo();
        Frame_Remove(Control_Value(MAIN_REMOVE_COUNT));
        History_Record("Remove " + Frames_At(Control_Value(MAIN_REMOVE_COUNT), iFrame));
        Show_Display(0);
        break;
    case MAIN_DELETE_FRAME:
    {
        Undo();
        // Kept because iFrame moves back below: deleting frame 5 leaves frame 4 current, yet the
        // entry reads "Delete frame 5". At frame 0 the position stays.
        const int deleted = iFrame;
        Frame_Remove(1);
        if (iFrame > 0) --iFrame;
        History_Record("Delete frame " + std::to_string(deleted));
        Show_Display(0);
    }
        break;
    case MAIN_SHIFT_UP:
    case MAIN_SHIFT_DOWN:
    case MAIN_SHIFT_LEFT:
    case MAIN_SHIFT_RIGHT:
        Undo();
        Shift_Frame(Shift_Direction(control));
        History_Record_Frame(std::string("Shift ") + Direction_Name(Shift_Direction(control)));
        Show_Display(0);
        break;
    case MAIN_STEP_UP:
    case MAIN_STEP_DOWN:
    case MAIN_STEP_LEFT:
    case MAIN_STEP_RIGHT:
        Frame_Step(Shift_Direction(control)); // takes its own snapshot
        History_Record(In_Frame(std::string("Step ") + Direction_Name(Shift_Direction(control)), iFrame));
        Show_Display(0);
        break;
    case MAIN_UNDO:
        Undo_Restore();
        // Undoing is recorded as an entry of its own.
        History_Record("Undo");
        Show_Display(0);
        break;
    case MAIN_FILL_MODE:
        // Each of the two mode buttons hides itself and shows the other, so the visible one offers
        // the mode that is not active. Either click also drops the shape tool.
        SetCtrlAttribute(iPanelMain, MAIN_FILL_MODE, ATTR_VISIBLE, 0);
        SetCtrlAttribute(iPanelMain, MAIN_PEN_MODE, ATTR_VISIBLE, 1);
        ucFill = 1;
        iShapeTool = SHAPE_NONE;
        Show_Tool();
        break;
    case MAIN_PEN_MODE:
        SetCtrlAttribute(iPanelMain, MAIN_FILL_MODE, ATTR_VISIBLE, 1);
        SetCtrlAttribute(iPanelMain, MAIN_PEN_MODE, ATTR_VISIBLE, 0);
        ucFill = 0;
        iShapeTool = SHAPE_NONE;
        Show_Tool();
        break;
    case MAIN_SET_HOLD:
        // One byte holds both hold and fade. Clearing only the hold bits keeps the fade, and
        // masking the entry keeps a large number from spilling into the fade bits.
        ucTransition[iFrame] = static_cast<unsigned char>((ucTransition[iFrame] & ~HOLD_MASK) |
                                                          (Control_Value(MAIN_HOLD_ENTRY) & HOLD_MASK));
        // The text takes the hold from the stored byte, so it shows the masked value and not the
        // one typed.
        History_Record_Frame(In_Frame("Set hold " + std::to_string(ucTransition[iFrame] & HOLD_MASK), iFrame));
        Set_Field_Then_Next(MAIN_HOLD_AUTO_NEXT);
        break;
    case MAIN_SET_FADE:
        // The mirror of the hold case: the hold bits stay and two fade bits are replaced. An entry
        // of 5 is stored as 5 & 3 = 1.
        ucTransition[iFrame] = static_cast<unsigned char>((ucTransition[iFrame] & HOLD_MASK) |
                                                          ((Control_Value(MAIN_FADE_ENTRY) & 3) << FADE_SHIFT));
        History_Record_Frame(In_Frame("Set fade " + std::to_string(ucTransition[iFrame] >> FADE_SHIFT), iFrame));
        Set_Field_Then_Next(MAIN_FADE_AUTO_NEXT);
        break;
    case MAIN_SET_PALETTE:
        iPaletteNum = Control_Value(MAIN_PALETTE_ENTRY);
        // The frame stores only the low byte, while iPaletteNum keeps the number as entered.
        ucPalette[iFrame] = static_cast<unsigned char>(iPaletteNum & 0xFF);
        History_Record_Frame(In_Frame("Set palette " + std::to_string(ucPalette[iFrame]), iFrame));
        Set_Field_Then_Next(MAIN_PALETTE_AUTO_NEXT);
        break;
    case MAIN_MACRO_A: Run_Macro(MACRO_A_SLOTS); break;
    case MAIN_MACRO_B: Run_Macro(MACRO_B_SLOTS); break;
    case WELCOME_CLOSE:
        HidePanel(iPanelWelcome);
        Open_Waiting_File();
        break;
    default:
        if (int module = Program_Module(control); module >= 0) {
            // A click while pages go out is refused: the transfer under way keeps the cable.
            if (Program_Running()) break;
            // The remembered pacing and port, as they stand when the transfer starts.
            Program_Request request;
            request.module = module;
            request.pacing = Settings_Fast_Transfer() ? PACING_FAST : PACING_STANDARD;
            request.port = Settings_Port();
            request.cancel = [] { return cancelClicked; };
            // Has to come before Program_Run, which may ask for the flag at any time during the
            // transfer.
            cancelClicked = false;
            Program_Run(request);
        }
        break;
    }
    return 0;
}

// There is no playback test here: items passed on to Command meet the one there, while clearing
// all and the welcome panel reset ucPlayFlag themselves.
void Menu_Select(int, int menuItem, void*, int) {
    switch (menuItem) {
    case MENU_CLEAR_ALL:
        ucPlayFlag = 0;
        if (ConfirmPopup("WARNING!", "All data will be lost!\n\nClear all frames?")) {
            // The animation as it was is the snapshot, so MAIN_UNDO right after brings it back.
            Undo();
            Workspace_Clear();
            Document_Untitled();
            History_Record("New");
        }
        // Runs after a refusal too, since playback was stopped before the question was asked.
        Show_Display(0);
        break;
    case MENU_OPEN: Open_With_Dialog(); break;
    case MENU_SAVE: Save_With_Dialog(); break;
    case MENU_SAVE_FILE: Save_To_Open_File(); break;
    case MENU_CLEAR_RECENT:
        Settings_Set_Recent_Files({});
        Show_Recent_Files();
        break;
    case MENU_EXPORT_GIF: Export_Gif_From_Menu(); break;
    case MENU_IMPORT_PICTURE: Import_Picture_Menu(); break;
    case MENU_EXPORT_MODULE_IMAGE: Export_Module_Image_Menu(); break;
    case MENU_UNDO: Invoke_Command(MAIN_UNDO); break;
    case MENU_USER_GUIDE: Show_User_Guide(); break;
    case MENU_ABOUT: Show_About(); break;
    case MENU_WELCOME:
        ucPlayFlag = 0;
        DisplayPanel(iPanelWelcome);
        break;
    case MENU_QUIT: QuitUserInterface(0); break;
    case MENU_PREV: Invoke_Frame(MAIN_PREV); break;
    case MENU_NEXT: Invoke_Frame(MAIN_NEXT); break;
    case MENU_FIRST: Invoke_Frame(MAIN_FIRST); break;
    case MENU_PLAY: Invoke_Frame(MAIN_PLAY); break;
    case MENU_STOP: Invoke_Frame(MAIN_STOP); break;
    case MENU_CLEAR_FRAME: Invoke_Command(MAIN_CLEAR_FRAME); break;
    case MENU_COPY: Invoke_With_Count_One(MAIN_COPY_COUNT, MAIN_COPY); break;
    case MENU_PASTE: Invoke_Command(MAIN_PASTE); break;
    case MENU_INSERT: Invoke_With_Count_One(MAIN_INSERT_COUNT, MAIN_INSERT); break;
    case MENU_REMOVE: Invoke_With_Count_One(MAIN_REMOVE_COUNT, MAIN_REMOVE); break;
    case MENU_FAST_TRANSFER: {
        int checked = 0;
        // Nothing here toggles the check mark; the state the item has at this moment is what gets
        // saved.
        GetMenuBarAttribute(iPanelMain, MENU_FAST_TRANSFER, ATTR_CHECKED, &checked);
        Settings_Set_Fast_Transfer(checked != 0);
        Show_Memory_Meter(); // its estimate follows the pacing
        break;
    }
    case MENU_PORT: Choose_Port(); break;
    case MENU_MODULE_PORTS: Choose_Module_Ports(); break;
    case MENU_PROGRAM_ALL: Program_All_Menu(); break;
    case MENU_HISTORY:
    case MENU_STEP_BACK:
    case MENU_STEP_FORWARD: History_Menu(menuItem); break;
    default:
        // Each handler returns true for an item it took, which ends the chain; View_Menu gets
        // whatever the first two decline.
        if (!Effects_Menu(menuItem) && !Transform_Menu(menuItem)) View_Menu(menuItem);
        break;
    }
}
