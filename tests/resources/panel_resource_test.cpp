// Checks resources/QOBrista.uir against the catalogue of ids: panels, controls, kinds, callbacks,
// layout, initial state and the menu bar.
#include "resources/resource_data.h"
#include "support/support.h"
#include "wiring/catalogue.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QKeySequence>

#include <map>
#include <set>

using namespace resource_data;

namespace {

// How the editor uses a control; each maps to the resource kinds that can serve it.
enum class Use { Canvas, Led, Integer, Toggle, String, Button, TextBox, Progress, Label };

// Maps a use to the resource kinds that satisfy it; the catalogue test passes if the control's
// kind is in the returned set. Integer accepts three kinds, so a control may change from numeric
// to ring or slider without a change to its catalogue entry. The switch has no default, which lets
// a compiler warn when a new use is added without a case here.
std::set<QString> KindsFor(Use use) {
    switch (use) {
    case Use::Canvas: return {"canvas"};
    case Use::Led: return {"led"};
    case Use::Integer: return {"numeric", "ring", "slider"};
    case Use::Toggle: return {"toggle"};
    case Use::String: return {"string"};
    case Use::Button: return {"button"};
    case Use::TextBox: return {"textbox"};
    case Use::Progress: return {"progress"};
    case Use::Label: return {"label"};
    }
    // Reached only for a value outside the enumerators. The empty set matches no kind, so such an
    // entry fails its kind check.
    return {};
}

// One row of the catalogue: where a control lives, the number and name it goes by, and what the
// resource must say about it. Ids need to be unique only within a panel, so a control is
// identified by panel and id together.
struct Expected {
    const char* name;
    int panel;
    int id;
    Use use;
    const char* callback; // "" for none
};

// Writes the identifier once and gets both forms from it: #id is the spelling as text, id its
// number. ENTRY(MAIN, MAIN_STOP, Button, "Frame") becomes Expected{"MAIN_STOP", MAIN, MAIN_STOP,
// Use::Button, "Frame"}. Because # takes the argument unexpanded, the text stays the name even if
// the id is itself a macro.
#define ENTRY(panel, id, use, callback) Expected{#id, panel, id, Use::use, callback}

// The expected controls, checked in both directions: each entry must exist in the resource, and a
// numbered control on one of the kPanels panels must have an entry here. Adding, renaming or
// renumbering a control therefore means changing the resource and this table together. The order
// of entries has no effect on the tests. The table is built on the first call and the returned
// reference stays valid afterwards.
const std::vector<Expected>& Catalogue() {
    static const std::vector<Expected> table = {
        ENTRY(MAIN, MAIN_MODULE_0, Canvas, "Module_Draw"),
        ENTRY(MAIN, MAIN_MODULE_1, Canvas, "Module_Draw"),
        ENTRY(MAIN, MAIN_MODULE_2, Canvas, "Module_Draw"),
        ENTRY(MAIN, MAIN_MODULE_3, Canvas, "Module_Draw"),
        ENTRY(MAIN, MAIN_MODULE_4, Canvas, "Module_Draw"),
        ENTRY(MAIN, MAIN_MODULE_5, Canvas, "Module_Draw"),
        ENTRY(MAIN, MAIN_MODULE_6, Canvas, "Module_Draw"),
        ENTRY(MAIN, MAIN_MODULE_7, Canvas, "Module_Draw"),
        ENTRY(MAIN, MAIN_PROGRAM_0, Button, "Command"),
        ENTRY(MAIN, MAIN_PROGRAM_1, Button, "Command"),
        ENTRY(MAIN, MAIN_PROGRAM_2, Button, "Command"),
        ENTRY(MAIN, MAIN_PROGRAM_3, Button, "Command"),
        ENTRY(MAIN, MAIN_PROGRAM_4, Button, "Command"),
        ENTRY(MAIN, MAIN_PROGRAM_5, Button, "Command"),
        ENTRY(MAIN, MAIN_PROGRAM_6, Button, "Command"),
        ENTRY(MAIN, MAIN_PROGRAM_7, Button, "Command"),
        ENTRY(MAIN, MAIN_MODULE_COUNT, Integer, "Module_Count"),
        ENTRY(MAIN, MAIN_HARDWARE, Integer, "Hardware_Select"),
        ENTRY(MAIN, MAIN_SETTING_1, Integer, ""),
        ENTRY(MAIN, MAIN_SETTING_2, Integer, ""),
        ENTRY(MAIN, MAIN_SETTING_3, Integer, ""),
        ENTRY(MAIN, MAIN_FRAME, Integer, "Frame"),
        ENTRY(MAIN, MAIN_MEMORY, Label, ""),
        ENTRY(MAIN, MAIN_STOP, Button, "Frame"),
        ENTRY(MAIN, MAIN_PLAY, Button, "Frame"),
        ENTRY(MAIN, MAIN_FIRST, Button, "Frame"),
        ENTRY(MAIN, MAIN_NEXT, Button, "Frame"),
        ENTRY(MAIN, MAIN_PREV, Button, "Frame"),
        ENTRY(MAIN, MAIN_HOLD, Integer, "Frame"),
        ENTRY(MAIN, MAIN_FADE, Integer, "Frame"),
        ENTRY(MAIN, MAIN_HOLD_ENTRY, Integer, ""),
        ENTRY(MAIN, MAIN_FADE_ENTRY, Integer, ""),
        ENTRY(MAIN, MAIN_PALETTE_ENTRY, Integer, ""),
        ENTRY(MAIN, MAIN_SET_HOLD, Button, "Command"),
        ENTRY(MAIN, MAIN_SET_FADE, Button, "Command"),
        ENTRY(MAIN, MAIN_SET_PALETTE, Button, "Command"),
        ENTRY(MAIN, MAIN_HOLD_AUTO_NEXT, Toggle, ""),
        ENTRY(MAIN, MAIN_FADE_AUTO_NEXT, Toggle, ""),
        ENTRY(MAIN, MAIN_PALETTE_AUTO_NEXT, Toggle, ""),
        ENTRY(MAIN, MAIN_COPY, Button, "Command"),
        ENTRY(MAIN, MAIN_PASTE, Button, "Command"),
        ENTRY(MAIN, MAIN_INSERT, Button, "Command"),
        ENTRY(MAIN, MAIN_REMOVE, Button, "Command"),
        ENTRY(MAIN, MAIN_COPY_COUNT, Integer, ""),
        ENTRY(MAIN, MAIN_INSERT_COUNT, Integer, ""),
        ENTRY(MAIN, MAIN_REMOVE_COUNT, Integer, ""),
        ENTRY(MAIN, MAIN_PASTE_MODE, Toggle, ""),
        ENTRY(MAIN, MAIN_UNDO, Button, "Command"),
        ENTRY(MAIN, MAIN_CLEAR_FRAME, Button, "Command"),
        ENTRY(MAIN, MAIN_DELETE_FRAME, Button, "Command"),
        ENTRY(MAIN, MAIN_SHIFT_UP, Button, "Command"),
        ENTRY(MAIN, MAIN_SHIFT_DOWN, Button, "Command"),
        ENTRY(MAIN, MAIN_SHIFT_LEFT, Button, "Command"),
        ENTRY(MAIN, MAIN_SHIFT_RIGHT, Button, "Command"),
        ENTRY(MAIN, MAIN_STEP_UP, Button, "Command"),
        ENTRY(MAIN, MAIN_STEP_DOWN, Button, "Command"),
        ENTRY(MAIN, MAIN_STEP_LEFT, Button, "Command"),
        ENTRY(MAIN, MAIN_STEP_RIGHT, Button, "Command"),
        ENTRY(MAIN, MAIN_MACRO_A, Button, "Command"),
        ENTRY(MAIN, MAIN_MACRO_B, Button, "Command"),
        ENTRY(MAIN, MAIN_MACRO_A_1, Integer, ""),
        ENTRY(MAIN, MAIN_MACRO_A_2, Integer, ""),
        ENTRY(MAIN, MAIN_MACRO_A_3, Integer, ""),
        ENTRY(MAIN, MAIN_MACRO_A_4, Integer, ""),
        ENTRY(MAIN, MAIN_MACRO_B_1, Integer, ""),
        ENTRY(MAIN, MAIN_MACRO_B_2, Integer, ""),
        ENTRY(MAIN, MAIN_MACRO_B_3, Integer, ""),
        ENTRY(MAIN, MAIN_MACRO_B_4, Integer, ""),
        ENTRY(MAIN, MAIN_COLOR_0, Canvas, "Select_Color"),
        ENTRY(MAIN, MAIN_COLOR_1, Canvas, "Select_Color"),
        ENTRY(MAIN, MAIN_COLOR_2, Canvas, "Select_Color"),
        ENTRY(MAIN, MAIN_COLOR_3, Canvas, "Select_Color"),
        ENTRY(MAIN, MAIN_COLOR_4, Canvas, "Select_Color"),
        ENTRY(MAIN, MAIN_COLOR_5, Canvas, "Select_Color"),
        ENTRY(MAIN, MAIN_COLOR_6, Canvas, "Select_Color"),
        ENTRY(MAIN, MAIN_COLOR_7, Canvas, "Select_Color"),
        ENTRY(MAIN, MAIN_PEN_COLOR, Led, "Select_Color"),
        ENTRY(MAIN, MAIN_FILL_MODE, Button, "Command"),
        ENTRY(MAIN, MAIN_PEN_MODE, Button, "Command"),
        ENTRY(MAIN, MAIN_PALETTE_BUTTON, Button, "Palette_Select"),
        ENTRY(MAIN, MAIN_PALETTE_VIEW, Canvas, ""),
        ENTRY(MAIN, MAIN_TEXT, String, ""),
        ENTRY(MAIN, MAIN_SCROLL_TEXT, Button, "Write_Text"),
        ENTRY(MAIN, MAIN_WRITE_TEXT, Button, "Write_Text"),
        ENTRY(MAIN, MAIN_LINE_TOOL, Button, "Tool_Select"),
        ENTRY(MAIN, MAIN_RECT_TOOL, Button, "Tool_Select"),
        ENTRY(MAIN, MAIN_TOOL_LABEL, Label, ""),
        ENTRY(MAIN, MAIN_ONION_SKIN, Toggle, "Onion_Skin"),
        ENTRY(MAIN, MAIN_FRAME_STRIP, Canvas, "Frame_Strip"),
        ENTRY(MAIN, MAIN_GO_FRAME, Integer, "Go_To_Frame"),
        ENTRY(MAIN, MAIN_FRAME_TIME, Label, ""),
        ENTRY(MAIN, MAIN_FRAME_PALETTE, Label, ""),
        ENTRY(MAIN, MAIN_SELECT_TOOL, Button, "Tool_Select"),
        ENTRY(MAIN, MAIN_FLIP_H, Button, "Transform_Button"),
        ENTRY(MAIN, MAIN_FLIP_V, Button, "Transform_Button"),
        ENTRY(MAIN, MAIN_ROTATE_180, Button, "Transform_Button"),
        ENTRY(MAIN, MAIN_ROTATE_CW, Button, "Transform_Button"),
        ENTRY(MAIN, MAIN_ROTATE_CCW, Button, "Transform_Button"),
        ENTRY(MAIN, MAIN_INVERT, Button, "Transform_Button"),
        ENTRY(MAIN, MAIN_REPLACE_COLOUR, Button, "Transform_Button"),
        ENTRY(MAIN, MAIN_TRANSFORM_COUNT, Integer, ""),
        ENTRY(MAIN, MAIN_TRANSFORM_LABEL, Label, ""),
        ENTRY(EDIT, EDIT_LOG, TextBox, ""),
        ENTRY(PALETTE, PALETTE_PICTURE, Canvas, "Palette_Select_Color"),
        ENTRY(PROGRAM, PROGRAM_MODULE_LED, Led, ""),
        ENTRY(PROGRAM, PROGRAM_DEVICE_LED, Led, ""),
        ENTRY(PROGRAM, PROGRAM_PROGRESS, Progress, ""),
        ENTRY(PROGRAM, PROGRAM_PACING, Label, ""),
        ENTRY(PROGRAM, PROGRAM_FAILURE, Label, ""),
        ENTRY(PROGRAM, PROGRAM_CLOSE, Button, "Command"),
        ENTRY(PROGRAM, PROGRAM_CANCEL, Button, "Command"),
        ENTRY(PROGRAM, PROGRAM_PORT, Label, ""),
        ENTRY(PROGRAM, PROGRAM_PAGES, Label, ""),
        ENTRY(PROGRAM, PROGRAM_BATCH, Label, ""),
        ENTRY(WELCOME, WELCOME_CLOSE, Button, "Command"),
        ENTRY(WELCOME, WELCOME_RECOVER, Button, "Welcome_Recover"),
        ENTRY(WELCOME, WELCOME_RECOVER_INFO, Label, ""),
        ENTRY(EFFECTS, EFFECTS_KIND, Integer, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_DIRECTION, Integer, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_COUNT, Integer, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_SEED, Integer, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_HOLD, Integer, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_FADE, Integer, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_INFO, Label, ""),
        ENTRY(EFFECTS, EFFECTS_PREVIEW_CANVAS, Canvas, ""),
        ENTRY(EFFECTS, EFFECTS_PREVIEW, Button, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_APPLY, Button, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_CLOSE, Button, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_RANGE_COUNT, Integer, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_REVERSE, Button, "Effects_Control"),
        ENTRY(EFFECTS, EFFECTS_PING_PONG, Button, "Effects_Control"),
        ENTRY(PORT, PORT_REFRESH, Button, "Port_Control"),
        ENTRY(PORT, PORT_PATH, String, ""),
        ENTRY(PORT, PORT_PROBLEM, Label, ""),
        ENTRY(PORT, PORT_OK, Button, "Port_Control"),
        ENTRY(PORT, PORT_CANCEL, Button, "Port_Control"),
        ENTRY(WELCOME, WELCOME_RECOVER_UNREADABLE, Label, ""),
    };
    return table;
}

#undef ENTRY

// Indexed by module number. Entry m here and entry m of kProgramButtons belong to the same module,
// which the start-up test relies on when it checks both with one index.
constexpr int kModules[8] = {MAIN_MODULE_0, MAIN_MODULE_1, MAIN_MODULE_2, MAIN_MODULE_3,
                             MAIN_MODULE_4, MAIN_MODULE_5, MAIN_MODULE_6, MAIN_MODULE_7};
constexpr int kProgramButtons[8] = {MAIN_PROGRAM_0, MAIN_PROGRAM_1, MAIN_PROGRAM_2, MAIN_PROGRAM_3,
                                    MAIN_PROGRAM_4, MAIN_PROGRAM_5, MAIN_PROGRAM_6, MAIN_PROGRAM_7};
// The canvases checked for swatch size, listed by id because they need not be numbered
// consecutively.
constexpr int kSwatches[8] = {MAIN_COLOR_0, MAIN_COLOR_1, MAIN_COLOR_2, MAIN_COLOR_3,
                              MAIN_COLOR_4, MAIN_COLOR_5, MAIN_COLOR_6, MAIN_COLOR_7};
// The panels that the looping tests visit. Each test looks a panel up again and asserts that it
// was found before using it, so a missing panel stops that test instead of dereferencing nothing.
constexpr int kPanels[6] = {MAIN, EDIT, PROGRAM, PALETTE, WELCOME, EFFECTS};

// The module grid: eight 128-px canvases side by side, 8 cells of 16 px each.
const QRect kGrid(0, 78, 8 * 128, 128);

// A missing main panel turns into an empty object: field reads then give defaults, and loops over
// its controls or menus run zero times.
QJsonObject MainPanel() { return Panel(MAIN).value_or(QJsonObject()); }

// A missing control also comes back as an empty object, whose fields read as defaults. That is why
// callers pass a default that cannot equal the expected value, such as toInt(-1) where 0 is
// expected; otherwise an absent control could look correct. Presence itself is asserted by
// EveryCatalogueControlHasItsKindAndCallback.
QJsonObject MainControl(int id) { return Control(MainPanel(), id).value_or(QJsonObject()); }

// Names a control in failure messages. Decoration may have no name, so the fallback joins kind and
// label: a group labelled Frames without a name is reported as group 'Frames'.
std::string Describe(const QJsonObject& control) {
    return control["name"].toString(control["kind"].toString() + " '" + control["label"].toString() + "'")
        .toStdString();
}

// All menu entries of the main panel's menu bar: the menus themselves and their items.
std::vector<QJsonObject> MenuEntries() {
    std::vector<QJsonObject> entries;
    for (const QJsonValue& menu : MainPanel()["menu"].toArray()) {
        // The menu itself goes in ahead of its items because a menu can carry an id too, and the
        // id tests count titles and items as one set of numbers. Entries without an id are also
        // returned, so callers check contains("id") before they read it.
        entries.push_back(menu.toObject());
        for (const QJsonValue& item : menu["items"].toArray()) entries.push_back(item.toObject());
    }
    return entries;
}

} // namespace

