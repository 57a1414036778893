// File ▸ Import picture… and File ▸ Export module image… in the editor, through the real menu
// actions and the recorded dialogs: what is asked, what changes, and what Undo brings back.
#include "app/app_fixture.h"
#include "display/palette_sheet.h"
#include "exchange/gif_maker.h"
#include "exchange/module_image.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <string>

namespace {

// Drives picture import and module image export through the menu, with dialogs answered from
// queues in Popups(). A test queues its answers, triggers the action, then reads the recorded
// questions, the store globals and the controls. Answers must be queued first, because the dialogs
// are answered while the action runs. A file or choice dialog with nothing queued counts as
// cancelled. A frames::State taken beforehand serves as the reference for undo and for refusals.
struct EditorExchangeTest : AppTest {
    std::string dir = TempDir();
    std::string Path(const std::string& name) const { return dir + "/" + name; }

    // A PNG of one pixel per LED in the colours of palette p: LED (x, y) of frame 0 gets pen(x, y).
    std::string Picture(const std::string& name, int modules, int p, int (*pen)(int, int)) {
        // The picture is exactly as large as the chain, so import has no reason to offer scaling
        // when that many modules are in use.
        QImage image(8 * modules, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8 * modules; ++x) image.setPixel(x, y, 0xFF000000u | unsigned(Pen_Colour(p, pen(x, y))));
        const std::string path = Path(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    // Every row holds all eight pens, and each row is shifted by two against the one above. (1, 0)
    // gives 1 but (0, 1) gives 2, so swapped axes show up.
    static int Diagonal(int x, int y) { return (x + 2 * y) % 8; }

    // The module control holds the count less one, so 0 selects one module. The
    // ASSERT_NO_FATAL_FAILURE wrapper is needed because a failed ASSERT inside a helper only
    // leaves the helper, and the test would run on.
    void SetUp() override {
        AppTest::SetUp();
        // The resource starts with two modules; these tests start from one.
        ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 0));
    }

    // Queues only the file answer. The caller must already have queued the answers to any
    // questions that follow the file dialog.
    void Import(const std::string& path) {
        Popups().fileAnswers.push_back({FILE_SELECT_EXISTING, path});
        Trigger(MENU_IMPORT_PICTURE);
    }
};

TEST_F(EditorExchangeTest, ImportAsksAsNewDoesThenReplacesTheAnimationAndUndoBringsItBack) {
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 1));
    frames::Stamp_Store(5);
    // Starts away from frame 0, so that both the jump to 0 on import and the return to 40 on undo
    // can be seen.
    GoTo(40);
    const frames::State before = frames::Take();
    const std::string path = Picture("two.png", 2, 0, Diagonal);

    Popups().confirmAnswers.push_back(true);
    Import(path);
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    EXPECT_EQ(Popups().fileRequests[0].title, "Import picture");
    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0].first, "WARNING!");
    // rfind with position 0 tests that the text starts this way; the rest of the message is left
    // open.
    EXPECT_EQ(Popups().confirms[0].second.rfind("All data will be lost!", 0), 0u) << Popups().confirms[0].second;
    EXPECT_TRUE(Popups().messages.empty());

    EXPECT_EQ(iFrame, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(PixelOf(0, x, y), Diagonal(x, y)) << x << ", " << y;
    EXPECT_EQ(ucTransition[0], 0);
    // A still picture takes one frame, so the end marker belongs in frame 1. The old animation
    // must not survive behind it, which the loop below checks.
    EXPECT_EQ(ucTransition[1], END_MARKER);
    for (int f = 1; f < iMaxFrames; ++f) {
        frames::Content empty = frames::Empty(0);
        if (f == 1) empty.tr = END_MARKER;
        ASSERT_TRUE(frames::Same(frames::Store(f), empty)) << f;
    }
    EXPECT_TRUE(ShowsFrame(0));

    Click(MAIN_UNDO);
    EXPECT_EQ(iFrame, 40);
    for (int f = 0; f < iMaxFrames; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f), frames::Read(before.ws.data(), before.tr.data(), before.pal.data(), f)))
            << f;
}

