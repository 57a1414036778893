// The user-interface run-time: panels loaded from the JSON panel resource, controls addressed by
// (panel, id), attributes and values, canvases and bitmaps, LEDs, text boxes, pop-ups and the file
// dialog, buffered file access, formatting and pattern search, timers and the event loop.
// Built on Qt Widgets; it knows panels, controls and events, nothing of the editor.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// ---- Events handed to callbacks --------------------------------------------------------------
enum UiEvent : int {
    EV_COMMIT = 1,        // the user committed a value or pressed a button
    EV_VALUE_CHANGED = 2, // a value changes while the user is still at it (slider drag)
    EV_LEFT_CLICK = 3,    // left mouse button pressed on a control
    EV_RIGHT_CLICK = 4,   // right mouse button pressed on a control
    EV_CLOSE = 5,         // the close box of a panel was used
    EV_TIMER_TICK = 6,    // a timer control ticked
    EV_MOUSE_DRAG = 7,    // canvas: the pointer moved with a button held since a press on it
    EV_MOUSE_RELEASE = 8, // canvas: the button of that press was released
    EV_PANEL_SIZE = 9,    // panel with a scroll region: its client area got a new size (event data
                          // 1 and 2: width and height)
};

// ---- Attributes --------------------------------------------------------------------------------
enum UiAttribute : int {
    ATTR_VALUE = 1,      // int value of a numeric, slider, ring, toggle or LED
    ATTR_DIMMED = 2,     // 1: shown but not usable
    ATTR_VISIBLE = 3,    // 1: shown (controls and panels)
    ATTR_LABEL_TEXT = 4, // text of the control's label (string attribute)
    ATTR_MAX_VALUE = 5,  // upper limit of a numeric, slider or progress control
    ATTR_MIN_VALUE = 6,  // lower limit of a numeric, slider or progress control
    ATTR_ON_COLOR = 7,   // LED colour when lit, 0xRRGGBB
    ATTR_OFF_COLOR = 8,  // LED colour when dark, 0xRRGGBB
    ATTR_PEN_COLOR = 9,  // canvas pen colour for lines, 0xRRGGBB
    ATTR_LEFT = 10,      // panel: screen x of the client area's top-left corner (below the menu bar)
    ATTR_TOP = 11,       // panel: screen y of the same corner
    ATTR_ENABLED = 12,   // timer: 1 while it ticks
    ATTR_INTERVAL = 13,  // timer: interval in milliseconds
    ATTR_TITLE = 14,     // panel title (string attribute)
    ATTR_CHECKED = 15,   // menu item: 1 while a checkable item ("checkable" in the resource) is checked
    ATTR_ZOOM = 40,      // canvas: screen pixels per image pixel, 1 to 8; the image keeps its size
    // control: x of its box in the panel's layout, the resource's coordinates: as if the panel had
    // its resource size and its scroll region were not scrolled
    ATTR_CTRL_LEFT = 41,
    ATTR_CTRL_TOP = 42,    // control: y of the same
    ATTR_SCROLL_LEFT = 43, // panel with a scroll region: how far its content is scrolled to the right
    ATTR_SCROLL_TOP = 44,  // the same, downwards
    ATTR_DOWN = 45,        // button: 1 shows it held down (a switch that is on); only code changes it
    // panel with a scroll region: 1 (the default) fits the window to a new content size
    // (SetPanelScrollSize), 0 leaves the window as it is and scrolls what does not fit
    ATTR_SCROLL_FITS_WINDOW = 46,
    // panel with a scroll region, read only: the room its client leaves the region now (the
    // client's size less what the other controls take), whatever the content's size
    ATTR_SCROLL_ROOM_WIDTH = 47,
    ATTR_SCROLL_ROOM_HEIGHT = 48,
};

// ---- Status results -----------------------------------------------------------------------------
enum UiStatus : int {
    UI_OK = 0,
    UI_ERR_NO_RUNTIME = -1,  // InitCVIRTE has not run
    UI_ERR_FILE = -2,        // resource file missing or unreadable
    UI_ERR_RESOURCE = -3,    // resource file damaged, or the panel number is not in it
    UI_ERR_PANEL = -4,       // no such panel handle
    UI_ERR_CONTROL = -5,     // no such control on the panel
    UI_ERR_ATTRIBUTE = -6,   // the control kind has no such attribute or value
    UI_ERR_BITMAP = -7,      // no such bitmap handle
};

