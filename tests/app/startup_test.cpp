// Start-up: the initial state, the hardware type taken from the resource, start-ups that fail, and
// the close boxes of the panels.
#include "app_fixture.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Table rows show as their name in test output.
template <typename T> auto operator<<(std::ostream& os, const T& row) -> decltype(row.name, os) {
    // The comma expression in the return type needs row.name to compile, so this overload drops
    // out for types without a name member, and its result is still the stream. GoogleTest finds it
    // for the parameter structs below because they share its namespace.
    return os << row.name;
}

// Controls expected dimmed on type 0 and enabled on type 1.
constexpr int TYPE_1_CONTROLS[] = {MAIN_PALETTE_BUTTON, MAIN_SET_PALETTE, MAIN_PALETTE_AUTO_NEXT, MAIN_PALETTE_ENTRY,
                                   MAIN_SETTING_1,      MAIN_SETTING_2,   MAIN_SETTING_3};
// Controls whose upper limit is the frame count itself, for instance 2621, while the frame control
// stops at the last index, 2620.
constexpr int COUNT_CONTROLS[] = {MAIN_COPY_COUNT, MAIN_INSERT_COUNT, MAIN_REMOVE_COUNT};

// The arguments are static, so they outlive the call should anything keep the pointers, and name
// is an array because argv needs writable characters. The list ends in a null pointer, as main's
// does.
int Start() {
    static char name[] = "qobrista-test";
    static char* argv[] = {name, nullptr};
    return App_Startup(1, argv);
}