TEST_F(EditorExchangeTest, APictureWhoseEveryLedIsOffIsNamedInTheLog) {
    QImage dark(8, 8, QImage::Format_RGB32);
    // The largest of the three channels is 40, which is the brightness the log line is expected to
    // quote.
    dark.fill(qRgb(40, 30, 20));
    ASSERT_TRUE(dark.save(QString::fromStdString(Path("dark.png")), "PNG"));
    Popups().confirmAnswers.push_back(true);
    Import(Path("dark.png"));
    EXPECT_TRUE(Popups().messages.empty());
    // The control's text is written as a C string into this zero-filled buffer, so the failure
    // output goes through c_str() to stop at the terminator.
    std::string log(4096, '\0');
    GetCtrlVal(iPanelEdit, EDIT_LOG, log.data(), static_cast<int>(log.size()));
    EXPECT_NE(log.find("Import: every LED came out off (the brightest pixel is 40 of 255)\n"),
              std::string::npos)
        << log.c_str();
    EXPECT_EQ(log.find("--gain"), std::string::npos) << "the editor has no such option to suggest";
}

TEST_F(EditorExchangeTest, AnsweringNoLeavesEverythingAsItWas) {
    frames::Stamp_Store(9);
    const frames::State before = frames::Take();
    Popups().confirmAnswers.push_back(false);
    Import(Picture("one.png", 1, 0, Diagonal));
    // The picture fits the one module, so the warning is the only question, and No has to arrive
    // before the store is written.
    EXPECT_EQ(Popups().confirms.size(), 1u);
    EXPECT_TRUE(frames::Unchanged(before));
}

TEST_F(EditorExchangeTest, APictureOfAnotherSizeIsScaledOnlyWhenTheUserSaysSo) {
    // 20 x 8 pixels while one module is in use: made for no chain, so only scaling is offered.
    QImage odd(20, 8, QImage::Format_RGB32);
    odd.fill(Qt::red);
    const std::string path = Path("odd.png");
    ASSERT_TRUE(odd.save(QString::fromStdString(path), "PNG"));
    frames::Stamp_Store(2);
    const frames::State before = frames::Take();
    // This answer goes to the scaling question. Declining it ends the import, so the data-loss
    // warning never follows.
    Popups().confirmAnswers.push_back(false);
    Import(path);
    ASSERT_EQ(Popups().confirms.size(), 1u) << (Popups().messages.empty() ? "" : Popups().messages[0].second);
    EXPECT_TRUE(Popups().choices.empty());
    EXPECT_NE(Popups().confirms[0].second.find("20 x 8 pixels"), std::string::npos) << Popups().confirms[0].second;
    EXPECT_NE(Popups().confirms[0].second.find("Scale it to fit 1 module(s)?"), std::string::npos);
    EXPECT_TRUE(frames::Unchanged(before));

    // The first yes accepts scaling and the second accepts losing the data. Popups() was not
    // cleared, so these are confirms 1 and 2 after the earlier 0, three in total.
    Popups().confirmAnswers = {true, true};
    Import(path);
    ASSERT_EQ(Popups().confirms.size(), 3u);
    EXPECT_EQ(Popups().confirms[2].first, "WARNING!");
    EXPECT_EQ(ucTransition[1], END_MARKER);
    EXPECT_FALSE(frames::Same(frames::Store(0), frames::Read(before.ws.data(), before.tr.data(), before.pal.data(), 0)));
}

