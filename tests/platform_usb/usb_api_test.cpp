// The driver's free functions: the listing flags, the buffers a listing may fill, and every call
// reaching the back end in use with its arguments and coming back with its status.
#include "platform/usb/usb.h"
#include "platform/usb/usb_sim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Records each call and answers with a status no real path produces, so a forwarded result shows.
struct FakeBackend : UsbBackend {
    static constexpr FtStatus STATUS = 77;
    // Names in call order. Comparing the whole list with a single name also proves that the back
    // end was not called twice.
    std::vector<std::string> calls;
    FtHandle handle = 0;
    unsigned a = 0, b = 0, c = 0;
    const void* buffer = nullptr;

    // Arguments a call does not have are stored as 0, so each note overwrites all three fields and
    // no value from an earlier call can linger.
    FtStatus note(const std::string& name, FtHandle h, unsigned x = 0, unsigned y = 0, unsigned z = 0) {
        calls.push_back(name);
        handle = h;
        a = x;
        b = y;
        c = z;
        return STATUS;
    }
    FtStatus listDevices(char** d, std::int32_t* count) override {
        // Writes into the first named buffer without checking it, so a listing that reaches this
        // back end must name at least one.
        std::strcpy(d[0], "Fake");
        *count = 1;
        return note("list", 0);
    }
    FtStatus open(int index, FtHandle* h) override {
        *h = 42;
        // There is no handle yet, so 0 is noted and the index takes the first argument field.
        return note("open", 0, unsigned(index));
    }
    FtStatus reset(FtHandle h) override { return note("reset", h); }
    FtStatus setBaudRate(FtHandle h, unsigned baud) override { return note("baud", h, baud); }
    FtStatus setDataCharacteristics(FtHandle h, unsigned char w, unsigned char s, unsigned char p) override {
        return note("data", h, w, s, p);
    }
    FtStatus setUsbParameters(FtHandle h, unsigned in, unsigned out) override { return note("usb", h, in, out); }
    FtStatus setTimeouts(FtHandle h, unsigned r, unsigned w) override { return note("timeouts", h, r, w); }
    FtStatus setLatencyTimer(FtHandle h, unsigned char ms) override { return note("latency", h, ms); }
    FtStatus queueStatus(FtHandle h, unsigned* waiting) override {
        *waiting = 5;
        return note("queue", h);
    }
    FtStatus read(FtHandle h, void* buf, unsigned count, unsigned* received) override {
        // Keeps the address itself, which lets a test check that the caller's own buffer was
        // handed through and not a copy of it.
        buffer = buf;
        *received = 3;
        return note("read", h, count);
    }
    FtStatus write(FtHandle h, const void* buf, unsigned count, unsigned* written) override {
        buffer = buf;
        *written = count;
        return note("write", h, count);
    }
    FtStatus close(FtHandle h) override { return note("close", h); }
};

// Puts the fake in place for each test. The driver is given a pointer to a member of this fixture,
// so TearDown must switch back to the serial back end before the fixture is destroyed.
struct UsbApi : ::testing::Test {
    FakeBackend fake;
    void SetUp() override { Usb_Set_Backend(&fake); }
    void TearDown() override { Usb_Set_Backend(nullptr); }
};

} // namespace