// A file that can't be opened or parsed gives an empty object: the EXPECT records a failed open,
// but the function goes on.
QJsonObject ShippedResource() {
    QFile file(QDir(QString::fromStdString(BinDir())).filePath("QOBrista.uir"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A folder holding the palette picture and the given resource bytes under the resource's name.
std::string ResourceFolder(const QByteArray& resource) {
    // QFile::copy never overwrites, so the folder must not hold a palettes.png yet.
    const std::string dir = TempDir();
    const QDir bin(QString::fromStdString(BinDir()));
    const QDir to(QString::fromStdString(dir));
    EXPECT_TRUE(QFile::copy(bin.filePath("palettes.png"), to.filePath("palettes.png")));
    QFile out(to.filePath("QOBrista.uir"));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The file is flushed and closed when out goes out of scope, before the caller can use the
    // returned path.
    out.write(resource);
    return dir;
}

// The edit works on a parsed copy that is written to a new folder, so the shipped resource stays
// as it is for the other tests.
std::string EditedResourceFolder(const std::function<void(QJsonObject&)>& edit) {
    QJsonObject root = ShippedResource();
    edit(root);
    return ResourceFolder(QJsonDocument(root).toJson());
}

// The panels array without the panel of the given resource number.
void DropPanel(QJsonObject& root, int resource) {
    // Rebuilds the array without the match and keeps the order of the rest. toArray() returns a
    // copy, so the result has to be stored back in root.
    QJsonArray kept;
    for (const QJsonValue& v : root.value("panels").toArray())
        if (v.toObject().value("resource").toInt() != resource) kept.append(v);
    root["panels"] = kept;
}

// Qt's JSON getters return copies, so the changed control is stored back level by level: into
// controls, panel, panels and finally root. Leaving out one of these steps loses the edit without
// an error.
void SetInitialHardware(QJsonObject& root, int type) {
    QJsonArray panels = root.value("panels").toArray();
    for (int p = 0; p < panels.size(); ++p) {
        QJsonObject panel = panels[p].toObject();
        // Control ids are matched inside the Main panel only; the same number in another panel is
        // another control.
        if (panel.value("resource").toInt() != MAIN) continue;
        QJsonArray controls = panel.value("controls").toArray();
        for (int c = 0; c < controls.size(); ++c) {
            QJsonObject control = controls[c].toObject();
            if (control.value("id").toInt() == MAIN_HARDWARE && control.value("kind").toString() == "ring") {
                control["value"] = type;
                controls[c] = control;
            }
        }
        panel["controls"] = controls;
        panels[p] = panel;
    }
    root["panels"] = panels;
}

// The panel's first control gets a kind the run-time does not know.
void BreakControlOf(QJsonObject& root, int resource) {
    QJsonArray panels = root.value("panels").toArray();
    for (int p = 0; p < panels.size(); ++p) {
        QJsonObject panel = panels[p].toObject();
        if (panel.value("resource").toInt() != resource) continue;
        QJsonArray controls = panel.value("controls").toArray();
        // The panel needs at least one control, as index 0 is read without a check.
        QJsonObject first = controls[0].toObject();
        // The result is still well-formed JSON, so start-up can only fail on the kind, not in the
        // parser.
        first["kind"] = "dial";
        controls[0] = first;
        panel["controls"] = controls;
        panels[p] = panel;
    }
    root["panels"] = panels;
}

// The panel's first control appears a second time with the same id.
void RepeatControlOf(QJsonObject& root, int resource) {
    QJsonArray panels = root.value("panels").toArray();
    for (int p = 0; p < panels.size(); ++p) {
        QJsonObject panel = panels[p].toObject();
        if (panel.value("resource").toInt() != resource) continue;
        QJsonArray controls = panel.value("controls").toArray();
        // The copy is complete, so the repeated id is the only thing wrong with it.
        controls.append(controls[0]);
        panel["controls"] = controls;
        panels[p] = panel;
    }
    root["panels"] = panels;
}

// topLevelWidgets() lists hidden windows too, hence the visibility test on each.
bool AnyWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

// ---- The initial state ----------------------------------------------------------------------------

using StartupTest = AppTest;

TEST_F(StartupTest, StartsOnFrameZeroOfTypeZeroWithTheResourceState) {
    EXPECT_EQ(iHardwareTyp, 0);
    EXPECT_EQ(iMaxFrames, 2621);
    // Frames count from 0, so a capacity of 2621 ends at frame 2620.
    EXPECT_EQ(Attribute(MAIN_FRAME, ATTR_MAX_VALUE), 2620);
    for (int control : TYPE_1_CONTROLS) EXPECT_TRUE(Dimmed(control)) << "control " << control;
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(Value(MAIN_FRAME), 0);
    EXPECT_EQ(FrameLabel(), "FRAME: 0");
    EXPECT_EQ(Log(), "New\n");

    EXPECT_TRUE(PanelVisible(iPanelMain));
    EXPECT_TRUE(PanelVisible(iPanelWelcome));
    EXPECT_FALSE(PanelVisible(iPanelEdit));
    EXPECT_FALSE(PanelVisible(iPanelPalette));
    EXPECT_FALSE(PanelVisible(iPanelProgram));

    // The module count is stored one lower than the number of modules in the chain: 1 stands for
    // two modules, so canvases 0 and 1 and their program buttons show and 2 to 7 stay hidden.
    EXPECT_EQ(iModuleCount, 1);
    for (int m = 0; m < 8; ++m) {
        EXPECT_EQ(Visible(iModule[m]), m < 2) << "module canvas " << m;
        EXPECT_EQ(Visible(iProgButton[m]), m < 2) << "program button " << m;
    }
    // The two mode buttons are checked together with ucFill: while it is 0, the fill button shows
    // and the pen button is hidden.
    EXPECT_TRUE(Visible(MAIN_FILL_MODE));
    EXPECT_FALSE(Visible(MAIN_PEN_MODE));
    EXPECT_EQ(ucFill, 0);
    EXPECT_TRUE(Popups().confirms.empty());
    EXPECT_TRUE(Popups().messages.empty());
}

TEST_F(StartupTest, TheWelcomePanelIsDisplayedLast) {
    // Window activation arrives as an event, so it has to be processed before the active window is
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), GetPanelWidget(iPanelWelcome));
}

// ---- The hardware type of the resource --------------------------------------------------------

struct InitialType {
    const char* name;
    int type;
    // The expected capacity; the highest frame number is one less.
    int frames;
    // Whether TYPE_1_CONTROLS are expected to be dimmed.
    bool dimmed;
};

// These start the editor themselves, from a resource of their own.
class StartupTypeTest : public AppTest, public ::testing::WithParamInterface<InitialType> {
  protected:
    // Replaces the fixture's own SetUp, so no editor is running when the test picks its resource.
    // The recorded popups are cleared here for the same reason.
    void SetUp() override { Popups().clear(); }
};

TEST_P(StartupTypeTest, TheResourceValueSetsTheCapacity) {
    const InitialType& t = GetParam();
    // The search path has to be set before Start(), which reads the resource.
    SetResourceSearchPath(EditedResourceFolder([&](QJsonObject& root) { SetInitialHardware(root, t.type); }));
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(iHardwareTyp, t.type);
    EXPECT_EQ(iMaxFrames, t.frames);
    EXPECT_EQ(Attribute(MAIN_FRAME, ATTR_MAX_VALUE), t.frames - 1);
    EXPECT_EQ(iFrame, 0);
    EXPECT_EQ(FrameLabel(), "FRAME: 0");
    for (int control : TYPE_1_CONTROLS) EXPECT_EQ(Dimmed(control), t.dimmed) << "control " << control;
    for (int control : COUNT_CONTROLS)
        EXPECT_EQ(Attribute(control, ATTR_MAX_VALUE), t.frames) << "count control " << control;
    EXPECT_EQ(Log(), "New\n");
}

INSTANTIATE_TEST_SUITE_P(Types, StartupTypeTest,
                         ::testing::Values(InitialType{"Type0", 0, 2621, true}, InitialType{"Type1", 1, 5041, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Start-ups that fail --------------------------------------------------------------------------

struct BadResource {
    const char* name;
    // Called inside the test, not when the table is built, so the folder is made only for a test
    // that runs and a failed check in it counts against that test.
    std::function<std::string()> folder;
    // Pointers, because the table is built before any start-up and the handles have to be read
    // after the failing one. An empty list checks nothing.
    std::vector<int*> unloaded; // handles of panels that must not have been loaded
};

class StartupFailureTest : public AppTest, public ::testing::WithParamInterface<BadResource> {
  protected:
    void SetUp() override { Popups().clear(); }
};

TEST_P(StartupFailureTest, EndsWithMinusOneAndShowsNothing) {
    SetResourceSearchPath(GetParam().folder());
    EXPECT_EQ(Start(), -1);
    // The failure is reported by the return value alone, without a message box.
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_TRUE(Popups().confirms.empty());
    // Lets a show request that is still queued take effect, so that a late window would be seen.
    QCoreApplication::processEvents();
    EXPECT_FALSE(AnyWindowVisible());
    for (int* handle : GetParam().unloaded) EXPECT_EQ(*handle, 0) << "a panel after the failing one was loaded";
}

// Each list names the panels that load after the failing one. The Welcome panel comes last, so the
// row without it has none to name.
INSTANTIATE_TEST_SUITE_P(
    Resources, StartupFailureTest,
    ::testing::Values(
        BadResource{"WithoutWelcomePanel", [] { return EditedResourceFolder([](QJsonObject& r) { DropPanel(r, WELCOME); }); }, {}},
        BadResource{"WithoutMainPanel", [] { return EditedResourceFolder([](QJsonObject& r) { DropPanel(r, MAIN); }); },
                    {&iPanelEdit, &iPanelProgram, &iPanelPalette, &iPanelWelcome}},
        BadResource{"WithoutProgrammingPanel",
                    [] { return EditedResourceFolder([](QJsonObject& r) { DropPanel(r, PROGRAM); }); },
                    {&iPanelPalette, &iPanelWelcome}},
        BadResource{"DamagedJson",
                    [] {
                        // Cutting the text in half loses the closing brace of the outer object, so
                        // parsing fails whatever the resource holds.
                        const QByteArray whole = QJsonDocument(ShippedResource()).toJson();
                        return ResourceFolder(whole.left(whole.size() / 2));
                    },
                    {&iPanelEdit, &iPanelProgram, &iPanelPalette, &iPanelWelcome}},
        // A panel that start-up does not show is still read and checked whole.
        BadResource{"PaletteControlOfUnknownKind",
                    [] { return EditedResourceFolder([](QJsonObject& r) { BreakControlOf(r, PALETTE); }); },
                    {&iPanelWelcome}},
        BadResource{"ProgrammingControlIdTwice",
                    [] { return EditedResourceFolder([](QJsonObject& r) { RepeatControlOf(r, PROGRAM); }); },
                    {&iPanelPalette, &iPanelWelcome}},
        BadResource{"EmptyFile", [] { return ResourceFolder(QByteArray()); },
                    {&iPanelEdit, &iPanelProgram, &iPanelPalette, &iPanelWelcome}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartupProgramTest, TheProgramEndsWithMinusOneWithoutTheWelcomePanel) {
    SetResourceSearchPath(EditedResourceFolder([](QJsonObject& r) { DropPanel(r, WELCOME); }));
    static char name[] = "qobrista-test";
    static char* argv[] = {name, nullptr};
    // Should the event loop run after all, the guard ends it with a status that the check rejects.
    QTimer::singleShot(3000, [] { QuitUserInterface(99); });
    EXPECT_EQ(App_Main(1, argv), -1);
}

TEST(StartupProgramTest, TheProgramRunsUntilTheMainPanelClosesThenDiscardsEveryPanel) {
    Popups().clear();
    SetResourceSearchPath(BinDir());
    static char name[] = "qobrista-test";
    static char* argv[] = {name, nullptr};
    // Static, since the timer's lambda captures nothing. It is cleared before use so that a
    // repeated run in the same process doesn't see old handles.
    static std::vector<int> handles;
    handles.clear();
    // Fires once events are processed, when the panels are loaded. The handles are saved before
    // the close, because App_Main discards the panels before it returns.
    QTimer::singleShot(0, [] {
        handles = {iPanelMain, iPanelEdit, iPanelProgram, iPanelPalette, iPanelWelcome};
        GetPanelWidget(iPanelMain)->close();
    });
    // If the close does not end the loop, this ends it after five seconds with 99, which fails the
    // check for 0.
    QTimer::singleShot(5000, [] { QuitUserInterface(99); });
    EXPECT_EQ(App_Main(1, argv), 0);
    ASSERT_EQ(handles.size(), 5u) << "the event loop never ran";
    for (int handle : handles) {
        // A null widget proves a discard only for a panel that was really loaded, so the handle is
        // checked first.
        EXPECT_GT(handle, 0);
        EXPECT_EQ(GetPanelWidget(handle), nullptr) << "panel " << handle << " was not discarded";
    }
    EXPECT_TRUE(Popups().confirms.empty());
}

// ---- Close boxes and the Welcome panel ----------------------------------------------------------

std::vector<QString> Texts(QWidget* window) {
    // Labels come first, then buttons, each in the order of the widget tree, so two lists from an
    // unchanged window compare equal.
    std::vector<QString> texts;
    for (QLabel* l : window->findChildren<QLabel*>()) texts.push_back(l->text());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) texts.push_back(b->text());
    return texts;
}

enum class WelcomeClose { CloseBox, CloseEvent, CloseButton };

class StartupWelcomeTest : public AppTest, public ::testing::WithParamInterface<WelcomeClose> {};

TEST_P(StartupWelcomeTest, ClosingHidesAndTheMenuShowsTheSamePanelAgain) {
    QWidget* window = GetPanelWidget(iPanelWelcome);
    ASSERT_NE(window, nullptr);
    QWidget* button = Widget(WELCOME_CLOSE, iPanelWelcome);
    const std::vector<QString> before = Texts(window);
    ASSERT_FALSE(before.empty());

    switch (GetParam()) {
    case WelcomeClose::CloseBox:
        window->close();
        break;
    case WelcomeClose::CloseEvent: {
        // Unlike close(), which hides the window itself once the event is accepted, sendEvent only
        // delivers the event. The hiding therefore has to come from the panel's own handling.
        QCloseEvent event;
        QApplication::sendEvent(window, &event);
        break;
    }
    case WelcomeClose::CloseButton:
        Click(WELCOME_CLOSE, iPanelWelcome);
        break;
    }
    EXPECT_FALSE(PanelVisible(iPanelWelcome));
    EXPECT_TRUE(PanelVisible(iPanelMain));

    Trigger(MENU_WELCOME);
    EXPECT_TRUE(PanelVisible(iPanelWelcome));
    // Equal pointers show that closing only hid the panel: it was neither destroyed nor built
    // anew.
    EXPECT_EQ(GetPanelWidget(iPanelWelcome), window);
    EXPECT_EQ(Widget(WELCOME_CLOSE, iPanelWelcome), button);
    EXPECT_EQ(Texts(window), before);
}

INSTANTIATE_TEST_SUITE_P(Ways, StartupWelcomeTest,
                         ::testing::Values(WelcomeClose::CloseBox, WelcomeClose::CloseEvent, WelcomeClose::CloseButton),
                         [](const auto& info) {
                             switch (info.param) {
                             case WelcomeClose::CloseBox: return std::string("CloseBox");
                             case WelcomeClose::CloseEvent: return std::string("CloseEvent");
                             default: return std::string("CloseButton");
                             }
                         });

// Whether a top-level window with this title exists at all, shown or not.
bool WindowTitled(const QString& title) {
    // Hidden windows count as well, so false means that no window has been made.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == title) return true;
    return false;
}

TEST_F(StartupTest, HiddenPanelsGetTheirWindowsWhenFirstNeeded) {
    // Only the Main and Welcome panels are on screen, so only they have windows yet.
    EXPECT_TRUE(WindowTitled("Untitled – QOBrista"));
    EXPECT_TRUE(WindowTitled("Welcome to QOBrista"));
    EXPECT_FALSE(WindowTitled("QOBrista – Log"));
    EXPECT_FALSE(WindowTitled("QOBrista – Programming"));
    EXPECT_FALSE(WindowTitled("QOBrista – Palettes"));
    EXPECT_FALSE(PanelVisible(iPanelEdit));

    // What the editor writes meanwhile is there once the window is: the log and the picture.
    Click(MAIN_CLEAR_FRAME);
    const std::string log = Log(); // read without making the window
    EXPECT_EQ(log, "New\n\nFrame Clear\n");
    EXPECT_FALSE(WindowTitled("QOBrista – Log"));
    // No colour is -1, so a read that stored nothing can't pass for one.
    int colour = -1;
    EXPECT_EQ(CanvasGetPixel(iPanelPalette, PALETTE_PICTURE, MakePoint(Palette_Sample_X(0, 1), Palette_Sample_Y(0)), &colour),
              UI_OK);
    EXPECT_EQ(colour, 0xFF0000);
    EXPECT_FALSE(WindowTitled("QOBrista – Palettes"));

    QTest::mouseClick(Widget(MAIN_PEN_COLOR), Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(PanelVisible(iPanelEdit));
    auto* text = qobject_cast<QPlainTextEdit*>(Widget(EDIT_LOG, iPanelEdit));
    ASSERT_NE(text, nullptr);
    // Text logged before the widget existed has to be in it, and opening the panel must not add a
    // line.
    EXPECT_EQ(text->toPlainText().toStdString(), log);
    // The picture's widget shows the very image that was read before it existed.
    QWidget* picture = Widget(PALETTE_PICTURE, iPanelPalette);
    // grab() renders the widget although its panel is not on screen. QImage comparison also looks
    // at the format, hence the conversion, and the copies cover rows 16 to 511.
    ASSERT_NE(picture, nullptr);
    // (Below the first strip, which is framed on screen as the palette in effect.)
    EXPECT_EQ(picture->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 16, 256, 496),
              GetCanvasImage(iPanelPalette, PALETTE_PICTURE)->copy(0, 16, 256, 496));
}

TEST_F(StartupTest, TheCloseBoxesOfEditAndPaletteHideTheirPanels) {
    for (int panel : {iPanelEdit, iPanelPalette}) {
        DisplayPanel(panel);
        ASSERT_TRUE(PanelVisible(panel));
        GetPanelWidget(panel)->close();
        EXPECT_FALSE(PanelVisible(panel)) << "panel " << panel;
    }
    // Closing the other panels must not close Main, whose close box ends the event loop.
    EXPECT_TRUE(PanelVisible(iPanelMain));
}

TEST_F(StartupTest, TheMainCloseBoxEndsTheEventLoopWithZeroWithoutAsking) {
    PutPixel(0, 3, 3, 5); // unsaved work
    // Queued beforehand, because RunUserInterface() blocks until the loop ends. The second timer
    // stops a loop that the close did not end, with a status other than 0.
    QTimer::singleShot(0, [] { GetPanelWidget(iPanelMain)->close(); });
    QTimer::singleShot(5000, [] { QuitUserInterface(99); });
    EXPECT_EQ(RunUserInterface(), 0);
    EXPECT_TRUE(Popups().confirms.empty());
    EXPECT_TRUE(Popups().messages.empty());
}

} // namespace
