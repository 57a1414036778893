// Programming a module end to end against the simulated module: identification, the pages the
// module stores, acknowledgements and retries, the Programming panel, and the program buttons.
#include "device/device_fixture.h"

#include <QTimer>

#include <cstring>
#include <ostream>

namespace {

using DeviceProgramTest = DeviceTest;

// Title first, then text, the order in which Popups() records a message or a question.
const std::pair<std::string, std::string> WRITE_ERROR{"Error writing USB Device", "Could not write to USB device"};
const std::pair<std::string, std::string> RETRY{"Communication error!", "Retry?"};

TEST_F(DeviceProgramTest, WithoutACableNothingIsOpenedAndThePanelSaysSo) {
    // This description does not contain TTL232R, the text the cable search goes by, so the search
    // ends without a device number.
    sim.descriptions = {"FT232R USB UART"};
    const auto start = Clock_Ms();
    Program(0);
    EXPECT_EQ(iDeviceNum, -1);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_RED);
    // Dark rather than red: the module was not asked, so nothing is said about it.
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_DARK);
    // A failed search holds the run for 4 s, counted on the virtual clock.
    EXPECT_EQ(Clock_Ms() - start, 4000);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    EXPECT_EQ(FailureLine(), "No cable found: choose one in Settings ▸ Port…");
    EXPECT_EQ(StatusLine(), "Module 1: No cable found: choose one in Settings ▸ Port…");
    EXPECT_EQ(sim.opens, 0);
    EXPECT_TRUE(tap.writes.empty());
    EXPECT_TRUE(Popups().messages.empty());
}

// With no end marker all 2621 frames of 25 bytes go out, 65525 bytes. The 512 pages hold 65536, so
// 11 bytes remain, and the stream starts over at frame 0 to fill them.
TEST_F(DeviceProgramTest, TypeZeroWithoutEndMarkerFillsAll512PagesOfTheModule) {
    FillStore(3);
    Program(0);
    ASSERT_EQ(sim.packets.size(), 512u);
    for (int p = 0; p < 512; ++p) {
        EXPECT_EQ(sim.packets[p].page, p);
        EXPECT_TRUE(sim.packets[p].valid) << "page " << p;
    }
    const Bytes expected = ExpectedMemory(0, 0, {});
    ASSERT_EQ(expected.size(), 65536u);
    EXPECT_TRUE(Memory(expected.size()) == expected);
    // the last 11 bytes of the last page are frame 0's first 11 pixel bytes again
    const Bytes& last = sim.packets.back().data;
    // Pixel bytes go out plane by plane, eight rows each, while the workspace keeps 24 bytes per
    // row. For i = 10 that is row 2, plane 1: workspace byte 2 * 24 + 1 = 49.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(last[117 + i], ucWorkspace[i % 8 * 24 + i / 8]) << i;
    EXPECT_EQ(sim.identifications, 1);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_GREEN);
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_GREEN);
    EXPECT_EQ(sim.closes, 1);
    EXPECT_FALSE(sim.isOpen);
    EXPECT_EQ(FTDIHandle, 0);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_TRUE(Popups().confirms.empty());
}

