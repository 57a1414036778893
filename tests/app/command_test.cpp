// The command buttons through real clicks: clear, copy and paste, insert and remove, delete, the
// shifts and steps, the set buttons, the macros, the drawing modes, undo, and the refusal of every
// command while playback runs.
#include "app_fixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// Table rows show as their name in test output.
template <typename T> auto operator<<(std::ostream& os, const T& row) -> decltype(row.name, os) {
    // The comma in the return type drops this template for row types without a name member and
    // still yields the stream type. The case structs live in the same unnamed namespace, so
    // argument-dependent lookup finds it when GoogleTest prints a parameter.
    return os << row.name;
}

using CommandTest = AppTest;
using frames::Content;
using frames::Pattern;

// A pattern drawn in palette 0 (its palette byte would otherwise pick a sheet on type 1).
Content Plain(int tag) {
    // Pixels and transition stay those of Pattern(tag); the tests rely on different tags giving
    // different frames, so that a moved frame can be told from its neighbours.
    Content c = Pattern(tag);
    c.pal = 0;
    return c;
}

// Only the store's frames and the current frame, for comparisons across an undo.
struct StoreState {
    // ws holds FRAME_BYTES bytes per frame, tr and pal one byte per frame, with the frame number
    // as index.
    std::vector<unsigned char> ws, tr, pal;
    int frame = 0;
};
// The undo copy is left out on purpose: a command that takes a snapshot rewrites it, so comparing
// whole states after an undo would report a difference even when the frames are back.
StoreState TakeStore() {
    const frames::State s = frames::Take();
    return StoreState{s.ws, s.tr, s.pal, s.frame};
}
::testing::AssertionResult SameStore(const StoreState& a, const StoreState& b) {
    // b is read with the bounds of a, so its vectors must be at least as long. Dividing the byte
    // index by FRAME_BYTES names the frame: byte 3 * FRAME_BYTES + 5 belongs to frame 3.
    for (std::size_t i = 0; i < a.ws.size(); ++i)
        if (a.ws[i] != b.ws[i]) return ::testing::AssertionFailure() << "pixels of frame " << i / FRAME_BYTES << " differ";
    for (std::size_t f = 0; f < a.tr.size(); ++f) {
        if (a.tr[f] != b.tr[f]) return ::testing::AssertionFailure() << "transition of frame " << f << " differs";
        if (a.pal[f] != b.pal[f]) return ::testing::AssertionFailure() << "palette of frame " << f << " differs";
    }
    if (a.frame != b.frame) return ::testing::AssertionFailure() << "frame " << a.frame << " vs " << b.frame;
    return ::testing::AssertionSuccess();
}

// ---- Clear frame ----------------------------------------------------------------------------------

struct ClearCase {
    const char* name;
    // Hardware type. The test switches for 1 and otherwise stays on the type the editor starts
    // with.
    int type;
    // Whether the panel with the log is open before the click; the clear must leave it that way.
    bool editVisible;
    unsigned char palette; // palette byte of the frame cleared
    unsigned char kept;    // its palette byte afterwards: the palette in effect
};

class CommandClearTest : public AppTest, public ::testing::WithParamInterface<ClearCase> {};

