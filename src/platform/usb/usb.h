// The USB-serial driver: list devices by description, open by index, configure, queue status, timed
// read, write and close, each returning a status (FT_OK or a failure). The calls go to the back end
// in use: the serial ports of the operating system (default) or a simulated module in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using FtHandle = std::intptr_t; // 0: no device
using FtStatus = int;
constexpr FtStatus FT_OK = 0;
constexpr FtStatus FT_INVALID_HANDLE = 1;
constexpr FtStatus FT_DEVICE_NOT_FOUND = 2;
constexpr FtStatus FT_DEVICE_NOT_OPENED = 3;
constexpr FtStatus FT_IO_ERROR = 4;
constexpr FtStatus FT_INVALID_PARAMETER = 6;
constexpr FtStatus FT_NOT_SUPPORTED = 17; // the device has no such setting (a pseudo-terminal's latency timer)

// Flags of FT_ListDevices: every device, each reported by its description.
constexpr unsigned FT_LIST_ALL = 0x20000000;
constexpr unsigned FT_OPEN_BY_DESCRIPTION = 2;
constexpr int FT_DESCRIPTION_SIZE = 64; // bytes of one description buffer, terminator included

// Writes the description of every device, in the back end's order, into the buffers named by the
// null-terminated array (each FT_DESCRIPTION_SIZE bytes; never more buffers than the array names),
// and the number of devices into count (all devices, even those without a buffer).
FtStatus FT_ListDevices(char** descriptions, std::int32_t* count, unsigned flags);
FtStatus FT_Open(int index, FtHandle* handle);
FtStatus FT_ResetDevice(FtHandle handle); // empties both queues
FtStatus FT_SetBaudRate(FtHandle handle, unsigned baud);
FtStatus FT_SetDataCharacteristics(FtHandle handle, unsigned char wordLength, unsigned char stopBits,
                                   unsigned char parity); // 8, 0 (one stop bit), 0 (none)
FtStatus FT_SetUSBParameters(FtHandle handle, unsigned inTransferSize, unsigned outTransferSize);
FtStatus FT_SetTimeouts(FtHandle handle, unsigned readTimeoutMs, unsigned writeTimeoutMs);
FtStatus FT_SetLatencyTimer(FtHandle handle, unsigned char ms);
// The latency timer in effect: FT_NOT_SUPPORTED where the port has none (not a USB port).
FtStatus FT_GetLatencyTimer(FtHandle handle, unsigned char* ms);
FtStatus FT_GetQueueStatus(FtHandle handle, unsigned* waiting);
// Blocks until received bytes are waiting or timeoutUs microseconds have passed, whichever comes
// first (the driver's receive notification); returns at once when bytes are already waiting.
FtStatus FT_WaitForReceive(FtHandle handle, unsigned timeoutUs);
// Returns when count bytes have arrived or the read timeout has run out, with the bytes stored.
FtStatus FT_Read(FtHandle handle, void* buffer, unsigned count, unsigned* received);
FtStatus FT_Write(FtHandle handle, const void* buffer, unsigned count, unsigned* written);
FtStatus FT_Close(FtHandle handle);

// What carries the bytes of an open device, which decides how long they take: a pseudo-terminal
// (no line rate, no latency timer), a serial port not on USB (its baud rate), a USB serial adapter
// (its baud rate and its latency timer); Unknown for a back end that does not say (the in-memory
// module).
enum class Usb_Line_Kind { Unknown, Pseudo_Terminal, Serial, Usb };