// Three settings bytes come before 5041 frames of 26 bytes, 131069 bytes in all. The 1024 pages
// hold 131072, which leaves three bytes for the start of frame 0; the settings are not repeated
// there.
TEST_F(DeviceProgramTest, TypeOneSendsTheSettingsAnd1024PagesEndingWithFrameZero) {
    ASSERT_NO_FATAL_FAILURE(Use(1));
    FillStore(4);
    SetSettings(17, 200, 255);
    Program(0);
    ASSERT_EQ(sim.packets.size(), 1024u);
    const Bytes expected = ExpectedMemory(1, 0, {17, 200, 255});
    ASSERT_EQ(expected.size(), 131072u);
    EXPECT_TRUE(Memory(expected.size()) == expected);
    const Bytes& first = sim.packets.front().data;
    EXPECT_EQ(first[0], 17);
    EXPECT_EQ(first[1], 200);
    EXPECT_EQ(first[2], 255);
    // The settings shift the pixels by 3: plane 2, row 7 lands at byte 26, right before the
    // transition byte of frame 0 at 27.
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 8; ++r) EXPECT_EQ(first[3 + 8 * p + r], ucWorkspace[r * 24 + p]);
    // The last frame ends with its transition byte at 131067 and its palette byte at 131068, which
    // are bytes 123 and 124 of page 1023.
    EXPECT_EQ(sim.memory[3 + 5040 * 26 + 24], ucTransition[5040]);
    EXPECT_EQ(sim.memory[3 + 5040 * 26 + 25], ucPalette[5040]);
    const Bytes& last = sim.packets.back().data;
    for (int r = 0; r < 3; ++r) EXPECT_EQ(last[125 + r], ucWorkspace[r * 24]);
}

TEST_F(DeviceProgramTest, ModuleKGetsItsOwnSlotOfEveryFrame) {
    FillStore(5);
    for (int k : {1, 7}) {
        SCOPED_TRACE(k);
        // A new simulator per module, so pages stored for module 1 cannot pass for those of module
        // 7.
        sim = SimModule(0);
        Program(k);
        ASSERT_EQ(sim.packets.size(), 512u);
        EXPECT_TRUE(Memory(65536) == ExpectedMemory(0, k, {}));
        // Guards against a test pattern that is alike in both slots, with which a run that ignored
        // k would pass as well.
        EXPECT_FALSE(Memory(65536) == ExpectedMemory(0, 0, {}));
    }
}

TEST_F(DeviceProgramTest, AModuleNumberOutsideZeroToSevenIsIgnored) {
    sim.descriptions.clear(); // a search would pause
    for (int k : {-1, 8, 100}) Program(k);
    // With no cable listed, a number that got through to the search would cost its 4 s pause, so a
    // clock still at zero shows the call returned before searching.
    EXPECT_EQ(Clock_Ms(), 0);
    EXPECT_TRUE(tap.writes.empty());
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), 0x404040); // as the panel was loaded
}

struct EndCase {
    const char* name;
    int type;
    int frame;
    // Stream byte of the marker divided by 128, plus one. Type 1, frame 100: 26 * 100 + 27 = 2627,
    // which lies on page 20, so 21 pages. Type 0, frame 4 gives byte 124, still on page 0, while
    // frame 5 gives 149 and needs a second page.
    std::size_t pages;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
class DeviceEndMarkerProgramTest : public DeviceTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DeviceEndMarkerProgramTest, TheTransferEndsWithThePageOfTheEndMarker) {
    const EndCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Use(c.type));
    FillStore(6);
    // The hold field is the low six bits, and 63 in it marks the end; 0x40 sets a bit above them,
    // making the byte 0x7F.
    ucTransition[c.frame] = 0x40 | 63; // with a fade field: only the hold field counts
    Program(2);
    ASSERT_EQ(sim.packets.size(), c.pages);
    const Bytes expected = ExpectedMemory(c.type, 2, {0, 0, 0});
    // The helper ends its stream at the marker's page too, so this compares its length with the
    // table before the contents are compared.
    ASSERT_EQ(expected.size(), c.pages * 128);
    EXPECT_TRUE(Memory(expected.size()) == expected);
    EXPECT_EQ(sim.closes, 1);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
}

