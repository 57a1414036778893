// The USB link against the simulated module: the cable search, open and configuration with their
// pop-ups, close, and reads and writes through sBuffer.
#include "device/device_fixture.h"
#include "device/port_options.h"

#include <cstring>
#include <ostream>

namespace {

using DeviceLinkTest = DeviceTest;

// These tests drive the USB link functions against a simulated driver and module and check the
// globals, LED colours, pop-ups and driver calls that result. Control runs in a fixed order:
// Get_Devices picks iDeviceNum, Open_Device turns it into FTDIHandle, then Write_RS232 and
// Read_RS232 work through that handle until Close_Device sets it to 0. Requests and answers share
// sBuffer, so a read overwrites the command just sent. Setting sim.failCall makes the named driver
// call fail, and it stays set until cleared. A Sleep between write and read gives the module time
// to answer.
TEST_F(DeviceLinkTest, WithoutAnyDeviceTheLedTurnsRedAndTheSearchPausesFourSeconds) {
    sim.descriptions.clear();
    const auto start = Clock_Ms();
    Get_Devices();
    EXPECT_EQ(lNumOfDevices, 0);
    EXPECT_EQ(iDeviceNum, -1);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_RED);
    EXPECT_EQ(Clock_Ms() - start, 4000);
    EXPECT_TRUE(Popups().messages.empty());
}

TEST_F(DeviceLinkTest, AFoundCableTurnsTheLedGreenWithoutPause) {
    sim.descriptions = {"USB Serial", "TTL232R-3V3"};
    const auto start = Clock_Ms();
    Get_Devices();
    // The count covers every listed device, not just cables; iDeviceNum is the index of the match
    // within that list.
    EXPECT_EQ(lNumOfDevices, 2);
    EXPECT_EQ(iDeviceNum, 1);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_GREEN);
    EXPECT_EQ(Clock_Ms() - start, 0);
}

TEST_F(DeviceLinkTest, AFailedListingCountsAsNoDevices) {
    sim.descriptions = {"TTL232R-3V3"};
    Get_Devices(); // a count from before must not survive
    ASSERT_EQ(lNumOfDevices, 1);
    // The description of a cable is still in place, so the failure itself must bring the count to
    // 0 and the index to -1, not an empty list.
    sim.failCall = "list";
    const auto start = Clock_Ms();
    Get_Devices();
    EXPECT_EQ(lNumOfDevices, 0);
    EXPECT_EQ(iDeviceNum, -1);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_RED);
    EXPECT_EQ(Clock_Ms() - start, 4000);
}

struct SearchCase {
    const char* name;
    std::vector<std::string> descriptions;
    int found;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
// DeviceTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class DeviceSearchTest : public DeviceTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(DeviceSearchTest, TakesTheFirstDescriptionHoldingTheCableName) {
    sim.descriptions = GetParam().descriptions;
    // A value no search can give, so the -1 cases prove that a failed search writes the index and
    // does not just leave it.
    iDeviceNum = 99;
    Get_Devices();
    // The count stays complete even where the search stops early: twenty devices count as 20
    // although only the first sixteen are looked at.
    EXPECT_EQ(lNumOfDevices, static_cast<int>(GetParam().descriptions.size()));
    EXPECT_EQ(iDeviceNum, GetParam().found);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), GetParam().found >= 0 ? LED_GREEN : LED_RED);
}

// Builds n descriptions with the cable at index match. The others contain "FT232R", close to the
// cable name but not holding it, so they must not match.
std::vector<std::string> Many(int n, int match) {
    std::vector<std::string> d;
    for (int i = 0; i < n; ++i) d.push_back(i == match ? "TTL232R-5V" : "FT232R USB UART " + std::to_string(i));
    return d;
}

