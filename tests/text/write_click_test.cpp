// The text buttons as a user works them: typing into the text field, choosing the pen colour on
// its swatch, pressing Write text or Scroll text, and taking it all back with Undo.
#include "app/app_fixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QString>

#include <vector>

namespace {

class TextClickTest : public AppTest {
  protected:
    // Types the text key by key; characters beyond Latin-1 arrive as key events carrying their
    // text, as an input method delivers them.
    static void TypeText(const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(Widget(MAIN_TEXT));
        ASSERT_NE(edit, nullptr) << "MAIN_TEXT is no line edit";
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        ASSERT_EQ(edit->text(), text);
    }
    static void ChoosePen(int colour) {
        QTest::mouseClick(Widget(iColor[colour]), Qt::LeftButton, {}, QPoint(10, 10));
        ASSERT_EQ(ucPenColor, colour);
    }
    // Column bytes of a frame's columns 0..width-1, bit r for a pixel of colour pen in row r;
    // -1 for a column holding any other colour.
    static std::vector<int> Columns(int frame, unsigned char pen) {
        std::vector<int> cols;
        for (int x = 0; x < Active_Width(); ++x) {
            int bits = 0;
            for (int y = 0; y < 8; ++y) {
                const unsigned char c = PixelOf(frame, x, y);
                if (c == pen)
                    bits |= 1 << y;
                else if (c != 0)
                    bits = -1;
                if (bits < 0) break;
            }
            cols.push_back(bits);
        }
        return cols;
    }
};

} // namespace

TEST_F(TextClickTest, WriteTextPutsTheTypedTextIntoANewFrameAndUndoTakesItBack) {
    PutPixel(5, 3, 3, 4);
    PutPixel(6, 0, 0, 1);
    ASSERT_NO_FATAL_FAILURE(GoTo(5));
    ASSERT_NO_FATAL_FAILURE(ChoosePen(2));
    const frames::State before = frames::Take();

    ASSERT_NO_FATAL_FAILURE(TypeText("Hi!"));
    Click(MAIN_WRITE_TEXT);

    EXPECT_EQ(iFrame, 5);
    // H at 0..4, i at 6..8, ! at 10, then empty columns.
    EXPECT_EQ(Columns(5, 2),
              (std::vector<int>{0x7F, 0x08, 0x08, 0x08, 0x7F, 0, 0x44, 0x7D, 0x40, 0, 0x5F, 0, 0, 0, 0, 0}));
    EXPECT_EQ(PixelOf(6, 3, 3), 4) << "the frame that was current moved one place back";
    EXPECT_EQ(PixelOf(7, 0, 0), 1);
    EXPECT_TRUE(ShowsFrame(5));
    EXPECT_EQ(FrameLabel(), "FRAME: 5");

    Click(MAIN_UNDO);
    EXPECT_EQ(iFrame, 5);
    for (int f = 0; f < iMaxFrames; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f),
                                 frames::Read(before.ws.data(), before.tr.data(), before.pal.data(), f)))
            << "frame " << f;
    EXPECT_TRUE(ShowsFrame(5));
}

TEST_F(TextClickTest, ScrollTextAddsTheFramesOfEveryCharacterAndUndoRemovesThemAll) {
    PutPixel(1, 15, 7, 3); // the frame behind the start moves back by all the new frames
    ASSERT_NO_FATAL_FAILURE(ChoosePen(6));
    const frames::State before = frames::Take();

    ASSERT_NO_FATAL_FAILURE(TypeText(QString::fromUtf8("\xC3\xA4\xE2\x82\xAC"))); // a-umlaut, euro sign
    Click(MAIN_SCROLL_TEXT);

    EXPECT_EQ(iFrame, 12);
    EXPECT_EQ(Columns(6, 6),
              (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x55, 0x54, 0x55, 0x78, 0}));
    EXPECT_EQ(Columns(12, 6), (std::vector<int>{0, 0, 0, 0, 0x20, 0x55, 0x54, 0x55, 0x78, 0, 0x14, 0x3E, 0x55,
                                                0x55, 0x41, 0}));
    EXPECT_EQ(PixelOf(13, 15, 7), 3);
    EXPECT_EQ(Value(MAIN_INSERT_COUNT), 6);
    EXPECT_EQ(Value(MAIN_COPY_COUNT), 1);
    EXPECT_TRUE(ShowsFrame(12));

    Click(MAIN_UNDO);
    EXPECT_EQ(iFrame, 0);
    for (int f = 0; f < iMaxFrames; ++f)
        ASSERT_TRUE(frames::Same(frames::Store(f),
                                 frames::Read(before.ws.data(), before.tr.data(), before.pal.data(), f)))
            << "frame " << f;
    EXPECT_TRUE(ShowsFrame(0));
}