// Type 0: frame f's transition byte is stream byte 25 f + 24; type 1: 26 f + 27.
INSTANTIATE_TEST_SUITE_P(Frames, DeviceEndMarkerProgramTest,
                         ::testing::Values(EndCase{"FrameZero", 0, 0, 1}, EndCase{"FrameZeroTypeOne", 1, 0, 1},
                                           EndCase{"FrameFourOnPageZero", 0, 4, 1},
                                           EndCase{"FirstPageAfter", 0, 5, 2},
                                           EndCase{"TypeOneFrame100", 1, 100, 21},
                                           EndCase{"LastFrameTypeZero", 0, 2620, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OkCase {
    const char* name;
    const char* text;
};
void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }
class DeviceAckTest : public DeviceTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(DeviceAckTest, AnOkInAnyCaseAmongOtherCharactersAcknowledges) {
    FillStore(7);
    ucTransition[30] = 63;
    sim.okText = GetParam().text;
    // The text replaces the simulator's usual acknowledgement. An answer that was not recognised
    // would bring up the retry question, which is why confirms must stay empty.
    Program(0);
    EXPECT_EQ(sim.packets.size(), 7u); // the end marker is stream byte 774, on page 6
    EXPECT_TRUE(Popups().confirms.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, DeviceAckTest,
                         ::testing::Values(OkCase{"Upper", "OK"}, OkCase{"Lower", "ok"}, OkCase{"Mixed", "Ok"},
                                           OkCase{"Surrounded", "\r\n[ok]\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The type selected in the editor and the type the simulator answers as are set apart, so a
// mismatch can be made in both directions. The line is the exact failure text.
struct IdCase {
    const char* name;
    int editorType;
    int moduleType;
    SimModule::Fault fault;
    const char* line;
};
void PrintTo(const IdCase& c, std::ostream* os) { *os << c.name; }
class DeviceIdentificationTest : public DeviceTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(DeviceIdentificationTest, AWrongOrMissingAnswerTurnsTheModuleLedRedWithoutAPopup) {
    ASSERT_NO_FATAL_FAILURE(Use(GetParam().editorType, GetParam().moduleType));
    sim.fault = GetParam().fault;
    const auto start = Clock_Ms();
    Program(0);
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_GREEN);
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
    // A lower bound, since the cases may differ in how long the read takes: 100 ms of waiting
    // after the request, then the 4 s pause of a failure.
    EXPECT_GE(Clock_Ms() - start, 100 + 4000);
    EXPECT_TRUE(sim.packets.empty());
    // The request goes out once; a failed identification is neither repeated nor followed by a
    // page.
    ASSERT_EQ(tap.writes.size(), 1u);
    EXPECT_EQ(tap.writes[0], (Bytes{0xA7, 'I', 'D'}));
    EXPECT_TRUE(Popups().messages.empty());
    EXPECT_TRUE(Popups().confirms.empty());
    EXPECT_EQ(sim.closes, 1);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    EXPECT_EQ(FailureLine(), GetParam().line);
    EXPECT_EQ(StatusLine(), "Module 1: " + std::string(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceIdentificationTest,
    ::testing::Values(IdCase{"TypeOneModuleOnTypeZero", 0, 1, SimModule::Fault::None,
                             "The module answered as type 1 (QOBRGB), but type 0 is selected"},
                      IdCase{"TypeZeroModuleOnTypeOne", 1, 0, SimModule::Fault::None,
                             "The module answered as type 0 (QOBMOD), but type 1 is selected"},
                      IdCase{"Silent", 0, 0, SimModule::Fault::Silent, "The module did not answer"},
                      IdCase{"Garbage", 0, 0, SimModule::Fault::Garbage,
                             "The module's answer was no identification (type 0 answers QOBMOD)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed open does not end the run on the spot: the identification is still written, and that
// write fails as well. This gives two popups, the open's first.
TEST_F(DeviceProgramTest, AFailedOpenShowsItsPopupThenTheIdentificationWriteFails) {
    sim.failCall = "open";
    Program(0);
    ASSERT_EQ(Popups().messages.size(), 2u);
    EXPECT_EQ(Popups().messages[0], std::make_pair(std::string("Error opening USB device"),
                                                   std::string("Could not open device")));
    EXPECT_EQ(Popups().messages[1], WRITE_ERROR);
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
    // Red although the search found the cable, because it could not be opened.
    EXPECT_EQ(Colour(PROGRAM_DEVICE_LED), LED_RED);
    EXPECT_TRUE(sim.packets.empty());
    // The open is named, not the identification that could not follow; the sim has no path.
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    EXPECT_EQ(FailureLine(), "Could not open TTL232R-3V3: Input/output error");
}

TEST_F(DeviceProgramTest, NoAcknowledgementAskedAgainWithYesResendsTheSamePageThenGoesOn) {
    FillStore(8);
    ucTransition[39] = 63; // stream byte 999: page 7 is the last
    bool armed = false;
    tap.onWrite = [this, &armed](const Bytes& w) {
        // The size tells a page packet from the 3-byte identification, and byte 4 holds the page
        // number. The flag makes this happen once; without it the page sent again would be
        // silenced too.
        if (w.size() == PACKET_BYTES && w[4] == 3 && !armed) {
            armed = true;
            sim.silentPackets = 1; // page 3 goes unanswered once
        }
        return FT_OK;
    };
    Popups().confirmAnswers = {true};
    Program(0);
    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0], RETRY);
    const auto packets = tap.Packets();
    // Pages 0 to 7 and page 3 a second time.
    ASSERT_EQ(packets.size(), 9u);
    EXPECT_EQ(packets[3][4], 3);
    EXPECT_EQ(packets[4], packets[3]); // the same bytes again
    EXPECT_EQ(packets[5][4], 4);
    const Bytes expected = ExpectedMemory(0, 0, {});
    EXPECT_TRUE(Memory(expected.size()) == expected);
    EXPECT_EQ(sim.closes, 1);
}

TEST_F(DeviceProgramTest, NoAcknowledgementAnsweredNoClosesTheDeviceAndHidesThePanel) {
    FillStore(9);
    tap.onWrite = [this](const Bytes& w) {
        // No flag is needed here, because the answer No ends the transfer and page 1 does not come
        // round again.
        if (w.size() == PACKET_BYTES && w[4] == 1) sim.silentPackets = 1;
        return FT_OK;
    };
    Popups().confirmAnswers = {false};
    Program(0);
    EXPECT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(tap.Packets().size(), 2u);
    EXPECT_EQ(sim.closes, 1);
    EXPECT_FALSE(sim.isOpen);
    EXPECT_EQ(FTDIHandle, 0);
    EXPECT_FALSE(PanelVisible(iPanelProgram));
    // The text counts pages from one, so the packet with page number 1 is called page 2; without
    // an end marker the total is 512.
    EXPECT_EQ(FailureLine(), "page 2 of 512 was not acknowledged (the module did not answer)");
    EXPECT_EQ(Colour(PROGRAM_MODULE_LED), LED_RED);
}

TEST_F(DeviceProgramTest, RetryOfTheEndMarkerPageSendsItAgainAndEnds) {
    FillStore(10);
    ucTransition[0] = 63;
    // Set before the run, yet the identification is still answered: the count applies to page
    // packets. The end marker must not end the transfer until its page is acknowledged, so the
    // same page goes out twice.
    sim.silentPackets = 1;
    Popups().confirmAnswers = {true};
    Program(0);
    const auto packets = tap.Packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1], packets[0]);
    EXPECT_EQ(packets[0][4], 0);
    EXPECT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(sim.closes, 1);
}

TEST_F(DeviceProgramTest, TheAcknowledgementWaitEndsAfterTwentyPolls) {
    FillStore(11);
    ucTransition[0] = 63;
    sim.silentPackets = 1;
    Popups().confirmAnswers = {false};
    std::int64_t sentAt = -1;
    tap.onWrite = [&sentAt](const Bytes& w) {
        if (w.size() == PACKET_BYTES) sentAt = Clock_Ms();
        return FT_OK;
    };
    Program(0);
    ASSERT_GE(sentAt, 0);
    // The hook notes the time as the page is written, so the difference is the wait alone: 20
    // polls of 5 ms, 100 ms. It also shows that answering No adds no 4 s pause, unlike a failed
    // identification.
    EXPECT_EQ(Clock_Ms() - sentAt, 20 * 5);
}

// A write that fails leads to the same retry question as a missing acknowledgement, after its own
// popup. The hook's error keeps the packet from the simulator, which therefore stores page 1 once.
TEST_F(DeviceProgramTest, AFailingPageWriteShowsItsPopupAndTheRetrySendsThePage) {
    FillStore(12);
    ucTransition[20] = 63;
    bool failed = false;
    tap.onWrite = [&failed](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 1 && !failed) {
            failed = true;
            return FT_IO_ERROR;
        }
        // Both returns of a lambda without a declared return type must have the same type, which
        // the explicit FtStatus ensures.
        return FtStatus{FT_OK};
    };
    Popups().confirmAnswers = {true};
    Program(0);
    ASSERT_EQ(Popups().messages.size(), 1u);
    EXPECT_EQ(Popups().messages[0], WRITE_ERROR);
    EXPECT_EQ(Popups().confirms.size(), 1u);
    ASSERT_EQ(sim.packets.size(), 5u); // pages 0 to 4; page 1 reached the module once
    const Bytes expected = ExpectedMemory(0, 0, {});
    EXPECT_TRUE(Memory(expected.size()) == expected);
}

TEST_F(DeviceProgramTest, TheProgressShowsEachPageWhileItIsSent) {
    ASSERT_NO_FATAL_FAILURE(Use(1));
    FillStore(13);
    std::vector<int> values;
    std::vector<std::string> labels;
    bool panelShown = true;
    // The panel is read from inside the write, so each sample shows what the user sees while that
    // very page is on its way.
    tap.onWrite = [&](const Bytes& w) {
        if (w.size() == PACKET_BYTES) {
            int v = -1;
            GetCtrlVal(iPanelProgram, PROGRAM_PROGRESS, &v);
            values.push_back(v);
            labels.push_back(ProgressLabel());
            // One hidden moment makes this false for the rest of the run.
            panelShown = panelShown && PanelVisible(iPanelProgram);
        }
        return FT_OK;
    };
    Program(0);
    ASSERT_EQ(values.size(), 1024u);
    for (int page = 0; page < 1024; ++page) {
        // The bar moves one step for two pages of type 1: page 1023 shows 511. The label counts
        // the bytes before the page, 1023 * 128 = 130944 for the last.
        EXPECT_EQ(values[page], page / 2) << page;
        EXPECT_EQ(labels[page], "Programming page " + std::to_string(page) + " (" + std::to_string(page * 128) +
                                    " Bytes)");
    }
    EXPECT_TRUE(panelShown);
}

TEST_F(DeviceProgramTest, EveryCallStartsDarkAndFromTheFirstPage) {
    FillStore(14);
    ucTransition[5] = 63; // stream byte 149: two pages
    Program(0);
    ASSERT_EQ(sim.packets.size(), 2u);
    std::vector<int> leds;
    // Installed after the first run, so the first sample is the second run's identification. The
    // first run left the LED green; dark here means it was reset.
    tap.onWrite = [&leds](const Bytes&) {
        leds.push_back(DeviceTest::Colour(PROGRAM_MODULE_LED));
        return FT_OK;
    };
    Program(0);
    ASSERT_EQ(sim.packets.size(), 4u);
    // The simulator is kept between the runs and its packets add up, so index 2 is the first page
    // of the second run.
    EXPECT_EQ(sim.packets[2].page, 0);
    EXPECT_EQ(sim.packets[2].data, sim.packets[0].data);
    ASSERT_FALSE(leds.empty());
    EXPECT_EQ(leds[0], LED_DARK); // at the identification
    EXPECT_EQ(leds[1], LED_GREEN);
}

// Pending events run between pages; what they change reaches the pages not yet sent.
TEST_F(DeviceProgramTest, EditsBetweenPagesReachTheLaterPages) {
    FillStore(15);
    bool edited = false;
    tap.onWrite = [&edited](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 0 && !edited) {
            edited = true;
            // The timer fires once events are handled, after this write has returned; the edit
            // therefore happens between pages, not during one.
            QTimer::singleShot(0, [] {
                // A frame takes 192 workspace bytes. Stream byte 25 * 100 = 2500 lies on page 19,
                // well after page 0, so the new value still has to go out.
                ucWorkspace[100 * 192] = 0xC3; // frame 100, row 0, module 0, plane 0: stream byte 2500
            });
        }
        return FT_OK;
    };
    Program(0);
    EXPECT_EQ(sim.memory[2500], 0xC3);
    EXPECT_TRUE(Memory(65536) == ExpectedMemory(0, 0, {}));
}

TEST_F(DeviceProgramTest, ASecondProgramWhileOneRunsReturnsAtOnce) {
    FillStore(16);
    ucTransition[60] = 63;
    bool tried = false;
    tap.onWrite = [&](const Bytes& w) {
        if (w.size() == PACKET_BYTES && w[4] == 2 && !tried) {
            // The calls below run from the event handling of the outer transfer, which is still
            // under way and has its device open.
            QTimer::singleShot(0, [&] {
                tried = true;
                // The buffer, the handle and the device are shared by every run, so a second one
                // that got past the guard would disturb the first. The copies taken here must
                // match after both attempts.
                const Bytes buffer(sBuffer, sBuffer + 256);
                const std::size_t writes = tap.writes.size();
                const FtHandle handle = FTDIHandle;
                const auto now = Clock_Ms();
                Click(MAIN_PROGRAM_1); // the user presses another program button
                Program(3);
                EXPECT_EQ(Bytes(sBuffer, sBuffer + 256), buffer);
                EXPECT_EQ(tap.writes.size(), writes);
                EXPECT_EQ(FTDIHandle, handle);
                // Refused without waiting: even a short pause would move the virtual clock.
                EXPECT_EQ(Clock_Ms(), now);
                EXPECT_TRUE(sim.isOpen);
                EXPECT_TRUE(PanelVisible(iPanelProgram));
            });
        }
        return FT_OK;
    };
    Program(0);
    // Without this the test would pass if the timer had not fired and nothing had been tried.
    EXPECT_TRUE(tried);
    EXPECT_EQ(sim.identifications, 1);
    EXPECT_EQ(sim.opens, 1);
    EXPECT_EQ(sim.closes, 1);
    // Frame 60's marker is stream byte 1524, on page 11, so 12 pages.
    EXPECT_TRUE(Memory(12 * 128) == ExpectedMemory(0, 0, {}));
    // and the guard is released: the next call programs again
    Program(1);
    EXPECT_EQ(sim.identifications, 2);
    EXPECT_TRUE(Memory(12 * 128) == ExpectedMemory(0, 1, {}));
}

TEST_F(DeviceProgramTest, ClickingProgramOneProgramsModuleZero) {
    FillStore(17);
    // The button's constant counts from 0, as Program does, while the status line calls the same
    // module Module 1.
    Click(MAIN_PROGRAM_0);
    ASSERT_EQ(sim.packets.size(), 512u);
    EXPECT_TRUE(Memory(65536) == ExpectedMemory(0, 0, {}));
    EXPECT_FALSE(PanelVisible(iPanelProgram));
}

TEST_F(DeviceProgramTest, TheButtonOfModuleTwoSendsSlotOne) {
    FillStore(18);
    // Stream byte 25 * 200 + 24 = 5024 lies on page 39, so the transfer is 40 pages long.
    ucTransition[200] = 63;
    Click(MAIN_PROGRAM_1);
    const Bytes expected = ExpectedMemory(0, 1, {});
    ASSERT_EQ(sim.packets.size(), expected.size() / 128);
    EXPECT_TRUE(Memory(expected.size()) == expected);
}

} // namespace
