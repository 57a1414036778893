// The driver's free functions: each checks what it can without a device and hands the call to the
// back end in use.
#include "platform/usb/usb.h"
#include "platform/usb/usb_internal.h"

#include "platform/os/os.h"
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Not owned, so a back end set here has to stay alive until another one, or nullptr, takes its
// place.
UsbBackend* current = nullptr; // nullptr: the serial back end
// Written only on failure: a later successful call leaves the old text standing, whereas
// lastCallErrno goes back to 0. The text alone therefore does not show that the latest call
// failed.
std::string lastError;
int lastCallErrno = 0; // of the last call that reached the back end

const char* StatusText(FtStatus status) {
    switch (status) {
    case FT_INVALID_HANDLE: return "no device is open";
    case FT_DEVICE_NOT_FOUND: return "no such device";
    case FT_DEVICE_NOT_OPENED: return "the device could not be opened";
    case FT_INVALID_PARAMETER: return "invalid parameter";
    default: return "input/output error";
    }
}

// A call refused before it reaches the back end.
FtStatus Refused(FtStatus status) {
    lastError = StatusText(status);
    // Clears the number of an earlier failure, so that an EIO from a previous read is not taken as
    // the reason for a call that never reached the port.
    lastCallErrno = 0;
    return status;
}

// Passes a back end's status through, keeping the reason of a failure.
FtStatus Kept(FtStatus status) {
    // The back end's call has already run as the argument of Kept, so errorCode() speaks of that
    // call. It is asked only on failure, because a back end keeps the number of its last failed
    // call, which would be stale after a success.
    lastCallErrno = status == FT_OK ? 0 : Usb_Backend()->errorCode();
    if (status != FT_OK) {
        lastError = Usb_Backend()->errorText();
        if (lastError.empty()) lastError = StatusText(status);
    }
    return status;
}

} // namespace

std::string Usb_Error_Text() { return lastError; }

int Usb_Last_Call_Errno() {
    return lastCallErrno;
}

bool Usb_Errno_Means_Lost(int code) {
    // 0 is not among them, so a refused call, or a back end without error numbers, does not count
    // as a lost port.
    return code == ENXIO || code == ENODEV || code == EIO || code == EBADF || code == ENOENT;
}

std::string Usb_Lost_Text(const std::string& path, int code) {
    const std::string port = path.empty() ? std::string("the port") : "the port " + path;
    // Any other code, even 0, gets the unplugged wording below, so the text fits only codes that
    // Usb_Errno_Means_Lost accepts.
    if (code == EIO || code == EBADF) return port + " failed: " + std::strerror(code);
    return port + " went away (cable unplugged?)";
}

std::string Usb_Device_Path(int index) { return Usb_Backend()->devicePath(index); }

