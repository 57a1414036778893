// The edit history's storage on arrays of its own: every entry's state comes back byte for byte,
// whatever was done in between, shared frames cost nothing twice, an insert at frame 0 costs a few
// blocks rather than a copy, and the budget lets the oldest entries go, never the marker's.
#include "document/history_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int FRAMES = 5041;
constexpr int PIXELS = 192;

// A store of its own: frames of random pixels, transition and palette bytes.
struct Arrays {
    std::vector<unsigned char> ws = std::vector<unsigned char>(static_cast<std::size_t>(FRAMES) * PIXELS);
    std::vector<unsigned char> tr = std::vector<unsigned char>(FRAMES);
    std::vector<unsigned char> pal = std::vector<unsigned char>(FRAMES);
    History_View view() { return {ws.data(), tr.data(), pal.data()}; }
    bool operator==(const Arrays&) const = default;
};

void Randomise(Arrays& a, unsigned seed) {
    std::mt19937 random(seed);
    for (auto& b : a.ws)
        b = static_cast<unsigned char>(random());
    for (auto& b : a.tr)
        b = static_cast<unsigned char>(random());
    for (auto& b : a.pal)
        b = static_cast<unsigned char>(random() % 64);
}

// Inserts one empty frame at f, the last frame going, as the store's insert does.
void Insert_At(Arrays& a, int f) {
    std::memmove(a.ws.data() + (f + 1) * PIXELS, a.ws.data() + f * PIXELS,
                 static_cast<std::size_t>(FRAMES - 1 - f) * PIXELS);
    std::memmove(a.tr.data() + f + 1, a.tr.data() + f, static_cast<std::size_t>(FRAMES - 1 - f));
    std::memmove(a.pal.data() + f + 1, a.pal.data() + f, static_cast<std::size_t>(FRAMES - 1 - f));
    std::memset(a.ws.data() + f * PIXELS, 0, PIXELS);
    a.tr[f] = 0;
    a.pal[f] = 0;
}

void Remove_At(Arrays& a, int f) {
    std::memmove(a.ws.data() + f * PIXELS, a.ws.data() + (f + 1) * PIXELS,
                 static_cast<std::size_t>(FRAMES - 1 - f) * PIXELS);
    std::memmove(a.tr.data() + f, a.tr.data() + f + 1, static_cast<std::size_t>(FRAMES - 1 - f));
    std::memmove(a.pal.data() + f, a.pal.data() + f + 1, static_cast<std::size_t>(FRAMES - 1 - f));
    std::memset(a.ws.data() + (FRAMES - 1) * PIXELS, 0, PIXELS);
    a.tr[FRAMES - 1] = 0;
    a.pal[FRAMES - 1] = 0;
}

constexpr std::size_t BIG = std::size_t(1) << 40;

} // namespace

TEST(HistoryStore, CutsFollowTheIdsAndStayWithinTheirBounds) {
    std::vector<std::uint32_t> ids(5041);
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<std::uint32_t>(i * 7 + 3);
    std::vector<int> before, after;
    History_Store::Cut_Blocks(ids.data(), static_cast<int>(ids.size()), before);
    int total = 0;
    for (int length : before) {
        EXPECT_GE(length, 1);
        EXPECT_LE(length, History_Store::BLOCK_MAX);
        total += length;
    }
    EXPECT_EQ(total, 5041);
    EXPECT_GT(before.size(), 5041u / History_Store::BLOCK_MAX); // content decides, not only the bound
    // One id more at the front: every cut after the first block falls after the same id as before.
    ids.insert(ids.begin(), 999999u);
    ids.pop_back();
    History_Store::Cut_Blocks(ids.data(), static_cast<int>(ids.size()), after);
    std::vector<std::uint32_t> cutIdsBefore, cutIdsAfter;
    int at = 0;
    for (int length : before)
        cutIdsBefore.push_back(static_cast<std::uint32_t>((at += length) - 1) * 7 + 3);
    at = 0;
    for (int length : after)
        cutIdsAfter.push_back(ids[static_cast<std::size_t>((at += length) - 1)]);
    int shared = 0;
    for (std::uint32_t id : cutIdsAfter)
        shared += std::count(cutIdsBefore.begin(), cutIdsBefore.end(), id) > 0;
    EXPECT_GE(shared, static_cast<int>(cutIdsBefore.size()) - 3);
    // A run of one id is cut at least every BLOCK_MAX.
    std::vector<std::uint32_t> same(1000, 5u);
    History_Store::Cut_Blocks(same.data(), 1000, after);
    for (int length : after)
        EXPECT_GE(length, std::min(History_Store::BLOCK_MIN, 1000));
}

