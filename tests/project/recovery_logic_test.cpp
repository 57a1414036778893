// The pure parts of unsaved-work keeping: the title text, recovery file names, when a recovery file
// is due, the frames a file image uses, and the order in which old recovery files are kept.
#include "document/store.h"
#include "project/project_file.h"
#include "project/recovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// The star follows the name directly, before the dash, and a name such as Untitled gets no other
// treatment than a file name. Path_File_Name must cut at the last slash: in "/a.qob/b" the folder
// carries the extension, yet the answer is "b".
TEST(WindowTitle, NamesWhatIsOpenWithAStarWhileUnsaved) {
    struct Row {
        const char* name;
        bool unsaved;
        const char* title;
    };
    const Row rows[] = {
        {"anim.qob", false, "anim.qob \u2013 QOBrista"},
        {"anim.qob", true, "anim.qob* \u2013 QOBrista"},
        {"Untitled", false, "Untitled \u2013 QOBrista"},
        {"Untitled", true, "Untitled* \u2013 QOBrista"},
        {"Recovered", true, "Recovered* \u2013 QOBrista"},
    };
    for (const Row& row : rows) EXPECT_EQ(Window_Title(row.name, row.unsaved), row.title);
    EXPECT_EQ(Path_File_Name("/home/me/signs/anim.qob"), "anim.qob");
    EXPECT_EQ(Path_File_Name("anim.qob"), "anim.qob");
    EXPECT_EQ(Path_File_Name("/a.qob/b"), "b");
}

TEST(RecoveryName, IsRecoveryDashPidDotQob) {
    EXPECT_EQ(Recovery_File_Name(4242), "recovery-4242.qob");
    struct Row {
        const char* name;
        bool recovery;
    };
    // One or two groups of digits are accepted, each group needing at least one digit and a single
    // dash before it. Matching is case sensitive and covers the whole name, so a lock file or a
    // file with a random suffix beside a recovery file is not taken for one.
    const Row rows[] = {
        {"recovery-4242.qob", true},     {"recovery-7-2.qob", true},        {"recovery-.qob", false},
        {"recovery-12.qob.lock", false}, {"recovery-12.qob.Ab3dE9", false}, {"recovery-1a.qob", false},
        {"recovery-1--2.qob", false},    {"recovery-1-.qob", false},        {"Recovery-1.qob", false},
        {"recovery-1.QOB", false},       {"anim.qob", false},               {"recovery--1.qob", false},
    };
    for (const Row& row : rows) EXPECT_EQ(Is_Recovery_File_Name(row.name), row.recovery) << row.name;
}

// Edits arrive at random, at times the user chooses, and the checks run on a timer that can be late:
// at every moment each edit older than a second is in the file, however fast the edits come, and
// the file is not rewritten more often than the hold allows.
TEST(RecoveryStep, NoEditWaitsASecondHoweverFastTheEditingGoes) {
    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(8);
    // Successive edits lie 1 to gapMax milliseconds apart, so 5 stands for nearly continuous
    // editing and 2500 for pauses longer than the one-second limit.
    for (int gapMax : {5, 40, 150, 700, 2500}) {
        // Recovery_Step keeps its memory in this variable of the caller, so it must live across
        // the calls. It starts at -1, meaning no difference has been seen yet, and is fresh for
        // each gapMax.
        long long seenAt = -1;
        std::vector<long long> edits; // times of the edits; an edit is in the file once written
        // Edits are appended in time order and a write takes all of them, so this count splits the
        // list: indexes below it are in the file, the others still wait.
        int written = 0;              // edits in the file
        int writes = 0;
        long long nextEdit = 0, nextCheck = RECOVERY_POLL_MS;
        const long long end = 20000;
        // Time is simulated in steps of one millisecond, so 20 seconds of editing pass without
        // sleeping.
        for (long long now = 0; now < end; ++now) {
            // The edit comes before the check within the same millisecond, so a write at that
            // moment includes it.
            if (now == nextEdit) {
                edits.push_back(now);
                nextEdit = now + 1 + static_cast<long long>(random() % gapMax);
            }
            if (now == nextCheck) {
                if (Recovery_Step(seenAt, written < static_cast<int>(edits.size()), now)) {
                    written = static_cast<int>(edits.size());
                    ++writes;
                }
                // The next check is counted from this one and comes up to 19 ms late, so delays
                // add up instead of being made good.
                nextCheck = now + RECOVERY_POLL_MS + static_cast<long long>(random() % 20); // a late timer
            }
            // Checked at each millisecond, after a possible write. An edit made at 300 may still
            // be missing at 1299, since 300 > 299, but at 1300 it must be in the file.
            for (int i = written; i < static_cast<int>(edits.size()); ++i)
                ASSERT_GT(edits[i], now - 1000) << "edit at " << edits[i] << " not written at " << now
                                                << " (gaps up to " << gapMax << " ms)";
        }
        EXPECT_GT(writes, 0);
        // The division drops an unfinished last period; the 1 added allows for a write within it.
        EXPECT_LE(writes, end / (RECOVERY_POLL_MS + RECOVERY_HOLD_MS) + 1) << "gaps up to " << gapMax;
    }
}

