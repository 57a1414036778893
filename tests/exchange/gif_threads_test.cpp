// The GIF export on worker threads against the one-thread export: the same bytes for every thread
// count on a set of animations, the one-thread export where no thread can be started, and the
// worker pool itself.
#include "app/panels.h"
#include "document/store.h"
#include "exchange/gif_export.h"
#include "exchange/gif_picture.h"
#include "exchange/gif_workers.h"
#include "support/editor.h"
#include "support/gif_read.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Either branch may define this: GCC announces the address and thread sanitizers with predefined
// macros, Clang answers through __has_feature. That test sits in an #if of its own because a
// preprocessor without __has_feature could not parse the call.
#define GIF_THREADS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define GIF_THREADS_SANITIZED 1
#endif
#endif

namespace {

class GifThreadsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(StartEditor(), 0);
        SetCtrlAttribute(iPanelMain, MAIN_TIMER, ATTR_ENABLED, 0);
    }    // Random pixels, fades, holds and palettes in the first frames, frames repeated in blocks
    // (so that runs of equal pictures cross the workers' runs), no end marker unless asked.
    static void Fill(unsigned seed, int frames, int repeat, int markerAt) {
        // The seed is a by-value parameter that the generator below advances, so equal arguments
        // give equal frames on every run, and the exports of one case can be compared byte for
        // byte.
        Workspace_Clear();
        // Only the upper bits of the state are handed out, because the low bits of such a
        // generator repeat after a few steps.
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        for (int f = 0; f < frames; ++f) {
            // With a repeat of 7, frames 0 to 6 are equal, then 7 to 13, and so on; with 1 every
            // frame is new. Frame 0 always gets random pixels, so the copy from f - 1 never
            // reaches before the workspace. A repeat of 0 would divide by zero.
            if (f % repeat != 0) {
                std::memcpy(ucWorkspace + f * FRAME_BYTES, ucWorkspace + (f - 1) * FRAME_BYTES, FRAME_BYTES);
                ucTransition[f] = ucTransition[f - 1];
                ucPalette[f] = ucPalette[f - 1];
                continue;
            }
            for (int i = 0; i < FRAME_BYTES; ++i) ucWorkspace[f * FRAME_BYTES + i] = static_cast<unsigned char>(next());
            ucTransition[f] = static_cast<unsigned char>((next() % 4) | (next() % 4) << FADE_SHIFT);
            ucPalette[f] = static_cast<unsigned char>(next() % 64);
        }
        // Set after the loop, so that a marker on the first frame of a block is not copied to the
        // rest of it: with a repeat of 2, frame 51 copies frame 50, yet only frame 50 gets the
        // marker. A markerAt of 0 means none.
        if (markerAt > 0) ucTransition[markerAt] = END_MARKER;
    }
    static QByteArray Export(const Gif_Options& options) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        std::string error;
        // EXPECT and not ASSERT, since an ASSERT returns without a value and so cannot stand in a
        // function that returns the bytes.
        EXPECT_EQ(Export_Gif(buffer, options, error), GIF_DONE) << error;
        EXPECT_TRUE(error.empty()) << error;
        return buffer.data();
    }
};

