// Every panel resource number, control id and menu item id the editor uses, defined once here.
// The panel resource (resources/QOBrista.uir) carries the same numbers.
#pragma once

// Panel resource numbers.
constexpr int MAIN = 2;
constexpr int EDIT = 1;
constexpr int PROGRAM = 4;
constexpr int PALETTE = 3;
constexpr int WELCOME = 5;
constexpr int EFFECTS = 16; // Frame > Effects…, loaded when first opened
constexpr int HISTORY = 29; // the edit history's panel
constexpr int PORT = 41;    // Settings > Port…, loaded when first opened

// Main panel: modules and programming.
constexpr int MAIN_MODULE_0 = 9;
constexpr int MAIN_MODULE_1 = 8;
constexpr int MAIN_MODULE_2 = 7;
constexpr int MAIN_MODULE_3 = 6;
constexpr int MAIN_MODULE_4 = 5;
constexpr int MAIN_MODULE_5 = 4;
constexpr int MAIN_MODULE_6 = 3;
constexpr int MAIN_MODULE_7 = 2;
constexpr int MAIN_PROGRAM_0 = 42;
constexpr int MAIN_PROGRAM_1 = 16;
constexpr int MAIN_PROGRAM_2 = 15;
constexpr int MAIN_PROGRAM_3 = 14;
constexpr int MAIN_PROGRAM_4 = 13;
constexpr int MAIN_PROGRAM_5 = 12;
constexpr int MAIN_PROGRAM_6 = 11;
constexpr int MAIN_PROGRAM_7 = 10;
constexpr int MAIN_MODULE_COUNT = 58;
constexpr int MAIN_HARDWARE = 56;
constexpr int MAIN_SETTING_1 = 55;
constexpr int MAIN_SETTING_2 = 53;
constexpr int MAIN_SETTING_3 = 54;

// Main panel: frames and playback.
constexpr int MAIN_FRAME = 59;
constexpr int MAIN_MEMORY = 91; // label beside the slider: frames in use, pages, transfer time
constexpr int MAIN_STOP = 17;
constexpr int MAIN_PLAY = 18;
constexpr int MAIN_FIRST = 19;
constexpr int MAIN_NEXT = 20;
constexpr int MAIN_PREV = 21;
constexpr int MAIN_TIMER = 44; // never referenced by the editor; fixed so tools can find it
constexpr int MAIN_HOLD = 52;
constexpr int MAIN_FADE = 57;
constexpr int MAIN_HOLD_ENTRY = 78;
constexpr int MAIN_FADE_ENTRY = 79;
constexpr int MAIN_PALETTE_ENTRY = 80;
constexpr int MAIN_SET_HOLD = 61;
constexpr int MAIN_SET_FADE = 60;
constexpr int MAIN_SET_PALETTE = 62;
constexpr int MAIN_HOLD_AUTO_NEXT = 85;
constexpr int MAIN_FADE_AUTO_NEXT = 86;
constexpr int MAIN_PALETTE_AUTO_NEXT = 87;

// Main panel: frame editing.
constexpr int MAIN_COPY = 25;
constexpr int MAIN_PASTE = 24;
constexpr int MAIN_INSERT = 23;
constexpr int MAIN_REMOVE = 22;
constexpr int MAIN_COPY_COUNT = 51;
constexpr int MAIN_INSERT_COUNT = 50;
constexpr int MAIN_REMOVE_COUNT = 49;
constexpr int MAIN_PASTE_MODE = 90;
constexpr int MAIN_UNDO = 31;
constexpr int MAIN_CLEAR_FRAME = 41;
constexpr int MAIN_DELETE_FRAME = 40;
constexpr int MAIN_SHIFT_UP = 35;
constexpr int MAIN_SHIFT_DOWN = 28;
constexpr int MAIN_SHIFT_LEFT = 34;
constexpr int MAIN_SHIFT_RIGHT = 29;
constexpr int MAIN_STEP_UP = 37;
constexpr int MAIN_STEP_DOWN = 36;
constexpr int MAIN_STEP_LEFT = 39;
constexpr int MAIN_STEP_RIGHT = 38;
constexpr int MAIN_MACRO_A = 63;
constexpr int MAIN_MACRO_B = 64;
constexpr int MAIN_MACRO_A_1 = 82;
constexpr int MAIN_MACRO_A_2 = 81;
constexpr int MAIN_MACRO_A_3 = 77;
constexpr int MAIN_MACRO_A_4 = 76;
constexpr int MAIN_MACRO_B_1 = 89;
constexpr int MAIN_MACRO_B_2 = 88;
constexpr int MAIN_MACRO_B_3 = 84;
constexpr int MAIN_MACRO_B_4 = 83;