std::string Usb_Access_Group(const std::string& path) {
    struct stat st {};
    // A path that cannot be examined gives the same empty answer as one the user may already open,
    // so empty does not prove access.
    if (::stat(path.c_str(), &st) != 0) return {};
    // The effective user is the one that opens the device.
    if (::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0) return {};
    // Joining the group helps only where the group may both read and write.
    if ((st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) return {};
    // getgrgid may reuse its storage on the next lookup, so the name is copied out at once.
    const group* g = ::getgrgid(st.st_gid);
    return g && g->gr_name ? std::string(g->gr_name) : std::string();
}

void Usb_Fill_List(const std::vector<std::string>& descriptions, char** buffers, std::int32_t* count) {
    if (buffers) {
        // With three descriptions and buffers {a, b, nullptr}, two are filled and count still
        // becomes 3.
        for (std::size_t i = 0; i < descriptions.size() && buffers[i]; ++i) {
            // A 70-byte description is cut to 63 bytes, with the terminator in the last of the 64.
            const std::size_t n = std::min<std::size_t>(descriptions[i].size(), FT_DESCRIPTION_SIZE - 1);
            std::memcpy(buffers[i], descriptions[i].data(), n);
            buffers[i][n] = 0;
        }
    }
    *count = static_cast<std::int32_t>(descriptions.size());
}

// Handles belong to the back end that opened them, so devices should be closed before switching:
// later calls go to the new one.
void Usb_Set_Backend(UsbBackend* backend) { current = backend; }

UsbBackend* Usb_Backend() { return current ? current : Usb_Serial_Backend(); }

FtStatus FT_ListDevices(char** descriptions, std::int32_t* count, unsigned flags) {
    // Only the listing by description is offered; other forms would write other kinds of buffers.
    if (flags != (FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION) || !descriptions || !count) return Refused(FT_INVALID_PARAMETER);
    return Kept(Usb_Backend()->listDevices(descriptions, count));
}

FtStatus FT_Open(int index, FtHandle* handle) {
    if (!handle) return Refused(FT_INVALID_PARAMETER);
    return Kept(Usb_Backend()->open(index, handle));
}

FtStatus FT_ResetDevice(FtHandle handle) { return Kept(Usb_Backend()->reset(handle)); }

FtStatus FT_SetBaudRate(FtHandle handle, unsigned baud) { return Kept(Usb_Backend()->setBaudRate(handle, baud)); }

FtStatus FT_SetDataCharacteristics(FtHandle handle, unsigned char wordLength, unsigned char stopBits,
                                   unsigned char parity) {
    return Kept(Usb_Backend()->setDataCharacteristics(handle, wordLength, stopBits, parity));
}

FtStatus FT_SetUSBParameters(FtHandle handle, unsigned inTransferSize, unsigned outTransferSize) {
    return Kept(Usb_Backend()->setUsbParameters(handle, inTransferSize, outTransferSize));
}

FtStatus FT_SetTimeouts(FtHandle handle, unsigned readTimeoutMs, unsigned writeTimeoutMs) {
    return Kept(Usb_Backend()->setTimeouts(handle, readTimeoutMs, writeTimeoutMs));
}

FtStatus FT_SetLatencyTimer(FtHandle handle, unsigned char ms) { return Kept(Usb_Backend()->setLatencyTimer(handle, ms)); }

FtStatus FT_GetLatencyTimer(FtHandle handle, unsigned char* ms) {
    // Neither this check nor the call below goes through Refused or Kept, so asking for the timer
    // leaves the stored error text and number untouched.
    if (!ms) return FT_INVALID_PARAMETER;
    return Usb_Backend()->getLatencyTimer(handle, ms);
}

std::string Usb_Latency_Problem(FtHandle handle) { return Usb_Backend()->latencyProblem(handle); }

Usb_Line_Kind Usb_Line_Kind_Of(FtHandle handle) { return Usb_Backend()->lineKind(handle); }

// FT_OK here does not mean that bytes arrived; the queue status has to be asked afterwards.
FtStatus UsbBackend::waitForReceive(FtHandle, unsigned timeoutUs) {
    Sleep_Us(timeoutUs);
    return FT_OK;
}

FtStatus FT_WaitForReceive(FtHandle handle, unsigned timeoutUs) {
    return Usb_Backend()->waitForReceive(handle, timeoutUs);
}

FtStatus FT_GetQueueStatus(FtHandle handle, unsigned* waiting) {
    if (!waiting) return Refused(FT_INVALID_PARAMETER);
    return Kept(Usb_Backend()->queueStatus(handle, waiting));
}

FtStatus FT_Read(FtHandle handle, void* buffer, unsigned count, unsigned* received) {
    // A null buffer is accepted when count is 0. The count received is zeroed only after this
    // check, so that a back end failing early still leaves a defined value.
    if (!received || (!buffer && count > 0)) return Refused(FT_INVALID_PARAMETER);
    *received = 0;
    return Kept(Usb_Backend()->read(handle, buffer, count, received));
}

FtStatus FT_Write(FtHandle handle, const void* buffer, unsigned count, unsigned* written) {
    if (!written || (!buffer && count > 0)) return Refused(FT_INVALID_PARAMETER);
    *written = 0;
    return Kept(Usb_Backend()->write(handle, buffer, count, written));
}

// A handle of 0 is not caught here; the back end judges it, and FT_INVALID_HANDLE without words of
// its own becomes "no device is open".
FtStatus FT_Close(FtHandle handle) { return Kept(Usb_Backend()->close(handle)); }
