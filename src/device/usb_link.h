// The link to a module through the USB-serial cable: finding the cable by its description, opening
// and configuring it, reading and writing through the shared transfer buffer, and closing it.
#pragma once

#include "platform/usb/usb.h"

#include <cstdint>
#include <string>
#include <vector>

extern FtHandle FTDIHandle;         // the open device; 0 while none is open
extern int iDeviceNum;              // list index of the cable the last search found; -1: none
extern std::int32_t lNumOfDevices;  // devices the last listing reported (0 after a failed listing)
extern int iReadCount;              // bytes the last Read_RS232 stored; 0 when nothing was waiting
extern unsigned char ucLatencyTimer; // what Open_Device asks for: 16 ms, 1 ms for fast pacing
// Handed every note of the link as well as the Log (the command-line tool prints them); may be null.
extern void (*pLinkNoteHook)(const char* text);
// The first failure the link met since the last search began, as one line for the user (the
// Programming panel, the Log, the command line); empty while there was none.
extern std::string sLinkFailure;

constexpr int DEVICE_LIST_SIZE = 16;      // description buffers of one search
constexpr int DEVICE_WORK_BYTES = 1024;   // the work string a description is searched in
constexpr int RS232_READ_BYTES = 128;     // the most one read asks for
constexpr const char* CABLE_DESCRIPTION = "TTL232R";

constexpr unsigned DEVICE_BAUD = 1000000;
constexpr unsigned DEVICE_TIMEOUT_MS = 100; // read and write
constexpr unsigned char DEVICE_LATENCY_MS = 16;
constexpr unsigned char FAST_LATENCY_MS = 1;
constexpr unsigned DEVICE_IN_TRANSFER = 16;
constexpr unsigned NO_CABLE_PAUSE_MS = 4000;

constexpr int LED_DARK = 0x020202;
constexpr int LED_GREEN = 0x00FF00;
constexpr int LED_RED = 0xFF0000;

// The line that names a failed open: where, the system's reason and, when the user lacks the
// rights, the group that has them.
std::string Open_Failure_Line(const std::string& device, const std::string& reason, const std::string& group);
// The line that names another failed call: its pop-up text and the system's reason.
std::string Call_Failure_Line(const std::string& text, const std::string& reason);
// The note for a latency timer the cable would not take: what was asked for, why not, and the
// timer in effect (keptMs; negative when the port does not tell, as adapters without the FTDI
// attribute).
std::string Latency_Note(unsigned askedMs, const std::string& problem, int keptMs);
constexpr const char* NO_CABLE_LINE =
    "No cable found (no serial port whose description contains TTL232R; name one with --port PATH)";
// Whether a device description, as a search buffer holds it (its first 63 bytes), names the cable:
// it contains "TTL232R" in any case.
bool Description_Is_Cable(const char* description);
// The index the cable search takes among descriptions in listing order: the first cable among the
// 16 a search looks at; -1 when there is none.
int Cable_Index(const std::vector<std::string>& descriptions);

// The port the next search takes (a device path as the back end names it); empty: the cable search
// by description. The editor sets it from Settings > Port… when a transfer starts.
extern std::string sPortChoice;
// The path and description of the device the last search took; empty while none (a back end
// without paths leaves the path empty).
extern std::string sPortPath;
extern std::string sPortDescription;
// The line naming a chosen port that is not attached.
std::string Port_Missing_Line(const std::string& path);
// The index of the device whose path is path among count listed ones; -1 when none has it.
int Port_Index(const std::string& path, int count, std::string (*pathOf)(int index));

// Lists the attached devices and takes the one at sPortChoice, or without a choice the first whose
// description holds "TTL232R" (any case); the Programming panel's device LED turns green, or red
// followed by a 4000 ms pause.
void Get_Devices();
// Opens device iDeviceNum and configures it; each failing step shows its pop-up and leaves no
// device open. A latency timer below 16 ms that the cable would not take is noted, not failed.
void Open_Device();
void Close_Device();
// Reads what is waiting, at most 128 bytes, to the start of sBuffer and ends it with a zero byte.
void Read_RS232();
// Reads only the bytes already waiting, at most 128, to the start of sBuffer and ends them with a
// zero byte, without waiting for more. Returns their number, or -1 when the queue cannot be asked
// or the read fails (that pop-up shown).
int Read_Waiting_RS232();
// Writes the first length bytes of sBuffer.
void Write_RS232(int length);
// Whether the last driver call failed because the port is gone or broken (unplugged, never there,
// an I/O error: see Usb_Errno_Means_Lost), not because a module that is still there missed an answer.
bool Link_Lost();
// Set by the command line: a transfer whose port is lost, or cannot be opened, ends at once with
// that reason (no pop-up for it, no identification, no "Retry?", no pause). The editor leaves it
// clear and keeps its pop-ups, questions and pauses.
extern bool bLinkLostEnds;
// A line for the user outside any pop-up: appended to the Log and handed to pLinkNoteHook.
void Link_Note(const char* text);
