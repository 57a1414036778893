// The Effects panel and its preview, the Frame menu's reversal and ping-pong, and the text font choice.
#include "app/effects_panel.h"

#include "app/panels.h"
#include "app/settings.h"
#include "display/palette_sheet.h"
#include "display/renderer.h"
#include "document/history.h"
#include "document/selection.h"
#include "document/store.h"
#include "exchange/effects.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "text/bitmap_font.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <vector>

namespace {

// Previews and applies generated frame effects, reverses or ping-pongs a run of frames, and
// chooses the font for text. The panel controls hold the request: Request_From_Panel reads and
// limits them anew for the info label, the preview and Apply. A preview keeps its frames in the
// shared preview struct and is stepped by the panel's timer through Preview_Tick, while
// Apply_Effect is what changes the animation. The panel handle is 0 until Effects_Panel loads the
// panel, so code that may run earlier has to go through that function or test the handle.
int iPanelEffects = 0;

constexpr int PREVIEW_WIDTH = 320; // the preview canvas, pixels
constexpr int PREVIEW_HEIGHT = 80;
constexpr int PREVIEW_OFF = 0x202020;
// Text_Font_Label returns this text untranslated, also for the log; the choice list translates its
// own copy.
constexpr const char* BUILT_IN_FONT = "Built-in font";

// The preview in progress: the frames it plays, the one shown and the ticks it has left.
struct Preview {
    std::vector<Effect_Frame> frames;
    // An index into frames, meaningful only while running is true.
    std::size_t shown = 0;
    int ticksLeft = 0;
    int palette = 0;
    // Draw_Preview divides by this, so it must not be 0; it is set from Active_Width before a
    // draw.
    int width = 16;
    // Checked on each tick, so that a tick arriving after a stop does nothing.
    bool running = false;
} preview;

// Reads 0 if the control delivers nothing; the panel must be loaded.
int Value(int control) {
    int v = 0;
    GetCtrlVal(iPanelEffects, control, &v);
    return v;
}

Effect_Request Request_From_Panel() {
    Effect_Request r;
    // The upper limit assumes that EFFECT_CYCLE is the last kind; one added behind it would be
    // turned into EFFECT_CYCLE.
    r.kind = static_cast<Effect_Kind>(std::clamp(Value(EFFECTS_KIND), 0, static_cast<int>(EFFECT_CYCLE)));
    r.direction = static_cast<Effect_Direction>(std::clamp(Value(EFFECTS_DIRECTION), 0, 3));
    r.count = std::max(1, Value(EFFECTS_COUNT));
    // Limited before the cast, as a negative seed would otherwise wrap to a huge unsigned number.
    r.seed = static_cast<unsigned>(std::max(0, Value(EFFECTS_SEED)));
    // END_MARKER in a transition byte ends the animation, so a hold has to stay below it.
    r.hold = std::clamp(Value(EFFECTS_HOLD), 0, END_MARKER - 1);
    r.fade = std::clamp(Value(EFFECTS_FADE), 0, 3);
    // A selection gives the picture; a paste still floating is not part of the frame yet.
    if (sSelection.active && !sSelection.floating) {
        r.fromRegion = true;
        r.region = sSelection.region;
    }
    return r;
}

// Dims what the chosen effect does not use and says what Apply will make.
void Show_Request() {
    const Effect_Request r = Request_From_Panel();
    SetCtrlAttribute(iPanelEffects, EFFECTS_DIRECTION, ATTR_DIMMED, Effect_Has_Direction(r.kind) ? 0 : 1);
    SetCtrlAttribute(iPanelEffects, EFFECTS_COUNT, ATTR_DIMMED, Effect_Has_Count(r.kind) ? 0 : 1);
    const bool dissolve = r.kind == EFFECT_DISSOLVE_IN || r.kind == EFFECT_DISSOLVE_OUT;
    SetCtrlAttribute(iPanelEffects, EFFECTS_SEED, ATTR_DIMMED, dissolve ? 0 : 1);
    const int made = Effect_Frame_Count(r, Active_Width());
    // New frames go behind the current one: with a capacity of 100 at frame 95 there is room for
    // 4, so an effect making 10 adds " (4 fit)". The clamp needs iFrame below iMaxFrames, or its
    // upper bound would be negative.
    const int fit = std::clamp(made, 0, iMaxFrames - iFrame - 1);
    std::string info = made == 1 ? Words::arg(Words::tr("Makes 1 frame after frame %1"), {std::to_string(iFrame)})
                                 : Words::arg(Words::tr("Makes %1 frames after frame %2"),
                                              {std::to_string(made), std::to_string(iFrame)});
    if (fit < made) info += Words::arg(Words::tr(" (%1 fit)"), {std::to_string(fit)});
    if (r.fromRegion) info += Words::tr(", from the selection");
    SetCtrlAttribute(iPanelEffects, EFFECTS_INFO, ATTR_LABEL_TEXT, info.c_str());
}

// One frame on the preview canvas: a round LED per pixel, in the colours of the frame's palette.
void Draw_Preview(const unsigned char* frame) {
    const int width = preview.width;
    // The largest square cell that fits both ways: width 16 gives min(20, 10) = 10 and a 160 by 80
    // picture, width 64 gives min(5, 10) = 5 and 320 by 40, centred by left and top.
    const int cell = std::clamp(std::min(PREVIEW_WIDTH / width, PREVIEW_HEIGHT / 8), 2, 10);
    const int w = width * cell;
    const int h = 8 * cell;
    // Starting from a full background means a narrower picture leaves nothing of a wider one
    // behind.
    std::vector<int> pixels(static_cast<std::size_t>(PREVIEW_WIDTH * PREVIEW_HEIGHT), PREVIEW_OFF);
    const int left = (PREVIEW_WIDTH - w) / 2;
    const int top = (PREVIEW_HEIGHT - h) / 2;
    // Slightly less than half a cell, to leave a gap between LEDs: a cell of 10 has radius 4.4, so
    // its outermost pixels, 4.5 from the centre, keep the background.
    const double radius = cell / 2.0 - 0.6;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < width; ++x) {
            const int c = Frame_Get_Pixel(frame, x, y);
            // Colour 0 is drawn black on the grey background, so unlit LEDs still show as discs.
            const int colour = c ? Pen_Colour(preview.palette, c) : 0x000000;
            for (int py = 0; py < cell; ++py)
                for (int px = 0; px < cell; ++px) {
                    const double dx = px + 0.5 - cell / 2.0;
                    const double dy = py + 0.5 - cell / 2.0;
                    if (dx * dx + dy * dy > radius * radius) continue;
                    pixels[static_cast<std::size_t>((top + y * cell + py) * PREVIEW_WIDTH + left + x * cell + px)] = colour;
                }
        }
    CanvasFillCells(iPanelEffects, EFFECTS_PREVIEW_CANVAS, MakePoint(0, 0), 1, 1, PREVIEW_WIDTH, PREVIEW_HEIGHT,
                    pixels.data());
}