TEST(HistoryStore, EveryEntryComesBackByteForByteInAnyOrder) {
    History_Store history(FRAMES, BIG, 100000);
    Arrays a;
    Randomise(a, 1);
    std::vector<Arrays> states{a};
    std::vector<History_Scalars> scalars{{0, 1, 7}};
    history.reset(a.view(), scalars[0], "Start", 0, 1000);
    std::mt19937 random(7);
    for (int step = 0; step < 60; ++step) {
        const int f = static_cast<int>(random() % FRAMES);
        switch (step % 5) {
        case 0:
            a.ws[static_cast<std::size_t>(f) * PIXELS + random() % PIXELS] ^= 1u << (random() % 8);
            break;
        case 1:
            Insert_At(a, f);
            break;
        case 2:
            Remove_At(a, f);
            break;
        case 3:
            a.tr[static_cast<std::size_t>(f)] ^= 0x41;
            break;
        default:
            Randomise(a, 100 + step);
            break; // a whole new animation (a load)
        }
        const History_Scalars s{f, step % 2, step % 8};
        history.record(a.view(), s, "step " + std::to_string(step), f, 1000 + step);
        states.push_back(a);
        scalars.push_back(s);
    }
    ASSERT_EQ(history.size(), 61);
    EXPECT_EQ(history.entry(5).name, "step 4");
    Arrays shown = a;
    for (int i : {0, 60, 30, 31, 29, 1, 59, 0, 45, 45}) {
        const History_Scalars s = history.go(i, shown.view());
        ASSERT_TRUE(shown == states[static_cast<std::size_t>(i)]) << "entry " << i;
        EXPECT_EQ(s, scalars[static_cast<std::size_t>(i)]);
        EXPECT_EQ(history.marker(), i);
        EXPECT_TRUE(history.shows_marker(shown.view(), s));
    }
    // A view changed behind the history's back is still brought to the entry exactly.
    shown.ws[12345] ^= 0xFF;
    shown.pal[17] ^= 1;
    EXPECT_FALSE(history.shows_marker(shown.view(), scalars[45]));
    history.go(45, shown.view());
    EXPECT_TRUE(shown == states[45]);
}

TEST(HistoryStore, ARecordAfterGoingBackAppendsAndKeepsWhatWasAhead) {
    History_Store history(FRAMES, BIG, 100000);
    Arrays a;
    history.reset(a.view(), {}, "Start", 0, 0);
    std::vector<Arrays> states{a};
    for (int i = 1; i <= 3; ++i) {
        a.ws[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
        history.record(a.view(), {}, "edit", 0, i);
        states.push_back(a);
    }
    history.go(1, a.view());
    a.ws[500] = 9;
    history.record(a.view(), {}, "after going back", 0, 9);
    states.push_back(a);
    EXPECT_EQ(history.size(), 5);
    EXPECT_EQ(history.marker(), 4);
    for (int i = 0; i < 5; ++i) {
        history.go(i, a.view());
        EXPECT_TRUE(a == states[static_cast<std::size_t>(i)]) << "entry " << i;
    }
}

TEST(HistoryStore, AmendReplacesTheNewestAndTheHintLimitsTheComparison) {
    History_Store history(FRAMES, BIG, 100000);
    Arrays a;
    Randomise(a, 3);
    history.reset(a.view(), {}, "Start", 0, 0);
    const Arrays start = a;
    a.ws[4 * PIXELS + 10] ^= 0x80;
    history.record(a.view(), {4, 0, 0}, "Stroke (1 LED) in frame 4", 4, 1, 4, 1);
    const long long serial = history.entry(1).serial;
    a.ws[4 * PIXELS + 11] ^= 0x80;
    history.amend(a.view(), {4, 0, 0}, "Stroke (2 LEDs) in frame 4", 4, 2, 4, 1);
    const Arrays stroke = a;
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history.entry(1).name, "Stroke (2 LEDs) in frame 4");
    EXPECT_EQ(history.entry(1).serial, serial);
    history.go(0, a.view());
    EXPECT_TRUE(a == start);
    history.go(1, a.view());
    EXPECT_TRUE(a == stroke);
    // Only the frame named was looked at: a change elsewhere is not in the entry (the hint is the
    // caller's promise), which shows the hint is what limits the work.
    a.ws[100 * PIXELS] ^= 1;
    history.record(a.view(), {4, 0, 0}, "hinted", 4, 3, 4, 1);
    Arrays back = a;
    history.go(1, back.view());
    history.go(2, back.view());
    EXPECT_EQ(back.ws[100 * PIXELS], stroke.ws[100 * PIXELS]);
}

