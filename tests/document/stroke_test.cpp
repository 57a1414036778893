// The cells of strokes, lines and rectangles: gap-free, ends included, the same in both directions.
#include "document/stroke.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;

Cells Line(int c0, int r0, int c1, int r1) {
    Cells cells;
    Line_Cells(c0, r0, c1, r1, [&](int c, int r) { cells.emplace_back(c, r); });
    return cells;
}

TEST(StrokeCells, LinesAreGapFreeFromEndToEnd) {
    const struct {
        int c0, r0, c1, r1;
    } cases[] = {{0, 0, 0, 0}, {0, 0, 15, 0}, {3, 7, 3, 0}, {0, 0, 63, 7}, {63, 7, 0, 0},
                 {5, 1, 6, 6}, {-4, -3, 10, 9}, {10, 2, 2, 5}};
    for (const auto& k : cases) {
        const Cells cells = Line(k.c0, k.r0, k.c1, k.r1);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front(), std::make_pair(k.c0, k.r0));
        EXPECT_EQ(cells.back(), std::make_pair(k.c1, k.r1));
        // A line from a to b needs exactly max(|dc|, |dr|) steps, each to a touching cell.
        EXPECT_EQ(cells.size(), std::size_t(std::max(std::abs(k.c1 - k.c0), std::abs(k.r1 - k.r0)) + 1));
        for (std::size_t i = 1; i < cells.size(); ++i) {
            EXPECT_LE(std::abs(cells[i].first - cells[i - 1].first), 1);
            EXPECT_LE(std::abs(cells[i].second - cells[i - 1].second), 1);
            EXPECT_NE(cells[i], cells[i - 1]);
        }
    }
}

TEST(StrokeCells, ARectangleOutlineAndFill) {
    std::set<std::pair<int, int>> outline, filled;
    Rect_Cells(5, 6, 2, 1, false, [&](int c, int r) { EXPECT_TRUE(outline.emplace(c, r).second) << c << "," << r; });
    Rect_Cells(2, 1, 5, 6, true, [&](int c, int r) { EXPECT_TRUE(filled.emplace(c, r).second) << c << "," << r; });
    EXPECT_EQ(filled.size(), 4u * 6u);
    EXPECT_EQ(outline.size(), 2u * 4u + 2u * 4u); // two rows of 4 and two columns of 4 between them
    EXPECT_TRUE(outline.count({2, 1}) && outline.count({5, 6}) && outline.count({2, 6}) && outline.count({5, 1}));
    EXPECT_FALSE(outline.count({3, 3}));
    std::set<std::pair<int, int>> dot;
    Rect_Cells(4, 4, 4, 4, false, [&](int c, int r) { dot.emplace(c, r); });
    EXPECT_EQ(dot, (std::set<std::pair<int, int>>{{4, 4}}));
}

} // namespace
