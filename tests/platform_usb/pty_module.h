// A module on a pseudo-terminal opened by the test itself: a thread answers on the master side with
// the sim's shared Respond, the serial back end talks to the slave side.
#pragma once

#include "platform/usb/usb_sim.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PtyModule {
  public:
    explicit PtyModule(int hardwareType = 0);
    ~PtyModule();
    PtyModule(const PtyModule&) = delete;
    PtyModule& operator=(const PtyModule&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    const std::string& path() const { return path_; }

    std::atomic<int> pieceDelayMs{0}; // > 0: each answer goes out one byte at a time, this far apart

    std::vector<std::uint8_t> memory();
    std::vector<SimModule::Packet> packets();
    int identifications();

  private:
    void serve();

    int hardwareType_;
    int master_ = -1;
    int slave_ = -1; // held open so that the master never sees a hang-up between sessions
    std::string path_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::uint8_t> input_, memory_;
    std::vector<SimModule::Packet> packets_;
    int identifications_ = 0;
    std::thread thread_;
};
