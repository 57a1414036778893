// Millisecond sleep and the monotonic clock, real or virtual.
#include "platform/os/os.h"

#include <chrono>
#include <thread>

namespace {

bool virtualOn = false;
// Counts only while virtualOn is set; each call of Use_Virtual_Clock puts it back to 0.
std::int64_t virtualNowUs = 0;
void (*sleepObserver)(unsigned) = nullptr;

} // namespace

void Sleep(unsigned ms) {
    // Runs under the virtual clock as well; Sleep_Us does not call it.
    if (sleepObserver) sleepObserver(ms);
    if (virtualOn) {
        // Widened before multiplying, since a 32-bit product would wrap above 4294967 ms.
        virtualNowUs += std::int64_t(ms) * 1000;
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Sleep_Us(unsigned us) {
    if (virtualOn) {
        virtualNowUs += us;
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

std::int64_t Clock_Us() {
    if (virtualOn) return virtualNowUs;
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Rounds down: 1999 microseconds read as 1 ms.
std::int64_t Clock_Ms() { return Clock_Us() / 1000; }

void Use_Virtual_Clock(bool on) {
    virtualOn = on;
    virtualNowUs = 0;
}

bool Virtual_Clock() { return virtualOn; }

void Advance_Virtual_Clock(unsigned ms) { Advance_Virtual_Clock_Us(std::int64_t(ms) * 1000); }

void Advance_Virtual_Clock_Us(std::int64_t us) {
    // Ignored while the real clock is in use; negative steps are dropped so that time never runs
    // backwards.
    if (virtualOn && us > 0) virtualNowUs += us;
}

void Set_Sleep_Observer(void (*observer)(unsigned)) { sleepObserver = observer; }
