// Programming one module over the USB-serial cable: the module stream and its position, the page
// packet, the acknowledgement test, and Program, which runs a whole transfer.
#pragma once

#include "device/ack_wait.h"
#include "device/usb_link.h"

#include <cstdint>
#include <functional>
#include <string>

constexpr int PAGE_DATA_BYTES = 128;
constexpr int PACKET_BYTES = 135;        // 0xA7 "WR", page high, page low, 128 data, checksum, '#'
constexpr int PAGES_PER_TYPE = 512;      // pages = 512 x (hardware type + 1)
constexpr unsigned char PACKET_START = 0xA7;
constexpr unsigned char CHECKSUM_BASE = 0xAA;
constexpr unsigned IDENTIFY_WAIT_MS = 100;
constexpr unsigned ACK_POLL_MS = 5;
constexpr int ACK_POLLS = 20;
constexpr unsigned IDENTIFY_FAIL_PAUSE_MS = 4000;
// How long after its 100 ms a missing identification is still listened for, so that a late one is
// named as late; the lamp stays dark meanwhile, since no answer has come yet.
constexpr unsigned IDENTIFY_LISTEN_MS = 1000;
constexpr const char* ID_TYPE_0 = "QOBMOD";
constexpr const char* ID_TYPE_1 = "QOBRGB";

// Where the module stream stands between one byte and the next, and between pages.
struct Stream_Position {
    int section = -3; // -3..-1: setting bytes 1..3; 0: pixel byte; 1: transition byte; 2: palette number
    int plane = 0;
    int row = 0;
    int frame = 0;
    bool end = false; // a transition byte with hold field 63 has been put into a page
    bool operator==(const Stream_Position&) const = default;
};

// What the stream is made of: the frame arrays, the capacity in use, the hardware type, the module
// and the three setting bytes, read at the moment each is needed.
struct Stream_Source {
    const unsigned char* workspace = nullptr;
    const unsigned char* transition = nullptr;
    const unsigned char* palette = nullptr;
    int maxFrames = 0;
    int hardwareType = 0;
    int module = 0;
    unsigned char (*setting)(int index) = nullptr; // index 0..2
};

// The next byte of the module stream; moves the position past it.
// The stream source of module as the editor holds it now: the store, the capacity, the type and
// the setting controls.
Stream_Source Stream_Source_Now(int module);
unsigned char Stream_Next_Byte(Stream_Position& pos, const Stream_Source& src);
// Builds the write packet of a page into packet (PACKET_BYTES), taking its data from the stream.
void Build_Packet(unsigned char* packet, int page, Stream_Position& pos, const Stream_Source& src);
// What an identification reply (zero-terminated, received bytes of it) says for hardwareType.
enum class Identity { Matches, Silent, OtherType, Unknown };
Identity Identify_Reply(const unsigned char* reply, int received, int hardwareType);
// The line naming a failed identification ("The module did not answer"); empty for Matches.
std::string Identity_Line(Identity identity, int hardwareType);
// The line naming a transfer the user gave up at page (of total): what failed there first (a write
// or read; empty when the module only did not answer), then where it was cut off.
std::string Cut_Off_Line(const std::string& cause, int page, int total);
// How far one transfer came: the pages written (acknowledged) of the pages this transfer sends (up
// to the end marker's page, or the whole module), as every message about a transfer counts them.
struct Page_Count {
    int written = 0;
    int total = 0;
};
// The count of the transfer under way, or of the last one.
Page_Count Transfer_Page_Count();
// "17 of 58 pages written".
std::string Pages_Written_Text(Page_Count count);
// The Programming panel's line beside the progress: "page 5 of 6 to send", for the page number
// page (from 0) of total; through the editor's words when translated.
std::string Pages_To_Send_Text(int page, int total, bool translated = false);
// The reason of a page the user (or the retries) gave up on: "page 5 of 58 was not acknowledged
// (the module answered 'NO')", page counted from 1 as "of 58" reads.
std::string Unacknowledged_Line(int page, int total, const std::string& why);
// What a module sent that was no acknowledgement, as the user can read it: printable ASCII as it
// is (ends trimmed), every other byte as '?', at most 24 characters.
std::string Answer_Text(const std::string& bytes);
// A module that identified itself too late: "The module answered after 300 ms; the module must
// answer within 100 ms".
std::string Late_Line(int ms);
constexpr const char* NO_CABLE_CHOOSE_LINE = "No cable found: choose one in Settings ▸ Port…";
// Whether the bytes of a reply (received of them, zero-terminated) hold "OK" in any case.
bool Reply_Acknowledges(const unsigned char* reply, int received);

constexpr int FAST_SHOW_MS = 25; // fast pacing redraws the page shown at most this often

// How much of a module an animation fills: the frames up to and with the first end marker (the
// whole capacity when there is none) and the pages a transfer sends for them.
struct Memory_Use {
    int endMarker = -1;  // frame of the first end marker; -1 for none
    int frames = 0;      // frames in use
    int pages = 0;       // pages a transfer sends
    int modulePages = 0; // 512 or 1024
};
Memory_Use Memory_Use_Of(const unsigned char* transition, int maxFrames, int hardwareType);