TEST(RecoveryStep, NothingIsDueWhileTheFileHoldsEverything) {
    long long seenAt = -1;
    for (long long now = 0; now < 5000; now += RECOVERY_POLL_MS) EXPECT_FALSE(Recovery_Step(seenAt, false, now));
    // With nothing to write, the step leaves the start of the wait unset, however long that lasts.
    EXPECT_EQ(seenAt, -1);
    // A difference that goes away before it is due (an edit undone) makes nothing due.
    EXPECT_FALSE(Recovery_Step(seenAt, true, 5000));
    // The difference is gone, so the wait begun at 5000 must be forgotten. The next one counts
    // from 5400: 200 ms later is too soon, 400 ms later is due. Had the old start survived, 5400
    // would already be 400 ms after it.
    EXPECT_FALSE(Recovery_Step(seenAt, false, 5200));
    EXPECT_FALSE(Recovery_Step(seenAt, true, 5400));
    EXPECT_FALSE(Recovery_Step(seenAt, true, 5600));
    EXPECT_TRUE(Recovery_Step(seenAt, true, 5800));
}

// A file image made by the layout code from frames that hold the given pixels.
std::vector<unsigned char> Image(int version, int moduleCount, const std::vector<std::pair<int, int>>& litFrames,
                                 int endMarkerAt = -1) {
    // The buffers are static because they hold the whole store, too much to put on the stack. They
    // keep their contents between calls, so each call must refill them; the image returned is a
    // separate vector.
    static unsigned char workspace[STORE_FRAMES * FRAME_BYTES];
    static unsigned char transition[STORE_FRAMES];
    static unsigned char palette[STORE_FRAMES];
    std::fill(std::begin(workspace), std::end(workspace), 0);
    std::fill(std::begin(transition), std::end(transition), 0);
    // A palette byte other than 0 in all frames shows that palettes do not make a frame count as
    // used.
    std::fill(std::begin(palette), std::end(palette), 9);
    for (auto [frame, column] : litFrames) Frame_Set_Pixel(workspace + frame * FRAME_BYTES, column, 3, 4);
    // Frame 0 is a valid place for the marker, which is why -1 stands for none.
    if (endMarkerAt >= 0) transition[endMarkerAt] = 0x80 | END_MARKER;
    transition[1] |= 5; // a hold on an empty frame is no pixel
    const unsigned char settings[3] = {1, 2, 3};
    // Version and module count must be the same here and in Project_Pack, as the length decides
    // how much room the packing has.
    std::vector<unsigned char> image(static_cast<size_t>(Project_File_Length(version, moduleCount)));
    Project_Pack(image.data(), version, moduleCount, workspace, transition, palette, settings);
    return image;
}