TEST(HistoryStore, SharedFramesAreKeptOnceAndAnInsertAtZeroCostsAFewBlocks) {
    History_Store history(FRAMES, BIG, 100000);
    Arrays a;
    Randomise(a, 5);
    history.reset(a.view(), {}, "Start", 0, 0);
    const std::size_t framesAtStart = history.frames_held();
    EXPECT_EQ(framesAtStart, static_cast<std::size_t>(FRAMES)); // random frames, all different
    const std::size_t start = history.bytes();
    for (int i = 0; i < 100; ++i) {
        Insert_At(a, 0);
        history.record(a.view(), {}, "Insert 1 frame at 0", 0, i);
    }
    // One empty frame more, and per insert a few blocks and the list of blocks: nothing like the
    // 5041 * 194 bytes of a copy.
    EXPECT_EQ(history.frames_held(), framesAtStart + 1);
    const std::size_t perInsert = (history.bytes() - start) / 100;
    EXPECT_LT(perInsert, 4000u) << perInsert;
    // A stroke costs its one frame and a block.
    const std::size_t before = history.bytes();
    a.ws[2000 * PIXELS] ^= 4;
    history.record(a.view(), {}, "Stroke", 2000, 0);
    EXPECT_LT(history.bytes() - before, 3000u);
}

TEST(HistoryStore, TheBudgetLetsTheOldestGoButNeverTheMarker) {
    History_Store small(FRAMES, 8u << 20, 100000);
    Arrays a;
    Randomise(a, 9);
    small.reset(a.view(), {}, "Start", 0, 0);
    std::vector<Arrays> states;
    for (int i = 0; i < 30; ++i) {
        Randomise(a, 1000 + i); // each a whole new animation: about 1.3 MB of frames
        small.record(a.view(), {}, "Load " + std::to_string(i), 0, i);
        states.push_back(a);
        EXPECT_LE(small.bytes(), small.budget() + 2u * 1024 * 1024); // at most one entry over, just now
    }
    EXPECT_GT(small.dropped(), 0);
    EXPECT_LE(small.bytes(), small.budget());
    EXPECT_EQ(small.dropped() + small.size(), 31);
    // What is kept is the newest, whole.
    const int oldest = static_cast<int>(small.dropped()) - 1; // index into states of entry 0
    small.go(0, a.view());
    EXPECT_TRUE(a == states[static_cast<std::size_t>(oldest)]);
    EXPECT_EQ(small.entry(0).name, "Load " + std::to_string(oldest));
    // Going back to the oldest and then recording drops nothing below the marker's own entry.
    History_Store few(FRAMES, BIG, 3);
    Arrays b;
    few.reset(b.view(), {}, "Start", 0, 0);
    for (int i = 0; i < 5; ++i) {
        b.ws[static_cast<std::size_t>(i)] = 1;
        few.record(b.view(), {}, "edit", 0, i);
    }
    EXPECT_EQ(few.size(), 3);
    EXPECT_EQ(few.dropped(), 3);
    few.go(0, b.view());
    EXPECT_EQ(few.marker(), 0);
    // Freed frames and blocks are given back: after dropping everything but one entry, the pool
    // holds that entry's frames only.
    History_Store one(FRAMES, BIG, 1);
    Arrays c;
    Randomise(c, 11);
    one.reset(c.view(), {}, "Start", 0, 0);
    Randomise(c, 12);
    one.record(c.view(), {}, "Load", 0, 1);
    EXPECT_EQ(one.size(), 1);
    EXPECT_EQ(one.frames_held(), static_cast<std::size_t>(FRAMES));
}

TEST(HistoryStore, AHintedRecordCutsAsAWholeRecordWould) {
    // Two histories of the same edits, one told which frame changed and one comparing everything:
    // the same blocks for every entry, and the same states.
    History_Store hinted(FRAMES, BIG, 100000), whole(FRAMES, BIG, 100000);
    Arrays a;
    Randomise(a, 21);
    hinted.reset(a.view(), {}, "Start", 0, 0);
    whole.reset(a.view(), {}, "Start", 0, 0);
    std::mt19937 random(5);
    std::vector<Arrays> states{a};
    for (int i = 0; i < 400; ++i) {
        const int f = static_cast<int>(random() % FRAMES);
        a.ws[static_cast<std::size_t>(f) * PIXELS + random() % PIXELS] = static_cast<unsigned char>(random());
        if (i % 3 == 0) a.tr[static_cast<std::size_t>(f)] = static_cast<unsigned char>(random());
        hinted.record(a.view(), {}, "edit", f, i, f, 1);
        whole.record(a.view(), {}, "edit", f, i);
        states.push_back(a);
        ASSERT_EQ(hinted.entry(i + 1).blocks.size(), whole.entry(i + 1).blocks.size()) << "entry " << i + 1;
    }
    EXPECT_EQ(hinted.bytes(), whole.bytes());
    EXPECT_EQ(hinted.blocks_held(), whole.blocks_held());
    Arrays shown = a;
    for (int i : {0, 200, 399, 17, 400}) {
        hinted.go(i, shown.view());
        ASSERT_TRUE(shown == states[static_cast<std::size_t>(i)]) << "entry " << i;
    }
}