// The name must appear unbroken, in any case. Index 15 is the last one searched, so a cable at 17
// among twenty gives -1. The long description has 56 + 7 = 63 characters, 64 with its closing
// zero, and its match sits at the very end.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, DeviceSearchTest,
    ::testing::Values(SearchCase{"Exact", {"TTL232R"}, 0},
                      SearchCase{"TextAround", {"Cable TTL232R-3V3 (FTDI)"}, 0},
                      SearchCase{"LowerCase", {"ttl232r-3v3"}, 0},
                      SearchCase{"MixedCase", {"Ttl232R"}, 0},
                      SearchCase{"SplitByHyphen", {"TTL-232R-3V3"}, -1},
                      SearchCase{"SplitBySpace", {"TTL232 R"}, -1},
                      SearchCase{"Partial", {"TTL232"}, -1},
                      SearchCase{"LaterInTheList", {"FT232R USB UART", "USB <-> Serial", "TTL232R-5V"}, 2},
                      SearchCase{"TwoCablesFirstWins", {"FT232R", "TTL232R-5V", "TTL232R-3V3"}, 1},
                      SearchCase{"SixteenthDeviceIsSearched", Many(16, 15), 15},
                      SearchCase{"BeyondSixteenIsNotSearched", Many(20, 17), -1},
                      SearchCase{"WithinSixteenOfMore", Many(20, 3), 3},
                      // A description that fills the driver's whole buffer is still searched.
                      SearchCase{"LongDescription", {std::string(56, 'x') + "TTL232R"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceLinkTest, OpenConfiguresTheDeviceForTheModule) {
    Get_Devices();
    Open_Device();
    EXPECT_NE(FTDIHandle, 0);
    EXPECT_TRUE(sim.isOpen);
    // The simulator records what each configuration call passed, so these values show that every
    // step arrived with its own arguments.
    EXPECT_EQ(sim.baud, 1000000u);
    EXPECT_EQ(sim.wordLength, 8);
    EXPECT_EQ(sim.stopBits, 0);
    EXPECT_EQ(sim.parity, 0);
    EXPECT_EQ(sim.inTransfer, 16u);
    EXPECT_EQ(sim.outTransfer, 0u);
    EXPECT_EQ(sim.readTimeoutMs, 100u);
    EXPECT_EQ(sim.writeTimeoutMs, 100u);
    EXPECT_EQ(sim.latency, 16);
    EXPECT_TRUE(Popups().messages.empty());
}

TEST_F(DeviceLinkTest, OpeningWhileOpenKeepsTheDeviceInUse) {
    Get_Devices();
    Open_Device();
    // Kept for comparison: a second open that replaced or cleared the handle would lose the device
    // still open behind it.
    const FtHandle handle = FTDIHandle;
    ASSERT_NE(handle, 0);
    Open_Device();
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0], std::make_pair(std::string("Error opening USB Device"),
                                                   std::string("Device is already open")));
    EXPECT_EQ(FTDIHandle, handle);
    // The driver was asked to open once only; the second attempt was turned away before reaching
    // it.
    EXPECT_EQ(sim.opens, 1);
    EXPECT_TRUE(sim.isOpen);
    // still usable: the module answers through the same handle
    std::memcpy(sBuffer, "\xA7ID", 3);
    // Sends three bytes: the escape ends at 'I', which is no hex digit, so the command is 0xA7,
    // 'I', 'D'.
    Write_RS232(3);
    Sleep(100);
    Read_RS232();
    // A result of 0 or more is the place where the text was found. The identification answer
    // proves that the old handle still carries traffic both ways.
    EXPECT_GE(FindPattern(reinterpret_cast<char*>(sBuffer), 0, -1, "QOBMOD", 0, 0), 0);
}

struct StepCase {
    // Names the driver call for sim.failCall and also serves as the suffix of the test name, so it
    // must be unique and free of spaces.
    const char* call;
    const char* title;
    const char* text;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.call; }
class DeviceOpenStepTest : public DeviceTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(DeviceOpenStepTest, AFailingStepShowsItsPopupAndLeavesNoDeviceOpen) {
    Get_Devices();
    // Set after the search, so that listing works and only a step of the open can fail.
    sim.failCall = GetParam().call;
    Open_Device();
    // Exactly one pop-up: the first failing step ends the open, and closing the device again adds
    // no message.
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0].first, GetParam().title);
    EXPECT_EQ(Popups().messages[0].second, GetParam().text);
    EXPECT_EQ(FTDIHandle, 0);
    EXPECT_FALSE(sim.isOpen); // closed again when the open itself had worked
    // and nothing later uses a stale handle: a new attempt opens afresh
    sim.failCall.clear();
    Open_Device();
    EXPECT_NE(FTDIHandle, 0);
    // Still the one message from the failed attempt. A handle left behind would have added "Device
    // is already open". The index from the first search still serves, so no new search is needed.
    EXPECT_EQ(Popups().messages.size(), 1u);
}