TEST(ImageFramesInUse, CountsUpToTheEndMarkerOrTheLastLitFrame) {
    struct Row {
        const char* name;
        std::vector<unsigned char> image;
        int frames;
    };
    // The module count is the highest module index, so 1 means two modules and columns 0 to 15.
    // The last lit frame 12 gives 13 frames. An end marker wins over lit frames behind it and is
    // itself not counted: at 7 it gives 7 although frame 20 is lit. With module count 0 just
    // columns 0 to 7 are kept, so column 8 is lost.
    const Row rows[] = {
        {"Empty", Image(1, 1, {}), 0},
        {"LitFrame12", Image(1, 1, {{0, 0}, {12, 15}}), 13},
        {"LastFrameOfType1", Image(2, 7, {{5040, 63}}), 5041},
        {"EndMarkerAt7", Image(2, 0, {{3, 1}, {20, 2}}, 7), 7},
        {"EndMarkerAt0", Image(1, 7, {{4, 60}}, 0), 0},
        // A pixel of a module the file does not keep is no pixel of it.
        {"PixelBeyondTheModules", Image(1, 0, {{9, 8}}), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Image_Frames_In_Use(row.image.data(), static_cast<long>(row.image.size())), row.frames) << row.name;

    // A refused image gives -1, distinct from the 0 of a valid empty one. Each case has a single
    // fault, so the length is put right before the magic is spoiled and a new image is made for
    // the module byte.
    std::vector<unsigned char> image = Image(1, 1, {{2, 2}});
    EXPECT_EQ(Image_Frames_In_Use(image.data(), static_cast<long>(image.size()) - 1), -1) << "short";
    image.push_back(0);
    EXPECT_EQ(Image_Frames_In_Use(image.data(), static_cast<long>(image.size())), -1) << "long";
    image.pop_back();
    image[0] = 'X';
    EXPECT_EQ(Image_Frames_In_Use(image.data(), static_cast<long>(image.size())), -1) << "no magic";
    image = Image(1, 1, {});
    image[PROJECT_MAGIC_BYTES] = 9;
    EXPECT_EQ(Image_Frames_In_Use(image.data(), static_cast<long>(image.size())), -1) << "module byte 9";
}

TEST(RecoveryOrder, NewestFirstAndEqualTimesByName) {
    // The two files of time 900 are listed with the larger name first, so merely keeping the input
    // order for equal times would fail.
    std::vector<Recovery_Candidate> files = {
        {"recovery-3.qob", 300, 0}, {"recovery-9.qob", 900, 0}, {"recovery-1.qob", 900, 0}, {"recovery-5.qob", 100, 0}};
    Recovery_Newest_First(files);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.name);
    EXPECT_EQ(names, (std::vector<std::string>{"recovery-1.qob", "recovery-9.qob", "recovery-3.qob", "recovery-5.qob"}));
}