TEST_F(GifThreadsTest, EveryThreadCountWritesTheBytesOfTheOneThreadExport) {
    struct Case {
        const char* name;
        int type, modules, frames, repeat, markerAt;
        Gif_Options options;
    } cases[] = {
        {"eight modules, type 1, random", 1, 8, 60, 1, 0, {}},
        {"equal frames in blocks across the runs", 1, 8, 90, 7, 0, {}},
        {"an end marker, a range", 1, 3, 70, 2, 50, {.first = 9, .count = 30}},
        {"LED squares", 0, 2, 40, 3, 0, {.scale = 3}},
        {"scaled cells", 1, 1, 40, 1, 30, {.scale = 11, .loops = 4}},
        {"no fades", 1, 8, 40, 5, 0, {.noFades = true}},
        {"one colour table", 1, 8, 50, 3, 0, {.scale = 5, .globalPalette = true}},
        {"one colour table, squares, played twice", 0, 3, 30, 1, 0, {.scale = 2, .loops = 2, .globalPalette = true}},
        {"one frame", 0, 1, 1, 1, 0, {}},
        {"one advance", 1, 4, 20, 1, 0, {.first = 19, .count = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set_Type(c.type);
        Set_Modules(c.modules);
        Fill(1000u + static_cast<unsigned>(c.frames), c.frames, c.repeat, c.markerAt);
        // One colour table holds the LED squares of two palettes at every level.
        if (c.options.globalPalette)
            for (int f = 0; f < c.frames; ++f) ucPalette[f] &= 1;
        Gif_Options one = c.options;
        one.threads = 1;
        ASSERT_EQ(Gif_Export_Threads(one, 64, 8), 1);
        const QByteArray alone = Export(one);
        // Decoding the reference keeps the comparison from passing on two equal but unreadable
        // files.
        const Gif_Read gif = Gif_Decode(alone);
        ASSERT_TRUE(gif.ok) << gif.error;
        ASSERT_FALSE(gif.frames.empty());
        for (int threads : {2, 3, 8, 0}) {
            SCOPED_TRACE(threads);
            Gif_Options many = c.options;
            many.threads = threads;
            const QByteArray bytes = Export(many);
            // The sizes must agree before the contents are compared: std::mismatch reads alone for
            // as long as bytes lasts, and would run past the end of a shorter one.
            ASSERT_EQ(bytes.size(), alone.size());
            EXPECT_TRUE(bytes == alone) << "the first difference is at byte "
                                         << std::mismatch(bytes.begin(), bytes.end(), alone.begin()).first -
                                                bytes.begin();
        }
    }
}

TEST_F(GifThreadsTest, ProgressAndCancelOnWorkerThreadsAreThoseOfTheOneThreadExport) {
    Set_Type(1);
    Set_Modules(8);
    Fill(77, 120, 3, 0);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Gif_Options options;
        options.threads = threads;
        std::vector<int> told;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        std::string error;
        EXPECT_EQ(Export_Gif(buffer, options, error,
                             [&](int done, int total) {
                                 EXPECT_EQ(total, 120);
                                 // The vector has no lock, so the test counts on progress calls
                                 // that do not overlap, with four threads as with one.
                                 told.push_back(done);
                                 return true;
                             }),
                  GIF_DONE);
        // One call before the first frame and one after each of the 120, so done runs from 0 to
        // 120.
        ASSERT_EQ(told.size(), 121u);
        for (int i = 0; i <= 120; ++i) EXPECT_EQ(told[i], i);

        int calls = 0;
        // The callback agrees 49 times and refuses on the 50th call. That the count is still 50
        // afterwards shows that a refusal is the last call made, even with worker threads about.
        EXPECT_EQ(Export_Gif(buffer, options, error, [&](int, int) { return ++calls < 50; }), GIF_CANCELLED);
        EXPECT_EQ(calls, 50);
        EXPECT_EQ(error, "cancelled");
    }
}

// The size of this process's address space now, in bytes.
long long Address_Space_Bytes() {
    // The first number in statm is the total program size in pages, the quantity RLIMIT_AS limits.
    // A result of -1 means it could not be read, which the caller's check for more than 0 catches.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return -1;
    long long pages = -1;
    if (std::fscanf(f, "%lld", &pages) != 1) pages = -1;
    std::fclose(f);
    return pages < 0 ? -1 : pages * sysconf(_SC_PAGESIZE);
}

TEST_F(GifThreadsTest, WhereNoThreadCanStartTheExportRunsOnThisThreadAndSucceeds) {
#ifdef GIF_THREADS_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    Set_Type(0);
    Set_Modules(1);
    Fill(5, 12, 1, 0);
    Gif_Options options;
    options.threads = 8;
    // The reference is made before the limit is set, while memory is still plentiful.
    const QByteArray expected = Export(Gif_Options{.threads = 1});
    QByteArray bytes;
    // Reserved ahead, so that the output under the limit goes into memory the process already has
    // and growing it cannot be what fails.
    bytes.reserve(expected.size() * 2);
    bool started = true;
    Gif_Status status = GIF_FAILED;
    std::string error;
    {
        rlimit before{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &before), 0);
        const long long now = Address_Space_Bytes();
        ASSERT_GT(now, 0);
        // Room for the one-thread export's pictures, none for a thread's stack.
        rlimit limited = before;
        // This leaves 1.5 MiB above what is mapped now. Only the soft limit is lowered; the hard
        // one stays, which is what lets the process raise the limit again at the end.
        limited.rlim_cur = static_cast<rlim_t>(now + 1536 * 1024);
        // A lower limit already in force is kept, since asking for more than the hard limit would
        // make setrlimit fail.
        if (before.rlim_cur != RLIM_INFINITY && before.rlim_cur < limited.rlim_cur) limited.rlim_cur = before.rlim_cur;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
        // The C library keeps the stacks of threads that ended for new ones: threads that wait
        // take them all, so that the export finds no room for one more.
        std::atomic<bool> release{false};
        std::vector<std::thread> holders;
        // The loop is meant to end through the exception; 256 only bounds it, and the check on the
        // holders' count below tells the two endings apart.
        for (int i = 0; i < 256; ++i) {
            try {
                holders.emplace_back([&release] {
                    while (!release) usleep(1000);
                });
            } catch (const std::system_error&) {
                break;
            }
        }
        {
            // A pool of its own, tried under the same limit and destroyed before the export
            // begins, shows whether any worker could have started. Without it, a successful export
            // would not prove that the one-thread path was taken.
            Gif_Workers workers(8);
            started = workers.Started() > 0;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The results go into variables and are checked once the threads are joined and the limit
        // is restored. An ASSERT that returned before that would destroy joinable threads, which
        // ends the process.
        status = Export_Gif(buffer, options, error);
        // This must come before the joins, because the holders sleep in a loop until it is set.
        release = true;
        for (std::thread& t : holders) t.join();
        ASSERT_EQ(setrlimit(RLIMIT_AS, &before), 0);
        EXPECT_LT(holders.size(), 256u) << "the limit should have stopped new threads";
    }
    EXPECT_FALSE(started) << "the limit should have left no room for a thread";
    EXPECT_EQ(status, GIF_DONE) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(bytes == expected);
#endif
}

TEST(GifWorkers, EveryTaskRunsOnceOnAWorkerAndAnEndWithTasksWaitingDropsThem) {
    std::mutex mutex;
    // A multiset, so that a task run twice shows up as a count of 2, where a set would hide it.
    std::multiset<int> ran;
    std::set<int> workersSeen;
    int started = 0;
    {
        Gif_Workers workers(4);
        started = workers.Started();
        ASSERT_GT(started, 0);
        std::atomic<int> left{200};
        for (int i = 0; i < 200; ++i)
            workers.Post([&, i](int worker) {
                {
                    // Tasks run on several threads at once and both containers are shared, hence
                    // the lock around the two inserts.
                    std::lock_guard<std::mutex> lock(mutex);
                    ran.insert(i);
                    workersSeen.insert(worker);
                }
                // Counted down after the inserts, so that 0 means all 200 tasks have been
                // recorded.
                --left;
            });
        // Waits up to 10000 sleeps of a millisecond, some ten seconds, so a lost task fails the
        // test and does not hang it.
        for (int spins = 0; left > 0 && spins < 10000; ++spins) usleep(1000);
        EXPECT_EQ(left.load(), 0);
    }
    EXPECT_EQ(ran.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(ran.count(i), 1u) << i;
    for (int w : workersSeen) EXPECT_TRUE(w >= 0 && w < started) << w;

    // Destroyed with tasks still queued behind a slow one: it returns, and what had not begun never runs.
    std::atomic<int> runs{0};
    {
        Gif_Workers workers(1);
        ASSERT_EQ(workers.Started(), 1);
        for (int i = 0; i < 50; ++i)
            workers.Post([&](int) {
                // Counted when a task begins, so one still sleeping as the pool is destroyed is
                // included.
                ++runs;
                usleep(20000);
            });
        usleep(5000);
    }
    // One worker would need 50 x 20 ms, a full second, for all of them, while the pool is
    // destroyed after about 5 ms. The bound is loose on purpose, to bear a slow machine.
    EXPECT_LT(runs.load(), 50);
}

TEST(GifWorkers, ThreadsFollowTheOptionTheCoresAndThePictureSize) {
    EXPECT_GE(Gif_Cores(), 1);
    EXPECT_EQ(Gif_Export_Threads(Gif_Options{.threads = 1}, 1024, 128), 1);
    EXPECT_EQ(Gif_Export_Threads(Gif_Options{.threads = 8}, 1024, 128), 8);
    EXPECT_EQ(Gif_Export_Threads(Gif_Options{}, 64, 8), Gif_Cores());
    // Pictures of 4096 x 512 (8 modules at 64 pixels per LED): a few workers at most.
    EXPECT_LE(Gif_Export_Threads(Gif_Options{.threads = 64}, 4096, 512), 4);
    EXPECT_GE(Gif_Export_Threads(Gif_Options{.threads = 64}, 4096, 512), 1);
}

} // namespace
