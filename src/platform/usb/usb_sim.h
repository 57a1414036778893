// A module in memory behind the USB calls: it answers the identification for its hardware type,
// checks every page packet (header, page number, checksum, end byte), stores the pages, answers
// "OK", and can be told to stay silent, answer late, answer garbage or fail a driver call. It runs
// on the virtual clock (platform/os).
//
// Timing: an answer is due when its request is written (lateMs later under Fault::Late), and bytes
// arrive in the order they were sent. FT_Read hands out due bytes at once; when fewer than asked are
// due it moves the virtual clock on, to each answer as it falls due, up to the read timeout, so a
// short answer costs exactly the read timeout of virtual time. With the real clock the sim never
// burns time waiting for bytes that will not come: a short read returns at once, and only a Late
// answer that falls due within the read timeout is really slept for.
// Framing: bytes before a start byte 0xA7 are skipped; 0xA7 'I' 'D' is the identification; any
// other start byte opens a 135-byte page packet, checked once it is complete. Unwritten memory
// reads 0xFF, like erased flash. A call that is made to fail changes nothing.
#pragma once

#include "platform/usb/usb.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class SimModule : public UsbBackend {
  public:
    enum class Fault {
        None,
        Silent,  // answers nothing at all
        Late,    // every answer arrives lateMs after the request
        Garbage, // answers bytes that are neither an identification nor "OK"
    };
    struct Packet {
        int page = -1;
        std::vector<std::uint8_t> data; // the 128 data bytes
        bool valid = false;             // header, checksum and end byte right
    };

    explicit SimModule(int hardwareType = 0);

    // The device list this back end reports, in order; the module sits at moduleIndex.
    std::vector<std::string> descriptions{"TTL232R-3V3"};
    int moduleIndex = 0;
    int hardwareType = 0; // 0 answers "QOBMOD", 1 answers "QOBRGB"
    Fault fault = Fault::None;
    int lateMs = 0;
    int silentPackets = 0;    // the next n valid page packets get no answer (then answers again)
    std::string failCall;     // "list", "open", "reset", "baud", "data", "usb", "timeouts", "latency",
                              // "queue", "read", "write", "close": that call fails with FT_IO_ERROR
    std::string failText = "Input/output error"; // the system's reason a failed call gives
    int failErrno = 0; // the error number a failed call reports (ENXIO: a port that went away); 0: none
    std::string okText = "OK"; // the acknowledgement sent for a valid packet
    bool latencyLocked = false; // a cable whose latency timer cannot be changed: it stays at 16 ms
    Usb_Line_Kind line = Usb_Line_Kind::Unknown; // what it says carries its bytes

    // What the module received and stored.
    std::vector<std::uint8_t> memory;  // 512 or 1024 pages of 128 bytes
    std::vector<Packet> packets;       // every page packet, in order
    int identifications = 0;           // identification commands received
    bool isOpen = false;
    int opens = 0;
    int closes = 0;
    unsigned baud = 0, readTimeoutMs = 0, writeTimeoutMs = 0, inTransfer = 0, outTransfer = 0;
    unsigned char latency = 0, wordLength = 0, stopBits = 0, parity = 0;

    FtStatus listDevices(char** descriptions, std::int32_t* count) override;
    FtStatus open(int index, FtHandle* handle) override;
    FtStatus reset(FtHandle handle) override;
    FtStatus setBaudRate(FtHandle handle, unsigned baud) override;
    FtStatus setDataCharacteristics(FtHandle handle, unsigned char wordLength, unsigned char stopBits,
                                    unsigned char parity) override;
    FtStatus setUsbParameters(FtHandle handle, unsigned in, unsigned out) override;
    FtStatus setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) override;
    FtStatus setLatencyTimer(FtHandle handle, unsigned char ms) override;
    FtStatus getLatencyTimer(FtHandle handle, unsigned char* ms) override;
    std::string latencyProblem(FtHandle handle) override;
    Usb_Line_Kind lineKind(FtHandle handle) override { return valid(handle) ? line : Usb_Line_Kind::Unknown; }
    static constexpr unsigned char LOCKED_LATENCY_MS = 16;
    FtStatus queueStatus(FtHandle handle, unsigned* waiting) override;
    FtStatus waitForReceive(FtHandle handle, unsigned timeoutUs) override;
    FtStatus read(FtHandle handle, void* buffer, unsigned count, unsigned* received) override;
    FtStatus write(FtHandle handle, const void* buffer, unsigned count, unsigned* written) override;
    FtStatus close(FtHandle handle) override;
    std::string errorText() const override { return lastFailed_ ? failText : std::string(); }
    int errorCode() const override { return lastFailed_ ? failErrno : 0; }

    // The module's reaction to bytes received, shared with the pseudo-terminal simulator tool:
    // consumes complete commands from input and returns the answer bytes (possibly empty).
    // answerIf, when given, decides for each command whether it is answered: it gets the good
    // packet just stored, or nullptr for an identification.
    static std::vector<std::uint8_t> Respond(std::vector<std::uint8_t>& input, int hardwareType,
                                             std::vector<std::uint8_t>& memory, std::vector<Packet>& packets,
                                             int& identifications, const std::string& okText,
                                             const std::function<bool(const Packet* packet)>& answerIf = {});

    static constexpr std::uint8_t START = 0xA7;
    static constexpr int PACKET_BYTES = 135;
    static constexpr int PAGE_BYTES = 128;
    static int Pages(int hardwareType) { return hardwareType == 1 ? 1024 : 512; }
    // The identification answer of the hardware type: "QOBMOD..." or "QOBRGB...".
    static std::string IdentificationText(int hardwareType);
    static constexpr const char* GARBAGE_TEXT = "xyz?";
    // A page packet with its checksum and end byte, as the editor sends it.
    static std::vector<std::uint8_t> MakePacket(int page, const std::vector<std::uint8_t>& data);

  private:
    enum class Command { Incomplete, Identification, GoodPacket, BadPacket };
    // Takes the next whole command from input at pos (skipping noise), records it and stores a
    // good page; Incomplete leaves pos at the start of what is still missing bytes.
    static Command Consume(const std::vector<std::uint8_t>& input, std::size_t& pos, int hardwareType,
                           std::vector<std::uint8_t>& memory, std::vector<Packet>& packets, int& identifications);
    bool valid(FtHandle handle) const { return isOpen && handle == handle_; }
    unsigned dueBytes() const;

    FtHandle handle_ = 0;
    std::vector<std::uint8_t> input_;                 // bytes written, not yet a whole command
    struct Pending {
        std::int64_t at; // clock time (microseconds) at which the bytes can be read
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Pending> output_;
    // Whether call is the one made to fail; remembers it for errorText.
    bool failed(const char* call) {
        lastFailed_ = failCall == call;
        return lastFailed_;
    }
    bool lastFailed_ = false;
};
