// The wait for a page's acknowledgement under either pacing, apart from the cable: the transfer
// hands it the link, tests a scripted one.
//
// Standard pacing: up to 20 polls, each a 5 ms pause and one read of the bytes waiting, which runs
// until 128 bytes have come or the 100 ms read timeout has passed; a poll's own bytes must hold
// "OK". Fast pacing: the first poll right after the page was written, then one as soon as bytes
// arrive and at the latest FAST_POLL_GAP_US after the one before, each taking only the bytes
// already waiting; the answer may come in pieces, so "OK" counts across polls; unanswered once
// ACK_LIMIT_US have passed, the time standard pacing allows at most (20 x (5 ms + 100 ms)).
#pragma once

#include <cstdint>

enum Pacing : int { PACING_STANDARD = 0, PACING_FAST = 1 };

constexpr unsigned FAST_POLL_GAP_US = 500; // well inside 1 ms between polls, wake-up delay included
constexpr std::int64_t ACK_LIMIT_US = 20 * (5 + 100) * 1000;

class Ack_Link {
  public:
    virtual ~Ack_Link() = default;
    virtual std::int64_t nowUs() = 0;
    virtual void pauseUs(unsigned us) = 0;
    // Waits up to us, ending early when received bytes are waiting.
    virtual void waitUs(unsigned us) = 0;
    // One poll as the pacing reads (see above). Returns the number of bytes received, with bytes
    // pointing at them, or -1 when the link has failed (a fast wait then ends unanswered).
    virtual int poll(Pacing pacing, const unsigned char** bytes) = 0;
};

// Runs the polls of one page's wait; true when the acknowledgement came.
bool Wait_For_Ack(Pacing pacing, Ack_Link& link);

// Scans bytes (count of them) for "O" followed by "K" in any case, the "O" possibly being the last
// byte of the poll before (carried in last, which is updated). True when found.
bool Ack_Scan(const unsigned char* bytes, int count, unsigned char& last);

// "standard" or "fast".
const char* Pacing_Name(Pacing pacing);