// The resource stores just a file name, and the picture has to lie in the same directory as the
// resource. An image that cannot be loaded is null and has size 0 by 0, so the size check also
// catches a missing or unreadable file.
TEST(PanelResource, NamesThePalettePictureBesideIt) {
    const QJsonObject resource = Resource();
    ASSERT_EQ(resource["palette_picture"].toString(), "palettes.png");
    // absolutePath gives the directory without the file name, to which the picture's name is then
    // appended.
    const QString beside = QFileInfo(QString::fromStdString(SourcePath("resources/QOBrista.uir"))).absolutePath();
    const QImage picture(beside + "/palettes.png");
    EXPECT_EQ(picture.size(), QSize(256, 512));
}

TEST(PanelResource, HasEveryPanelWithItsCallback) {
    struct Row {
        int resource;
        const char* callback;
    };
    // The lookups below prove that these eight panels exist, and the asserted count of 8 rejects a
    // ninth that has no row. A new panel needs both a row here and a higher count.
    const Row rows[] = {{MAIN, "Main_Panel"}, {EDIT, "Edit_Panel"}, {PROGRAM, "Prog_Panel"},
                        {PALETTE, "Pale_Panel"}, {WELCOME, "Welc_Panel"}, {EFFECTS, "Effe_Panel"},
                        {HISTORY, "Hist_Panel"}, {PORT, "Port_Panel"}};
    // The five the editor starts with, and the Effects, History and Port panels it makes when first
    // asked for.
    ASSERT_EQ(Resource()["panels"].toArray().size(), 8);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.resource);
        const auto panel = Panel(row.resource);
        ASSERT_TRUE(panel);
        EXPECT_EQ((*panel)["callback"].toString().toStdString(), row.callback);
        EXPECT_FALSE((*panel)["title"].toString().isEmpty());
        // A missing width or height reads as 0, so asking for more than 0 also asks for the field
        // to be there.
        EXPECT_GT((*panel)["width"].toInt(), 0);
        EXPECT_GT((*panel)["height"].toInt(), 0);
    }
    EXPECT_EQ(MainPanel()["title"].toString(), "QOBrista");
    EXPECT_EQ(MainPanel()["menu_callback"].toString(), "Menu_Select");
}