// How long a transfer takes on the line it runs on. Every byte costs 10 bit times (start bit, 8 data
// bits, stop bit) at the line's baud rate; a short answer also waits the adapter's latency timer
// before it reaches the host. The identification is the 3-byte command, the 100 ms wait and the
// read of the reply, which waits out its 100 ms read timeout (the reply is shorter than a read).
// A page takes: standard pacing its own 5 ms + 100 ms, which is the whole of its estimate (its
// measured figure; the line and the identification are lost in it); fast pacing the packet and
// the "OK" on the wire plus one latency timer, and the identification before the first page.
struct Wire_Line {
    unsigned baud = DEVICE_BAUD;
    int latencyMs = FAST_LATENCY_MS; // what each answer waits; 0 for a line without a latency timer
    bool operator==(const Wire_Line&) const = default;
};
constexpr int BITS_PER_BYTE = 10;
constexpr int ACK_BYTES = 2; // "OK"
constexpr int STANDARD_PAGE_US = (ACK_POLL_MS + DEVICE_TIMEOUT_MS) * 1000;
constexpr int IDENTIFY_US = int(IDENTIFY_WAIT_MS + DEVICE_TIMEOUT_MS) * 1000;
// Microseconds that bytes take on the line.
std::int64_t Wire_Bytes_Us(std::int64_t bytes, const Wire_Line& line);
// One page of a pacing on line: the time between writing its packet and having its answer.
std::int64_t Page_Estimate_Us(Pacing pacing, const Wire_Line& line);
// A transfer of pages, identification included, in microseconds.
std::int64_t Transfer_Estimate_Us(int pages, Pacing pacing, const Wire_Line& line = {});
// The same in whole milliseconds (rounded); fast pacing's is an estimate ("about").
std::int64_t Transfer_Estimate_Ms(int pages, Pacing pacing, const Wire_Line& line = {});
// The line of the last fast transfer on a cable: 1,000,000 baud and the latency timer in effect
// during it (1 ms when the cable took the setting, its own otherwise; 0 on a serial port off USB).
// Before the first such transfer, a cable at 1,000,000 baud with 1 ms. A pseudo-terminal has no
// line rate and leaves it as it was. The memory meter's estimate and the command line's time left
// read it.
Wire_Line Transfer_Wire_Line();
// Whether the last transfer ran on a pseudo-terminal (or a back end without a line), so that its
// measured time says nothing about a cable.
bool Transfer_Without_Line();

// Asks the transfer under way to stop once the page being sent is answered (the Programming
// panel's Cancel button; Ctrl+C in the command line: it only sets a flag, so a signal handler may
// call it). A transfer clears it when it starts.
void Program_Cancel();
// Whether the last transfer stopped because it was cancelled; its result's reason then says after
// which page.
bool Program_Cancelled();
// "Cancelled after page 212 of 512": the pages acknowledged of the pages the transfer was to send.
std::string Cancelled_Line(int done, int total);
// Where the port of a transfer came from.
enum class Port_Origin { Search, Settings, Option };
// The Programming panel's port line: the device path (or, without one, its description) and where
// it came from: "Port: /dev/ttyUSB0 (TTL232R-3V3), found by its description TTL232R", "…, chosen in
// Settings", "Port: /dev/pts/4, given with --port".
std::string Port_Line(const std::string& path, const std::string& description, Port_Origin origin);

// What one transfer is asked to do. The defaults are the program button's transfer as the
// protocol describes it: standard pacing, the cable search, the "Retry?" question put to the user.
struct Program_Request {
    int module = 0; // 0..7
    Pacing pacing = PACING_STANDARD;
    // A device path to take whatever it is called (Settings > Port…); empty: the cable search by
    // description.
    std::string port{};
    // A page the module did not acknowledge: negative puts the "Retry?" question to the user;
    // 0 or more answers it yes that many times per page, then no, without asking.
    int retries = -1;
    // A port that is gone or cannot be opened ends the transfer at once with that reason: no
    // pop-up for it, no identification, no "Retry?", no pause (the command line).
    bool lostPortEnds = false;
    // Asked between pages; true stops the transfer once the page being sent is answered.
    std::function<bool()> cancel{};
    // After every acknowledged page, with the transfer's count.
    std::function<void(Page_Count)> onPage{};
    // After each answer to "Retry?" for page, the user's or the retries': whether it goes again.
    std::function<void(int page, bool again)> onRetry{};
    // Shown on the Programming panel beside its pacing line while it runs: "Module 2 of 3" in a run of
    // every module; empty for a module on its own.
    std::string batchLine{};
    // The reason when no cable is found by the search: the editor points at Settings ▸ Port…, the
    // command line at --port.
    std::string noCableReason = NO_CABLE_CHOOSE_LINE;
};

enum class Program_End { Done, Cancelled, Failed };

// How one transfer ended.
struct Program_Result {
    Program_End end = Program_End::Failed;
    Page_Count pages;     // written of the pages to send
    std::string reason;   // the first failure, or how far a cancelled one came; empty when done
    Pacing pacing = PACING_STANDARD;
    std::int64_t ms = 0;  // from the start of the call to its end
};

// Sends the request's module's share of the whole animation, page by page, then closes the cable,
// hides the Programming panel and leaves Program_End_Line in the Log and the status bar. Refused
// (Failed, nothing touched) while another transfer runs, and for a module outside 0..7.
Program_Result Program_Run(const Program_Request& request);
// The line every transfer leaves in the Log and the main window's status bar: "Module 1
// programmed: 6 of 6 pages in 0.7 s (fast)", "Module 1: cancelled after page 17 of 58", "Module 1: "
// and the reason. Through the editor's words when translated (the status bar), plain for the Log.
std::string Program_End_Line(int module, const Program_Result& result, bool translated = false);
// Program_Run with the default request for module.
void Program(int module);
// Whether a transfer is running.
bool Program_Running();
