// The simulated module: command framing and checks shared with the pseudo-terminal tool, the
// faults, and the driver calls timed on the virtual clock.
#include "platform/usb/usb_sim.h"
#include "platform/usb/usb_internal.h"

#include "platform/os/os.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

// Every page starts out as 0xFF bytes, the same filler Consume uses when it has to enlarge a
// memory that is too small.
SimModule::SimModule(int type) : hardwareType(type), memory(std::size_t(Pages(type)) * PAGE_BYTES, 0xFF) {}

// Both texts are eight bytes long, line end included. Any type other than 1 gets the second one.
std::string SimModule::IdentificationText(int type) { return type == 1 ? "QOBRGB\r\n" : "QOBMOD\r\n"; }

// Builds the packet that Consume accepts. Data shorter than a page is padded with zeros and longer
// data is cut at PAGE_BYTES. The page number is not checked here; only its low 16 bits are sent,
// high byte first.
std::vector<std::uint8_t> SimModule::MakePacket(int page, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> p(PACKET_BYTES, 0);
    p[0] = START;
    p[1] = 'W';
    p[2] = 'R';
    p[3] = std::uint8_t(page >> 8);
    p[4] = std::uint8_t(page);
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), PAGE_BYTES), p.begin() + 5);
    unsigned sum = 0;
    for (int i = 3; i < 133; ++i) sum += p[i];
    // Chosen so that bytes 3 to 133 add up to 0xAA modulo 256. Page 0x0102 with all-zero data sums
    // to 1 + 2 = 3, so the check byte is 0xA7. The start byte and the letters are outside the sum.
    p[133] = std::uint8_t(0xAA - sum);
    p[134] = '#';
    return p;
}

// Takes at most one command from input, beginning at pos, and moves pos past it. On Incomplete,
// pos rests on the start byte of the unfinished command, or at the end when there is none, so the
// caller can erase everything before pos and try again once more bytes have come.
SimModule::Command SimModule::Consume(const std::vector<std::uint8_t>& input, std::size_t& pos, int type,
                                      std::vector<std::uint8_t>& memory, std::vector<Packet>& packets,
                                      int& identifications) {
    // A module waits for a start byte; whatever comes before it is line noise.
    while (pos < input.size() && input[pos] != START) ++pos;
    const std::size_t left = input.size() - pos;
    if (left < 3) return Command::Incomplete;
    const std::uint8_t* c = input.data() + pos;
    if (c[1] == 'I' && c[2] == 'D') {
        pos += 3;
        ++identifications;
        return Command::Identification;
    }
    // Anything that is not an identification request counts as a packet and is judged only when
    // all its bytes are there, even if its letters are already wrong.
    if (left < std::size_t(PACKET_BYTES)) return Command::Incomplete;
    // A bad packet is skipped whole as well; the search for the next start byte does not go back
    // into its contents.
    pos += PACKET_BYTES;

    Packet packet;
    packet.page = c[3] << 8 | c[4];
    packet.data.assign(c + 5, c + 5 + PAGE_BYTES);
    unsigned sum = 0;
    for (int i = 3; i <= 133; ++i) sum += c[i];
    // The page limit has to be part of this test, because the copy below uses the page as an
    // offset into memory. The sum includes the check byte, so a sound packet gives exactly 0xAA in
    // the low eight bits.
    packet.valid = c[1] == 'W' && c[2] == 'R' && packet.page < Pages(type) && (sum & 0xFF) == 0xAA && c[134] == '#';
    if (packet.valid) {
        const std::size_t need = std::size_t(Pages(type)) * PAGE_BYTES;
        if (memory.size() < need) memory.resize(need, 0xFF);
        std::copy(packet.data.begin(), packet.data.end(), memory.begin() + std::ptrdiff_t(packet.page) * PAGE_BYTES);
    }
    const bool valid = packet.valid;
    // Bad packets are recorded too, with valid false; only good ones reach the memory.
    packets.push_back(std::move(packet));
    return valid ? Command::GoodPacket : Command::BadPacket;
}