void Stop_Preview() {
    preview.running = false;
    // The panel may not be loaded yet, as when Effects_Discard runs without the panel ever having
    // been opened.
    if (iPanelEffects > 0) SetCtrlAttribute(iPanelEffects, EFFECTS_TIMER, ATTR_ENABLED, 0);
}

// The current frame as it stands, as the preview shows it between runs.
void Show_Current_In_Preview() {
    preview.width = Active_Width();
    // Only hardware type 1 takes the palette of the frame; otherwise palette 0 is used.
    preview.palette = iHardwareTyp == 1 ? ucPalette[iFrame] : 0;
    Draw_Preview(ucWorkspace + iFrame * FRAME_BYTES);
}

// Hold 0 gives 1 tick and hold 5 gives 16.
int Ticks_Of(const Effect_Request& r) {
    // A hold h lasts 3 h ticks of the playback timer, as playback counts it, and the advancing one.
    return 3 * r.hold + 1;
}

void Start_Preview() {
    const Effect_Request r = Request_From_Panel();
    const Effect_Frame picture = Effect_Picture(ucWorkspace + iFrame * FRAME_BYTES, Active_Width(), r);
    preview.frames = Effect_Frames(picture.data(), Active_Width(), r);
    preview.width = Active_Width();
    preview.palette = iHardwareTyp == 1 ? ucPalette[iFrame] : 0;
    preview.shown = 0;
    preview.ticksLeft = Ticks_Of(r);
    // Without frames there is no first one to draw, and the timer is not started.
    if (preview.frames.empty()) return;
    preview.running = true;
    // The first frame is drawn at once, so the ticks set above count its own display time.
    Draw_Preview(preview.frames[0].data());
    SetCtrlAttribute(iPanelEffects, EFFECTS_TIMER, ATTR_ENABLED, 1);
}