// Clears frame 3 twice through the button. The first click checks store, snapshot, canvas and log;
// the second shows that clearing an already empty frame is logged again.
TEST_P(CommandClearTest, ClearsTheFrameLogsItAndRedraws) {
    const ClearCase& c = GetParam();
    if (c.type == 1) {
        ASSERT_NO_FATAL_FAILURE(UseType(1));
    }
    if (c.editVisible) DisplayPanel(iPanelEdit);
    Content frame = Pattern(3);
    frame.pal = c.palette;
    frames::Put(3, frame);
    // A filled neighbour, so that a clear reaching past the end of frame 3 would be noticed.
    frames::Put(4, Plain(4));
    ASSERT_NO_FATAL_FAILURE(GoTo(3));
    // The canvas must show the old content first; otherwise the same check after the click could
    // not prove a redraw.
    ASSERT_TRUE(ShowsFrame(3));

    Click(MAIN_CLEAR_FRAME);
    // The palette byte becomes the palette in effect: a stored 9 turns into 0 on type 0, where
    // palette 0 is shown whatever the byte says, and stays 9 on type 1.
    EXPECT_TRUE(frames::Same(frames::Store(3), frames::Empty(c.kept)));
    EXPECT_TRUE(frames::Same(frames::Store(4), Plain(4)));
    // The snapshot must hold the frame as it was put, with palette byte 9 even where the clear
    // stores 0.
    EXPECT_TRUE(frames::Same(frames::Snapshot(3), frame)) << "no snapshot before the clear";
    EXPECT_EQ(iFrame, 3);
    EXPECT_TRUE(ShowsFrame(3));
    // The log starts as "New\n" and a clear appends "\nFrame Clear\n", which gives the blank line
    // between entries. The text is there even while the panel is hidden.
    EXPECT_EQ(Log(), "New\n\nFrame Clear\n");
    EXPECT_EQ(PanelVisible(iPanelEdit), c.editVisible);

    Click(MAIN_CLEAR_FRAME);
    EXPECT_EQ(Log(), "New\n\nFrame Clear\n\nFrame Clear\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandClearTest,
                         ::testing::Values(ClearCase{"EditHidden", 0, false, 9, 0},
                                           ClearCase{"EditShown", 0, true, 9, 0},
                                           ClearCase{"Type1KeepsThePaletteInEffect", 1, false, 9, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Copy and paste -------------------------------------------------------------------------------

class CommandPasteTest : public AppTest, public ::testing::WithParamInterface<bool> {};

// Runs once per paste mode. Frame 2 is copied and pasted onto frame 5, and both modes share every
// check except the expected pixels.
TEST_P(CommandPasteTest, CopyThenPasteReplacesOrMixes) {
    const bool mix = GetParam();
    const Content source = Plain(2), target = Plain(5);
    frames::Put(2, source);
    frames::Put(5, target);
    SetCtrlVal(iPanelMain, MAIN_COPY_COUNT, 1);
    ASSERT_NO_FATAL_FAILURE(GoTo(2));
    // Taken after GoTo, so that the comparison below covers the copy click alone.
    const frames::State beforeCopy = frames::Take();

    Click(MAIN_COPY);
    EXPECT_EQ(iCopyBufferLen, 1);
    EXPECT_TRUE(frames::Same(frames::Buffer(0), source));
    EXPECT_EQ(Value(MAIN_COPY_COUNT), 1);
    EXPECT_EQ(iFrame, 2);
    // Copying takes no snapshot.
    const frames::State afterCopy = frames::Take();
    // uws, utr and upal are the undo copies of pixels, transitions and palettes. If copying
    // touched them, an undo after it would no longer lead back to the last real change.
    EXPECT_EQ(afterCopy.uws, beforeCopy.uws);
    EXPECT_EQ(afterCopy.utr, beforeCopy.utr);
    EXPECT_EQ(afterCopy.upal, beforeCopy.upal);

    ASSERT_NO_FATAL_FAILURE(GoTo(5));
    if (mix) {
        // The check box is toggled, not set, so the value is checked: had it started switched on,
        // this would have selected replacing.
        ASSERT_NO_FATAL_FAILURE(Toggle(MAIN_PASTE_MODE));
        ASSERT_EQ(Value(MAIN_PASTE_MODE), 1);
    }
    Click(MAIN_PASTE);
    // Starting from the source means that transition and palette are expected from the copied
    // frame in both modes; mixing ORs the pixel bytes only.
    Content expected = source;
    if (mix)
        for (int i = 0; i < FRAME_BYTES; ++i) expected.px[i] = source.px[i] | target.px[i];
    EXPECT_TRUE(frames::Same(frames::Store(5), expected));
    EXPECT_TRUE(frames::Same(frames::Store(2), source));
    EXPECT_TRUE(frames::Same(frames::Snapshot(5), target)) << "no snapshot before the paste";
    EXPECT_EQ(iFrame, 5);
    EXPECT_EQ(iCopyBufferLen, 1);
    EXPECT_TRUE(ShowsFrame(5));
}

INSTANTIATE_TEST_SUITE_P(Modes, CommandPasteTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Mix") : std::string("Replace"); });

TEST_F(CommandTest, MixModeCombinesColourIndices) {
    // At (4, 4) colour 1 is pasted onto colour 2 and 1 | 2 gives 3. At (5, 4) the buffer holds 0,
    // so 0 | 6 leaves 6. Replacing would give 1 and 0 instead.
    PutPixel(1, 4, 4, 1);
    PutPixel(2, 4, 4, 2);
    PutPixel(2, 5, 4, 6);
    ASSERT_NO_FATAL_FAILURE(GoTo(1));
    Click(MAIN_COPY);
    ASSERT_NO_FATAL_FAILURE(GoTo(2));
    ASSERT_NO_FATAL_FAILURE(Toggle(MAIN_PASTE_MODE));
    Click(MAIN_PASTE);
    EXPECT_EQ(PixelOf(2, 4, 4), 3);
    EXPECT_EQ(PixelOf(2, 5, 4), 6); // off in the buffer: left as it was
}

// ---- Insert --------------------------------------------------------------------------------------

enum class Tail { Empty, OnePixel, OnlyTransitionAndPalette };

struct InsertCase {
    const char* name;
    Tail tail;
    // What the simulated user answers. The rows that expect no question use false, so an insert
    // that asked after all would be declined and fail the frame checks too.
    bool answer;
    bool asks;
    bool inserts;
};

class CommandInsertTest : public AppTest, public ::testing::WithParamInterface<InsertCase> {};

// Inserting two frames pushes the last two off the end of the store. The test fills that tail in
// different ways and checks whether the user is asked, and what either answer leads to.
TEST_P(CommandInsertTest, AsksOnlyWhenTheLastFramesHoldPixels) {
    const InsertCase& c = GetParam();
    const int last = iMaxFrames - 1;
    for (int f = 0; f < 12; ++f) frames::Put(f, Plain(f));
    // With a count of 2, frames last - 1 and last are lost. One pixel in the first of them shows
    // that the search covers more than the very last frame.
    if (c.tail == Tail::OnePixel) PutPixel(last - 1, 63, 7, 1); // second-last frame, module slot 7
    // Both lost frames carry data here but no pixels, so neither a transition nor a palette byte
    // may raise the question.
    if (c.tail == Tail::OnlyTransitionAndPalette) {
        ucTransition[last] = 0x3F;
        ucPalette[last - 1] = 5;
    }
    SetCtrlVal(iPanelMain, MAIN_INSERT_COUNT, 2);
    ASSERT_NO_FATAL_FAILURE(GoTo(5));
    // Changed after the last redraw, so that a redraw shows.
    frames::Put(5, Plain(50));
    // Taken after the second Put, so that a declined insert is compared with a store that already
    // holds Plain(50).
    const frames::State before = frames::Take();
    Popups().confirmDefault = c.answer;

    Click(MAIN_INSERT);
    if (c.asks) {
        // An assertion that ends the test, because the next lines index the first entry.
        ASSERT_EQ(Popups().confirms.size(), 1u);
        EXPECT_EQ(Popups().confirms[0].first, "WARNING!");
        EXPECT_EQ(Popups().confirms[0].second, "Last frames are not empty!\n\nAre you sure?");
    } else {
        EXPECT_TRUE(Popups().confirms.empty());
    }
    // The canvas still shows Plain(5) while the store holds Plain(50). ShowsFrame(5) is therefore
    // false as long as nothing has redrawn, and a redraw after the refusal would turn it true.
    if (!c.inserts) {
        EXPECT_TRUE(frames::Unchanged(before));
        EXPECT_FALSE(ShowsFrame(5)) << "a declined insert redrew";
        return;
    }
    // Two empty frames now sit at 5 and 6, the old frame 5 has moved to 7 and the old 6 to 8,
    // while frame 4 in front stays put.
    EXPECT_TRUE(frames::Same(frames::Store(5), frames::Empty(0)));
    EXPECT_TRUE(frames::Same(frames::Store(6), frames::Empty(0)));
    EXPECT_TRUE(frames::Same(frames::Store(7), Plain(50)));
    EXPECT_TRUE(frames::Same(frames::Store(8), Plain(6)));
    EXPECT_TRUE(frames::Same(frames::Store(4), Plain(4)));
    EXPECT_TRUE(frames::Same(frames::Snapshot(5), Plain(50))) << "no snapshot before the insert";
    EXPECT_EQ(Value(MAIN_INSERT_COUNT), 2);
    EXPECT_EQ(iFrame, 5);
    EXPECT_TRUE(ShowsFrame(5));
}

INSTANTIATE_TEST_SUITE_P(
    Tails, CommandInsertTest,
    ::testing::Values(InsertCase{"EmptyTailDoesNotAsk", Tail::Empty, false, false, true},
                      InsertCase{"TransitionAndPaletteDoNotCount", Tail::OnlyTransitionAndPalette, false, false, true},
                      InsertCase{"OnePixelAsksYes", Tail::OnePixel, true, true, true},
                      InsertCase{"OnePixelAsksNo", Tail::OnePixel, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Remove and delete -----------------------------------------------------------------------------

TEST_F(CommandTest, RemoveTakesTheCountOfFramesFromTheCurrentOne) {
    // With a count of 3 at frame 1, frames 1 to 3 go and later ones move down by three: 4 lands on
    // 1, 9 on 6 and last on last - 3.
    const int last = iMaxFrames - 1;
    for (int f = 0; f < 10; ++f) frames::Put(f, Plain(f));
    // The tail is filled so that the three frames freed at the end have something to lose; with an
    // empty tail the check for Empty(0) would pass without any clearing.
    for (int f = last - 2; f <= last; ++f) frames::Put(f, Plain(f));
    SetCtrlVal(iPanelMain, MAIN_REMOVE_COUNT, 3);
    ASSERT_NO_FATAL_FAILURE(GoTo(1));
    Click(MAIN_REMOVE);
    EXPECT_TRUE(frames::Same(frames::Store(0), Plain(0)));
    EXPECT_TRUE(frames::Same(frames::Store(1), Plain(4)));
    EXPECT_TRUE(frames::Same(frames::Store(6), Plain(9)));
    EXPECT_TRUE(frames::Same(frames::Store(last - 3), Plain(last)));
    for (int f = last - 2; f <= last; ++f) EXPECT_TRUE(frames::Same(frames::Store(f), frames::Empty(0))) << f;
    EXPECT_EQ(iFrame, 1);
    EXPECT_EQ(Value(MAIN_REMOVE_COUNT), 3);
    EXPECT_TRUE(ShowsFrame(1));
}

struct DeleteCase {
    const char* name;
    int from;
    // The frame expected to be current afterwards: one before the deleted frame, or 0 when there
    // is none before it.
    int shown;
};

class CommandDeleteTest : public AppTest, public ::testing::WithParamInterface<DeleteCase> {};

// Deleting 7 brings old 8 to 7 and old 9 to 8 and shows 6. Deleting 0 stays on 0, which then shows
// old frame 1.
TEST_P(CommandDeleteTest, RemovesTheCurrentFrameAndShowsTheOneBefore) {
    const DeleteCase& d = GetParam();
    for (int f = 0; f < 12; ++f) frames::Put(f, Plain(f));
    SetCtrlVal(iPanelMain, MAIN_REMOVE_COUNT, 4); // not used: delete removes one frame
    ASSERT_NO_FATAL_FAILURE(GoTo(d.from));
    Click(MAIN_DELETE_FRAME);
    EXPECT_EQ(iFrame, d.shown);
    EXPECT_EQ(FrameLabel(), "FRAME: " + std::to_string(d.shown));
    EXPECT_TRUE(frames::Same(frames::Store(d.from), Plain(d.from + 1)));
    // Frame 0 has no predecessor, and index -1 would lie in front of the store.
    if (d.from > 0) {
        EXPECT_TRUE(frames::Same(frames::Store(d.from - 1), Plain(d.from - 1)));
    }
    EXPECT_TRUE(frames::Same(frames::Store(d.from + 1), Plain(d.from + 2)));
    EXPECT_TRUE(ShowsFrame(d.shown));
}

INSTANTIATE_TEST_SUITE_P(Frames, CommandDeleteTest, ::testing::Values(DeleteCase{"From0", 0, 0}, DeleteCase{"From7", 7, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Shifts and steps -----------------------------------------------------------------------------

struct ShiftCase {
    const char* name;
    // Control of the button that moves the current frame in place; step is the one that does it on
    // a copy.
    int shift;
    int step;
    // Rows count downwards, so up means y - 1. Column 8 is the first column of the second module
    // (8 / 8 = 1), so the shift to the left has to carry the pixel across the module border to
    // column 7.
    int x, y; // where the pixel at (8, 3) goes
};

const ShiftCase SHIFTS[] = {
    {"Up", MAIN_SHIFT_UP, MAIN_STEP_UP, 8, 2},
    {"Down", MAIN_SHIFT_DOWN, MAIN_STEP_DOWN, 8, 4},
    {"Left", MAIN_SHIFT_LEFT, MAIN_STEP_LEFT, 7, 3},
    {"Right", MAIN_SHIFT_RIGHT, MAIN_STEP_RIGHT, 9, 3},
};

class CommandShiftTest : public AppTest, public ::testing::WithParamInterface<ShiftCase> {};

// The pixel must arrive at its new place and be gone from the old one, so that neither a copy nor
// a smear passes. The transition byte is not part of the picture and stays.
TEST_P(CommandShiftTest, ShiftMovesTheCurrentFrameByOnePixel) {
    const ShiftCase& s = GetParam();
    PutPixel(4, 8, 3, 6);
    ucTransition[4] = 0x45;
    ASSERT_NO_FATAL_FAILURE(GoTo(4));
    Click(s.shift);
    EXPECT_EQ(PixelOf(4, s.x, s.y), 6);
    EXPECT_EQ(PixelOf(4, 8, 3), 0);
    EXPECT_EQ(ucTransition[4], 0x45);
    EXPECT_EQ(iFrame, 4);
    EXPECT_EQ(Frame_Get_Pixel(ucUndoWorkspace + 4 * FRAME_BYTES, 8, 3), 6) << "no snapshot before the shift";
    EXPECT_TRUE(ShowsFrame(4));
}

// A step keeps frame 3, inserts its shifted copy as frame 4, makes that current and pushes the old
// frame 4 to 5. The transition goes along with the copy.
TEST_P(CommandShiftTest, StepInTheMiddleAddsAShiftedCopyBehind) {
    const ShiftCase& s = GetParam();
    PutPixel(3, 8, 3, 6);
    ucTransition[3] = 0x45;
    frames::Put(4, Plain(4));
    // The buffer and both counts get values that differ from what the step leaves behind (length 0
    // and counts 1), so that each reset can be seen.
    frames::Put_Buffer(0, Plain(90));
    frames::Put_Buffer(1, Plain(91));
    iCopyBufferLen = 2;
    SetCtrlVal(iPanelMain, MAIN_COPY_COUNT, 5);
    SetCtrlVal(iPanelMain, MAIN_INSERT_COUNT, 5);
    ASSERT_NO_FATAL_FAILURE(GoTo(3));
    const Content frame3 = frames::Store(3);

    Click(s.step);
    EXPECT_EQ(iFrame, 4);
    EXPECT_EQ(FrameLabel(), "FRAME: 4");
    EXPECT_TRUE(frames::Same(frames::Store(3), frame3));
    EXPECT_EQ(PixelOf(4, s.x, s.y), 6);
    EXPECT_EQ(PixelOf(4, 8, 3), 0);
    EXPECT_EQ(ucTransition[4], 0x45);
    EXPECT_TRUE(frames::Same(frames::Store(5), Plain(4)));
    EXPECT_EQ(iCopyBufferLen, 0);
    EXPECT_EQ(Value(MAIN_COPY_COUNT), 1);
    EXPECT_EQ(Value(MAIN_INSERT_COUNT), 1);
    EXPECT_TRUE(ShowsFrame(4));
}

// Behind the last frame there is no room for a copy, so the step acts like a plain shift. The copy
// buffer, which a step in the middle empties, must keep its length of 2 and its first frame.
TEST_P(CommandShiftTest, StepAtTheLastFrameShiftsItInPlace) {
    const ShiftCase& s = GetParam();
    const int last = iMaxFrames - 1;
    PutPixel(last, 8, 3, 6);
    frames::Put(last - 1, Plain(7));
    frames::Put_Buffer(0, Plain(90));
    iCopyBufferLen = 2;
    ASSERT_NO_FATAL_FAILURE(GoTo(last));

    Click(s.step);
    EXPECT_EQ(iFrame, last);
    EXPECT_EQ(PixelOf(last, s.x, s.y), 6);
    EXPECT_EQ(PixelOf(last, 8, 3), 0);
    EXPECT_TRUE(frames::Same(frames::Store(last - 1), Plain(7)));
    EXPECT_EQ(iCopyBufferLen, 2);
    EXPECT_TRUE(frames::Same(frames::Buffer(0), Plain(90)));
    EXPECT_TRUE(ShowsFrame(last));
}

INSTANTIATE_TEST_SUITE_P(Directions, CommandShiftTest, ::testing::ValuesIn(SHIFTS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Set hold, fade and palette -----------------------------------------------------------------

struct SetCase {
    const char* name;
    int button;
    // Numeric field the button takes its value from.
    int entry;
    // Check box that makes the button go on to the next frame, or 0 to leave it alone.
    int autoNext;
    int value;
    bool last; // on the last frame instead of frame 10
};

class CommandSetTest : public AppTest, public ::testing::WithParamInterface<SetCase> {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseType(1)); // palettes are set on type 1 only
    }
};

// Checks three things per button: that only its own part of the frame changes, that the step
// happens when asked for and possible, and that the readouts belong to the frame then shown.
TEST_P(CommandSetTest, WritesTheCurrentFrameThenStepsIfAsked) {
    const SetCase& c = GetParam();
    const int frame = c.last ? iMaxFrames - 1 : 10;
    // A transition byte holds the hold time in bits 0 to 5 and the fade in bits 6 and 7, so 0xC7
    // is hold 7 with fade 3. Both parts are nonzero, so that a button wiping the other part is
    // caught.
    ucTransition[frame] = 0xC7;
    ucPalette[frame] = 2;
    // The next frame gets different values (0x11 is hold 17, fade 0), so that the readouts tell
    // which frame is shown. On the last frame there is no next one to write.
    if (!c.last) {
        ucTransition[frame + 1] = 0x11;
        ucPalette[frame + 1] = 4;
    }
    ASSERT_NO_FATAL_FAILURE(GoTo(frame));
    ASSERT_NO_FATAL_FAILURE(Type(c.entry, c.value));
    // Makes sure that the field took the typed number before the button uses it.
    ASSERT_EQ(Value(c.entry), c.value);
    if (c.autoNext) {
        ASSERT_NO_FATAL_FAILURE(Toggle(c.autoNext));
    }
    const frames::State before = frames::Take();

    Click(c.button);
    unsigned char tr = 0xC7, pal = 2;
    // Setting hold keeps the fade bits: 0xC0 | 5 is 0xC5. Setting fade keeps the hold bits: 0x07 |
    // (1 << 6) is 0x47.
    if (c.button == MAIN_SET_HOLD) tr = static_cast<unsigned char>(0xC0 | c.value);
    if (c.button == MAIN_SET_FADE) tr = static_cast<unsigned char>(0x07 | (c.value << 6));
    if (c.button == MAIN_SET_PALETTE) pal = static_cast<unsigned char>(c.value);
    EXPECT_EQ(ucTransition[frame], tr);
    EXPECT_EQ(ucPalette[frame], pal);
    // On the last frame the step has nowhere to go, so the frame just written stays current even
    // with the box switched on.
    const int shown = (c.autoNext && !c.last) ? frame + 1 : frame;
    EXPECT_EQ(iFrame, shown);
    EXPECT_EQ(FrameLabel(), "FRAME: " + std::to_string(shown));
    // After a step these show the next frame's values, not the ones just set: with HoldThenNext
    // the hold readout is 17, not 5.
    EXPECT_EQ(Value(MAIN_HOLD), ucTransition[shown] & 0x3F);
    EXPECT_EQ(Value(MAIN_FADE), ucTransition[shown] >> 6);
    EXPECT_EQ(iPaletteNum, ucPalette[shown]);
    if (!c.last) {
        EXPECT_EQ(ucTransition[frame + 1], 0x11);
        EXPECT_EQ(ucPalette[frame + 1], 4);
    }
    // The set buttons take no snapshot.
    const frames::State now = frames::Take();
    EXPECT_EQ(now.uws, before.uws);
    EXPECT_EQ(now.utr, before.utr);
    EXPECT_EQ(now.upal, before.upal);
    EXPECT_EQ(now.undoFrame, before.undoFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, CommandSetTest,
    ::testing::Values(SetCase{"Hold", MAIN_SET_HOLD, MAIN_HOLD_ENTRY, 0, 5, false},
                      SetCase{"HoldThenNext", MAIN_SET_HOLD, MAIN_HOLD_ENTRY, MAIN_HOLD_AUTO_NEXT, 5, false},
                      SetCase{"HoldThenNextOnLast", MAIN_SET_HOLD, MAIN_HOLD_ENTRY, MAIN_HOLD_AUTO_NEXT, 63, true},
                      SetCase{"Fade", MAIN_SET_FADE, MAIN_FADE_ENTRY, 0, 1, false},
                      SetCase{"FadeThenNext", MAIN_SET_FADE, MAIN_FADE_ENTRY, MAIN_FADE_AUTO_NEXT, 2, false},
                      SetCase{"FadeThenNextOnLast", MAIN_SET_FADE, MAIN_FADE_ENTRY, MAIN_FADE_AUTO_NEXT, 1, true},
                      SetCase{"Palette", MAIN_SET_PALETTE, MAIN_PALETTE_ENTRY, 0, 9, false},
                      SetCase{"PaletteThenNext", MAIN_SET_PALETTE, MAIN_PALETTE_ENTRY, MAIN_PALETTE_AUTO_NEXT, 9, false},
                      SetCase{"PaletteThenNextOnLast", MAIN_SET_PALETTE, MAIN_PALETTE_ENTRY, MAIN_PALETTE_AUTO_NEXT,
                              63, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Macros -----------------------------------------------------------------------------------------

constexpr int SLOTS_A[4] = {MAIN_MACRO_A_1, MAIN_MACRO_A_2, MAIN_MACRO_A_3, MAIN_MACRO_A_4};
// Array order is the order in which a macro runs its slots.
constexpr int SLOTS_B[4] = {MAIN_MACRO_B_1, MAIN_MACRO_B_2, MAIN_MACRO_B_3, MAIN_MACRO_B_4};

// The slots are left as the editor starts them, so the test also depends on their being empty at
// start. The copy count of 4 would drop to 1 if a copy ran.
TEST_F(CommandTest, MacrosWithFourEmptySlotsChangeNothing) {
    for (int f = 0; f < 8; ++f) frames::Put(f, Plain(f));
    ASSERT_NO_FATAL_FAILURE(GoTo(3));
    SetCtrlVal(iPanelMain, MAIN_COPY_COUNT, 4);
    const frames::State before = frames::Take();
    for (int macro : {MAIN_MACRO_A, MAIN_MACRO_B}) {
        Click(macro);
        EXPECT_TRUE(frames::Unchanged(before)) << "macro " << macro;
    }
    EXPECT_EQ(Value(MAIN_COPY_COUNT), 4);
    EXPECT_EQ(Log(), "New\n");
    EXPECT_TRUE(Popups().confirms.empty());
}

class CommandMacroTest : public AppTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CommandMacroTest, CopyNextPasteCopiesTheFrameOntoTheNextOne) {
    const bool b = GetParam();
    const int* run = b ? SLOTS_B : SLOTS_A;
    const int* other = b ? SLOTS_A : SLOTS_B;
    // 2 copies, 6 goes to the next frame, 3 pastes and 0 is an empty slot.
    const int codes[4] = {2, 6, 3, 0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NO_FATAL_FAILURE(Choose(run[i], codes[i]));
        ASSERT_NO_FATAL_FAILURE(Choose(other[i], 1)); // would clear, if the wrong slots were read
    }
    frames::Put(4, Plain(4));
    frames::Put(5, Plain(5));
    // The macro must copy a single frame whatever the count says; with 7 in force the paste would
    // also reach the frames after 5. The count is 1 afterwards.
    SetCtrlVal(iPanelMain, MAIN_COPY_COUNT, 7);
    ASSERT_NO_FATAL_FAILURE(GoTo(4));

    Click(b ? MAIN_MACRO_B : MAIN_MACRO_A);
    EXPECT_EQ(iFrame, 5);
    EXPECT_TRUE(frames::Same(frames::Store(4), Plain(4)));
    EXPECT_TRUE(frames::Same(frames::Store(5), Plain(4)));
    EXPECT_EQ(Value(MAIN_COPY_COUNT), 1);
    EXPECT_EQ(iCopyBufferLen, 1);
    EXPECT_EQ(Log(), "New\n");
    EXPECT_TRUE(ShowsFrame(5));

    // Undo goes back to before the last action that took a snapshot: the paste.
    Click(MAIN_UNDO);
    // The step to frame 5 came before the paste took its snapshot, so undo brings back the content
    // of frame 5 but does not return to frame 4.
    EXPECT_EQ(iFrame, 5);
    EXPECT_TRUE(frames::Same(frames::Store(5), Plain(5)));
}

INSTANTIATE_TEST_SUITE_P(Macros, CommandMacroTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("B") : std::string("A"); });

// ---- Drawing modes ------------------------------------------------------------------------------

TEST_F(CommandTest, PenAndFillButtonsSwapEachOther) {
    // The editor starts with the pen, and the visible button is the one for the mode not in use.
    // Click refuses a hidden widget, so the second click works only if the first has shown the pen
    // button.
    Click(MAIN_FILL_MODE);
    EXPECT_EQ(ucFill, 1);
    EXPECT_FALSE(Visible(MAIN_FILL_MODE));
    EXPECT_TRUE(Visible(MAIN_PEN_MODE));
    Click(MAIN_PEN_MODE);
    EXPECT_EQ(ucFill, 0);
    EXPECT_TRUE(Visible(MAIN_FILL_MODE));
    EXPECT_FALSE(Visible(MAIN_PEN_MODE));
}

// ---- Undo after each command that takes a snapshot ------------------------------------------

struct UndoCase {
    const char* name;
    int control;
};

class CommandUndoTest : public AppTest, public ::testing::WithParamInterface<UndoCase> {};

// One setup serves every row: distinct frames, a buffer of two frames for the paste, and counts
// for insert and remove. The command runs at frame 6, far enough from both ends for shifting and
// stepping.
TEST_P(CommandUndoTest, UndoRestoresTheStateBeforeTheCommand) {
    for (int f = 0; f < 20; ++f) frames::Put(f, Plain(f));
    frames::Put_Buffer(0, Plain(300));
    frames::Put_Buffer(1, Plain(301));
    iCopyBufferLen = 2;
    SetCtrlVal(iPanelMain, MAIN_INSERT_COUNT, 2);
    SetCtrlVal(iPanelMain, MAIN_REMOVE_COUNT, 3);
    ASSERT_NO_FATAL_FAILURE(GoTo(6));
    const StoreState before = TakeStore();

    Click(GetParam().control);
    // Guards against an empty success: a command that did nothing would make the comparison after
    // the undo pass as well.
    ASSERT_FALSE(SameStore(TakeStore(), before)) << "the command changed nothing";
    Click(MAIN_UNDO);
    EXPECT_TRUE(SameStore(TakeStore(), before));
    // The frame number has to come back too, since a delete leaves 5 current and a step leaves 7.
    EXPECT_EQ(FrameLabel(), "FRAME: 6");
    EXPECT_TRUE(ShowsFrame(6));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandUndoTest,
    ::testing::Values(UndoCase{"ClearFrame", MAIN_CLEAR_FRAME}, UndoCase{"Paste", MAIN_PASTE},
                      UndoCase{"Insert", MAIN_INSERT}, UndoCase{"Remove", MAIN_REMOVE},
                      UndoCase{"DeleteFrame", MAIN_DELETE_FRAME}, UndoCase{"ShiftUp", MAIN_SHIFT_UP},
                      UndoCase{"ShiftDown", MAIN_SHIFT_DOWN}, UndoCase{"ShiftLeft", MAIN_SHIFT_LEFT},
                      UndoCase{"ShiftRight", MAIN_SHIFT_RIGHT}, UndoCase{"StepUp", MAIN_STEP_UP},
                      UndoCase{"StepDown", MAIN_STEP_DOWN}, UndoCase{"StepLeft", MAIN_STEP_LEFT},
                      UndoCase{"StepRight", MAIN_STEP_RIGHT}),
    [](const auto& info) { return std::string(info.param.name); });

// A snapshot taken under type 0 covers its 2621 frames only; back on type 1, Undo must leave the
// frames above them as they are, drawn by the user before the switch.
TEST_F(CommandTest, UndoRestoresOnlyTheFramesTheSnapshotTook) {
    // Draws by a real click on the canvas, because PutPixel writes straight to the store and would
    // not take the snapshot this test is about. The lambda returns nothing, as ASSERT_NE requires.
    auto draw = [](int column, int row) {
        QWidget* canvas = Widget(iModule[column / 8]);
        ASSERT_NE(canvas, nullptr);
        QTest::mouseClick(canvas, Qt::LeftButton, {},
                          QPoint(GRID_CELL * (column % 8) + GRID_CELL / 2, GRID_CELL * row + GRID_CELL / 2));
    };
    QTest::mouseClick(Widget(iColor[4]), Qt::LeftButton, {}, QPoint(10, 10)); // the pen colour
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    // Frame 3000 lies above the 2621 frames of type 0, and the second drawing goes into the very
    // last frame of type 1, so both the middle and the end of the upper range are watched.
    ASSERT_NO_FATAL_FAILURE(GoTo(3000));
    ASSERT_NO_FATAL_FAILURE(draw(2, 3));
    ASSERT_NE(PixelOf(3000, 2, 3), 0);
    ASSERT_NO_FATAL_FAILURE(GoTo(FRAMES_TYPE_1 - 1));
    ASSERT_NO_FATAL_FAILURE(draw(5, 6));
    // Read before the switch to type 0, so that the comparison also covers what the switches
    // themselves do to these frames.
    const frames::Content high = frames::Store(3000), last = frames::Store(FRAMES_TYPE_1 - 1);

    ASSERT_NO_FATAL_FAILURE(UseType(0));
    ASSERT_NO_FATAL_FAILURE(GoTo(10));
    ASSERT_NO_FATAL_FAILURE(draw(1, 1)); // the snapshot now covers frames 0..2620
    ASSERT_NE(PixelOf(10, 1, 1), 0);
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    // Undo now runs with the larger frame count in force. A restore sized by the current type
    // instead of the snapshot would overwrite frames 2621 and up, and with them the two drawings.
    Click(MAIN_UNDO);

    EXPECT_EQ(PixelOf(10, 1, 1), 0) << "the snapshot's own frames come back";
    EXPECT_EQ(iFrame, 10);
    EXPECT_TRUE(frames::Same(frames::Store(3000), high));
    EXPECT_TRUE(frames::Same(frames::Store(FRAMES_TYPE_1 - 1), last));
    EXPECT_TRUE(ShowsFrame(10));
}

// ---- Refused while playback runs ----------------------------------------------------------------

struct RefusedCase {
    const char* name;
    int control;
    int panel; // 0: Main panel
    bool observable; // whether acting once stopped shows here
};

class CommandRefusedTest : public AppTest, public ::testing::WithParamInterface<RefusedCase> {
  protected:
    // Each value here differs from what frame 5 or the editor holds, or gives a command something
    // to work on, so that a command that gets through leaves a trace in Observed.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseType(1)); // so that the palette button is usable
        for (int f = 0; f < 12; ++f) frames::Put(f, Plain(f));
        frames::Put_Buffer(0, Plain(200));
        // Without a filled buffer, a paste would have nothing to put down and its row could not
        // tell refusal from idleness.
        iCopyBufferLen = 1;
        SetCtrlVal(iPanelMain, MAIN_HOLD_ENTRY, 9);
        SetCtrlVal(iPanelMain, MAIN_FADE_ENTRY, 2);
        SetCtrlVal(iPanelMain, MAIN_PALETTE_ENTRY, 7);
        SetCtrlVal(iPanelMain, MAIN_MACRO_A_1, 1); // clear
        SetCtrlVal(iPanelMain, MAIN_MACRO_B_1, 6); // next
        ASSERT_NO_FATAL_FAILURE(GoTo(5));
    }
};

// Clicks the control once during playback, expecting no trace, and once after the stop, expecting
// one. The second half shows that the first was a refusal and not a dead button.
TEST_P(CommandRefusedTest, DoesNothingWhilePlayingAndActsOnceStopped) {
    const RefusedCase& c = GetParam();
    const int panel = c.panel ? c.panel : iPanelMain;
    // The close button sits on the Welcome panel, which is still open because this fixture does
    // not close it.
    const int target = c.control == WELCOME_CLOSE ? iPanelWelcome : panel;
    ASSERT_NO_FATAL_FAILURE(Play());
    // Taken after playback has started, so that effects of the start itself do not count. The
    // clock is off, so no frame moves between the two observations.
    const Observed before = Observe();

    Click(c.control, target);
    EXPECT_TRUE(SameAs(before));
    EXPECT_EQ(ucPlayFlag, 1);

    Click(MAIN_STOP);
    ASSERT_EQ(ucPlayFlag, 0);
    // Rows that cannot be run here end after the refusal.
    if (!c.observable) return;
    Click(c.control, target);
    EXPECT_FALSE(SameAs(before)) << "the control does nothing even when stopped";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, CommandRefusedTest,
    ::testing::Values(RefusedCase{"Copy", MAIN_COPY, 0, true}, RefusedCase{"Paste", MAIN_PASTE, 0, true},
                      RefusedCase{"Insert", MAIN_INSERT, 0, true}, RefusedCase{"Remove", MAIN_REMOVE, 0, true},
                      RefusedCase{"Undo", MAIN_UNDO, 0, true}, RefusedCase{"ClearFrame", MAIN_CLEAR_FRAME, 0, true},
                      RefusedCase{"DeleteFrame", MAIN_DELETE_FRAME, 0, true},
                      RefusedCase{"ShiftUp", MAIN_SHIFT_UP, 0, true}, RefusedCase{"ShiftDown", MAIN_SHIFT_DOWN, 0, true},
                      RefusedCase{"ShiftLeft", MAIN_SHIFT_LEFT, 0, true},
                      RefusedCase{"ShiftRight", MAIN_SHIFT_RIGHT, 0, true},
                      RefusedCase{"StepUp", MAIN_STEP_UP, 0, true}, RefusedCase{"StepDown", MAIN_STEP_DOWN, 0, true},
                      RefusedCase{"StepLeft", MAIN_STEP_LEFT, 0, true},
                      RefusedCase{"StepRight", MAIN_STEP_RIGHT, 0, true},
                      RefusedCase{"SetHold", MAIN_SET_HOLD, 0, true}, RefusedCase{"SetFade", MAIN_SET_FADE, 0, true},
                      RefusedCase{"SetPalette", MAIN_SET_PALETTE, 0, true},
                      RefusedCase{"MacroA", MAIN_MACRO_A, 0, true}, RefusedCase{"MacroB", MAIN_MACRO_B, 0, true},
                      RefusedCase{"FillMode", MAIN_FILL_MODE, 0, true},
                      // Acting would search for a cable; the device tests program a simulated module.
                      RefusedCase{"Program0", MAIN_PROGRAM_0, 0, false},
                      RefusedCase{"Program1", MAIN_PROGRAM_1, 0, false},
                      RefusedCase{"WelcomeClose", WELCOME_CLOSE, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