// Goes from the catalogue to the resource. EveryNumberedControlIsInTheCatalogue goes the other
// way, so the two together catch both a control that was dropped and one that was added without an
// entry.
TEST(PanelResource, EveryCatalogueControlHasItsKindAndCallback) {
    for (const Expected& e : Catalogue()) {
        SCOPED_TRACE(e.name);
        const auto panel = Panel(e.panel);
        ASSERT_TRUE(panel);
        const auto control = Control(*panel, e.id);
        ASSERT_TRUE(control) << "id " << e.id << " missing on panel " << e.panel;
        // The lookup is by number, so the name is compared as well. If the numbers of
        // MAIN_PROGRAM_0 and MAIN_PROGRAM_1 were swapped on one side, kind and callback would
        // still match, as both are buttons with "Command"; the name is what tells them apart.
        EXPECT_EQ((*control)["name"].toString().toStdString(), e.name);
        EXPECT_TRUE(KindsFor(e.use).count((*control)["kind"].toString())) << (*control)["kind"].toString().toStdString();
        EXPECT_EQ((*control)["callback"].toString().toStdString(), e.callback);
    }
}

TEST(PanelResource, EveryNumberedControlIsInTheCatalogue) {
    // Keyed by panel and id, because the same number may stand for different controls on different
    // panels.
    std::set<std::pair<int, int>> known;
    for (const Expected& e : Catalogue()) known.insert({e.panel, e.id});
    for (int resource : kPanels) {
        const auto panel = Panel(resource);
        ASSERT_TRUE(panel);
        for (const QJsonValue& value : (*panel)["controls"].toArray()) {
            const QJsonObject control = value.toObject();
            const QString kind = control["kind"].toString();
            // Tests for the key itself, since a missing id would read as 0 and could be mistaken
            // for a real id 0.
            if (!control.contains("id")) {
                // Only decoration may go without an id: nothing can address it.
                EXPECT_TRUE(kind == "label" || kind == "group") << Describe(control);
                // Without this the unnumbered control would go on to the lookup below as id 0.
                continue;
            }
            EXPECT_TRUE(known.count({resource, control["id"].toInt()}))
                << Describe(control) << " id " << control["id"].toInt() << " on panel " << resource;
        }
    }
}

