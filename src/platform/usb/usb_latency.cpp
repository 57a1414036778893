// Setting the latency timer of a USB serial port through the tty's serial flags and sysfs.
#include "platform/usb/usb_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::string Device_Dir(const std::string& ttyName, const std::string& sysRoot) {
    return sysRoot + "/class/tty/" + ttyName + "/device";
}

// The value of a sysfs attribute holding one number, or -1.
int Read_Number(const std::string& path) {
    std::ifstream in(path);
    int value = -1;
    if (!(in >> value)) return -1;
    return value;
}

} // namespace

bool Usb_Tty_On_Usb(const std::string& ttyName, const std::string& sysRoot) {
    if (ttyName.empty() || ttyName.find('/') != std::string::npos) return false;
    char* real = ::realpath(Device_Dir(ttyName, sysRoot).c_str(), nullptr);
    if (!real) return false;
    const std::string path = real;
    std::free(real);
    // The device path of a USB adapter runs through its bus: .../usb1/1-1/1-1:1.0/ttyUSB0.
    return path.find("/usb") != std::string::npos;
}

Latency_Outcome Usb_Apply_Latency(int fd, const std::string& ttyName, unsigned ms, const std::string& sysRoot) {
    Latency_Outcome out;
    out.usb = Usb_Tty_On_Usb(ttyName, sysRoot);
    if (!out.usb) return out;

    std::string flagProblem;
    bool flagSet = false;
    serial_struct serial {};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0) {
        flagProblem = std::string("TIOCGSERIAL: ") + std::strerror(errno);
    } else {
        if (ms <= 1)
            serial.flags |= ASYNC_LOW_LATENCY;
        else
            serial.flags &= ~ASYNC_LOW_LATENCY;
        if (::ioctl(fd, TIOCSSERIAL, &serial) != 0)
            flagProblem = std::string("TIOCSSERIAL: ") + std::strerror(errno);
        else
            flagSet = ms <= 1;
    }

    const std::string attribute = Device_Dir(ttyName, sysRoot) + "/latency_timer";
    std::string fileProblem;
    if (Read_Number(attribute) >= 0) {
        errno = 0;
        std::ofstream file(attribute);
        if (file) file << ms << '\n';
        file.flush();
        if (!file) fileProblem = attribute + ": " + std::strerror(errno ? errno : EACCES);
        file.close();
        out.ms = Read_Number(attribute);
        if (out.ms != int(ms)) {
            out.problem = !fileProblem.empty() ? fileProblem : attribute + " stays at " + std::to_string(out.ms);
            if (!flagProblem.empty()) out.problem = flagProblem + "; " + out.problem;
        }
        return out;
    }
    // No attribute to read back: the flag is all there is (FTDI turns it into 1 ms).
    if (flagSet) out.ms = 1;
    if (!flagProblem.empty()) out.problem = flagProblem;
    return out;
}