// Works through all complete commands in input and returns their answers joined in order. Without
// answerIf, each identification request and good packet is answered. With it, a null pointer
// stands for an identification request.
std::vector<std::uint8_t> SimModule::Respond(std::vector<std::uint8_t>& input, int type,
                                             std::vector<std::uint8_t>& memory, std::vector<Packet>& packets,
                                             int& identifications, const std::string& okText,
                                             const std::function<bool(const Packet* packet)>& answerIf) {
    std::vector<std::uint8_t> answer;
    std::size_t pos = 0;
    for (;;) {
        const Command command = Consume(input, pos, type, memory, packets, identifications);
        if (command == Command::Incomplete) break;
        if (command == Command::Identification) {
            if (answerIf && !answerIf(nullptr)) continue;
            const std::string text = IdentificationText(type);
            answer.insert(answer.end(), text.begin(), text.end());
        } else if (command == Command::GoodPacket) {
            // The packet is already stored and recorded by now, so a refusal withholds only the
            // answer. The pointer holds good only during the call, since the next packet may move
            // the vector's contents.
            if (answerIf && !answerIf(&packets.back())) continue;
            answer.insert(answer.end(), okText.begin(), okText.end());
        } // a bad packet gets no answer: the editor's acknowledgement wait runs out
    }
    // Keeps the start of an unfinished command for the next call.
    input.erase(input.begin(), input.begin() + std::ptrdiff_t(pos));
    return answer;
}

FtStatus SimModule::listDevices(char** list, std::int32_t* count) {
    if (failed("list")) return FT_IO_ERROR;
    if (!count) return FT_INVALID_PARAMETER;
    Usb_Fill_List(descriptions, list, count);
    return FT_OK;
}

FtStatus SimModule::open(int index, FtHandle* handle) {
    if (!handle) return FT_INVALID_PARAMETER;
    if (failed("open")) return FT_IO_ERROR;
    if (index < 0 || index >= int(descriptions.size())) return FT_DEVICE_NOT_FOUND;
    // Only the module is simulated; the other entries of the list stand for devices nobody can open.
    if (index != moduleIndex || isOpen) return FT_DEVICE_NOT_OPENED;
    isOpen = true;
    // Raised before the handle is formed from it: the first open gives 0x101, the second 0x102.
    ++opens;
    handle_ = 0x100 + opens; // a new handle each time, so a stale one is caught
    *handle = handle_;
    input_.clear();
    output_.clear();
    return FT_OK;
}

// Drops a half-received command and all unread answers, including late ones not yet due. The
// memory and the recorded packets stay.
FtStatus SimModule::reset(FtHandle handle) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("reset")) return FT_IO_ERROR;
    input_.clear();
    output_.clear();
    return FT_OK;
}

FtStatus SimModule::setBaudRate(FtHandle handle, unsigned rate) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("baud")) return FT_IO_ERROR;
    baud = rate;
    return FT_OK;
}

FtStatus SimModule::setDataCharacteristics(FtHandle handle, unsigned char bits, unsigned char stops,
                                           unsigned char par) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("data")) return FT_IO_ERROR;
    wordLength = bits;
    stopBits = stops;
    parity = par;
    return FT_OK;
}

FtStatus SimModule::setUsbParameters(FtHandle handle, unsigned in, unsigned out) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("usb")) return FT_IO_ERROR;
    inTransfer = in;
    outTransfer = out;
    return FT_OK;
}

FtStatus SimModule::setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("timeouts")) return FT_IO_ERROR;
    readTimeoutMs = readMs;
    writeTimeoutMs = writeMs;
    return FT_OK;
}

FtStatus SimModule::setLatencyTimer(FtHandle handle, unsigned char ms) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("latency")) return FT_IO_ERROR;
    // A locked timer still lets the call succeed; the caller finds out through getLatencyTimer or
    // latencyProblem.
    latency = latencyLocked ? LOCKED_LATENCY_MS : ms;
    return FT_OK;
}

FtStatus SimModule::getLatencyTimer(FtHandle handle, unsigned char* ms) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (!ms) return FT_INVALID_PARAMETER;
    *ms = latency;
    return FT_OK;
}

std::string SimModule::latencyProblem(FtHandle handle) {
    return valid(handle) && latencyLocked ? "the simulated cable keeps its latency timer" : std::string();
}

// Counts the bytes that have arrived by now. With 8 bytes due at 1000 µs and 8 more at 5000 µs,
// the result at 1000 µs is 8.
unsigned SimModule::dueBytes() const {
    const std::int64_t now = Clock_Us();
    unsigned n = 0;
    for (const Pending& p : output_) {
        if (p.at > now) break; // the queue is in arrival order
        n += unsigned(p.bytes.size());
    }
    return n;
}

FtStatus SimModule::queueStatus(FtHandle handle, unsigned* waiting) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("queue")) return FT_IO_ERROR;
    if (!waiting) return FT_INVALID_PARAMETER;
    *waiting = dueBytes();
    return FT_OK;
}

