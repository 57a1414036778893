// The Main panel's title says what is open, with a "*" while memory holds anything a save would
// store differently; it is checked after every user event, so the mark follows each click at once.
#include "app_fixture.h"

#include "project/project_file.h"
#include "project/recovery.h"

#include <QFile>

#include <functional>
#include <ostream>
#include <string>

namespace {

class TitleTest : public AppTest {
  public:
    static std::string Title() { return GetPanelWidget(iPanelMain)->windowTitle().toStdString(); }
    static void ClickCell(Qt::MouseButton button, int column, int row) {
        QTest::mouseClick(Widget(iModule[column / 8]), button, {},
                          QPoint(GRID_CELL * (column % 8) + GRID_CELL / 2, GRID_CELL * row + GRID_CELL / 2));
    }
    static void Pen(int colour) { QTest::mouseClick(Widget(iColor[colour]), Qt::LeftButton, {}, QPoint(8, 8)); }
    void SaveAs(const std::string& path) {
        Popups().fileAnswers.push_back({FILE_SELECT_NEW, path});
        Trigger(MENU_SAVE);
    }
    void Open(const std::string& path) {
        Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, path});
        Trigger(MENU_OPEN);
    }
};

const std::string UNTITLED = "Untitled \u2013 QOBrista";
const std::string UNTITLED_CHANGED = "Untitled* \u2013 QOBrista";

TEST_F(TitleTest, FollowsNewSaveLoadAndTheChangesBetween) {
    EXPECT_EQ(Title(), UNTITLED);
    Pen(7);
    EXPECT_EQ(Title(), UNTITLED) << "choosing a pen colour changes nothing a save keeps";
    ClickCell(Qt::LeftButton, 3, 2);
    EXPECT_EQ(Title(), UNTITLED_CHANGED);

    const std::string dir = TempDir();
    SaveAs(dir + "/anim.qob");
    ASSERT_TRUE(Popups().messages.empty());
    EXPECT_EQ(Title(), "anim.qob \u2013 QOBrista");
    ClickCell(Qt::LeftButton, 12, 5);
    EXPECT_EQ(Title(), "anim.qob* \u2013 QOBrista");
    // Erasing the pixel again brings back what the file holds: nothing is unsaved.
    ClickCell(Qt::RightButton, 12, 5);
    EXPECT_EQ(Title(), "anim.qob \u2013 QOBrista");

    ClickCell(Qt::LeftButton, 0, 0);
    Trigger(MENU_CLEAR_ALL); // New, confirmed
    EXPECT_EQ(Title(), UNTITLED);

    Open(dir + "/anim.qob");
    EXPECT_EQ(Title(), "anim.qob \u2013 QOBrista");
    EXPECT_EQ(PixelOf(0, 3, 2), 7);

    // A cancelled dialog and a refused New change nothing.
    ClickCell(Qt::LeftButton, 1, 1);
    Trigger(MENU_SAVE);
    Popups().confirmAnswers.push_back(false);
    Trigger(MENU_CLEAR_ALL);
    EXPECT_EQ(Title(), "anim.qob* \u2013 QOBrista");
    EXPECT_EQ(Document_Name(), "anim.qob");
}

TEST_F(TitleTest, AFileReadInPartIsOpenButUnsaved) {
    const std::string dir = TempDir();
    SaveAs(dir + "/whole.qob");
    QFile whole(QString::fromStdString(dir + "/whole.qob"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile part(QString::fromStdString(dir + "/part.qob"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(whole.readAll().left(5000));
    part.close();

    Open(dir + "/part.qob");
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Title(), "part.qob* \u2013 QOBrista");
    // A file that is no project file leaves the name as it was.
    QFile text(QString::fromStdString(dir + "/text.qob"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("hello, not a project");
    text.close();
    Open(dir + "/text.qob");
    EXPECT_EQ(Document_Name(), "part.qob");
}

struct ChangeCase {
    const char* name;
    std::function<void(TitleTest&)> act;
    bool unsaved; // whether a save would now store something else
};
std::ostream& operator<<(std::ostream& os, const ChangeCase& c) { return os << c.name; }

class TitleChangeTest : public TitleTest, public ::testing::WithParamInterface<ChangeCase> {};

// Every change is made the way a user makes it; the settings have no callback of their own.
TEST_P(TitleChangeTest, MarksExactlyWhatASaveWouldStoreDifferently) {
    UseType(1);
    const std::string dir = TempDir();
    SaveAs(dir + "/start.qob");
    ASSERT_EQ(Title(), "start.qob \u2013 QOBrista");
    GetParam().act(*this);
    EXPECT_EQ(Title(), GetParam().unsaved ? "start.qob* \u2013 QOBrista" : "start.qob \u2013 QOBrista");
    EXPECT_EQ(Document_Unsaved(), GetParam().unsaved);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TitleChangeTest,
    ::testing::Values(
        ChangeCase{"Pixel", [](TitleTest&) { TitleTest::Pen(3); TitleTest::ClickCell(Qt::LeftButton, 9, 7); }, true},
        ChangeCase{"PixelInLastFrame", [](TitleTest&) { TitleTest::Pen(1); AppTest::GoTo(5040); TitleTest::ClickCell(Qt::LeftButton, 0, 0); }, true},
        ChangeCase{"Hold", [](TitleTest&) { AppTest::Type(MAIN_HOLD, 12); }, true},
        ChangeCase{"Fade", [](TitleTest&) { AppTest::Type(MAIN_FADE, 2); }, true},
        ChangeCase{"Palette", [](TitleTest&) { AppTest::Type(MAIN_PALETTE_ENTRY, 9); AppTest::Click(MAIN_SET_PALETTE); }, true},
        ChangeCase{"ModuleCount", [](TitleTest&) { AppTest::Choose(MAIN_MODULE_COUNT, 4); }, true},
        ChangeCase{"HardwareType", [](TitleTest&) { AppTest::Choose(MAIN_HARDWARE, 0); }, true},
        ChangeCase{"Setting1", [](TitleTest&) { AppTest::Type(MAIN_SETTING_1, 200); }, true},
        ChangeCase{"Setting2", [](TitleTest&) { AppTest::Type(MAIN_SETTING_2, 7); }, true},
        ChangeCase{"Setting3", [](TitleTest&) { AppTest::Type(MAIN_SETTING_3, 255); }, true},
        ChangeCase{"Navigation", [](TitleTest&) { AppTest::GoTo(40); AppTest::Click(MAIN_NEXT); }, false},
        ChangeCase{"FillMode", [](TitleTest&) { AppTest::Click(MAIN_FILL_MODE); }, false},
        ChangeCase{"CopyBuffer", [](TitleTest&) { AppTest::Click(MAIN_COPY); }, false},
        ChangeCase{"EntryWithoutSet", [](TitleTest&) { AppTest::Type(MAIN_HOLD_ENTRY, 30); }, false},
        // A pixel of a module beyond the chain is not in the file.
        ChangeCase{"PixelOfAHiddenModule", [](TitleTest&) { AppTest::PutPixel(0, 40, 1, 5); AppTest::Click(MAIN_NEXT); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