TEST_F(UsbApi, ListingAcceptsOnlyAllDevicesByDescription) {
    char buffer[FT_DESCRIPTION_SIZE] = {};
    // The null entry ends the array; a listing learns from it how many buffers it may fill.
    char* list[] = {buffer, nullptr};
    const struct {
        unsigned flags;
        FtStatus status;
    } cases[] = {
        {FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION, FakeBackend::STATUS},
        {0, FT_INVALID_PARAMETER},
        {FT_LIST_ALL, FT_INVALID_PARAMETER},
        {FT_OPEN_BY_DESCRIPTION, FT_INVALID_PARAMETER},
        {FT_LIST_ALL | 1u, FT_INVALID_PARAMETER},                          // by serial number
        {FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION | 0x80000000u, FT_INVALID_PARAMETER}, // number only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        fake.calls.clear();
        // Starting from -1 makes a refused call that still wrote a count visible.
        std::int32_t count = -1;
        EXPECT_EQ(FT_ListDevices(list, &count, c.flags), c.status);
        if (c.status == FT_INVALID_PARAMETER) {
            EXPECT_TRUE(fake.calls.empty());
            EXPECT_EQ(count, -1);
        } else {
            // The accepted case returns the fake's own status, so success here means forwarded
            // unchanged, not FT_OK.
            EXPECT_EQ(fake.calls, std::vector<std::string>{"list"});
            EXPECT_EQ(count, 1);
            EXPECT_STREQ(buffer, "Fake");
        }
    }
    std::int32_t count = 0;
    EXPECT_EQ(FT_ListDevices(nullptr, &count, FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION), FT_INVALID_PARAMETER);
    EXPECT_EQ(FT_ListDevices(list, nullptr, FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION), FT_INVALID_PARAMETER);
    // The last case of the table was refused after calls had been cleared, so the list was already
    // empty before these two null-pointer calls and must still be.
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(UsbApi, EveryCallReachesTheBackendWithItsArguments) {
    FtHandle h = 0;
    EXPECT_EQ(FT_Open(3, &h), FakeBackend::STATUS);
    // The fake hands out 42, and the lambdas below pass this h on, so each later call can be
    // checked for carrying the same handle.
    EXPECT_EQ(h, 42);
    EXPECT_EQ(fake.a, 3u);

    char data[8] = "abc";
    unsigned n = 0;
    // Each row pairs a call with the three numbers the fake should note. Where a call has several
    // arguments they differ, as in 8, 2, 1 for the data format, so a swapped pair would show.
    const struct {
        const char* name;
        std::function<FtStatus()> call;
        unsigned a, b, c;
    } cases[] = {
        {"reset", [&] { return FT_ResetDevice(h); }, 0, 0, 0},
        {"baud", [&] { return FT_SetBaudRate(h, 1000000); }, 1000000, 0, 0},
        {"data", [&] { return FT_SetDataCharacteristics(h, 8, 2, 1); }, 8, 2, 1},
        {"usb", [&] { return FT_SetUSBParameters(h, 16, 0); }, 16, 0, 0},
        {"timeouts", [&] { return FT_SetTimeouts(h, 100, 250); }, 100, 250, 0},
        {"latency", [&] { return FT_SetLatencyTimer(h, 16); }, 16, 0, 0},
        {"queue", [&] { return FT_GetQueueStatus(h, &n); }, 0, 0, 0},
        {"read", [&] { return FT_Read(h, data, 7, &n); }, 7, 0, 0},
        {"write", [&] { return FT_Write(h, data, 3, &n); }, 3, 0, 0},
        {"close", [&] { return FT_Close(h); }, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.calls.clear();
        // Cleared so that the 42 expected below must come from this very call. The fields a, b and
        // c need no clearing because note always sets them.
        fake.handle = 0;
        EXPECT_EQ(c.call(), FakeBackend::STATUS);
        EXPECT_EQ(fake.calls, std::vector<std::string>{c.name});
        EXPECT_EQ(fake.handle, 42);
        EXPECT_EQ(fake.a, c.a);
        EXPECT_EQ(fake.b, c.b);
        EXPECT_EQ(fake.c, c.c);
    }
    // The counts the back end reports come back to the caller, and the caller's buffer is used.
    EXPECT_EQ(FT_GetQueueStatus(h, &n), FakeBackend::STATUS);
    // Checked right after its call because n is shared by the queue, read and write calls, each of
    // which overwrites it.
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(FT_Read(h, data, 7, &n), FakeBackend::STATUS);
    // The fake reports 3 although 7 were asked for, so the count can only have come from the back
    // end.
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(fake.buffer, data);
}

// Handle 1 was never opened, but the fake would answer any handle with its own status.
// FT_INVALID_PARAMETER together with an empty call list therefore shows that the missing pointer
// alone stopped the call.
TEST_F(UsbApi, MissingOutputPointersAreRefusedBeforeTheBackend) {
    char data[4] = {};
    const struct {
        const char* name;
        std::function<FtStatus()> call;
    } cases[] = {
        {"open", [] { return FT_Open(0, nullptr); }},
        {"queue", [] { return FT_GetQueueStatus(1, nullptr); }},
        {"read count", [&] { return FT_Read(1, data, 4, nullptr); }},
        {"read buffer", [] {
             unsigned n;
             return FT_Read(1, nullptr, 4, &n);
         }},
        {"write count", [&] { return FT_Write(1, data, 4, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), FT_INVALID_PARAMETER);
    }
    EXPECT_TRUE(fake.calls.empty());
}

TEST(UsbBackendChoice, NullRestoresTheSerialBackend) {
    // Taken before anything is replaced, so the last line can check that null brings back the same
    // object and not merely another serial one.
    UsbBackend* serial = Usb_Backend();
    EXPECT_EQ(serial, Usb_Serial_Backend());
    SimModule sim;
    Usb_Set_Backend(&sim);
    EXPECT_EQ(Usb_Backend(), &sim);
    // The driver must let go of sim before it leaves scope at the end of this test.
    Usb_Set_Backend(nullptr);
    EXPECT_EQ(Usb_Backend(), serial);
}

TEST(UsbListing, FillsOnlyTheBuffersTheArrayNamesAndCountsAll) {
    SimModule sim;
    // The third description is made longer than a buffer on purpose, for the cut checked further
    // down.
    sim.descriptions = {"First", "TTL232R-3V3", std::string(100, 'x')};
    Usb_Set_Backend(&sim);

    char buffers[3][FT_DESCRIPTION_SIZE];
    // Filled with a character that none of the descriptions contains, so an unwritten buffer can
    // be told from a written one.
    std::memset(buffers, '?', sizeof buffers);
    char* two[] = {buffers[0], buffers[1], nullptr}; // buffers[2] is not named
    std::int32_t count = 0;
    EXPECT_EQ(FT_ListDevices(two, &count, FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION), FT_OK);
    // Two buffers are named but three devices exist; the count tells of all three and the call
    // still succeeds.
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(buffers[0], "First");
    EXPECT_STREQ(buffers[1], "TTL232R-3V3");
    for (char ch : buffers[2]) ASSERT_EQ(ch, '?');

    // A description too long for its buffer is cut and still terminated.
    char* three[] = {buffers[0], buffers[1], buffers[2], nullptr};
    EXPECT_EQ(FT_ListDevices(three, &count, FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION), FT_OK);
    // One place goes to the terminator, so at most FT_DESCRIPTION_SIZE - 1 characters of the 100
    // survive.
    EXPECT_EQ(std::string(buffers[2]), std::string(FT_DESCRIPTION_SIZE - 1, 'x'));

    char* none[] = {nullptr};
    // An array holding nothing but its end mark is valid, unlike a null array, and serves to ask
    // for the count alone.
    EXPECT_EQ(FT_ListDevices(none, &count, FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION), FT_OK);
    EXPECT_EQ(count, 3);
    Usb_Set_Backend(nullptr);
}
