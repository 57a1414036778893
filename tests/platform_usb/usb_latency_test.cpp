// The latency timer of a USB serial port, against a sysfs tree made in a temporary folder: which
// ports have one, how 1 ms is asked for, and what is said when the port keeps its 16 ms.
#include "platform/usb/usb_latency.h"

#include "support/support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Builds a small imitation of the sysfs tty tree in a temporary folder and runs the latency
// functions against it by passing that folder as their root. MakeTty lays out one port,
// Usb_Apply_Latency is asked for a value, and Attribute reads back what the tree holds afterwards.
// The descriptor is a pseudo-terminal throughout, so setting the low-latency flag on it fails and
// the outcome rests on the attribute file. One test repeats the call in a child process under
// another user to meet a real permission refusal.
struct UsbLatency : ::testing::Test {
    std::string root; // stands for /sys
    int fd = -1;      // a pseudo-terminal: it has no serial flags, like many adapters

    void SetUp() override {
        root = TempDir();
        // Others need to read and enter the tree because one test works in it after giving up
        // root.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                  fs::perms::group_read | fs::perms::others_read);
        fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
    }
    void TearDown() override {
        if (fd >= 0) ::close(fd);
    }
    // /sys/class/tty/NAME/device pointing at devicePath (below root), with a latency_timer holding
    // latency unless it is negative.
    void MakeTty(const std::string& name, const std::string& devicePath, int latency, fs::perms mode) {
        const fs::path device = fs::path(root) / devicePath;
        fs::create_directories(device);
        fs::create_directories(fs::path(root) / "class/tty" / name);
        // The link is how a port name leads to its place in the device tree, whose path tells
        // whether USB lies above it.
        fs::create_symlink(device, fs::path(root) / "class/tty" / name / "device");
        if (latency >= 0) {
            const fs::path attribute = device / "latency_timer";
            std::ofstream(attribute) << latency << '\n';
            fs::permissions(attribute, mode);
        }
        // Walks from the device folder up to, but not including, root. Each parent's path is
        // shorter than the last, so comparing lengths is enough to stop.
        for (fs::path p = device; p.string().size() > root.size(); p = p.parent_path())
            fs::permissions(p, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                   fs::perms::group_read | fs::perms::others_read);
    }
    // Returns the value without its newline, or an empty string if the file is missing.
    std::string Attribute(const std::string& devicePath) {
        std::ifstream in(fs::path(root) / devicePath / "latency_timer");
        std::string s;
        in >> s;
        return s;
    }
};

const char* FTDI = "devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0";

TEST_F(UsbLatency, OnlyTtysBelowAUsbDeviceHaveALatencyTimer) {
    MakeTty("ttyUSB0", FTDI, 16, fs::perms::owner_read | fs::perms::owner_write);
    MakeTty("ttyS0", "devices/platform/serial8250/tty/ttyS0", -1, fs::perms::none);
    EXPECT_TRUE(Usb_Tty_On_Usb("ttyUSB0", root));
    EXPECT_FALSE(Usb_Tty_On_Usb("ttyS0", root));
    EXPECT_FALSE(Usb_Tty_On_Usb("3", root)); // a pseudo-terminal has no sysfs entry
    EXPECT_FALSE(Usb_Tty_On_Usb("../ttyUSB0", root));

    // A port that is not on USB is no failure: usb is false and the problem stays empty, so there
    // is nothing to tell the user.
    const Latency_Outcome serial = Usb_Apply_Latency(fd, "ttyS0", 1, root);
    EXPECT_FALSE(serial.usb);
    EXPECT_TRUE(serial.problem.empty());
}

TEST_F(UsbLatency, OneMillisecondIsWrittenToTheAttributeWhereTheFlagCannotBeSet) {
    MakeTty("ttyUSB0", FTDI, 16, fs::perms::owner_read | fs::perms::owner_write);
    const Latency_Outcome out = Usb_Apply_Latency(fd, "ttyUSB0", 1, root);
    EXPECT_TRUE(out.usb);
    // The outcome carries the value now in force, and the file is read as well to show that it was
    // really written.
    EXPECT_EQ(out.ms, 1);
    EXPECT_TRUE(out.problem.empty()) << out.problem;
    EXPECT_EQ(Attribute(FTDI), "1");

    // and back to 16 for standard pacing
    const Latency_Outcome back = Usb_Apply_Latency(fd, "ttyUSB0", 16, root);
    EXPECT_EQ(back.ms, 16);
    EXPECT_EQ(Attribute(FTDI), "16");
}

TEST_F(UsbLatency, WithoutAttributeOrFlagTheProblemIsNamed) {
    MakeTty("ttyACM0", "devices/pci0000:00/usb2/2-1/2-1:1.0/tty/ttyACM0", -1, fs::perms::none);
    const Latency_Outcome out = Usb_Apply_Latency(fd, "ttyACM0", 1, root);
    EXPECT_TRUE(out.usb);
    // With no attribute to read, the timer's value is unknown and is given as -1, while usb stays
    // true because the path still runs through a USB device.
    EXPECT_EQ(out.ms, -1);
    EXPECT_NE(out.problem.find("TIOCGSERIAL"), std::string::npos) << out.problem;
}

TEST_F(UsbLatency, AnAttributeTheUserMayNotWriteKeeps16AndSaysWhy) {
    // Root writes any file; an ordinary user is refused as on a real system.
    MakeTty("ttyUSB0", FTDI, 16, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::others_read);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    // The user is changed in a child so that the test process keeps its own rights. The child
    // reports through the pipe and leaves with _exit, so it never runs the rest of the test
    // program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe[0]);
        // The group goes first, because after setuid the process would no longer have the right to
        // change it. Exit code 3 marks a failed switch and 4 a failed write.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        const Latency_Outcome out = Usb_Apply_Latency(fd, "ttyUSB0", 1, root);
        const std::string report = std::to_string(out.ms) + "|" + out.problem;
        if (::write(pipe[1], report.data(), report.size()) < 0) ::_exit(4);
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string report;
    char chunk[512];
    // Reads until end of file, which comes only because the parent has closed its own copy of the
    // write end. Reading before waitpid also means the child cannot block on a full pipe.
    for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) > 0;) report.append(chunk, std::size_t(n));
    ::close(pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The report is the value, a bar and the problem, so "16|" at the start means the old value
    // was still in force.
    EXPECT_EQ(report.substr(0, 3), "16|") << report;
    EXPECT_NE(report.find("latency_timer"), std::string::npos) << report;
    EXPECT_NE(report.find("Permission denied"), std::string::npos) << report;
    EXPECT_EQ(Attribute(FTDI), "16");
}

} // namespace
