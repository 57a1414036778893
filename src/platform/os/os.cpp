// Millisecond sleep and the monotonic clock, real or virtual.
#include "platform/os/os.h"

#include <chrono>
#include <thread>

namespace {

bool virtualOn = false;
std::int64_t virtualNow = 0;

} // namespace

void Sleep(unsigned ms) {
    if (virtualOn) {
        virtualNow += ms;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t Clock_Ms() {
    if (virtualOn) return virtualNow;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Use_Virtual_Clock(bool on) {
    virtualOn = on;
    virtualNow = 0;
}

bool Virtual_Clock() { return virtualOn; }

void Advance_Virtual_Clock(unsigned ms) {
    if (virtualOn) virtualNow += ms;
}
