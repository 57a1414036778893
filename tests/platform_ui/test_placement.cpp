// Where a tool panel opens beside the window it serves: the pure choice over what it would cover.
#include "platform/ui/ui_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr long long WINDOW = 1, CONTROL = 100, KEEP = 1000000;

// A 1000 x 600 window at (100, 100): a row of kept-clear controls across its middle, ordinary
// controls below them, and nothing in its top right corner (an empty part of the window).
const QRect MAIN(100, 100, 1000, 600);
const std::vector<Cover_Weight> AREAS = {
    {MAIN, WINDOW},
    {QRect(110, 300, 980, 150), KEEP},
    {QRect(110, 500, 980, 190), CONTROL},
    {QRect(110, 110, 400, 180), CONTROL},
};

struct PlaceCase {
    const char* name;
    QRect screen;
    QSize size;
    QRect expected;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

} // namespace

// Rectangles as people read them in a failure.
void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

class PlaceBesideTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceBesideTest, TakesTheCheapestPlaceNearestToTheRight) {
    const PlaceCase& c = GetParam();
    const QRect placed = Place_Beside(c.screen, MAIN, c.size, AREAS);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(c.screen.contains(placed));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceBesideTest,
    ::testing::Values(
        // Room on the right: right beside, top edges level.
        PlaceCase{"RoomOnTheRight", QRect(0, 0, 1500, 900), QSize(300, 400), QRect(1100, 100, 300, 400)},
        // The window sits at the right edge: left beside.
        PlaceCase{"RoomOnTheLeftOnly", QRect(-400, 0, 1500, 900), QSize(300, 400), QRect(-200, 100, 300, 400)},
        // Room below the window: under it, as near to the right as the screen allows.
        PlaceCase{"BelowTheWindow", QRect(0, 0, 1150, 900), QSize(300, 190), QRect(850, 700, 300, 190)},
        // No room outside the window: over its empty top right corner, as little of it as can be.
        PlaceCase{"OverTheEmptyCorner", QRect(0, 0, 1150, 800), QSize(300, 190), QRect(850, 0, 300, 190)},
        // Too tall to miss the kept-clear row: where the least of it is covered (its left end, under
        // which the controls are, rather than its right), not where the window is emptiest.
        PlaceCase{"TheLeastOfTheRow", QRect(0, 0, 1150, 800), QSize(300, 400), QRect(0, 400, 300, 400)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlaceBeside, OnAScreenNoBiggerThanTheWindowTheRowIsCoveredLeast) {
    // 500 of the 600 rows always take in the whole row's height; at either end 290 of its columns.
    const QRect placed = Place_Beside(MAIN, MAIN, QSize(300, 500), AREAS);
    const QRect row = placed & AREAS[1].area;
    EXPECT_EQ(row.width(), 290) << placed.x() << "," << placed.y();
    EXPECT_EQ(row.height(), 150);
    EXPECT_TRUE(MAIN.contains(placed));
}

TEST(PlaceBeside, CoverCostAddsEachAreaTimesItsWeight) {
    EXPECT_EQ(Cover_Cost(QRect(100, 100, 10, 10), AREAS), 100);
    EXPECT_EQ(Cover_Cost(QRect(110, 110, 10, 10), AREAS), 100 * WINDOW + 100 * CONTROL);
    EXPECT_EQ(Cover_Cost(QRect(0, 0, 50, 50), AREAS), 0);
}

} // namespace