void Preview_Tick() {
    if (!preview.running) return;
    // With 16 ticks set, 15 return here and the 16th moves on.
    if (--preview.ticksLeft > 0) return;
    if (++preview.shown >= preview.frames.size()) {
        // One run, then the picture it was made from again.
        Stop_Preview();
        Show_Current_In_Preview();
        return;
    }
    // The hold is read from the panel again, so changing it during a run affects the frames still
    // to come, while the pictures stay as they were made.
    preview.ticksLeft = Ticks_Of(Request_From_Panel());
    Draw_Preview(preview.frames[preview.shown].data());
}

void Apply_Effect() {
    Stop_Preview();
    ucPlayFlag = 0;
    const Effect_Request request = Request_From_Panel();
    const Effect_Result result = Effect_Apply(request);
    // An effect that was not applied leaves no history entry.
    if (!result.applied) return;
    History_Record(std::string("Effect ") + Effect_Kind_Name(request.kind) + " (" + std::to_string(result.frames) +
                   " frames) after frame " + std::to_string(iFrame));
    Show_Display(0);
    Show_Request();
    Show_Current_In_Preview();
}

int Range_Count() {
    // Stands in if the panel cannot be loaded. Otherwise the panel is loaded here without being
    // shown, so the menu items work before it was ever opened.
    int n = 2;
    if (Effects_Panel() > 0) GetCtrlVal(iPanelEffects, EFFECTS_RANGE_COUNT, &n);
    return std::max(1, n);
}

void Reverse_Range() {
    ucPlayFlag = 0;
    // The entry names the count that Frames_Reverse returns, which need not be the count asked
    // for.
    const int n = Frames_Reverse(iFrame, Range_Count());
    History_Record("Reverse " + std::to_string(n) + " frames at " + std::to_string(iFrame));
    Show_Display(0);
}

void Ping_Pong_Range() {
    ucPlayFlag = 0;
    const int n = Frames_Ping_Pong(iFrame, Range_Count());
    // Nothing was added, so there is nothing to record or redraw.
    if (n <= 0) return;
    History_Record("Ping-pong " + std::to_string(n) + " frames at " + std::to_string(iFrame));
    Show_Display(0);
}

void Show_Effects() {
    if (Effects_Panel() <= 0) return;
    ucPlayFlag = 0;
    Show_Request();
    // Choosing the menu item again during a preview does not overwrite the frame being shown.
    if (!preview.running) Show_Current_In_Preview();
    DisplayPanel(iPanelEffects);
}

} // namespace

int Effects_Panel() {
    // A handle of 0 or less counts as not loaded, so a failed load is tried again on the next
    // call.
    if (iPanelEffects <= 0) iPanelEffects = LoadPanel(0, UIR_FILE, EFFECTS);
    return iPanelEffects;
}

void Effects_Discard() {
    // Stopping needs the handle to switch the timer off, so it comes before the discard; the
    // handle is then set to 0 so that the next use loads the panel afresh.
    Stop_Preview();
    if (iPanelEffects > 0) DiscardPanel(iPanelEffects);
    iPanelEffects = 0;
}

int Effe_Panel(int, int event, void*, int, int) {
    if (event == EV_CLOSE) {
        Stop_Preview();
        // Hidden and not discarded, so the panel and its handle stay usable for the next opening.
        HidePanel(iPanelEffects);
    }
    return 0;
}

int Effects_Control(int, int control, int event, void*, int, int) {
    // Ticks are not commits, so they have to be handled before the test below drops them.
    if (event == EV_TIMER_TICK && control == EFFECTS_TIMER) {
        Preview_Tick();
        return 0;
    }
    if (event != EV_COMMIT) return 0;
    switch (control) {
    case EFFECTS_PREVIEW: Start_Preview(); break;
    case EFFECTS_APPLY: Apply_Effect(); break;
    case EFFECTS_CLOSE:
        Stop_Preview();
        HidePanel(iPanelEffects);
        break;
    case EFFECTS_REVERSE: Reverse_Range(); break;
    case EFFECTS_PING_PONG: Ping_Pong_Range(); break;
    // Any other control is a setting of the request, so dimming and info text are refreshed.
    default: Show_Request(); break;
    }
    return 0;
}

