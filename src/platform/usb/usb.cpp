// The driver's free functions: each checks what it can without a device and hands the call to the
// back end in use.
#include "platform/usb/usb.h"
#include "platform/usb/usb_internal.h"

#include "platform/os/os.h"

#include <algorithm>
#include <cstring>

namespace {

UsbBackend* current = nullptr; // nullptr: the serial back end

} // namespace

void Usb_Fill_List(const std::vector<std::string>& descriptions, char** buffers, std::int32_t* count) {
    if (buffers) {
        for (std::size_t i = 0; i < descriptions.size() && buffers[i]; ++i) {
            const std::size_t n = std::min<std::size_t>(descriptions[i].size(), FT_DESCRIPTION_SIZE - 1);
            std::memcpy(buffers[i], descriptions[i].data(), n);
            buffers[i][n] = 0;
        }
    }
    *count = static_cast<std::int32_t>(descriptions.size());
}

void Usb_Set_Backend(UsbBackend* backend) { current = backend; }

UsbBackend* Usb_Backend() { return current ? current : Usb_Serial_Backend(); }

FtStatus FT_ListDevices(char** descriptions, std::int32_t* count, unsigned flags) {
    // Only the listing by description is offered; other forms would write other kinds of buffers.
    if (flags != (FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION) || !descriptions || !count) return FT_INVALID_PARAMETER;
    return Usb_Backend()->listDevices(descriptions, count);
}

FtStatus FT_Open(int index, FtHandle* handle) {
    if (!handle) return FT_INVALID_PARAMETER;
    return Usb_Backend()->open(index, handle);
}

FtStatus FT_ResetDevice(FtHandle handle) { return Usb_Backend()->reset(handle); }

FtStatus FT_SetBaudRate(FtHandle handle, unsigned baud) { return Usb_Backend()->setBaudRate(handle, baud); }

FtStatus FT_SetDataCharacteristics(FtHandle handle, unsigned char wordLength, unsigned char stopBits,
                                   unsigned char parity) {
    return Usb_Backend()->setDataCharacteristics(handle, wordLength, stopBits, parity);
}

FtStatus FT_SetUSBParameters(FtHandle handle, unsigned inTransferSize, unsigned outTransferSize) {
    return Usb_Backend()->setUsbParameters(handle, inTransferSize, outTransferSize);
}

FtStatus FT_SetTimeouts(FtHandle handle, unsigned readTimeoutMs, unsigned writeTimeoutMs) {
    return Usb_Backend()->setTimeouts(handle, readTimeoutMs, writeTimeoutMs);
}

FtStatus FT_SetLatencyTimer(FtHandle handle, unsigned char ms) { return Usb_Backend()->setLatencyTimer(handle, ms); }

FtStatus FT_GetLatencyTimer(FtHandle handle, unsigned char* ms) {
    if (!ms) return FT_INVALID_PARAMETER;
    return Usb_Backend()->getLatencyTimer(handle, ms);
}

std::string Usb_Latency_Problem(FtHandle handle) { return Usb_Backend()->latencyProblem(handle); }

FtStatus UsbBackend::waitForReceive(FtHandle, unsigned timeoutUs) {
    Sleep_Us(timeoutUs);
    return FT_OK;
}

FtStatus FT_WaitForReceive(FtHandle handle, unsigned timeoutUs) {
    return Usb_Backend()->waitForReceive(handle, timeoutUs);
}

FtStatus FT_GetQueueStatus(FtHandle handle, unsigned* waiting) {
    if (!waiting) return FT_INVALID_PARAMETER;
    return Usb_Backend()->queueStatus(handle, waiting);
}

FtStatus FT_Read(FtHandle handle, void* buffer, unsigned count, unsigned* received) {
    if (!received || (!buffer && count > 0)) return FT_INVALID_PARAMETER;
    *received = 0;
    return Usb_Backend()->read(handle, buffer, count, received);
}

FtStatus FT_Write(FtHandle handle, const void* buffer, unsigned count, unsigned* written) {
    if (!written || (!buffer && count > 0)) return FT_INVALID_PARAMETER;
    *written = 0;
    return Usb_Backend()->write(handle, buffer, count, written);
}

FtStatus FT_Close(FtHandle handle) { return Usb_Backend()->close(handle); }
