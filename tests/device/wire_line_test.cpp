// The line a fast transfer ran on, which the estimate is made for: a USB cable's latency timer as
// it reports it after the open (1 ms when it took the setting, its own when it kept it), none on a
// serial port off USB, and a pseudo-terminal, which has no line rate, leaving the cable's figures.
#include "app/meter.h"
#include "device/device_fixture.h"

namespace {

using DeviceWireLineTest = DeviceTest;

TEST_F(DeviceWireLineTest, TheEstimateFollowsTheLineOfTheLastFastTransfer) {
    Use(0);
    FillStore(3);
    ucTransition[0] = END_MARKER; // one page is enough to see the line
    const struct {
        const char* name;
        Usb_Line_Kind line;
        bool locked;
        Pacing pacing;
        bool withoutLine;
        Wire_Line expected; // the line the estimate is made for afterwards
    } steps[] = {
        {"a pseudo-terminal", Usb_Line_Kind::Pseudo_Terminal, false, PACING_FAST, true, {1000000, 1}},
        {"a cable that keeps 16 ms", Usb_Line_Kind::Usb, true, PACING_FAST, false, {1000000, 16}},
        {"standard pacing leaves it", Usb_Line_Kind::Usb, false, PACING_STANDARD, false, {1000000, 16}},
        {"a cable that takes 1 ms", Usb_Line_Kind::Usb, false, PACING_FAST, false, {1000000, 1}},
        {"a serial port off USB", Usb_Line_Kind::Serial, false, PACING_FAST, false, {1000000, 0}},
        {"a pseudo-terminal again", Usb_Line_Kind::Pseudo_Terminal, false, PACING_FAST, true, {1000000, 0}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        sim.line = step.line;
        sim.latencyLocked = step.locked;
        Program_Request request;
        request.pacing = step.pacing;
        EXPECT_EQ(Program_Run(request).end, Program_End::Done);
        EXPECT_EQ(Transfer_Without_Line(), step.withoutLine);
        EXPECT_EQ(Transfer_Wire_Line(), step.expected);
        if (step.locked) {
            // The meter's fast estimate of a whole module is the cable's: 512 pages of 17.37 ms.
            const Memory_Use whole = {-1, FRAMES_TYPE_0, 512, 512};
            EXPECT_NE(Memory_Meter_Text(whole, PACING_FAST).find("about 9.1 s to program (fast)"), std::string::npos)
                << Memory_Meter_Text(whole, PACING_FAST);
        }
    }
}

} // namespace