// A picture made for another chain (64 x 8: eight modules) while two are in use: "Use 8 modules"
// is offered beside scaling and takes the count and the frames in one step.
TEST_F(EditorExchangeTest, APictureMadeForAnotherChainOffersThatManyModules) {
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 1));
    const std::string path = Picture("eight.png", 8, 0, Diagonal);
    frames::Stamp_Store(2);
    const frames::State before = frames::Take();
    // The answer is an index into the offered list, so 0 takes "Use 8 modules".
    Popups().choiceAnswers.push_back(0);
    Popups().confirmAnswers.push_back(true);
    Import(path);
    ASSERT_EQ(Popups().choices.size(), 1u);
    EXPECT_EQ(Popups().choices[0].first, "Import picture");
    EXPECT_EQ(Popups().choices[0].second, (std::vector<std::string>{"Use 8 modules", "Scale it to fit 2 module(s)"}));
    // Eight modules are stored as 7, and the global and the control on the panel have to agree.
    EXPECT_EQ(iModuleCount, 7);
    EXPECT_EQ(Value(MAIN_MODULE_COUNT), 7);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 8; ++y) ASSERT_EQ(PixelOf(0, x, y), Diagonal(x, y)) << x << "," << y;
    EXPECT_EQ(ucTransition[1], END_MARKER);
    // Undo brings the frames from before the import back.
    Click(MAIN_UNDO);
    for (int f = 0; f < 4; ++f)
        EXPECT_TRUE(frames::Same(frames::Store(f), frames::Read(before.ws.data(), before.tr.data(), before.pal.data(), f)))
            << "frame " << f;

    // Scale is still there beside it.
    Popups().clear();
    // Sets two modules explicitly, so this part does not depend on what undo does to the count.
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 1));
    Popups().choiceAnswers.push_back(1);
    Popups().confirmAnswers.push_back(true);
    Import(path);
    EXPECT_EQ(iModuleCount, 1) << "scaled to the chain in use";
    // Cancelled: nothing changes.
    Popups().clear();
    // Taken after the scaled import. With no choice queued, the next import is cancelled at its
    // first question.
    const frames::State now = frames::Take();
    Import(path);
    ASSERT_EQ(Popups().choices.size(), 1u);
    EXPECT_TRUE(frames::Unchanged(now));
}

TEST_F(EditorExchangeTest, WhatIsNoPictureIsReportedAndNothingIsAsked) {
    QFile text(QString::fromStdString(Path("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("shopping list\n");
    text.close();
    frames::Stamp_Store(3);
    const frames::State before = frames::Take();
    // The name ends in .png but the content is text, so the refusal has to come from the content
    // and not from the extension.
    Import(Path("notes.png"));
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].first, "ERROR IMPORTING PICTURE!");
    EXPECT_NE(Popups().messages[0].second.find("Not a picture"), std::string::npos) << Popups().messages[0].second;
    EXPECT_TRUE(Popups().confirms.empty());
    EXPECT_TRUE(frames::Unchanged(before));
}

TEST_F(EditorExchangeTest, APipeIsNeverOpened) {
    // Opening a pipe for reading would wait for a writer for ever.
    const std::string fifo = Path("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Import(fifo);
    ASSERT_EQ(Popups().messages.size(), 1u);
    // The message is the one for an unreadable file, not "Not a picture", since a pipe is turned
    // away before any content is looked at.
    EXPECT_EQ(Popups().messages[0], (std::pair<std::string, std::string>{"ERROR IMPORTING PICTURE!", "Can't read file!"}));
    EXPECT_TRUE(Popups().confirms.empty());
}

TEST_F(EditorExchangeTest, OnTypeOneTheCurrentPalettesColoursAreMatchedAndKept) {
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    Type(MAIN_PALETTE_ENTRY, 37);
    Click(MAIN_SET_PALETTE);
    ASSERT_EQ(iPaletteNum, 37);
    Popups().confirmAnswers.push_back(true);
    // Drawn in the colours of palette 37, so the pens come back exactly only if import matches
    // against that palette.
    Import(Picture("p37.png", 1, 37, Diagonal));
    ASSERT_TRUE(Popups().messages.empty()) << Popups().messages[0].second;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelOf(0, x, y), Diagonal(x, y)) << x << ", " << y;
    // Covers the emptied frames after the picture too: they take palette 37, where the import on
    // two modules above left palette 0.
    for (int f = 0; f < iMaxFrames; ++f) ASSERT_EQ(ucPalette[f], 37) << f;
}

// The import is declined, yet playback must be stopped: stopping does not wait for the user to
// accept the new picture.
TEST_F(EditorExchangeTest, ImportStopsPlayback) {
    Play();
    Popups().confirmAnswers.push_back(false);
    Import(Picture("one.png", 1, 0, Diagonal));
    EXPECT_EQ(ucPlayFlag, 0);
}

TEST_F(EditorExchangeTest, ExportAsksForTheModuleAndWritesItsImage) {
    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 2));
    frames::Stamp_Store(4);
    // Stamped transitions could hold an end marker by chance. With one only at frame 300, the
    // length of the image is known.
    for (int f = 0; f < iMaxFrames; ++f) ucTransition[f] &= 0x3E; // no end marker but one
    ucTransition[300] = END_MARKER;
    // Choices count from 0, so 2 is "Module 3" and matches Module_Image(2, false) below.
    Popups().choiceAnswers.push_back(2);
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, Path("m3.bin")});
    Trigger(MENU_EXPORT_MODULE_IMAGE);
    ASSERT_EQ(Popups().choices.size(), 1u);
    EXPECT_EQ(Popups().choices[0].second, (std::vector<std::string>{"Module 1", "Module 2", "Module 3"}));
    ASSERT_EQ(Popups().fileRequests.size(), 1u);
    EXPECT_EQ(Popups().fileRequests[0].buttonKind, FILE_SELECT_SAVE);
    EXPECT_TRUE(Popups().messages.empty());
    QFile file(QString::fromStdString(Path("m3.bin")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes, Module_Image(2, false));
    // 300 * 25 + 24 is 7524, which the formula takes up to the next multiple of 128: 58 * 128 +
    // 128 = 7552.
    EXPECT_EQ(bytes.size(), (300 * 25 + 24) / 128 * 128 + 128);
    // Shows that the stamps differ between modules, so the comparison above could not pass with
    // the neighbour's image.
    EXPECT_NE(bytes, Module_Image(1, false));
}