// One case for each driver call that the open makes, from the open itself to the latency timer.
// The texts are compared exactly, including the small "device" that sets the first title apart
// from the one shown when a device is already open.
INSTANTIATE_TEST_SUITE_P(
    Steps, DeviceOpenStepTest,
    ::testing::Values(StepCase{"open", "Error opening USB device", "Could not open device"},
                      StepCase{"reset", "Error resetting USB device", "Could not reset device"},
                      StepCase{"baud", "Error setting baud rate", "Could not set baud rate"},
                      StepCase{"data", "Error setting data characteristics", "Could not set data characteristics"},
                      StepCase{"usb", "Error setting USB parameter", "Could not set USB parameter"},
                      StepCase{"timeouts", "Error setting timeouts", "Could not set timeouts"},
                      StepCase{"latency", "Error setting latency timer", "Could not set latency timer"}),
    [](const auto& info) { return std::string(info.param.call); });

TEST_F(DeviceLinkTest, CloseWithoutAnOpenDeviceDoesNothing) {
    Close_Device();
    // With no handle the driver must not be called at all, not merely called without a message.
    EXPECT_EQ(sim.closes, 0);
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_EQ(FTDIHandle, 0);
}

TEST_F(DeviceLinkTest, CloseClosesAndAFailedCloseStillDropsTheHandle) {
    Get_Devices();
    Open_Device();
    Close_Device();
    EXPECT_EQ(sim.closes, 1);
    EXPECT_FALSE(sim.isOpen);
    EXPECT_EQ(FTDIHandle, 0);
    EXPECT_TRUE(Popups().messages.empty());

    // Opens again without a new search, since closing keeps iDeviceNum.
    Open_Device();
    sim.failCall = "close";
    Close_Device();
    // The handle goes even though the driver refused; if it stayed, the next open would be
    // rejected as already open.
    EXPECT_EQ(FTDIHandle, 0);
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0], std::make_pair(std::string("Error closing USB device"),
                                                   std::string("Could not close device")));
}

TEST_F(DeviceLinkTest, AReadWithNothingWaitingLeavesTheBufferAlone) {
    Get_Devices();
    Open_Device();
    // 300 bytes reach well beyond the 128 a read may fill and the zero behind them, so a stray
    // write in either place shows up.
    for (int i = 0; i < 300; ++i) sBuffer[i] = static_cast<unsigned char>(i * 7 + 1);
    sBuffer[20] = 0; // an old terminator
    const Bytes before(sBuffer, sBuffer + 300);
    Read_RS232();
    // Not even a terminator may be written: a zero at index 0 would already break this comparison.
    EXPECT_EQ(Bytes(sBuffer, sBuffer + 300), before);
    EXPECT_EQ(iReadCount, 0);
    EXPECT_TRUE(Popups().messages.empty());
}

TEST_F(DeviceLinkTest, AReadWithoutADeviceIsSilentAndAWriteShowsItsPopup) {
    sBuffer[0] = 'Q';
    // Nothing was opened here, so the handle is 0. The read returns without touching the buffer,
    // while the write reports that its bytes went nowhere.
    Read_RS232();
    EXPECT_EQ(sBuffer[0], 'Q');
    EXPECT_TRUE(Popups().messages.empty());
    Write_RS232(3);
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0], std::make_pair(std::string("Error writing USB Device"),
                                                   std::string("Could not write to USB device")));
}

TEST_F(DeviceLinkTest, AReadTakesAtMost128BytesAndEndsThemWithAZero) {
    Get_Devices();
    Open_Device();
    // Many identification commands at once pile up more than one read's worth of answers.
    for (int i = 0; i < 60; ++i) std::memcpy(sBuffer + 3 * i, "\xA7ID", 3);
    // Sixty commands of three bytes each, sent in a single write.
    Write_RS232(180);
    Sleep(100);
    unsigned waiting = 0;
    ASSERT_EQ(FT_GetQueueStatus(FTDIHandle, &waiting), FT_OK);
    // A precondition: with 128 bytes or fewer waiting, the limit would never come into play.
    ASSERT_GT(waiting, 128u);
    // A filler that makes written bytes visible. After the read, 0 to 127 hold answers, 128 the
    // zero and 129 the filler, so the buffer needs room for one byte more than the largest read.
    std::memset(sBuffer, 0x55, 300);
    Read_RS232();
    EXPECT_EQ(iReadCount, 128);
    EXPECT_EQ(sBuffer[128], 0);
    EXPECT_EQ(sBuffer[129], 0x55);
    // The first filler byte found must not be at index 0, which means that the read did write
    // there.
    EXPECT_NE(std::memchr(sBuffer, 0x55, 128), sBuffer); // the answers landed at the start
    EXPECT_GE(FindPattern(reinterpret_cast<char*>(sBuffer), 0, -1, "QOBMOD", 0, 0), 0);
    EXPECT_TRUE(Popups().messages.empty());
}

