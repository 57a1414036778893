// Flood fill on frame buffers and the grid-cell conversion of pointer positions; no panel needed.
#include "document/draw.h"
#include "document/store.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

// A frame with guard frames on both sides, and marks with a guard tail, to catch writes outside.
struct Canvas {
    // Guard, frame, guard: the frame under test is the middle third and starts all zero.
    std::array<unsigned char, 3 * FRAME_BYTES> bytes{};
    // Eight rows of 64 marks whatever the active width, followed by 64 guard bytes.
    std::array<unsigned char, 8 * 64 + 64> marks{};
    // Points into this object, so it is valid only as long as the Canvas lives.
    unsigned char* frame() { return bytes.data() + FRAME_BYTES; }

    Canvas() {
        // Both guards get the same varying bytes, so a stray write of one constant value cannot
        // match them all.
        for (int i = 0; i < FRAME_BYTES; ++i)
            bytes[i] = bytes[2 * FRAME_BYTES + i] = static_cast<unsigned char>(i * 7 + 1);
        // 0xA5 is neither 0 nor 1, the two values a mark can have, so a stray mark or a clearing
        // that runs too far shows up.
        std::memset(marks.data() + 8 * 64, 0xA5, 64);
    }
    bool guards_intact() const {
        // The front guard is checked against the formula and the rear one against the front, which
        // covers both.
        for (int i = 0; i < FRAME_BYTES; ++i)
            if (bytes[i] != static_cast<unsigned char>(i * 7 + 1) || bytes[2 * FRAME_BYTES + i] != bytes[i])
                return false;
        for (int i = 8 * 64; i < 8 * 64 + 64; ++i)
            if (marks[i] != 0xA5) return false;
        return true;
    }
    // Rows of digits, one per pixel from column 0.
    void load(const std::vector<std::string>& rows) {
        // Needs eight rows. Columns past the end of a string are not written and keep what they
        // had, 0 in a new Canvas.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
                Frame_Set_Pixel(frame(), x, y, static_cast<unsigned char>(rows[y][x] - '0'));
    }
    // The inverse of load, so a result can be compared with a picture of digits. A count above the
    // active width also shows writes beyond it.
    std::vector<std::string> map(int columns) {
        std::vector<std::string> rows(8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < columns; ++x)
                rows[y] += static_cast<char>('0' + Frame_Get_Pixel(frame(), x, y));
        return rows;
    }
};

// Breadth-first reference of the four-connected region of the start pixel's colour.
std::vector<std::vector<bool>> Region(const std::vector<std::string>& rows, int width, int c0, int r0) {
    // Indexed by row, then column. Always 64 columns wide, so cells beyond the active width can be
    // asked for and are false.
    std::vector<std::vector<bool>> in(8, std::vector<bool>(64, false));
    const char old = rows[r0][c0];
    std::deque<std::pair<int, int>> todo{{c0, r0}};
    // Cells are marked when queued, not when taken out; otherwise a cell with several neighbours
    // in the region would be queued more than once.
    in[r0][c0] = true;
    while (!todo.empty()) {
        auto [c, r] = todo.front();
        todo.pop_front();
        // No diagonal steps: this is what makes the region four-connected.
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (auto& s : steps) {
            const int nc = c + s[0], nr = r + s[1];
            // The bounds come first, since the later tests index with nc and nr and must not run
            // for a cell outside.
            if (nc < 0 || nc >= width || nr < 0 || nr > 7 || in[nr][nc] || rows[nr][nc] != old) continue;
            in[nr][nc] = true;
            todo.emplace_back(nc, nr);
        }
    }
    return in;
}

} // namespace