// What a recovery file holds, from its bytes: whole (with the content's time when its trailer is
// there), cut short (the frames whose record is whole), or nothing readable.
TEST(RecoveryJudge, TellsWholeDamagedAndUnreadableFiles) {
    // The digits below a second show that the trailer brings the time back to the nanosecond.
    const long long when = 1766100000123456789LL;
    std::vector<unsigned char> whole = Image(1, 1, {{0, 3}, {40, 9}});
    const long length = static_cast<long>(whole.size()); // 128440: 48 bytes a frame after 11
    std::vector<unsigned char> timed = whole;
    // The vector grows before its address is taken, since resizing can move the data. The trailer
    // goes directly behind the image.
    timed.resize(whole.size() + RECOVERY_TRAILER_BYTES);
    Recovery_Trailer(timed.data() + length, when);
    std::vector<unsigned char> foreign = whole;
    // Exactly ten bytes are replaced, without the closing null, so all behind them stays valid.
    std::memcpy(foreign.data(), "NOTAQOBFIL", 10);
    std::vector<unsigned char> bigModule = whole;
    bigModule[PROJECT_MAGIC_BYTES] = 8;
    const std::vector<unsigned char> type1 = Image(2, 7, {{5040, 1}});
    // The size is given apart from the bytes, so one image serves for several cuts: the judge sees
    // just its first part.
    struct Row {
        const char* name;
        const std::vector<unsigned char>* bytes;
        long size;
        Recovery_State state;
        int readable, frames, inUse;
        long long time;
    };
    // Cut at 11 + 48 * 40 + 20 = 1951 bytes, frames 0 to 39 are whole. The lit frame 40 is lost,
    // leaving frame 0 as the last lit one and 1 frame in use. At 11 + 48 * 41 = 1979 bytes frame
    // 40 is whole too, giving 41. An incomplete trailer costs only the time, which becomes 0,
    // while 47 bytes of the first frame are not enough to recover anything.
    const Row rows[] = {
        {"Whole", &whole, length, Recovery_State::Whole, 2621, 2621, 41, 0},
        {"WholeWithItsTime", &timed, length + RECOVERY_TRAILER_BYTES, Recovery_State::Whole, 2621, 2621, 41, when},
        {"TrailerCutShort", &timed, length + 9, Recovery_State::Whole, 2621, 2621, 41, 0},
        {"CutInFrame40", &whole, 11 + 48 * 40 + 20, Recovery_State::Damaged, 40, 2621, 1, 0},
        {"CutAfterFrame40", &whole, 11 + 48 * 41, Recovery_State::Damaged, 41, 2621, 41, 0},
        {"CutInTheTransitions", &whole, length - 5, Recovery_State::Damaged, 2621, 2621, 41, 0},
        {"Type1CutShort", &type1, 14 + 192 * 5041 + 100, Recovery_State::Damaged, 5041, 5041, 5041, 0},
        {"OnlyTheHeader", &whole, 11, Recovery_State::Unreadable, 0, 0, 0, 0},
        {"LessThanAFrame", &whole, 11 + 47, Recovery_State::Unreadable, 0, 0, 0, 0},
        {"HalfAMagic", &whole, 5, Recovery_State::Unreadable, 0, 0, 0, 0},
        {"Empty", &whole, 0, Recovery_State::Unreadable, 0, 0, 0, 0},
        {"Foreign", &foreign, length, Recovery_State::Unreadable, 0, 0, 0, 0},
        {"ModuleByte8", &bigModule, length, Recovery_State::Unreadable, 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Recovery_Content c = Recovery_Judge(row.bytes->data(), row.size);
        EXPECT_EQ(c.state, row.state);
        EXPECT_EQ(c.readableFrames, row.readable);
        EXPECT_EQ(c.frames, row.frames);
        EXPECT_EQ(c.framesInUse, row.inUse);
        EXPECT_EQ(c.contentNs, row.time);
    }
}

TEST(RecoveryJudge, SaysWhatTheOfferAndTheWelcomePanelShow) {
    Recovery_Content damaged;
    damaged.state = Recovery_State::Damaged;
    damaged.readableFrames = 1249;
    damaged.frames = 2621;
    EXPECT_EQ(Recovery_Button_Text(damaged), "Recover unsaved animation (damaged: 1249 of 2621 frames readable)");
    // The counts stay set, so this shows that the text for a whole file leaves them out.
    damaged.state = Recovery_State::Whole;
    EXPECT_EQ(Recovery_Button_Text(damaged), "Recover unsaved animation");
    EXPECT_EQ(Recovery_Unreadable_Text({}), "");
    EXPECT_EQ(Recovery_Unreadable_Text({"/s/recovery-7.qob"}),
              "A recovery file that cannot be read is kept for you to keep or delete: /s/recovery-7.qob");
    EXPECT_EQ(Recovery_Unreadable_Text({"/s/recovery-7.qob", "/s/recovery-8.qob"}),
              "Recovery files that cannot be read are kept for you to keep or delete: /s/recovery-7.qob, "
              "/s/recovery-8.qob");
}

// The home folder is replaced only at a folder boundary: /home/meier begins with /home/me but does
// not lie in it. An empty home or "/" shortens nothing, and an empty folder drops the brackets
// too.
TEST(RecoveryJudge, TheTroubleLineShowsTheFolderUnderHomeWithATilde) {
    const struct {
        const char* folder;
        const char* home;
        const char* line;
    } rows[] = {
        {"/home/me/.local/state/qobrista", "/home/me", "Unsaved work is not being kept: No space left on device (~/.local/state/qobrista)"},
        {"/home/me/.local/state/qobrista", "/home/me/", "Unsaved work is not being kept: No space left on device (~/.local/state/qobrista)"},
        {"/home/meier/state/qobrista", "/home/me", "Unsaved work is not being kept: No space left on device (/home/meier/state/qobrista)"},
        {"/srv/state/qobrista", "", "Unsaved work is not being kept: No space left on device (/srv/state/qobrista)"},
        {"/srv/state/qobrista", "/", "Unsaved work is not being kept: No space left on device (/srv/state/qobrista)"},
        {"", "/home/me", "Unsaved work is not being kept: No space left on device"},
    };
    for (const auto& row : rows) EXPECT_EQ(Keeping_Trouble_Line("No space left on device", row.folder, row.home), row.line);
    // The writer is the first number of the name; a second one is ignored, and 0 means the name is
    // no recovery file's.
    EXPECT_EQ(Recovery_Writer("recovery-4711.qob"), 4711);
    EXPECT_EQ(Recovery_Writer("recovery-4711-3.qob"), 4711);
    EXPECT_EQ(Recovery_Writer("recovery-x.qob"), 0);
    EXPECT_EQ(Recovery_Writer("anim.qob"), 0);
}

TEST(RecoveryOffer, GivesTheLocalTimeAndTheFrames) {
    // The text is in local time, so the zone is fixed to make the expected hour hold on any
    // machine. The setting stays in force for the rest of the process.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(Recovery_Offer_Text(1700000000, 12), "Unsaved animation from 2023-11-14 22:13:20, 12 frames");
    EXPECT_EQ(Recovery_Offer_Text(1700000000, 1), "Unsaved animation from 2023-11-14 22:13:20, 1 frame");
}

} // namespace