TEST(PanelResource, IdsAreUniqueOnEveryPanel) {
    for (int resource : kPanels) {
        SCOPED_TRACE(resource);
        const auto panel = Panel(resource);
        ASSERT_TRUE(panel);
        // A multiset keeps repeated ids, which a plain set would merge and so hide.
        std::multiset<int> ids;
        for (const QJsonValue& control : (*panel)["controls"].toArray()) {
            if (control.toObject().contains("id")) ids.insert(control["id"].toInt());
        }
        // Timers go into the same collection as controls, so a timer may not reuse the number of a
        // control on its panel. A panel without timers adds nothing here.
        for (const QJsonValue& timer : (*panel)["timers"].toArray()) ids.insert(timer["id"].toInt());
        // Iterating a multiset visits each copy, so an id used twice is reported twice.
        for (int id : ids) EXPECT_EQ(ids.count(id), 1u) << "id " << id;
    }
}

TEST(PanelLayout, ModuleCanvasesFormTheGrid) {
    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE(m);
        // Module 3, for example, starts at x = 384 and covers 384 to 511. Module 7 ends at x =
        // 1023, which is why kGrid is 1024 wide. Moving the grid means changing the 78 both here
        // and in kGrid.
        EXPECT_EQ(Rect(MainControl(kModules[m])), QRect(128 * m, 78, 128, 128));
        // Lower-cased first, so the resource may write the hex digits in either case.
        EXPECT_EQ(MainControl(kModules[m])["background"].toString().toLower(), "#2b2b2b");
    }
}

TEST(PanelLayout, NothingElseOverlapsTheGrid) {
    const std::set<int> modules(std::begin(kModules), std::end(kModules));
    for (const QJsonValue& value : MainPanel()["controls"].toArray()) {
        const QJsonObject control = value.toObject();
        // Skips the module canvases, which do lie in the grid. The check for the key comes first
        // so that unnumbered decoration is not looked up as id 0.
        if (control.contains("id") && modules.count(control["id"].toInt())) continue;
        // Hidden controls are tested as well, since they may be shown later. Touching is allowed:
        // the grid covers rows 78 to 205, so a control starting at y = 206 does not intersect it,
        // while one starting at 205 does.
        EXPECT_FALSE(Rect(control).intersects(kGrid)) << Describe(control);
    }
}