TEST(DocumentFillTest, FillsTheFourConnectedRegionOfTheStartColour) {
    struct Case {
        const char* name;
        int width, c0, r0;
        // May exceed the colour range: 9 is 1001 in binary and its low three bits give 1. In the
        // last case that equals the start colour, so nothing changes.
        unsigned char pen;
        // In the winding path the fill climbs from row 7 to row 0 through the gaps at alternating
        // ends. The 1 at column 5 of row 0 cuts off columns 0 to 4, which stay 0.
        std::vector<std::string> before, after;
    } const cases[] = {
        // clang-format off
        {"pen equal to the start colour changes nothing", 8, 2, 2, 2,
         {"22000000",
          "22000000",
          "00222200",
          "00200200",
          "00222200",
          "00000000",
          "00000000",
          "00000000"},
         {"22000000",
          "22000000",
          "00222200",
          "00200200",
          "00222200",
          "00000000",
          "00000000",
          "00000000"}},
        {"a diagonal neighbour does not connect", 8, 0, 0, 5,
         {"01000000",
          "10000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000"},
         {"51000000",
          "10000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000"}},
        {"only pixels of the start colour are taken", 8, 0, 0, 0,
         {"66666666",
          "61111116",
          "61666616",
          "61666616",
          "61666616",
          "61111116",
          "66666666",
          "33333333"},
         {"00000000",
          "01111110",
          "01666610",
          "01666610",
          "01666610",
          "01111110",
          "00000000",
          "33333333"}},
        {"a winding path reached from the bottom, with a pocket left alone", 16, 0, 7, 4,
         {"0000010000000000",
          "1111111111111110",
          "0000000000000000",
          "0111111111111111",
          "0000000000000000",
          "1111111111111110",
          "0000000000000000",
          "0111111111111111"},
         {"0000014444444444",
          "1111111111111114",
          "4444444444444444",
          "4111111111111111",
          "4444444444444444",
          "1111111111111114",
          "4444444444444444",
          "4111111111111111"}},
        {"columns beyond the active width are never touched", 8, 7, 0, 2,
         {"0000000000000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000",
          "0000000000000000"},
         {"2222222200000000",
          "2222222200000000",
          "2222222200000000",
          "2222222200000000",
          "2222222200000000",
          "2222222200000000",
          "2222222200000000",
          "2222222200000000"}},
        {"a pen with bits above the colour range counts as its colour", 8, 0, 0, 9,
         {"11100000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000"},
         {"11100000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000",
          "00000000"}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Canvas for each case, so marks left by one fill cannot influence the next.
        Canvas canvas;
        canvas.load(c.before);
        Flood_Fill(canvas.frame(), c.width, c.c0, c.r0, c.pen, canvas.marks.data());
        // Reads as many columns as the picture has: with width 8 and 16 digits, the eight inactive
        // columns are compared too.
        EXPECT_EQ(canvas.map(static_cast<int>(c.before[0].size())), c.after);
        EXPECT_TRUE(canvas.guards_intact());
    }
}

TEST(DocumentFillTest, FillOfAnEmptyTwoModuleFrameLeavesInactiveSlotsAlone) {
    Canvas canvas;
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 rng(5);
    // Two modules use the first 6 bytes of a row. The bytes after them are filled with noise,
    // which a fill reaching too far would disturb.
    for (int r = 0; r < 8; ++r)
        for (int b = 6; b < ROW_BYTES; ++b)
            canvas.frame()[r * ROW_BYTES + b] = static_cast<unsigned char>(rng());
    // Copies the guards as well, which is why the comparison below adds FRAME_BYTES to reach the
    // frame.
    const auto before = canvas.bytes;

    Flood_Fill(canvas.frame(), 16, 9, 6, 3, canvas.marks.data());

    for (int r = 0; r < 8; ++r) {
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(Frame_Get_Pixel(canvas.frame(), x, r), 3) << x << "," << r;
        for (int b = 6; b < ROW_BYTES; ++b)
            EXPECT_EQ(canvas.frame()[r * ROW_BYTES + b], before[FRAME_BYTES + r * ROW_BYTES + b]);
        // Marks keep a stride of 64 per row even though only 16 columns are active.
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(canvas.marks[r * 64 + x], 1);
    }
    EXPECT_TRUE(canvas.guards_intact());
}

TEST(DocumentFillTest, AgreesWithABreadthFirstReferenceOnRandomFrames) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 400; ++trial) {
        // Gives whole modules only, from 8 to 64 columns; a remainder of 3, for example, gives 32.
        const int width = 8 * (1 + static_cast<int>(rng() % 8));
        // All 64 columns get colours, also those beyond the active width, so a fill that overruns
        // finds pixels to change.
        std::vector<std::string> rows(8, std::string(64, '0'));
        // Repeated digits make 0 and 1 frequent, so connected regions grow larger than with evenly
        // spread colours, while 2 and 7 still break them up.
        for (auto& row : rows)
            for (auto& ch : row)
                ch = "0001127"[rng() % 7];
        // The start is drawn from the active columns only.
        const int c0 = static_cast<int>(rng() % width), r0 = static_cast<int>(rng() % 8);
        const auto pen = static_cast<unsigned char>(rng() % 8);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " width " << width << " start " << c0 << ","
                                        << r0 << " pen " << int(pen));

        Canvas canvas;
        canvas.load(rows);
        Flood_Fill(canvas.frame(), width, c0, r0, pen, canvas.marks.data());

        // Tells apart the fills that change nothing, because the marks differ there.
        const bool same = rows[r0][c0] - '0' == pen;
        // Worked out from the digits rather than the canvas, which the fill has already changed.
        const auto region = Region(rows, width, c0, r0);
        std::vector<std::string> expected = rows;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < width; ++c)
                if (region[r][c]) expected[r][c] = static_cast<char>('0' + pen);
        ASSERT_EQ(canvas.map(64), expected);
        // A fill with the start colour marks just the start pixel, however large its region is.
        // Otherwise the marks are exactly the region.
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < width; ++c)
                ASSERT_EQ(canvas.marks[r * 64 + c], (same ? (c == c0 && r == r0) : region[r][c]) ? 1 : 0)
                    << "mark " << c << "," << r;
        // Fatal, so the test stops at the first bad trial and the trace names its width, start and
        // pen.
        ASSERT_TRUE(canvas.guards_intact());
    }
}