FtStatus SimModule::waitForReceive(FtHandle handle, unsigned timeoutUs) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (dueBytes() > 0) return FT_OK;
    const std::int64_t now = Clock_Us();
    std::int64_t until = now + timeoutUs;
    // Wakes at the first answer if that comes before the timeout: with 5000 µs allowed and an
    // answer due in 2000 µs, the wait lasts 2000 µs. Both endings return FT_OK, so the caller must
    // ask queueStatus which it was.
    if (!output_.empty()) until = std::min(until, output_.front().at);
    if (Virtual_Clock())
        Advance_Virtual_Clock_Us(until - now);
    else if (until > now)
        std::this_thread::sleep_for(std::chrono::microseconds(until - now));
    return FT_OK;
}

// Gathers answers until count bytes are there or nothing more can come by the deadline. Running
// out of time is no error: the call returns FT_OK and received holds the smaller number.
FtStatus SimModule::read(FtHandle handle, void* buffer, unsigned count, unsigned* received) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("read")) return FT_IO_ERROR;
    auto* out = static_cast<std::uint8_t*>(buffer);
    unsigned got = 0;
    // Widened before multiplying, as timeouts from 4294968 ms up would overflow 32 bits in
    // microseconds.
    const std::int64_t deadline = Clock_Us() + std::int64_t(readTimeoutMs) * 1000;
    for (;;) {
        const std::int64_t now = Clock_Us();
        while (got < count && !output_.empty() && output_.front().at <= now) {
            std::vector<std::uint8_t>& bytes = output_.front().bytes;
            const unsigned take = std::min<unsigned>(count - got, unsigned(bytes.size()));
            std::memcpy(out + got, bytes.data(), take);
            got += take;
            // An answer may be read in pieces. Reading 5 bytes of an 8-byte answer leaves 3 at the
            // front of the queue, still due, for the next read.
            bytes.erase(bytes.begin(), bytes.begin() + take);
            if (bytes.empty()) output_.erase(output_.begin());
        }
        if (got >= count) break;
        const bool more = !output_.empty() && output_.front().at <= deadline;
        const std::int64_t until = more ? output_.front().at : deadline;
        if (Virtual_Clock()) {
            // With nothing on its way, the virtual clock moves right to the deadline, so a
            // timed-out read costs its full timeout in virtual time.
            if (until > now) Advance_Virtual_Clock_Us(until - now);
        } else if (more) {
            // Real clock: only a late answer that is still on its way is worth the wait.
            if (until > now) std::this_thread::sleep_for(std::chrono::microseconds(until - now));
        } else {
            break;
        }
        if (!more) break;
    }
    *received = got;
    return FT_OK;
}

// Takes in all the bytes, carries out each command they complete and queues the answers with their
// arrival times. A command may be spread over several writes, as input_ keeps the unfinished rest.
FtStatus SimModule::write(FtHandle handle, const void* buffer, unsigned count, unsigned* written) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    if (failed("write")) return FT_IO_ERROR;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    input_.insert(input_.end(), in, in + count);
    *written = count;

    const std::int64_t now = Clock_Us();
    std::size_t pos = 0;
    for (;;) {
        const Command command = Consume(input_, pos, hardwareType, memory, packets, identifications);
        if (command == Command::Incomplete) break;
        // The fault silences the answer only: Consume has already stored a good packet in memory.
        if (command == Command::BadPacket || fault == Fault::Silent) continue;
        // Only good packets use up this count; identification requests are still answered
        // meanwhile.
        if (command == Command::GoodPacket && silentPackets > 0) {
            --silentPackets;
            continue;
        }
        std::string text = command == Command::Identification ? IdentificationText(hardwareType) : okText;
        if (fault == Fault::Garbage) text = GARBAGE_TEXT;
        // A lateMs of 50 makes the answer due 50000 µs after this write; otherwise it can be read
        // at once.
        std::int64_t at = fault == Fault::Late ? now + std::int64_t(lateMs) * 1000 : now;
        // One line: a later answer cannot overtake an earlier one.
        if (!output_.empty()) at = std::max(at, output_.back().at);
        output_.push_back({at, std::vector<std::uint8_t>(text.begin(), text.end())});
    }
    input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(pos));
    return FT_OK;
}

FtStatus SimModule::close(FtHandle handle) {
    if (!valid(handle)) return FT_INVALID_HANDLE;
    // A forced failure leaves the port open and its handle valid, so close can be called again.
    if (failed("close")) return FT_IO_ERROR;
    isOpen = false;
    handle_ = 0;
    ++closes;
    input_.clear();
    output_.clear();
    return FT_OK;
}