TEST(PanelLayout, EveryControlLiesInsideItsPanel) {
    for (int resource : kPanels) {
        const auto panel = Panel(resource);
        ASSERT_TRUE(panel);
        // The panel's own coordinates, with its top left corner at (0, 0). A control may reach the
        // edge exactly: on a panel 256 wide, x = 0 with width 256 still counts as inside.
        const QRect client(0, 0, (*panel)["width"].toInt(), (*panel)["height"].toInt());
        for (const QJsonValue& value : (*panel)["controls"].toArray()) {
            const QJsonObject control = value.toObject();
            // A control with no width or height gets its own failure, since it would have no area
            // to show or click even at a valid position.
            EXPECT_FALSE(Rect(control).isEmpty()) << Describe(control) << " on panel " << resource;
            EXPECT_TRUE(client.contains(Rect(control))) << Describe(control) << " on panel " << resource;
        }
    }
}

TEST(PanelLayout, VisibleControlsDoNotOverlap) {
    for (int resource : kPanels) {
        const auto panel = Panel(resource);
        ASSERT_TRUE(panel);
        // Hidden controls are left out because some share a place on purpose: MAIN_FILL_MODE and
        // MAIN_PEN_MODE have the same rectangle, and just one of them is visible at the start.
        std::vector<QJsonObject> shown;
        for (const QJsonValue& value : (*panel)["controls"].toArray()) {
            const QJsonObject control = value.toObject();
            // Group frames are meant to lie behind their controls.
            if (Visible(control) && control["kind"].toString() != "group") shown.push_back(control);
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            // Starting at i + 1 compares each pair once and keeps a control from being compared
            // with itself. Rectangles that merely share a border do not intersect.
            for (size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(Rect(shown[i]).intersects(Rect(shown[j])))
                    << Describe(shown[i]) << " and " << Describe(shown[j]) << " on panel " << resource;
            }
        }
    }
}

TEST(PanelLayout, ControlsOfAGroupLieInsideIt) {
    // A control that starts inside a group's frame must end inside it, or it would cross the frame.
    std::vector<QJsonObject> groups, others;
    for (const QJsonValue& value : MainPanel()["controls"].toArray()) {
        const QJsonObject control = value.toObject();
        (control["kind"].toString() == "group" ? groups : others).push_back(control);
    }
    // Asserted first, because with no groups the loop below would run zero times and the test
    // would pass without checking anything.
    ASSERT_GE(groups.size(), 6u);
    for (const QJsonObject& group : groups) {
        for (const QJsonObject& control : others) {
            // The top left corner decides whether a control belongs to a group. One that starts
            // elsewhere is not this group's, and is skipped for it.
            if (!Rect(group).contains(Rect(control).topLeft())) continue;
            EXPECT_TRUE(Rect(group).contains(Rect(control)))
                << Describe(control) << " crosses group " << group["label"].toString().toStdString();
        }
    }
}

TEST(PanelLayout, DrawingSurfacesAreLargeEnough) {
    // The renderer copies 16-px LED cells at (3, 3) into swatches and 12-px LEDs into 16-px cells.
    for (int id : kSwatches) {
        SCOPED_TRACE(id);
        const QRect r = Rect(MainControl(id));
        // The least size follows from the copy described above: an offset of 3 plus a cell of 16
        // px makes 19 in each direction.
        EXPECT_GE(r.width(), 19);
        EXPECT_GE(r.height(), 19);
    }
    const QRect view = Rect(MainControl(MAIN_PALETTE_VIEW));
    // At 16 px a cell, 128 by 64 gives room for 8 columns and 4 rows.
    EXPECT_GE(view.width(), 128);
    EXPECT_GE(view.height(), 64);

    const QJsonObject palettePanel = Panel(PALETTE).value_or(QJsonObject());
    // The panel has exactly the size of the picture, the same 256 by 512 that the picture's own
    // tests demand, so one picture pixel corresponds to one panel pixel. A change of the picture's
    // size has to be made here too.
    EXPECT_EQ(palettePanel["width"].toInt(), 256);
    EXPECT_EQ(palettePanel["height"].toInt(), 512);
    const QJsonObject picture = Control(palettePanel, PALETTE_PICTURE).value_or(QJsonObject());
    // Clicks are mapped relative to the panel, so the picture must start at its corner.
    EXPECT_EQ(Rect(picture), QRect(0, 0, 256, 512));
    EXPECT_EQ(picture["image"].toString(), Resource()["palette_picture"].toString());
}

TEST(PanelInitialState, ShowsTwoModules) {
    const QJsonObject count = MainControl(MAIN_MODULE_COUNT);
    // The control holds the number of modules minus one, as its range 0 to 7 for eight modules
    // shows. The value 1 therefore means two modules, and modules 0 and 1 are the visible ones
    // below. The default of -1 makes a missing value fail.
    EXPECT_EQ(count["value"].toInt(-1), 1);
    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE(m);
        // The canvas and the program button of a module have to be shown or hidden together, so
        // both are checked against the same condition.
        EXPECT_EQ(Visible(MainControl(kModules[m])), m < 2);
        EXPECT_EQ(Visible(MainControl(kProgramButtons[m])), m < 2);
    }
}

TEST(PanelInitialState, PenModeTimerAndLedsAsAtStartUp) {
    EXPECT_TRUE(Visible(MainControl(MAIN_FILL_MODE)));
    EXPECT_FALSE(Visible(MainControl(MAIN_PEN_MODE)));
    // The two mode buttons swap places, so they share one rectangle.
    EXPECT_EQ(Rect(MainControl(MAIN_FILL_MODE)), Rect(MainControl(MAIN_PEN_MODE)));

    const QJsonArray timers = MainPanel()["timers"].toArray();
    // Asserted before the indexing below, which needs an element 0. It also means that another
    // timer on the main panel has to be added to this test.
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers[0]["id"].toInt(), MAIN_TIMER);
    EXPECT_EQ(timers[0]["callback"].toString(), "Play_Timer");
    // The default is false, so the resource must state that the timer is enabled; leaving the
    // field out fails.
    EXPECT_TRUE(timers[0]["enabled"].toBool(false));
    EXPECT_GT(timers[0]["interval_ms"].toInt(), 0);

    EXPECT_EQ(MainControl(MAIN_PEN_COLOR)["on_color"].toString(), "#000000");
    EXPECT_FALSE(MainControl(MAIN_PALETTE_VIEW)["background"].toString().isEmpty());
    EXPECT_EQ(Control(Panel(EDIT).value_or(QJsonObject()), EDIT_LOG).value_or(QJsonObject())["value"].toString("x"),
              "");
}

