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
        // Room below and on the left, none on the right: below comes first.
        PlaceCase{"BelowBeforeLeft", QRect(-400, 0, 1500, 1200), QSize(300, 400), QRect(800, 700, 300, 400)},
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

namespace {

// A client of 1024 x 630 whose scroll region is (0, 78) 1024 x 160, as the editor's main panel has.
const QSize BASE(1024, 630);
const QRect REGION(0, 78, 1024, 160);

} // namespace

TEST(ScrollRegion, TakesWhatTheClientGainsOrLosesAndMovesWhatLiesBelowAlong) {
    const int bar = 14;
    const struct {
        QSize client, content;
        QRect viewport;
        int growth;
    } cases[] = {
        {BASE, QSize(1024, 160), REGION, 0},
        {QSize(1024, 550), QSize(1024, 160), QRect(0, 78, 1024, 80), -80},
        {QSize(900, 400), QSize(1024, 160), QRect(0, 78, 900, 0), -160}, // never a negative size
        {QSize(1024, 710), QSize(2048, 288), QRect(0, 78, 1024, 240), 80},
        // Wider: the region takes the width; higher than its content needs: the rest stays below.
        {QSize(1400, 900), QSize(1024, 160), QRect(0, 78, 1400, 160), 0},
        {QSize(1400, 900), QSize(2048, 288), QRect(0, 78, 1400, 302), 142}, // with the bar under it
        {QSize(2100, 900), QSize(2048, 288), QRect(0, 78, 2100, 288), 128},
    };
    for (const auto& c : cases) {
        const Scroll_Region_Layout layout = Lay_Out_Scroll_Region(BASE, REGION, c.client, c.content, bar);
        EXPECT_EQ(layout.viewport, c.viewport) << c.client.width() << " x " << c.client.height();
        EXPECT_EQ(layout.growth, c.growth) << c.client.width() << " x " << c.client.height();
    }
}

TEST(ScrollRegion, WantsTheWholeContentAndNeverLessThanTheControlsNeed) {
    const struct {
        QSize content;
        int minHeight;
        QSize wanted, minimum;
    } cases[] = {
        {QSize(1024, 160), 80, QSize(1024, 630), QSize(1024, 550)},
        {QSize(256, 160), 80, QSize(1024, 630), QSize(1024, 550)},  // narrower content: the controls' width
        {QSize(4096, 544), 80, QSize(4096, 1014), QSize(1024, 550)}, // the least height stays
        {QSize(512, 40), 80, QSize(1024, 510), QSize(1024, 510)},    // a lower content is its own least
        {QSize(1024, 160), 500, QSize(1024, 630), QSize(1024, 630)}, // never more than the region's height
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Scroll_Client_Wanted(BASE, REGION, c.content), c.wanted) << c.content.width();
        EXPECT_EQ(Scroll_Client_Minimum(BASE, REGION, c.content, c.minHeight), c.minimum) << c.content.width();
    }
}

TEST(ScrollRegion, AFittedWindowTakesTheRoomItHasAndAScrollBarWhereItIsCut) {
    const int bar = 14;
    const QSize least(1024, 550);
    const struct {
        const char* name;
        QSize wanted, room, client;
    } cases[] = {
        {"room for all", QSize(1024, 630), QSize(1580, 930), QSize(1024, 630)},
        {"too wide: the height takes the bar", QSize(2048, 758), QSize(1580, 930), QSize(1580, 772)},
        {"too high: the width takes the bar", QSize(1024, 1014), QSize(1580, 700), QSize(1038, 700)},
        {"too high, and the bar makes it too wide", QSize(1570, 800), QSize(1580, 700), QSize(1580, 700)},
        {"too wide, the bar just fits", QSize(2048, 686), QSize(1350, 700), QSize(1350, 700)},
        {"both", QSize(4096, 1014), QSize(1350, 690), QSize(1350, 690)},
        {"a screen below the least size", QSize(2048, 758), QSize(800, 500), QSize(1024, 550)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fit_Scroll_Client(c.wanted, least, c.room, bar), c.client) << c.name;
}
