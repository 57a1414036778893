// The acknowledgement wait of both pacings.
#include "device/ack_wait.h"

#include "device/programming.h"

#include <algorithm>

// The loop runs on after a match so that last always ends as the final byte. "xO" in one poll and
// "K" in the next is found only through that carried byte.
bool Ack_Scan(const unsigned char* bytes, int count, unsigned char& last) {
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const unsigned char c = bytes[i];
        if ((c == 'K' || c == 'k') && (last == 'O' || last == 'o')) found = true;
        last = c;
    }
    return found;
}

namespace {

// A poll that returns -1 counts as an empty one here, and the remaining polls still run.
bool Wait_Standard(Ack_Link& link) {
    for (int poll = 0; poll < ACK_POLLS; ++poll) {
        link.pauseUs(ACK_POLL_MS * 1000);
        const unsigned char* bytes = nullptr;
        const int received = link.poll(PACING_STANDARD, &bytes);
        if (received > 0 && Reply_Acknowledges(bytes, received)) return true;
    }
    return false;
}

// last lives across polls, so an answer may come in pieces. The limit is tested after each poll,
// so bytes that arrive just at the limit are still read.
bool Wait_Fast(Ack_Link& link) {
    const std::int64_t start = link.nowUs();
    unsigned char last = 0;
    for (;;) {
        const unsigned char* bytes = nullptr;
        const int received = link.poll(PACING_FAST, &bytes);
        if (received < 0) return false;
        if (received > 0 && Ack_Scan(bytes, received, last)) return true;
        const std::int64_t elapsed = link.nowUs() - start;
        if (elapsed >= ACK_LIMIT_US) return false;
        // The last wait ends at the limit at the latest, where one more poll is made.
        link.waitUs(unsigned(std::min<std::int64_t>(FAST_POLL_GAP_US, ACK_LIMIT_US - elapsed)));
    }
}

} // namespace

// Any value other than PACING_FAST gets the standard wait.
bool Wait_For_Ack(Pacing pacing, Ack_Link& link) {
    return pacing == PACING_FAST ? Wait_Fast(link) : Wait_Standard(link);
}

const char* Pacing_Name(Pacing pacing) { return pacing == PACING_FAST ? "fast" : "standard"; }