TEST(PanelInitialState, HardwareTypeZeroDimsPaletteAndSettings) {
    EXPECT_EQ(MainControl(MAIN_HARDWARE)["value"].toInt(-1), 0);
    // The seven controls that must start dimmed while the hardware value is 0. The list is used
    // twice: first to require the dimming, then as the exceptions when the rest of the main panel
    // is required to be usable.
    const int dimmedOnTypeZero[] = {MAIN_PALETTE_BUTTON, MAIN_SET_PALETTE, MAIN_PALETTE_AUTO_NEXT,
                                    MAIN_PALETTE_ENTRY,  MAIN_SETTING_1,   MAIN_SETTING_2,
                                    MAIN_SETTING_3};
    for (int id : dimmedOnTypeZero) EXPECT_TRUE(MainControl(id)["dimmed"].toBool(false)) << Describe(MainControl(id));
    // Everything else starts usable.
    const std::set<int> dimmed(std::begin(dimmedOnTypeZero), std::end(dimmedOnTypeZero));
    for (const Expected& e : Catalogue()) {
        // Other panels are skipped because the lookup below searches the main panel. Their
        // controls may well start dimmed, as one of two buttons sharing a key does.
        if (e.panel != MAIN || dimmed.count(e.id)) continue;
        EXPECT_FALSE(MainControl(e.id)["dimmed"].toBool(false)) << e.name;
    }
}

TEST(PanelInitialState, ValueRangesFitTheData) {
    struct Row {
        int id;
        int low, high, value;
    };
    // Each row is id, lowest value, highest value and start value, with both ends included. Frames
    // run from 0 to 2620, which is 2621 frames, so the copy, insert and remove counts may go up to
    // 2621. Hold runs from 0 to 63, fade from 0 to 3 and palette from 0 to 63, and each entry
    // field has the range of the value it sets.
    const Row rows[] = {
        {MAIN_MODULE_COUNT, 0, 7, 1},  {MAIN_HARDWARE, 0, 1, 0},       {MAIN_SETTING_1, 0, 255, 0},
        {MAIN_SETTING_2, 0, 255, 0},   {MAIN_SETTING_3, 0, 255, 0},    {MAIN_FRAME, 0, 2620, 0},
        {MAIN_HOLD, 0, 63, 0},         {MAIN_FADE, 0, 3, 0},           {MAIN_HOLD_ENTRY, 0, 63, 0},
        {MAIN_FADE_ENTRY, 0, 3, 0},    {MAIN_PALETTE_ENTRY, 0, 63, 0}, {MAIN_COPY_COUNT, 0, 2621, 1},
        {MAIN_INSERT_COUNT, 0, 2621, 1}, {MAIN_REMOVE_COUNT, 0, 2621, 1}, {MAIN_MACRO_A_1, 0, 7, 0},
        {MAIN_MACRO_A_2, 0, 7, 0},     {MAIN_MACRO_A_3, 0, 7, 0},      {MAIN_MACRO_A_4, 0, 7, 0},
        {MAIN_MACRO_B_1, 0, 7, 0},     {MAIN_MACRO_B_2, 0, 7, 0},      {MAIN_MACRO_B_3, 0, 7, 0},
        {MAIN_MACRO_B_4, 0, 7, 0},
    };
    for (const Row& row : rows) {
        const QJsonObject control = MainControl(row.id);
        SCOPED_TRACE(Describe(control));
        EXPECT_EQ(Range(control), std::make_pair(row.low, row.high));
        EXPECT_EQ(control["value"].toInt(-1), row.value);
        // Other kinds have no list of items to compare, so they are done after range and value.
        if (control["kind"].toString() != "ring") continue;
        // A ring must offer every value of its range exactly once, each with a readable label.
        std::set<int> values;
        for (const QJsonValue& item : control["items"].toArray()) {
            EXPECT_TRUE(values.insert(item["value"].toInt()).second) << "value " << item["value"].toInt();
            EXPECT_FALSE(item["label"].toString().isEmpty());
        }
        // Both ends belong to the range, hence the + 1: a ring from 0 to 3 needs four distinct
        // values. Together with the duplicate check above, a left-out value shows up as a count
        // that is too small.
        EXPECT_EQ(values.size(), size_t(row.high - row.low + 1));
    }
}

