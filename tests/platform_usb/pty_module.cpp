// The test's own pseudo-terminal module: raw line, one serving thread, state read under a lock.
#include "pty_module.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

// Plays a module on the master side of a pseudo-terminal from a background thread while the code
// under test uses the slave path. Received bytes gather in input_, Respond turns them into an
// answer and updates the records under the mutex, and the answer is written after the lock is
// released. A failed step in the constructor returns before the thread starts and leaves slave_
// negative, which ok() reports.
PtyModule::PtyModule(int hardwareType) : hardwareType_(hardwareType) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    if (const char* name = ::ptsname(master_)) path_ = name;
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    termios tio {};
    ::tcgetattr(slave_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave_, TCSANOW, &tio);
    thread_ = std::thread([this] { serve(); });
}

PtyModule::~PtyModule() {
    stop_ = true;
    // The thread uses master_, so it must have ended before the descriptors are closed.
    if (thread_.joinable()) thread_.join();
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void PtyModule::serve() {
    while (!stop_) {
        pollfd fd{master_, POLLIN, 0};
        // The 20 ms limit makes an idle thread look at stop_ regularly, which keeps the
        // destructor's join short.
        if (::poll(&fd, 1, 20) <= 0 || !(fd.revents & POLLIN)) continue;
        std::uint8_t chunk[512];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) continue;
        std::vector<std::uint8_t> answer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Input is kept across reads, so a packet arriving in two chunks is complete at the
            // second call.
            input_.insert(input_.end(), chunk, chunk + n);
            answer = SimModule::Respond(input_, hardwareType_, memory_, packets_, identifications_, "OK");
        }
        const int delay = pieceDelayMs;
        for (std::size_t done = 0; done < answer.size() && !stop_;) {
            // With a delay of 20, a 6-byte answer takes six writes over about 120 ms; with 0 the
            // whole rest is offered at once.
            const std::size_t piece = delay > 0 ? 1 : answer.size() - done;
            if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
            const ssize_t w = ::write(master_, answer.data() + done, piece);
            if (w < 0 && errno != EINTR && errno != EAGAIN) break;
            // A short write goes on from where it stopped.
            if (w > 0) done += std::size_t(w);
        }
    }
}

std::vector<std::uint8_t> PtyModule::memory() {
    std::lock_guard<std::mutex> lock(mutex_);
    return memory_;
}

std::vector<SimModule::Packet> PtyModule::packets() {
    std::lock_guard<std::mutex> lock(mutex_);
    return packets_;
}

int PtyModule::identifications() {
    std::lock_guard<std::mutex> lock(mutex_);
    return identifications_;
}