// The result tells Menu_Select whether the item was taken here or should go to the next handler.
bool Effects_Menu(int menuItem) {
    switch (menuItem) {
    case MENU_EFFECTS: Show_Effects(); return true;
    case MENU_REVERSE_FRAMES: Reverse_Range(); return true;
    case MENU_PING_PONG: Ping_Pong_Range(); return true;
    case MENU_TEXT_FONT: Choose_Text_Font(); return true;
    default: return false;
    }
}

std::string Text_Font_Label() {
    const Bitmap_Font* font = Text_Font();
    if (!font) return BUILT_IN_FONT;
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path. The name is then cut at its first dot, so "/fonts/6x13.pcf.gz" becomes "6x13".
    std::string name = font->path.substr(font->path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    return font->family + (font->style.empty() || font->style == "Regular" || font->style == "Medium" ? "" : " " + font->style) +
           " (" + name + ", " + std::to_string(font->rows) + " rows)";
}

void Choose_Text_Font() {
    const std::vector<Bitmap_Font_Entry> found = Bitmap_Font_Scan(Bitmap_Font_Folders());
    std::vector<std::string> choices{Words::tr("Built-in font")}; // BUILT_IN_FONT, in the user's language
    int current = 0;
    const Bitmap_Font* font = Text_Font();
    for (const Bitmap_Font_Entry& e : found) {
        // The size before the push is the index the entry is about to get. A current font that the
        // scan did not find leaves the built-in entry preselected.
        if (font && e.path == font->path) current = static_cast<int>(choices.size());
        choices.push_back(e.label);
    }
    choices.push_back(Words::tr("File…"));
    const int picked = ChoicePopup(Words::tr("Font").c_str(), Words::tr("Write text in:").c_str(), choices, current);
    if (picked < 0) return;
    if (picked == 0) {
        Set_Text_Font(nullptr);
        // An empty setting makes Restore_Text_Font return early and so keeps the built-in font.
        Settings_Set_Text_Font("");
    } else {
        std::string path;
        // Entry 0 is the built-in font and the last one the file dialog. With 3 fonts found the
        // list has 5 entries, so 4 opens the dialog and 2 means found[1].
        if (picked == static_cast<int>(choices.size()) - 1) {
            char chosen[UI_MAX_PATH] = {};
            if (FileSelectPopup("", "*.bdf;*.pcf;*.pcf.gz", "*.bdf;*.pcf;*.pcf.gz", Words::tr("Bitmap font").c_str(), FILE_SELECT_LOAD, 0, 0, 1,
                                0, chosen) != FILE_SELECT_EXISTING)
                return;
            path = chosen;
        } else {
            path = found[static_cast<std::size_t>(picked - 1)].path;
        }
        const Bitmap_Font_Result loaded = Bitmap_Font_Load(path);
        // Checked before anything is set, so a file that fails to load leaves both the font in use
        // and the saved setting as they were.
        if (!loaded.font) {
            MessagePopup(Words::tr("Font").c_str(), (path + ": " + loaded.error).c_str());
            return;
        }
        Set_Text_Font(loaded.font);
        Settings_Set_Text_Font(path);
    }
    const std::string line = "Text font: " + Text_Font_Label() + "\n";
    SetCtrlVal(iPanelEdit, EDIT_LOG, line.c_str());
}

void Restore_Text_Font() {
    const std::string path = Settings_Text_Font();
    if (path.empty()) return;
    const Bitmap_Font_Result loaded = Bitmap_Font_Load(path);
    if (loaded.font) {
        Set_Text_Font(loaded.font);
        return;
    }
    // A failure here goes to the log without a popup, and the saved path stays in the settings.
    const std::string line = "Text font " + path + " cannot be read (" + loaded.error + "); the built-in font is used\n";
    SetCtrlVal(iPanelEdit, EDIT_LOG, line.c_str());
}