TEST_F(EditorExchangeTest, ExportOfOneModuleAsksNoModuleAndCancelsQuietly) {
    Trigger(MENU_EXPORT_MODULE_IMAGE); // the file dialog is cancelled
    EXPECT_TRUE(Popups().choices.empty());
    EXPECT_EQ(Popups().fileRequests.size(), 1u);
    EXPECT_TRUE(Popups().messages.empty());

    ASSERT_NO_FATAL_FAILURE(Choose(MAIN_MODULE_COUNT, 1));
    Trigger(MENU_EXPORT_MODULE_IMAGE); // the module question is cancelled: no file is asked for
    EXPECT_EQ(Popups().choices.size(), 1u);
    // Still the single request from the first export, since Popups() was not cleared in between.
    EXPECT_EQ(Popups().fileRequests.size(), 1u);
}

TEST_F(EditorExchangeTest, AnUnwritableImageIsReportedAndLeavesNoFile) {
    // The folders do not exist, so the file cannot be created.
    const std::string path = Path("missing/folder/m.bin");
    Popups().fileAnswers.push_back({FILE_SELECT_NEW, path});
    Trigger(MENU_EXPORT_MODULE_IMAGE);
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].first, "ERROR WRITING FILE!");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

} // namespace

namespace {

// A long import shows its progress in a window with Cancel (the run-time's, shown once it has taken
// a moment); Cancel leaves everything as it was and asks nothing more.
TEST_F(EditorExchangeTest, ImportShowsItsProgressAndCancelChangesNothing) {
    frames::Stamp_Store(6);
    const frames::State before = frames::Take();
    const std::string path = Path("thirty.gif");
    {
        // The inner block closes the file, which writes out its buffered bytes before the import
        // reads it.
        QFile gif(QString::fromStdString(path));
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
        gif.write(Make_Repeated_Gif(8, 8, 30));
    }
    Popups().cancelProgressAt = 3;
    Import(path);
    ASSERT_EQ(Popups().progressStarts.size(), 1u);
    EXPECT_EQ(Popups().progressStarts[0], std::make_pair(std::string("Import picture"), 30));
    ASSERT_FALSE(Popups().progressSteps.empty());
    // The cancel comes at step 3, and no later step may be reported.
    EXPECT_EQ(Popups().progressSteps.back(), 3);
    EXPECT_FALSE(Popups().progressOpen);
    EXPECT_TRUE(Popups().confirms.empty()) << "nothing to replace after a cancel";
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_TRUE(frames::Unchanged(before));

    Popups().clear();
    Popups().confirmAnswers.push_back(true);
    Import(path);
    ASSERT_EQ(Popups().progressStarts.size(), 1u);
    EXPECT_EQ(Popups().progressSteps.back(), 30);
    EXPECT_FALSE(Popups().progressOpen);
    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0].first, "WARNING!");
    // Thirty pictures fill frames 0 to 29, so the marker is in frame 30. The mask leaves the fade
    // bits out of the comparison.
    EXPECT_EQ(ucTransition[30] & HOLD_MASK, END_MARKER);
}

} // namespace