// ---- Callbacks -------------------------------------------------------------------------------------
using CtrlCallback = int (*)(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
using PanelCallback = int (*)(int panel, int event, void* callbackData, int eventData1, int eventData2);
using MenuCallback = void (*)(int menuBar, int menuItem, void* callbackData, int panel);
// A local file dropped on a panel's window, by its path as the file system spells it (bytes).
using FileDropCallback = void (*)(int panel, const char* path);

// The resource names callbacks; LoadPanel resolves each name against these tables. A name that is not
// registered when the panel loads leaves that control (panel, menu item, timer) without a callback.
void RegisterCtrlCallback(const char* name, CtrlCallback fn);
void RegisterPanelCallback(const char* name, PanelCallback fn);
void RegisterMenuCallback(const char* name, MenuCallback fn);

// ---- Run-time and panels ---------------------------------------------------------------------------
// Creates the Qt application when there is none yet; argv ends with a null pointer. 0 is failure,
// among others when there is no display to open (DisplayToOpen).
int InitCVIRTE(void* instance, char** argv, void* reserved);
// Whether an application made now would have a display to connect to: false when no platform is
// named (QT_QPA_PLATFORM, or -platform in argv) and neither DISPLAY nor WAYLAND_DISPLAY is set,
// where Qt's default platform would end the process with an abort.
bool DisplayToOpen(char** argv);
// Once the application exists: makes, on threads of their own, what the first widgets and the first
// paint will ask Qt for (the font database, the image plug-ins, the desktop's session bus), while the
// panels are loaded. AwaitBackgroundPreparation waits for them; call it before the event loop runs
// or the program ends.
void StartBackgroundPreparation();
void AwaitBackgroundPreparation();
// Loads the translation of the program's own words (Words::tr and the resource's texts that are
// not fixed) for the language of messages (LC_ALL, LC_MESSAGES or LANG): baseName_de_DE.qm or
// baseName_de.qm from "translations" beside the executable, else from the installed data folder.
// 1 when one was loaded; 0 for the C locale or when none is found, leaving every text as written.
// Panels made afterwards show the translation.
int LoadTranslation(const char* baseName);
void UnloadTranslation();
// Every text of a panel resource file that panels show through the translation, once each, in the
// file's order (for the translation's source list). UI_OK, or UI_ERR_FILE / UI_ERR_RESOURCE.
int ResourceTextsToTranslate(const char* fileName, std::vector<std::string>& texts);
// A folder searched for resource files before the executable's folder and the installed data folder.
// An empty string removes it. Absolute file names are used as they are.
void SetResourceSearchPath(const std::string& dir);
// Loads panel resourceNumber from the resource file; the panel starts hidden. Handle > 0, or negative.
int LoadPanel(int parentPanel, const char* fileName, int resourceNumber);
// Starts reading and parsing a panel resource file on a thread of its own; may be called before
// InitCVIRTE, so that the reading overlaps the application's connection to the display. The next
// LoadPanel of that file takes the result (or reads the file again if it changed meanwhile).
void PrefetchPanelFile(const char* fileName);
int DisplayPanel(int panel);
// Runs call once from the event loop, right after the panel's window has first been painted and
// flushed to the screen: for work that its first frame does not need. Should the window not be
// painted within a second (never shown, or not put on the screen), call runs then all the same; it
// is dropped when the panel is discarded first.
int CallAfterFirstPaint(int panel, void (*call)());
int HidePanel(int panel);
int DiscardPanel(int panel);
int RunUserInterface();          // dispatches events until QuitUserInterface; returns its code
int QuitUserInterface(int code);

int SetPanelAttribute(int panel, int attribute, int value);
// The panel's window takes dropped local files and hands each to fn (nullptr: no drops).
int SetPanelFileDrop(int panel, FileDropCallback fn);
// A panel whose resource gives a "scroll_region" (x, y, width, height, and min_height, the least
// height it may be given) has a window the user can resize. The controls lying inside the region
// sit on its content, which scrolls (scroll bars as needed) when the window is too small to show it;
// the region takes what the window gains or loses in width, and in height as far as its content
// needs (more height stays free at the bottom); the controls below it move down or up with its
// bottom edge, and every other control stays where the resource puts it. The window is never
// smaller than the controls with the region at its least height.
// SetPanelScrollSize gives the content's size (at first the region's); the window is then fitted
// to show it all, within the screen's available area, scrolling what does not fit (a maximized
// window keeps its size).
int SetPanelScrollSize(int panel, int width, int height);
int SetPanelAttribute(int panel, int attribute, const char* text);
int GetPanelAttribute(int panel, int attribute, int* value);
// A permanent label at the right of the panel's status bar, in the 0xRRGGBB colour given, for a
// state the user must see until it ends (the status bar is made when first needed); an empty text
// or nullptr hides it.
int SetPanelStatusAlert(int panel, const char* text, int colour);

// A line in the panel's status bar (a panel whose resource gives "status_bar": true), shown until
// the next one; "" clears it.
int SetPanelStatusMessage(int panel, const char* text);

// ---- Menu bars -------------------------------------------------------------------------------------
// The menu bar of a panel is addressed by the panel's handle, its items by their ids. Attributes:
// ATTR_CHECKED (checkable items) and ATTR_DIMMED. Setting one from code fires no callback; a user's
// choice of a checkable item turns it over before its callback runs.
int SetMenuBarAttribute(int panel, int menuItem, int attribute, int value);
int GetMenuBarAttribute(int panel, int menuItem, int attribute, int* value);
// A menu item whose resource entry has "items" of its own is a submenu. Its list entries, set from
// code, come before those items; choosing entry i calls chosen(panel, menuItem, i). A dimmed entry
// shows but cannot be chosen. opening, when set, runs just before the submenu opens, so that the
// entries can be brought up to date then.
struct MenuListEntry {
    std::string text;
    bool enabled = true;
};
using MenuListCallback = void (*)(int panel, int menuItem, int index);
int SetMenuListEntries(int panel, int menuItem, const std::vector<MenuListEntry>& entries, MenuListCallback chosen);
int SetMenuOpeningCallback(int panel, int menuItem, void (*opening)(int panel, int menuItem));

// ---- Controls ----------------------------------------------------------------------------------------
int SetCtrlAttribute(int panel, int control, int attribute, int value);
int SetCtrlAttribute(int panel, int control, int attribute, const char* text);
int GetCtrlAttribute(int panel, int control, int attribute, int* value);
int GetCtrlAttribute(int panel, int control, int attribute, char* text, std::size_t capacity);

// Values set from code never fire a callback. Numeric values are kept within the control's range.
// On a text box SetCtrlVal appends the text; ResetTextBox replaces the whole text.
int SetCtrlVal(int panel, int control, int value);
int SetCtrlVal(int panel, int control, const char* text);
int GetCtrlVal(int panel, int control, int* value);
int GetCtrlVal(int panel, int control, char* text, std::size_t capacity);
int ResetTextBox(int panel, int control, const char* text);

// ---- List boxes ------------------------------------------------------------------------------------
// A "listbox" control holds rows of text, each row's columns separated by '\t'. A click on a row
// commits it, with the row's index as eventData1. Its value (SetCtrlVal / GetCtrlVal with an int)
// is the current row, shown selected: -1 for none.
int InsertListItem(int panel, int control, int index, const char* text); // index -1 (or past the end): last
int ReplaceListItem(int panel, int control, int index, const char* text);
int DeleteListItem(int panel, int control, int index, int count); // count -1: to the end
int GetNumListItems(int panel, int control, int* count);
int GetListItemText(int panel, int control, int index, char* text, std::size_t capacity);

// Screen position of the last mouse event the run-time saw, and its buttons (1 = held).
// Any pointer may be null. The panel is the one under that event, or 0.
int GetGlobalMouseState(int* panel, int* x, int* y, int* leftButton, int* rightButton, int* keys);

// ---- Canvases and bitmaps ----------------------------------------------------------------------------
struct UiPoint {
    int x;
    int y;
};
struct UiRect {
    int top;
    int left;
    int height;
    int width;
};
UiPoint MakePoint(int x, int y);
UiRect MakeRect(int top, int left, int height, int width);

// Batch drawing holds back the screen update of a canvas until the last end; calls nest.
int CanvasStartBatchDraw(int panel, int control);
int CanvasEndBatchDraw(int panel, int control);
// Copies the source rectangle of a bitmap onto the canvas; equal sizes copy 1:1, others scale.
int CanvasDrawBitmap(int panel, int control, int bitmap, UiRect source, UiRect destination);
// Copies a grid of columns x rows tiles of tileWidth x tileHeight pixels 1:1 from a bitmap: tile
// (c, r) from sources[r * columns + c] to topLeft + (c * pitchX, r * pitchY). What one
// CanvasDrawBitmap per tile does (only pixels that differ are written, and only they repainted, at
// once after the grid unless a batch is open), in one call.
int CanvasDrawTiles(int panel, int control, int bitmap, UiPoint topLeft, int pitchX, int pitchY, int tileWidth,
                    int tileHeight, int columns, int rows, const UiPoint* sources);
// A one-pixel line in the pen colour; both end points are drawn.
int CanvasDrawLine(int panel, int control, UiPoint from, UiPoint to);
int CanvasGetPixel(int panel, int control, UiPoint point, int* colour);
// Fills the rectangle (clipped to the canvas) with a 0xRRGGBB colour.
int CanvasFillRect(int panel, int control, UiRect rect, int colour);
// Fills a grid of columns x rows cells of cellWidth x cellHeight pixels from top, left, cell (c, r)
// in the 0xRRGGBB colour colours[r * columns + c]: what one CanvasFillRect per cell draws, clipped to
// the canvas, in one call.
int CanvasFillCells(int panel, int control, UiPoint topLeft, int cellWidth, int cellHeight, int columns, int rows,
                    const int* colours);
// A frame of 2 screen pixels in a 0xRRGGBB colour around rect, drawn over the canvas on screen only
// (its image, and so every read and copy of it, never shows it); an empty rect removes it.
int CanvasSetMark(int panel, int control, UiRect rect, int colour);
// Short texts drawn over the canvas on screen only, each with its top-left corner at (x, y) of the
// image, in a small font on a dark plate; the list replaces the one before.
struct UiCanvasText {
    int x;
    int y;
    std::string text;
};
int CanvasSetTexts(int panel, int control, const std::vector<UiCanvasText>& texts);
// A new bitmap holding the control's current image (canvases); kept until the process ends.
int GetCtrlBitmap(int panel, int control, int imageId, int* bitmap);

// ---- Pop-ups and the file dialog -----------------------------------------------------------------
// FILE_SELECT_TOO_LONG: the chosen path does not fit the path buffer; it is not handed out, since a
// path cut short would name another file.
enum UiFileSelectResult : int {
    FILE_SELECT_TOO_LONG = -1,
    FILE_SELECT_CANCELLED = 0,
    FILE_SELECT_EXISTING = 1,
    FILE_SELECT_NEW = 2,
};
enum UiFileSelectButton : int { FILE_SELECT_SAVE = 1, FILE_SELECT_LOAD = 3 };
// The file dialog's path buffer: 260 bytes, up to 259 characters and the terminator.
constexpr std::size_t UI_MAX_PATH = 260;
// The longest path the file calls take (the system's own limit, with the terminator).
constexpr std::size_t UI_MAX_FILE_PATH = 4096;

struct FileSelectRequest {
    std::string directory;
    std::string defaultName;
    std::string filter;
    std::string title;
    int buttonKind = FILE_SELECT_LOAD;
    bool allowCancel = true;
};

// Every modal question goes through one handler. The default shows Qt dialogs; tests and the
// command-line tool install their own, which answer at once.
class PopupHandler {
  public:
    virtual ~PopupHandler() = default;
    virtual void message(const std::string& title, const std::string& text) = 0;
    // A message that comes with the system's reason for it ("Permission denied"). Dialogs show the
    // text as given; a handler that prints (the command line) adds the reason.
    virtual void messageWithReason(const std::string& title, const std::string& text, const std::string&) {
        message(title, text);
    }
    // A message about a failure: dialogs show it with the warning icon; other handlers as message.
    virtual void warning(const std::string& title, const std::string& text) { message(title, text); }
    virtual bool confirm(const std::string& title, const std::string& text) = 0;
    // A step the user must take before going on ("Connect the cable…"): OK (true) or Cancel. Handlers
    // without buttons of their own answer as confirm does.
    virtual bool okCancel(const std::string& title, const std::string& text) { return confirm(title, text); }
    // Returns a UiFileSelectResult and, unless cancelled, the chosen path.
    virtual int fileSelect(const FileSelectRequest& request, std::string& path) = 0;
    // A progress window with a Cancel button for work of total steps: progressStart opens it,
    // progress tells the steps done and returns false once the user has cancelled, progressEnd
    // closes it. Handlers without one never cancel.
    virtual void progressStart(const std::string& title, const std::string& text, int total) {
        (void)title, (void)text, (void)total;
    }
    virtual bool progress(int done) {
        (void)done;
        return true;
    }
    virtual void progressEnd() {}
    // One of choices picked (its index), or -1 when cancelled. Handlers that never choose cancel.
    virtual int choose(const std::string& title, const std::string& text, const std::vector<std::string>& choices) {
        (void)title, (void)text, (void)choices;
        return -1;
    }
    // The same with the choice in effect offered first (selected when the list opens); handlers
    // that do not show one choose as above.
    virtual int chooseFrom(const std::string& title, const std::string& text, const std::vector<std::string>& choices,
                           int current) {
        (void)current;
        return choose(title, text, choices);
    }
};
// nullptr puts the Qt dialogs back. The handler is not owned.
void SetPopupHandler(PopupHandler* handler);
PopupHandler* GetPopupHandler();

int MessagePopup(const char* title, const char* text);
// A message about something that went wrong: the same, with the warning icon.
int WarningPopup(const char* title, const char* text);
// MessagePopup with the system's reason beside the text; see PopupHandler::messageWithReason.
int MessagePopupWithReason(const char* title, const char* text, const char* reason);
int ConfirmPopup(const char* title, const char* text); // 1 yes, 0 no
int OkCancelPopup(const char* title, const char* text); // 1 OK, 0 Cancel
// A progress window with Cancel, shown once the work has taken more than a moment; one at a time.
// Returns a handle > 0.
int CreateProgressDialog(const char* title, const char* text, int total);
// Tells the steps done and lets pending events run; 1 once the user has cancelled, else 0.
int UpdateProgressDialog(int handle, int done);
int DiscardProgressDialog(int handle);
// Index of the choice picked from a list, -1 when cancelled (or when there is nothing to pick).
int ChoicePopup(const char* title, const char* text, const std::vector<std::string>& choices);
// The same with choice current selected when the list opens.
int ChoicePopup(const char* title, const char* text, const std::vector<std::string>& choices, int current);
// path must hold UI_MAX_PATH bytes. Returns a UiFileSelectResult; path is empty unless a file was chosen.
int FileSelectPopup(const char* directory, const char* defaultName, const char* filter, const char* title,
                    int buttonKind, int restrictDirectory, int restrictExtension, int allowCancel,
                    int allowMakeDirectory, char* path);

// A window of its own (not modal) that shows a Markdown file, found like the panel resource (the
// search folder, the executable's folder, the installed data folder); shown again, it is raised.
// UI_ERR_FILE when the file is not found.
int ShowDocumentWindow(const char* title, const char* fileName);

// ---- Files --------------------------------------------------------------------------------------------
enum UiFileMode : int { FILE_READ = 1, FILE_WRITE = 2 };
enum UiFileAction : int { FILE_TRUNCATE = 0, FILE_OPEN_AS_IS = 2 };
// Buffered access by handle; paths are byte strings, used as they are. Handles are > 0; -1 on
// failure, and GetFileErrorText() then says why.
//
// Writing always replaces the whole content (either action). A regular file is written to a
// temporary file beside it, which takes its place at CVI_CloseFile only if every byte was written,
// with the old file's permissions and owner; a symbolic link is followed and its target written.
// Where no temporary file can be made there, or it cannot take the old one's place (an unwritable
// or read-only folder, a sticky folder, an owner that cannot be given back), the old file is first
// copied into the user's state folder and then written in place; the copy is removed once the new
// content is complete, and kept, named by GetFileBackupPath(), when the write failed midway.
// A file that cannot be written is never reported as written.
//
// Files that are not regular files (devices, FIFOs, sockets) are refused for reading and writing,
// without being opened, unless SetSpecialFilesInPlace(true): then they are read and written in
// place, as `cat` does (opening a FIFO then waits for its other end).
int CVI_OpenFile(const char* path, int mode, int action, int type);
long CVI_ReadFile(int handle, void* buffer, long count);        // bytes read, -1 on error
long CVI_WriteFile(int handle, const void* buffer, long count); // bytes written, -1 on error
int CVI_CloseFile(int handle);                                  // 0, or -1 when the file was not kept
// Ends a write that must not take effect (a cancelled export): the target keeps its old content,
// written back from the copy where it was being written in place. 0, or -1 when the old content
// could not be put back (the copy is then kept and named by GetFileBackupPath()).
int AbandonFile(int handle);
// Failing library calls only return their status here; these keep the bracket that callers write.
void DisableBreakOnLibraryErrors();
void EnableBreakOnLibraryErrors();

// Why the last file call that failed did so: the system's errno value, or FILE_ERR_NOT_REGULAR for
// a device, FIFO or socket refused, or FILE_ERR_BACKUP when no backup copy could be made.
constexpr int FILE_ERR_NOT_REGULAR = -1;
constexpr int FILE_ERR_BACKUP = -2;
int GetFileError();
// The same in words: the system's reason ("Permission denied", "File name too long"), "Not a
// regular file", or what kept the backup copy from being made.
std::string GetFileErrorText();
// Whether path names a regular file, judged as CVI_OpenFile judges a file before it opens it for
// reading, but whatever SetSpecialFilesInPlace says: false, with GetFileError and GetFileErrorText
// saying why ("No such file or directory", "Is a directory", "Not a regular file"), for anything
// else. Never opens it, so a FIFO cannot hold the caller up.
bool IsRegularFile(const char* path);
// The reason given for a path longer than the run-time takes (FILE_SELECT_TOO_LONG, a name given
// outside the dialog), in the words of GetFileErrorText: "File name too long".
std::string FileNameTooLongText();
// The copy of the old file that the last failed in-place write left behind; empty when none.
std::string GetFileBackupPath();
// The reason and, where a failed in-place write kept one, where the old file's copy is: for a
// message that must tell the user whether the old file is whole. Empty when no file call failed.
std::string GetFileFailureText();
void SetSpecialFilesInPlace(bool inPlace);
// A save writes a regular file through ".NAME.XXXXXX.tmp" beside it, which its writer holds locked
// (flock) until it is renamed or removed; each save of a target first removes the temporary files
// of that target that no running writer holds, and nothing else. A copy of an old file kept in the
// state folder is named "NAME.<time>.<writer's process id>.<key of the target's path>-XXXXXX.bak";
// a successful save of the same target removes those whose writer no longer runs.
// The process id of the writer of a backup copy named so; 0 for any other name.
long BackupFileWriter(const std::string& name);

// The user's state folder: $XDG_STATE_HOME/qobrista when that variable holds an absolute path,
// else ~/.local/state/qobrista. For files the program keeps for the user (backups, recoveries).
std::string UserStateFolder();
// Makes the state folder (and its parents) when missing, private to the user. false and the
// reason in error (if not null) when it cannot be made.
bool MakeUserStateFolder(std::string* error);

// ---- Lock files and quick replacement -------------------------------------------------------------
// Takes an advisory lock file (QLockFile) at path for this process. A lock left by a process that no
// longer runs (on this host: no such process, or another program under its pid) is taken over; age
// alone never makes a lock stale. A handle > 0; -1 when a running process holds it; -2 when it
// cannot be made, and GetFileErrorText() says why (the folder is read-only, or full).
int TryLockFile(const char* path);
// Releases the lock and removes its file. 0, or -1 for an unknown handle.
int UnlockFile(int handle);
// Writes length bytes to a new temporary file beside path (mode 0600) and renames it over path once
// every byte is written, without waiting for the disk: a killed process leaves the old file or the new
// one, never a mix. modifiedNs (ns since the epoch, when not negative) becomes the file's modification
// time. 0, or -1 with path untouched, no temporary file left and GetFileErrorText() saying why.
int ReplaceFileQuickly(const char* path, const void* data, long length, long long modifiedNs = -1);

// ---- Formatting and search ----------------------------------------------------------------------------
// printf-style "%d", "%x" and "%s" into target (capacity bytes, always zero-terminated); a leading
// "%s<" only says that the target is a string and is skipped. The arguments may overlap the target.
// Returns the length written.
int FmtN(char* target, std::size_t capacity, const char* format, ...);
template <std::size_t N, typename... Args> int Fmt(char (&target)[N], const char* format, Args... args) {
    return FmtN(target, N, format, args...);
}
// Index of the first (or, with fromRight, last) occurrence of pattern in buffer[start .. start+count),
// count -1 meaning up to the first zero byte; case is ignored unless caseSensitive. -1 when absent.
int FindPattern(const char* buffer, int start, int count, const char* pattern, int caseSensitive,
                int fromRight);

// ---- Interval timers and the event hook ---------------------------------------------------------------
// A timer not tied to a panel: tick runs on the user-interface thread every intervalMs while events are
// processed. A handle > 0, or -1.
int NewIntervalTimer(int intervalMs, void (*tick)());
int DiscardIntervalTimer(int handle);
// Called after every user event the run-time hands to a control (whether or not the control has a
// callback) and after every menu item; never after timer ticks. nullptr removes it.
void SetAfterEventHook(void (*hook)());

// ---- Signals that ask the program to end ----------------------------------------------------------------
// Once the run-time is initialised: SIGTERM, SIGHUP and SIGINT no longer end the program at once.
// Each is taken on the event loop (the handler only writes to a pipe that a socket notifier reads):
// beforeEnd(signal) runs there like any event, then the signal's default action ends the program,
// so that its sender sees it end by that signal.
int CatchEndSignals(void (*beforeEnd)(int signal));
// ---- Keys --------------------------------------------------------------------------------------------
enum UiKey : int { UI_KEY_LEFT = 1, UI_KEY_RIGHT, UI_KEY_UP, UI_KEY_DOWN, UI_KEY_DELETE, UI_KEY_ESCAPE, UI_KEY_ENTER };
enum UiKeyModifier : int { UI_KEY_SHIFT = 1, UI_KEY_CTRL = 2 };
// Offered each press of a UiKey on a panel while the focus is in no control that uses such keys
// itself (text, number, slider, ring, list); returns 1 when it took the key, which then goes no
// further. nullptr removes it.
void SetKeyHook(int (*hook)(int panel, int key, int modifiers));
// A canvas with a keyboard cursor ("cursor" in the resource) offers each letter pressed on it
// without modifiers, as its capital ('F'), with the canvas; returns 1 when it took the key.
// nullptr removes it.
void SetCanvasCursorKeyHook(int (*hook)(int panel, int control, int key));
// A press and release of the left (rightButton 0) or the right button at the cursor's cell of
// that canvas, delivered to it exactly as the mouse's would be (the pointer's position moves
// there). UI_ERR_ATTRIBUTE when the canvas has no cursor.
int CanvasClickAtCursor(int panel, int control, int rightButton);
// The cursor's cell (column and row of LED cells from 0), or UI_ERR_ATTRIBUTE without a cursor.
int CanvasGetCursor(int panel, int control, int* column, int* row);

// ---- Events ----------------------------------------------------------------------------------------------
int ProcessDrawEvents();   // performs pending repaints
int ProcessSystemEvents(); // also dispatches pending input and timer events