// A back end serves every call above; handles are its own, never 0.
class UsbBackend {
  public:
    virtual ~UsbBackend() = default;
    virtual FtStatus listDevices(char** descriptions, std::int32_t* count) = 0;
    virtual FtStatus open(int index, FtHandle* handle) = 0;
    virtual FtStatus reset(FtHandle handle) = 0;
    virtual FtStatus setBaudRate(FtHandle handle, unsigned baud) = 0;
    virtual FtStatus setDataCharacteristics(FtHandle handle, unsigned char wordLength, unsigned char stopBits,
                                            unsigned char parity) = 0;
    virtual FtStatus setUsbParameters(FtHandle handle, unsigned in, unsigned out) = 0;
    virtual FtStatus setTimeouts(FtHandle handle, unsigned readMs, unsigned writeMs) = 0;
    virtual FtStatus setLatencyTimer(FtHandle handle, unsigned char ms) = 0;
    virtual FtStatus getLatencyTimer(FtHandle, unsigned char*) { return FT_NOT_SUPPORTED; }
    // Why the last latency timer asked for is not the one in effect (empty when it is, or unknown).
    virtual std::string latencyProblem(FtHandle) { return {}; }
    virtual Usb_Line_Kind lineKind(FtHandle) { return Usb_Line_Kind::Unknown; }
    virtual FtStatus queueStatus(FtHandle handle, unsigned* waiting) = 0;
    // Without a notification of its own a back end waits out the time.
    virtual FtStatus waitForReceive(FtHandle, unsigned timeoutUs);
    virtual FtStatus read(FtHandle handle, void* buffer, unsigned count, unsigned* received) = 0;
    virtual FtStatus write(FtHandle handle, const void* buffer, unsigned count, unsigned* written) = 0;
    virtual FtStatus close(FtHandle handle) = 0;
    // The system's own words for the last call of this back end that failed ("Permission
    // denied"); empty when it has none.
    virtual std::string errorText() const { return {}; }
    // The system's error number for the last call of this back end that failed, when it knows one
    // (ENXIO for a port whose device went away); 0 otherwise.
    virtual int errorCode() const { return 0; }
    // Where device index of the current list lives (a port path); empty when it has no path.
    virtual std::string devicePath(int) { return {}; }
};

// Why the latency timer last asked for on handle did not take, from the back end in use.
std::string Usb_Latency_Problem(FtHandle handle);
// What carries the bytes of the open device handle, from the back end in use.
Usb_Line_Kind Usb_Line_Kind_Of(FtHandle handle);

// The back end in use; the serial one until another is set. Not owned; nullptr restores serial.
void Usb_Set_Backend(UsbBackend* backend);
UsbBackend* Usb_Backend();

// The serial back end: the OS's serial ports, each described by its USB product description (or
// the port's description when there is none); plus ports named explicitly (a pseudo-terminal, a
// port given on the command line), listed first under the description given.
UsbBackend* Usb_Serial_Backend();
void Usb_Add_Port(const std::string& path, const std::string& description);
void Usb_Clear_Ports();

// Why the last driver call that failed failed, in the system's words when the back end knows them
// (QSerialPort::errorString()), else from its status. Empty before any call has failed.
std::string Usb_Error_Text();
// The error number of the last driver call when it failed and the back end knew why (see
// UsbBackend::errorCode); 0 after a call that went through.
int Usb_Last_Call_Errno();
// Whether an error number says the port itself is gone or broken, not that a module missed an
// answer: ENXIO, ENODEV, EIO, EBADF, ENOENT.
bool Usb_Errno_Means_Lost(int code);
// The words for such a port: "the port /dev/ttyUSB0 went away (cable unplugged?)" for one that
// vanished (ENOENT, ENODEV, ENXIO), "the port /dev/ttyUSB0 failed: Input/output error" for EIO and
// EBADF; "the port" alone without a path.
std::string Usb_Lost_Text(const std::string& path, int code);
// The path of device index in the back end's list; empty when it has none.
std::string Usb_Device_Path(int index);
// The group to join for reading and writing the device file at path: its group, when the calling
// user may not read and write it and that group may; empty otherwise.
std::string Usb_Access_Group(const std::string& path);

// A port as the serial back end lists it.
struct Usb_Port_Info {
    std::string path;        // the device path, as bytes
    std::string description; // what the listing reports for it (the cable search reads this)
    int vendorId = -1;       // USB vendor and product id; -1 for a port that is not a USB device
    int productId = -1;
};
// The ports of the serial back end in its listing order: the explicit ones first.
std::vector<Usb_Port_Info> Usb_Serial_Ports();
