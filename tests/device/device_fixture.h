// Shared fixture of the device tests: the editor started headless on the virtual clock, a simulated
// module behind a tap that records every write (and can fail one), a store filled with recognisable
// bytes, and the module stream written out independently of the editor's byte-at-a-time rule.
#pragma once

#include "app/app_fixture.h"
#include "device/programming.h"
#include "device/usb_link.h"
#include "platform/os/os.h"
#include "platform/usb/usb_sim.h"
#include "project/project_file.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QStatusBar>

using Bytes = std::vector<std::uint8_t>;

// The line the main window's status bar shows now.
inline std::string StatusLine() {
    QStatusBar* bar = GetPanelStatusBar(iPanelMain);
    return bar ? bar->currentMessage().toStdString() : std::string("(no status bar)");
}

// Passes every call to the module; sees each write first and may fail it without passing it on.
class Tap : public UsbBackend {
  public:
    explicit Tap(UsbBackend& inner) : inner_(inner) {}

    std::vector<Bytes> writes;                                    // every write, in order
    std::function<FtStatus(const Bytes& bytes)> onWrite;         // non-FT_OK: the write fails there

    FtStatus listDevices(char** d, std::int32_t* n) override { return inner_.listDevices(d, n); }
    FtStatus open(int index, FtHandle* h) override { return inner_.open(index, h); }
    FtStatus reset(FtHandle h) override { return inner_.reset(h); }
    FtStatus setBaudRate(FtHandle h, unsigned b) override { return inner_.setBaudRate(h, b); }
    FtStatus setDataCharacteristics(FtHandle h, unsigned char w, unsigned char s, unsigned char p) override {
        return inner_.setDataCharacteristics(h, w, s, p);
    }
    FtStatus setUsbParameters(FtHandle h, unsigned in, unsigned out) override {
        return inner_.setUsbParameters(h, in, out);
    }
    FtStatus setTimeouts(FtHandle h, unsigned r, unsigned w) override { return inner_.setTimeouts(h, r, w); }
    FtStatus setLatencyTimer(FtHandle h, unsigned char ms) override { return inner_.setLatencyTimer(h, ms); }
    FtStatus getLatencyTimer(FtHandle h, unsigned char* ms) override { return inner_.getLatencyTimer(h, ms); }
    std::string latencyProblem(FtHandle h) override { return inner_.latencyProblem(h); }
    Usb_Line_Kind lineKind(FtHandle h) override { return inner_.lineKind(h); }
    FtStatus queueStatus(FtHandle h, unsigned* waiting) override { return inner_.queueStatus(h, waiting); }
    FtStatus waitForReceive(FtHandle h, unsigned us) override { return inner_.waitForReceive(h, us); }
    FtStatus read(FtHandle h, void* b, unsigned n, unsigned* got) override { return inner_.read(h, b, n, got); }
    FtStatus write(FtHandle h, const void* b, unsigned n, unsigned* written) override {
        const auto* p = static_cast<const std::uint8_t*>(b);
        writes.emplace_back(p, p + n);
        failedHere_ = false;
        if (onWrite) {
            const FtStatus s = onWrite(writes.back());
            failedHere_ = s != FT_OK;
            if (failedHere_) return s;
        }
        return inner_.write(h, b, n, written);
    }
    FtStatus close(FtHandle h) override { return inner_.close(h); }
    std::string errorText() const override { return failedHere_ ? "Input/output error" : inner_.errorText(); }
    int errorCode() const override { return failedHere_ ? 0 : inner_.errorCode(); }
    std::string devicePath(int index) override { return inner_.devicePath(index); }

    // The page packets among the writes.
    std::vector<Bytes> Packets() const {
        std::vector<Bytes> out;
        for (const Bytes& w : writes)
            if (w.size() == PACKET_BYTES) out.push_back(w);
        return out;
    }

  private:
    UsbBackend& inner_;
    bool failedHere_ = false; // the last write was failed by onWrite
};

class DeviceTest : public AppTest {
  public:
    void SetUp() override {
        AppTest::SetUp();
        // An unexpected "Retry?" is declined, so a transfer that goes wrong ends instead of
        // retrying for ever; tests that want a retry say so.
        Popups().confirmDefault = false;
        Use_Virtual_Clock(true);
        Usb_Set_Backend(&tap);
    }
    void TearDown() override {
        Usb_Set_Backend(nullptr);
        Use_Virtual_Clock(false);
    }

    // A module of this type behind the cable, and the editor switched to the same type.
    void Use(int type, int moduleType) {
        sim = SimModule(moduleType);
        ASSERT_NO_FATAL_FAILURE(UseType(type));
    }
    void Use(int type) { Use(type, type); }

    static int Colour(int led) {
        int c = -1;
        EXPECT_EQ(GetCtrlAttribute(iPanelProgram, led, ATTR_OFF_COLOR, &c), 0);
        return c;
    }
    // The line the Programming panel shows under the progress.
    static std::string FailureLine() {
        char text[256] = {};
        GetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, text, sizeof text);
        return text;
    }
    static std::string ProgressLabel() {
        char text[128] = {};
        GetCtrlAttribute(iPanelProgram, PROGRAM_PROGRESS, ATTR_LABEL_TEXT, text, sizeof text);
        return text;
    }

    // Every frame of the store distinct; no transition byte is an end marker.
    static void FillStore(unsigned seed = 1) {
        auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<std::uint8_t>(seed >> 16);
        };
        for (auto& b : ucWorkspace) b = next();
        for (auto& t : ucTransition) {
            t = next();
            if ((t & HOLD_MASK) == END_MARKER) t ^= 1;
        }
        for (auto& p : ucPalette) p = next() & 63;
    }
    static void SetSettings(int a, int b, int c) {
        SetCtrlVal(iPanelMain, MAIN_SETTING_1, a);
        SetCtrlVal(iPanelMain, MAIN_SETTING_2, b);
        SetCtrlVal(iPanelMain, MAIN_SETTING_3, c);
    }

    // The bytes a module of this type must hold after a transfer of module k: the settings, then
    // frame after frame (planes of rows, transition, palette), round again from frame 0's pixels,
    // cut at the end of the page that holds the first end marker or at the last page.
    static Bytes ExpectedMemory(int type, int k, std::array<std::uint8_t, 3> settings) {
        const int frames = type == 0 ? FRAMES_TYPE_0 : FRAMES_TYPE_1;
        const std::size_t size = 512u * (type + 1) * 128;
        Bytes s;
        if (type == 1) s.assign(settings.begin(), settings.end());
        std::size_t endAt = 0; // one past the first end marker; 0 while none
        while (s.size() < size)
            for (int f = 0; f < frames; ++f) {
                for (int p = 0; p < 3; ++p)
                    for (int r = 0; r < 8; ++r) s.push_back(ucWorkspace[f * 192 + r * 24 + 3 * k + p]);
                s.push_back(ucTransition[f]);
                if ((ucTransition[f] & 63) == 63 && endAt == 0) endAt = s.size();
                if (type == 1) s.push_back(ucPalette[f]);
            }
        s.resize(endAt == 0 || endAt > size ? size : (endAt + 127) / 128 * 128);
        return s;
    }

    // The first n bytes of the simulated module's memory.
    Bytes Memory(std::size_t n) const { return Bytes(sim.memory.begin(), sim.memory.begin() + std::min(n, sim.memory.size())); }

    SimModule sim{0};
    Tap tap{sim};
};