// Main panel: drawing, colours and text.
constexpr int MAIN_COLOR_0 = 75;
constexpr int MAIN_COLOR_1 = 74;
constexpr int MAIN_COLOR_2 = 73;
constexpr int MAIN_COLOR_3 = 72;
constexpr int MAIN_COLOR_4 = 71;
constexpr int MAIN_COLOR_5 = 70;
constexpr int MAIN_COLOR_6 = 69;
constexpr int MAIN_COLOR_7 = 68;
constexpr int MAIN_PEN_COLOR = 43;
constexpr int MAIN_FILL_MODE = 33;
constexpr int MAIN_PEN_MODE = 32;
constexpr int MAIN_PALETTE_BUTTON = 30;
constexpr int MAIN_PALETTE_VIEW = 66;
constexpr int MAIN_TEXT = 65;
constexpr int MAIN_SCROLL_TEXT = 26;
constexpr int MAIN_WRITE_TEXT = 27;

// Main panel: drawing tools, onion skin, frame strip and the current frame's facts.
constexpr int MAIN_LINE_TOOL = 150;
constexpr int MAIN_RECT_TOOL = 151;
constexpr int MAIN_TOOL_LABEL = 152;
constexpr int MAIN_ONION_SKIN = 153;
constexpr int MAIN_FRAME_STRIP = 154;
constexpr int MAIN_GO_FRAME = 155;
constexpr int MAIN_FRAME_TIME = 156;
constexpr int MAIN_FRAME_PALETTE = 157;
// Selections and transforms.
constexpr int MAIN_SELECT_TOOL = 450;
constexpr int MAIN_FLIP_H = 451;
constexpr int MAIN_FLIP_V = 452;
constexpr int MAIN_ROTATE_180 = 453;
constexpr int MAIN_ROTATE_CW = 454;
constexpr int MAIN_ROTATE_CCW = 455;
constexpr int MAIN_INVERT = 456;
constexpr int MAIN_REPLACE_COLOUR = 457;
constexpr int MAIN_TRANSFORM_COUNT = 458; // frames from the current one a transform or region paste goes into
constexpr int MAIN_TRANSFORM_LABEL = 459; // what the transforms act on

// Other panels.
constexpr int EDIT_LOG = 2;
constexpr int PALETTE_PICTURE = 2;
constexpr int PROGRAM_MODULE_LED = 2;
constexpr int PROGRAM_DEVICE_LED = 3;
constexpr int PROGRAM_PROGRESS = 4;
constexpr int PROGRAM_PACING = 10; // label: the pacing of the run
constexpr int PROGRAM_FAILURE = 5; // label: the line that names why the last transfer stopped
constexpr int PROGRAM_CLOSE = 6;   // button: hides the Programming panel
constexpr int PROGRAM_CANCEL = 7;  // button: stops the transfer under way after its current page
constexpr int PROGRAM_PORT = 11;   // label: the port the run uses and how it was found
constexpr int PROGRAM_PAGES = 12;  // label: "page 5 of 6 to send", beside the progress
constexpr int PROGRAM_BATCH = 13;  // label beside the pacing line: "Module 2 of 3" in a run of every module
constexpr int WELCOME_CLOSE = 5;
constexpr int WELCOME_RECOVER = 6;      // "Recover unsaved animation", shown while one is offered
constexpr int WELCOME_RECOVER_INFO = 7; // the offered animation's time and frame count
constexpr int WELCOME_RECOVER_UNREADABLE = 8; // names the recovery files that cannot be read
constexpr int HISTORY_LIST = 2;  // list box: the entries, newest first
constexpr int HISTORY_REACH = 3; // label: how far back the list reaches

// Port panel (Settings > Port…).
constexpr int PORT_LIST = 2;    // list box: Automatic, then the listed ports
constexpr int PORT_REFRESH = 3; // button: lists the ports again
constexpr int PORT_PATH = 4;    // string: a path typed instead of a listed port
constexpr int PORT_PROBLEM = 5; // label: why the typed path was not taken
constexpr int PORT_OK = 6;
constexpr int PORT_CANCEL = 7;