TEST(DocumentGridTest, PointerOffsetsBecomeCellsRoundedTowardsMinusInfinity) {
    struct Case {
        // Offsets in pixels, with the rows starting at GRID_TOP, and the width in columns. At 16
        // pixels a cell, dx = -17 rounds down to column -2, where truncation would give -1; dx =
        // 256 is column 16, outside for width 16 but inside for 24.
        int dx, dy, width;
        bool inside;
        int column, row;
    } const cases[] = {
        {0, GRID_TOP, 16, true, 0, 0},
        {15, GRID_TOP + 15, 16, true, 0, 0},
        {3 * 16 + 8, GRID_TOP + 5 * 16 + 8, 16, true, 3, 5},
        {255, GRID_TOP + 127, 16, true, 15, 7},
        {-1, GRID_TOP, 16, false, -1, 0}, // just left of the grid
        {-16, GRID_TOP, 16, false, -1, 0},
        {-17, GRID_TOP, 16, false, -2, 0},
        {5, GRID_TOP - 1, 16, false, 0, -1}, // just above: -1, not 0
        {5, GRID_TOP - 16, 16, false, 0, -1},
        {256, GRID_TOP, 16, false, 16, 0}, // right of the last active column
        {256, GRID_TOP, 24, true, 16, 0},
        {1023, GRID_TOP, 64, true, 63, 0},
        {5, GRID_TOP + 128, 16, false, 0, 8}, // below row 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " width " << c.width);
        // 99 is expected nowhere, so this also proves that both results are written when the cell
        // is outside.
        int column = 99, row = 99;
        EXPECT_EQ(Grid_Cell(c.dx, c.dy, c.width, &column, &row), c.inside);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}