TEST(PanelMenu, ItemIdsThreeToTwentyThreeOnce) {
    // Holds the ids of menus and items together, with repeats kept so that the counts below can
    // find them. Entries without an id are left out.
    std::multiset<int> ids;
    for (const QJsonObject& entry : MenuEntries()) {
        if (entry.contains("id")) ids.insert(entry["id"].toInt());
    }
    for (int id = MENU_CLEAR_ALL; id <= MENU_REMOVE; ++id) EXPECT_EQ(ids.count(id), 1u) << "menu id " << id;
    // Beyond them only the items the editor added, once each.
    const std::set<int> added = {MENU_SEPARATOR_REGION, MENU_COPY_REGION, MENU_CUT_REGION, MENU_PASTE_REGION,
                                 MENU_SELECT_ALL, MENU_SEPARATOR_TRANSFORM, MENU_FLIP_H, MENU_FLIP_V,
                                 MENU_ROTATE_180, MENU_ROTATE_CW, MENU_ROTATE_CCW, MENU_INVERT,
                                 MENU_REPLACE_COLOUR, MENU_FAST_TRANSFER,   MENU_PORT,           MENU_EXPORT_GIF,     MENU_SEPARATOR_EXCHANGE,
                                 MENU_IMPORT_PICTURE,  MENU_EXPORT_MODULE_IMAGE, MENU_VIEW_TITLE,
                                 MENU_ZOOM_IN,         MENU_ZOOM_OUT,       MENU_ZOOM_100,
                                 MENU_SEPARATOR_VIEW,  MENU_ONION_SKIN,     MENU_SEPARATOR_HISTORY,
                                 MENU_HISTORY,         MENU_STEP_BACK,      MENU_STEP_FORWARD,
                                 MENU_SEPARATOR_EFFECTS, MENU_EFFECTS, MENU_REVERSE_FRAMES, MENU_PING_PONG,
                                 MENU_TEXT_FONT,
                                 MENU_SAVE_FILE,       MENU_OPEN_RECENT,    MENU_UNDO,           MENU_SEPARATOR_EDIT,
                                 MENU_ZOOM_FIT,        MENU_HELP_TITLE,     MENU_USER_GUIDE,     MENU_ABOUT,
                                 MENU_PROGRAM_ALL,     MENU_SEPARATOR_PROGRAM, MENU_MODULE_PORTS};
    // Ids inside the fixed range were counted above. Here anything outside it has to be in the
    // added set, so a new menu id without an entry there fails.
    for (int id : ids) {
        if (id < MENU_CLEAR_ALL || id > MENU_REMOVE) {
            EXPECT_TRUE(added.count(id)) << "menu id " << id;
        }
    }
    // The loops above do not notice an added item that is absent from the menu; the total does, by
    // coming out one too low. It also comes out too high when an added item appears twice. The sum
    // is right only as long as the ids in added lie outside the range from MENU_CLEAR_ALL to
    // MENU_REMOVE.
    EXPECT_EQ(ids.size(), size_t(MENU_REMOVE - MENU_CLEAR_ALL + 1) + added.size());
}

TEST(PanelMenu, FastTransferIsACheckableSettingsItem) {
    for (const QJsonValue& menu : MainPanel()["menu"].toArray())
        for (const QJsonValue& item : menu["items"].toArray())
            if (item["id"].toInt() == MENU_FAST_TRANSFER) {
                // Removing the ampersand drops the mnemonic marker, so "&Settings" and "Settings"
                // both pass and the marked letter can be moved freely.
                EXPECT_EQ(menu["title"].toString().remove('&'), "Settings");
                EXPECT_EQ(item["text"].toString().remove('&'), "Fast transfer");
                EXPECT_TRUE(item["checkable"].toBool());
                // Leaves at the first match, so the failure after the loops is reached only when
                // no item has this id.
                return;
            }
    ADD_FAILURE() << "no Fast transfer item";
}

TEST(PanelMenu, SeparatorsTitlesAndActionsAtTheirIds) {
    const std::set<int> separators = {MENU_SEPARATOR_1, MENU_SEPARATOR_2, MENU_SEPARATOR_3, MENU_SEPARATOR_4};
    const std::set<int> titles = {MENU_FRAME_TITLE, MENU_EDIT_TITLE, MENU_VIEW_TITLE, MENU_HELP_TITLE};
    std::map<int, QJsonObject> byId;
    for (const QJsonObject& entry : MenuEntries()) {
        // Keeps the last entry for an id. Repeated ids are the concern of
        // ItemIdsThreeToTwentyThreeOnce.
        if (entry.contains("id")) byId[entry["id"].toInt()] = entry;
    }
    std::set<int> menuIds;
    for (const QJsonValue& menu : MainPanel()["menu"].toArray()) {
        EXPECT_FALSE(menu["title"].toString().isEmpty());
        // Menus without an id are allowed, but those with one have to be exactly the four titles
        // above.
        if (menu.toObject().contains("id")) menuIds.insert(menu["id"].toInt());
    }
    EXPECT_EQ(menuIds, titles);
    for (int id = MENU_CLEAR_ALL; id <= MENU_REMOVE; ++id) {
        SCOPED_TRACE(id);
        // An id that is missing from the menu yields an empty object here, which then fails: as a
        // separator because the flag reads false, as an action because the text is empty.
        const QJsonObject entry = byId[id];
        // Titles are menus, whose wording is in "title" and not in "text"; the loop above has
        // already checked that it is not empty.
        if (titles.count(id)) continue;
        EXPECT_EQ(entry["separator"].toBool(false), separators.count(id) == 1);
        if (separators.count(id)) continue;
        EXPECT_FALSE(entry["text"].toString().isEmpty());
        // Every action goes through the panel's menu callback.
        EXPECT_EQ(entry["callback"].toString("Menu_Select"), "Menu_Select");
    }
}