// How long the driver waits for the rest is its own read timeout's business.
TEST_F(DeviceLinkTest, AShortReadTakesWhatCameAndEndsIt) {
    Get_Devices();
    Open_Device();
    std::memcpy(sBuffer, "\xA7ID", 3);
    Write_RS232(3);
    Sleep(100);
    // Asked before the read, because reading empties the queue and the count is needed for the
    // checks below.
    unsigned waiting = 0;
    ASSERT_EQ(FT_GetQueueStatus(FTDIHandle, &waiting), FT_OK);
    ASSERT_GT(waiting, 0u);
    // Keeps the read short: fewer bytes are waiting than the 128 it may take.
    ASSERT_LT(waiting, 128u);
    std::memset(sBuffer, 0x55, 200);
    Read_RS232();
    EXPECT_EQ(iReadCount, static_cast<int>(waiting));
    // The zero sits right behind the last byte received, so a text search stops before the filler.
    EXPECT_EQ(sBuffer[waiting], 0);
    EXPECT_GE(FindPattern(reinterpret_cast<char*>(sBuffer), 0, -1, "QOBMOD", 0, 0), 0);
}

TEST_F(DeviceLinkTest, AFailingReadShowsItsPopupAndStillEndsTheBytes) {
    Get_Devices();
    Open_Device();
    std::memcpy(sBuffer, "\xA7ID", 3);
    Write_RS232(3);
    Sleep(100);
    // Set only now, so that the open and the write succeed and an answer is waiting when the read
    // fails.
    sim.failCall = "read";
    std::memset(sBuffer, 0x55, 200);
    Read_RS232();
    // Holds for whatever count the failed read leaves. The filler was 0x55, so this zero can only
    // come from the read.
    EXPECT_EQ(sBuffer[iReadCount], 0);
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0], std::make_pair(std::string("Error reading USB Device"),
                                                   std::string("Could not read from device")));
}

TEST_F(DeviceLinkTest, AWriteSendsTheFirstBytesOfTheBuffer) {
    Get_Devices();
    Open_Device();
    for (int i = 0; i < 10; ++i) sBuffer[i] = static_cast<unsigned char>(0xF0 + i);
    Write_RS232(7);
    // One call of Write_RS232 is one driver write, not one for each byte.
    ASSERT_EQ(tap.writes.size(), 1u);
    // Ten bytes were prepared but seven are sent: the argument alone sets the length, and a zero
    // byte would not end it.
    EXPECT_EQ(tap.writes[0], Bytes(sBuffer, sBuffer + 7));
    EXPECT_TRUE(Popups().messages.empty());
}

// A port named on the command line is listed first and carries the cable's name, so the search
// takes it even when the system lists other serial ports.
TEST_F(DeviceLinkTest, APortFromTheCommandLineIsTheCableFound) {
    Add_Port_Options({"/nonexistent/qobrista-test-port"});
    // Takes the simulator away, so the list comes from the added port and whatever the machine
    // itself has. The path need not exist, because the test only lists it and never opens it.
    Usb_Set_Backend(nullptr);
    Get_Devices();
    // Added ports would otherwise stay listed for later tests. The results of the search are
    // already in the globals and are not affected.
    Usb_Clear_Ports();
    // Not an exact count, as the machine may have serial ports of its own; the added one must
    // still be at index 0.
    EXPECT_GE(lNumOfDevices, 1);
    EXPECT_EQ(iDeviceNum, 0);
}

TEST(LatencyNote, NamesTheTimerInEffectOnlyWhenThePortTellsIt) {
    const std::string problem = "/sys/class/tty/ttyUSB0/device/latency_timer: Permission denied";
    // The arguments are the wanted time, the reason for the failure and the time in effect, both
    // times in milliseconds. The reason is placed in the brackets unchanged.
    EXPECT_EQ(Latency_Note(1, problem, 16),
              "Fast transfer: the cable's latency timer could not be set to 1 ms (" + problem +
                  "); it stays at 16 ms, which each answer may wait");
    EXPECT_EQ(Latency_Note(1, problem, 4),
              "Fast transfer: the cable's latency timer could not be set to 1 ms (" + problem +
                  "); it stays at 4 ms, which each answer may wait");
    // -1 means that the time in effect is unknown, so the note gives no number and speaks only of
    // the timer the cable keeps.
    EXPECT_EQ(Latency_Note(1, "TIOCSSERIAL: Inappropriate ioctl for device", -1),
              "Fast transfer: the cable's latency timer could not be set to 1 ms (TIOCSSERIAL: Inappropriate "
              "ioctl for device); each answer may wait as long as the timer the cable keeps");
}

} // namespace
