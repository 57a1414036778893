// The latency timer of a USB serial port on Linux: how long the adapter holds back a short answer
// before it sends it to the host. FTDI adapters default to 16 ms; the driver lowers it to 1 ms when
// the port's ASYNC_LOW_LATENCY flag is set, and offers it as the sysfs attribute latency_timer.
#pragma once

#include <string>

struct Latency_Outcome {
    bool usb = false;    // the port sits on USB; other ports have no latency timer
    int ms = -1;         // the latency timer in effect afterwards; -1 when the port does not tell
    std::string problem; // why the latency asked for is not in effect; empty when it is
};

// Whether the tty (a name under /dev, e.g. "ttyUSB0") belongs to a USB device.
bool Usb_Tty_On_Usb(const std::string& ttyName, const std::string& sysRoot = "/sys");

// Asks for a latency timer of ms on the tty open as fd: the ASYNC_LOW_LATENCY flag through
// TIOCSSERIAL (set for 1 ms or less, cleared above), then the sysfs latency_timer where there is
// one, and reads back what took. sysRoot is "/sys" except in tests.
Latency_Outcome Usb_Apply_Latency(int fd, const std::string& ttyName, unsigned ms,
                                  const std::string& sysRoot = "/sys");