TEST(PanelMenu, ShortcutsAreValidAndDistinct) {
    // Standard keys differ between platforms (the headless one has no Quit key), so each is also
    // checked under the binding it has on the Linux desktops.
    struct Standard {
        QKeySequence::StandardKey key;
        const char* desktop;
    };
    // Maps a placeholder in the resource to Qt's standard key and to the desktop binding it must
    // also be free under. With "<Save>", whatever the running platform binds to Save is checked,
    // and Ctrl+S as well. A placeholder that is not listed here fails the test.
    const std::map<QString, Standard> standard = {{"<Open>", {QKeySequence::Open, "Ctrl+O"}},
                                                  {"<Save>", {QKeySequence::Save, "Ctrl+S"}},
                                                  {"<Quit>", {QKeySequence::Quit, "Ctrl+Q"}},
                                                  {"<New>", {QKeySequence::New, "Ctrl+N"}},
                                                  {"<Close>", {QKeySequence::Close, "Ctrl+W"}}};
    // Keys of the text field; a window shortcut on them would steal them from typing.
    std::set<QString> textKeys;
    // Taken from the running platform, so the set can differ between systems. These keys, and
    // those recorded further down, are all compared in the form toString gives, so different
    // spellings of one key in the resource come out equal.
    for (auto key : {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::SelectAll}) {
        for (const QKeySequence& s : QKeySequence::keyBindings(key)) textKeys.insert(s.toString());
    }
    for (int resource : kPanels) {
        const auto panel = Panel(resource);
        ASSERT_TRUE(panel);
        std::vector<QJsonObject> owners;
        for (const QJsonValue& c : (*panel)["controls"].toArray()) owners.push_back(c.toObject());
        if (resource == MAIN) {
            // Menu items compete with the main panel's controls for the same keys, so both go into
            // one list. The list must be complete before the loop below, which keeps pointers to
            // its elements; adding to it later could move them.
            for (const QJsonObject& entry : MenuEntries()) owners.push_back(entry);
        }
        // Created anew for each panel, so the same key may be used on two different panels.
        std::map<QString, std::string> taken;
        // Two buttons may share a key when they take turns: one starts dimmed, the other not, and
        // a dimmed button gives up its key (Cancel while pages go out, Close after, both Esc).
        std::map<QString, const QJsonObject*> firstOwner;
        for (const QJsonObject& owner : owners) {
            if (!owner.contains("shortcut")) continue;
            const QString text = owner["shortcut"].toString();
            const std::string who = owner["text"].toString(owner["label"].toString()).toStdString();
            SCOPED_TRACE(who + " " + text.toStdString());
            QList<QKeySequence> sequences;
            if (text.startsWith('<')) {
                ASSERT_TRUE(standard.count(text)) << "unknown standard key";
                const Standard& s = standard.at(text);
                sequences = QKeySequence::keyBindings(s.key);
                // Added only if the platform does not already list it. A second copy in the list
                // would make the owner clash with itself.
                if (!sequences.contains(QKeySequence(s.desktop))) sequences.append(QKeySequence(s.desktop));
            } else {
                sequences = {QKeySequence::fromString(text, QKeySequence::PortableText)};
            }
            ASSERT_FALSE(sequences.isEmpty());
            for (const QKeySequence& s : sequences) {
                // Exactly one key press: an empty sequence has count 0 and a two-step one such as
                // "Ctrl+K, Ctrl+S" has count 2, and both are refused. It also guards the s[0] on
                // the next line.
                ASSERT_EQ(s.count(), 1);
                EXPECT_NE(s[0].key(), Qt::Key_unknown);
                // An item marked "text_fields_keep" takes a text field's own key on purpose: a focused
                // text or number field keeps it (tested with real keys in tests/app).
                if (owner["text_fields_keep"].toBool(false))
                    EXPECT_TRUE(textKeys.count(s.toString())) << "marked but no key of a text field";
                else
                    EXPECT_FALSE(textKeys.count(s.toString()));
                // emplace leaves an existing entry alone, so when the key is already taken, it
                // points to the earlier owner, whose name goes into the failure message.
                const auto [it, fresh] = taken.emplace(s.toString(), who);
                if (fresh) {
                    firstOwner[s.toString()] = &owner;
                    continue;
                }
                const QJsonObject& other = *firstOwner[s.toString()];
                // Both must be buttons with opposite start states. Menu entries have no "kind" of
                // "button", so a key shared with a menu item is a clash whatever the dimming. A
                // missing "dimmed" counts as not dimmed.
                const bool takeTurns = owner["kind"] == "button" && other["kind"] == "button" &&
                                       owner["dimmed"].toBool(false) != other["dimmed"].toBool(false);
                EXPECT_TRUE(takeTurns) << "already used by " << it->second;
                firstOwner[s.toString()] = &owner; // a third one clashes with one of the two
            }
        }
    }
}

// The texts that stay as written in every language: on the five panels of the system, controls
// that are there and never the editor's own additions (which have the highest ids of their panel's
// catalogue or come after the system's menu items).
TEST(PanelResource, FixedTextsNameTheSystemsOwnControlsAndMenuItems) {
    const std::set<int> editorsOwn = {MAIN_MEMORY,      MAIN_ONION_SKIN,  MAIN_FRAME_TIME,       MAIN_FRAME_PALETTE,
                                      MAIN_FRAME_STRIP, MAIN_GO_FRAME,    MAIN_LINE_TOOL,        MAIN_RECT_TOOL,
                                      MAIN_SELECT_TOOL, MAIN_TOOL_LABEL,  MAIN_TRANSFORM_COUNT,  MAIN_TRANSFORM_LABEL,
                                      MAIN_FLIP_H,      MAIN_INVERT,      MAIN_REPLACE_COLOUR};
    for (int resource : {MAIN, EDIT, PROGRAM, PALETTE, WELCOME}) {
        SCOPED_TRACE(resource);
        const auto panel = Panel(resource);
        ASSERT_TRUE(panel);
        // A panel without "fixed_texts" gives an empty object, which fails at the title and again
        // at the empty list of controls.
        const QJsonObject fixed = (*panel)["fixed_texts"].toObject();
        EXPECT_TRUE(fixed["title"].toBool());
        const QJsonArray controls = fixed["controls"].toArray();
        EXPECT_FALSE(controls.isEmpty());
        for (const QJsonValue& id : controls) {
            EXPECT_TRUE(Control(*panel, id.toInt())) << "no control " << id.toInt();
            // editorsOwn holds ids of the main panel. Ids may repeat across panels, so comparing
            // another panel's ids with it could hit an unrelated control.
            if (resource == MAIN) {
                EXPECT_FALSE(editorsOwn.count(id.toInt())) << id.toInt();
            }
        }
        // Of the five panels, the main one is where the list of menu ids is checked.
        if (resource != MAIN) continue;
        std::set<int> menu;
        for (const QJsonValue& id : fixed["menu"].toArray()) menu.insert(id.toInt());
        std::set<int> system;
        for (int id = MENU_CLEAR_ALL; id <= MENU_REMOVE; ++id) system.insert(id);
        // Compared as whole sets, so an id too many fails just like one too few. The range takes
        // in the separators and titles within it, which therefore have to be listed too.
        EXPECT_EQ(menu, system);
    }
    // The panels the editor added have none.
    for (int resource : {EFFECTS, HISTORY}) EXPECT_FALSE(Panel(resource)->contains("fixed_texts"));
}