// Menu bar of the Main panel. Items without an action are separators or menu titles.
constexpr int MENU_CLEAR_ALL = 3;
constexpr int MENU_SEPARATOR_1 = 4;
constexpr int MENU_OPEN = 5;
constexpr int MENU_SAVE = 6;
constexpr int MENU_SEPARATOR_2 = 7;
constexpr int MENU_WELCOME = 8;
constexpr int MENU_SEPARATOR_3 = 9;
constexpr int MENU_QUIT = 10;
constexpr int MENU_FRAME_TITLE = 11;
constexpr int MENU_PREV = 12;
constexpr int MENU_NEXT = 13;
constexpr int MENU_SEPARATOR_4 = 14;
constexpr int MENU_FIRST = 15;
constexpr int MENU_PLAY = 16;
constexpr int MENU_STOP = 17;
constexpr int MENU_EDIT_TITLE = 18;
constexpr int MENU_CLEAR_FRAME = 19;
constexpr int MENU_COPY = 20;
constexpr int MENU_PASTE = 21;
constexpr int MENU_INSERT = 22;
constexpr int MENU_REMOVE = 23;
// Settings menu: choices the editor remembers between runs.
constexpr int MENU_FAST_TRANSFER = 40; // checkable
constexpr int MENU_PORT = 41;          // Settings > Port…: the port programming uses
constexpr int MENU_MODULE_PORTS = 42;  // Settings > Ports for modules…: a port of its own for each module
constexpr int MENU_PROGRAM_ALL = 120;  // File > Program all modules… (Ctrl+Shift+P)
constexpr int MENU_SEPARATOR_PROGRAM = 121;
// File menu item of the GIF export, beyond the original range.
constexpr int MENU_EXPORT_GIF = 113;
// File menu items of the exchange (pictures in, module images out), beyond the original range.
constexpr int MENU_SEPARATOR_EXCHANGE = 110;
constexpr int MENU_IMPORT_PICTURE = 111;
constexpr int MENU_EXPORT_MODULE_IMAGE = 112;
// File menu: Save to the open file without a dialog, and the files opened or saved last.
constexpr int MENU_SAVE_FILE = 114;        // "&Save" (Ctrl+S); MENU_SAVE is "&Save…" (Ctrl+Shift+S)
constexpr int MENU_OPEN_RECENT = 115;      // submenu: the last files opened or saved
constexpr int MENU_SEPARATOR_RECENT = 119; // in it, between the files and Clear list
constexpr int MENU_CLEAR_RECENT = 118;     // "Clear list"
// Edit menu: Undo, as MAIN_UNDO.
constexpr int MENU_UNDO = 116;
constexpr int MENU_SEPARATOR_EDIT = 117;

// View menu of the Main panel.
constexpr int MENU_VIEW_TITLE = 150;
constexpr int MENU_ZOOM_IN = 151;
constexpr int MENU_ZOOM_OUT = 152;
constexpr int MENU_ZOOM_100 = 153;
constexpr int MENU_SEPARATOR_VIEW = 154;
constexpr int MENU_ONION_SKIN = 155;

// Frame menu: generated frames; Text menu: the font text is written in.
constexpr int MENU_SEPARATOR_EFFECTS = 300;
constexpr int MENU_EFFECTS = 301;
constexpr int MENU_REVERSE_FRAMES = 302;
constexpr int MENU_PING_PONG = 303;
constexpr int MENU_TEXT_FONT = 311;

// Effects panel.
constexpr int EFFECTS_KIND = 2;           // ring: the effect, in the order of Effect_Kind
constexpr int EFFECTS_DIRECTION = 3;      // ring: left, right, up, down
constexpr int EFFECTS_COUNT = 4;          // frames (dissolves, cycle) or pairs (blink)
constexpr int EFFECTS_SEED = 5;           // the dissolves' order
constexpr int EFFECTS_HOLD = 6;           // hold of every new frame
constexpr int EFFECTS_FADE = 7;           // ring: fade of every new frame
constexpr int EFFECTS_INFO = 8;           // label: what Apply will make
constexpr int EFFECTS_PREVIEW_CANVAS = 9; // the new frames played before they are made
constexpr int EFFECTS_PREVIEW = 10;
constexpr int EFFECTS_APPLY = 11;
constexpr int EFFECTS_CLOSE = 12;
constexpr int EFFECTS_RANGE_COUNT = 13; // "N frames" from the current one, for Reverse and Ping-pong
constexpr int EFFECTS_REVERSE = 14;
constexpr int EFFECTS_PING_PONG = 15;
constexpr int EFFECTS_TIMER = 20; // the preview's ticks

// Edit menu items of the edit history.
constexpr int MENU_SEPARATOR_HISTORY = 293;
constexpr int MENU_HISTORY = 290;      // Edit > History…: shows the History panel
constexpr int MENU_STEP_BACK = 291;    // the entry before the marker
constexpr int MENU_STEP_FORWARD = 292; // the entry after it
constexpr int MENU_ZOOM_FIT = 156; // checkable: the largest zoom at which every module fits the window

// Help menu of the Main panel; MENU_WELCOME moved into it.
constexpr int MENU_HELP_TITLE = 160;
constexpr int MENU_USER_GUIDE = 161;
constexpr int MENU_ABOUT = 162;

// Edit menu: the region clipboard, the selection and the transforms.
constexpr int MENU_SEPARATOR_REGION = 400;
constexpr int MENU_COPY_REGION = 401;
constexpr int MENU_CUT_REGION = 402;
constexpr int MENU_PASTE_REGION = 403;
constexpr int MENU_SELECT_ALL = 404;
constexpr int MENU_SEPARATOR_TRANSFORM = 405;
constexpr int MENU_FLIP_H = 406;
constexpr int MENU_FLIP_V = 407;
constexpr int MENU_ROTATE_180 = 408;
constexpr int MENU_ROTATE_CW = 409;
constexpr int MENU_ROTATE_CCW = 410;
constexpr int MENU_INVERT = 411;
constexpr int MENU_REPLACE_COLOUR = 412;
