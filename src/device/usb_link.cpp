// The USB link: device search, open with configuration, close, and reads and writes through sBuffer.
#include "device/usb_link.h"

#include "platform/os/os.h"
#include "platform/ui/ui.h"
#include "project/project_file.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <cstring>
#include <string>

FtHandle FTDIHandle = 0;
int iDeviceNum = -1;
std::int32_t lNumOfDevices = 0;
int iReadCount = 0;
unsigned char ucLatencyTimer = DEVICE_LATENCY_MS;
void (*pLinkNoteHook)(const char* text) = nullptr;
bool bLinkLostEnds = false;

bool Link_Lost() {
    return Usb_Errno_Means_Lost(Usb_Last_Call_Errno());
}

void Link_Note(const char* text) {
    SetCtrlVal(iPanelEdit, EDIT_LOG, text);
    SetCtrlVal(iPanelEdit, EDIT_LOG, "\n");
    if (pLinkNoteHook) pLinkNoteHook(text);
}

std::string sLinkFailure;
std::string sPortChoice;
std::string sPortPath;
std::string sPortDescription;

namespace {

std::string sDeviceDescription; // description of the cable the last search found

// A failed call: its pop-up with the Part's text, and the first failure's line kept for the user.
void Report(const char* title, const char* text, const std::string& line) {
    const std::string reason = Usb_Error_Text();
    // Where a lost port ends the transfer at once, its last line says it all.
    if (!(bLinkLostEnds && Link_Lost())) MessagePopupWithReason(title, text, reason.c_str());
    if (sLinkFailure.empty()) sLinkFailure = line;
}

void Report(const char* title, const char* text) { Report(title, text, Call_Failure_Line(text, Usb_Error_Text())); }

} // namespace

std::string Open_Failure_Line(const std::string& device, const std::string& reason, const std::string& group) {
    std::string line = "Could not open " + device;
    if (!reason.empty()) line += ": " + reason;
    if (!group.empty()) line += " — add your user to the " + group + " group";
    return line;
}

std::string Call_Failure_Line(const std::string& text, const std::string& reason) {
    return reason.empty() ? text : text + ": " + reason;
}

std::string Latency_Note(unsigned askedMs, const std::string& problem, int keptMs) {
    std::string note = "Fast transfer: the cable's latency timer could not be set to " + std::to_string(askedMs) +
                       " ms (" + problem + "); ";
    // A timer the port does not report is not named: guessing 16 ms would be wrong on most adapters
    // other than FTDI's.
    if (keptMs >= 0) note += "it stays at " + std::to_string(keptMs) + " ms, which each answer may wait";
    else note += "each answer may wait as long as the timer the cable keeps";
    return note;
}

bool Description_Is_Cable(const char* description) {
    char sDescription[FT_DESCRIPTION_SIZE] = {};
    std::strncpy(sDescription, description, FT_DESCRIPTION_SIZE - 1);
    char sWork[DEVICE_WORK_BYTES];
    Fmt(sWork, "%s<%s", sDescription);
    return FindPattern(sWork, 0, -1, CABLE_DESCRIPTION, 0, 0) >= 0;
}

int Cable_Index(const std::vector<std::string>& descriptions) {
    const int listed = std::min<int>(int(descriptions.size()), DEVICE_LIST_SIZE);
    for (int i = 0; i < listed; ++i)
        if (Description_Is_Cable(descriptions[std::size_t(i)].c_str())) return i;
    return -1;
}

std::string Port_Missing_Line(const std::string& path) {
    return "Port " + path + " not found (the port chosen in Settings ▸ Port…; choose another or Automatic)";
}

int Port_Index(const std::string& path, int count, std::string (*pathOf)(int index)) {
    for (int i = 0; i < count; ++i)
        if (pathOf(i) == path) return i;
    return -1;
}

void Get_Devices() {
    sLinkFailure.clear();
    sDeviceDescription.clear();
    sPortPath.clear();
    sPortDescription.clear();
    char sDevice[DEVICE_LIST_SIZE][FT_DESCRIPTION_SIZE] = {};
    char* pDevice[DEVICE_LIST_SIZE + 1];
    for (int i = 0; i < DEVICE_LIST_SIZE; ++i) pDevice[i] = sDevice[i];
    pDevice[DEVICE_LIST_SIZE] = nullptr;

    // After a failed listing neither the count nor the buffers can be trusted: no devices.
    if (FT_ListDevices(pDevice, &lNumOfDevices, FT_LIST_ALL | FT_OPEN_BY_DESCRIPTION) != FT_OK) lNumOfDevices = 0;

    iDeviceNum = -1;
    // The driver reports every device but fills only the buffers the list names.
    const int listed = std::clamp<std::int32_t>(lNumOfDevices, 0, DEVICE_LIST_SIZE);
    for (int i = 0; i < listed; ++i) sDevice[i][FT_DESCRIPTION_SIZE - 1] = 0; // a full buffer stays a string
    if (!sPortChoice.empty()) {
        // The port the user chose is taken whatever it is called, wherever it stands in the list.
        iDeviceNum = Port_Index(sPortChoice, std::max<std::int32_t>(lNumOfDevices, 0), Usb_Device_Path);
        if (iDeviceNum >= 0 && iDeviceNum < listed) sDeviceDescription = sDevice[iDeviceNum];
    } else {
        for (int i = 0; i < listed; ++i)
            if (Description_Is_Cable(sDevice[i])) {
                iDeviceNum = i;
                sDeviceDescription = sDevice[i];
                break;
            }
    }
    if (iDeviceNum >= 0) {
        sPortPath = Usb_Device_Path(iDeviceNum);
        sPortDescription = sDeviceDescription;
        SetCtrlAttribute(iPanelProgram, PROGRAM_DEVICE_LED, ATTR_OFF_COLOR, LED_GREEN);
    } else {
        sLinkFailure = sPortChoice.empty() ? std::string(NO_CABLE_LINE) : Port_Missing_Line(sPortChoice);
        SetCtrlAttribute(iPanelProgram, PROGRAM_DEVICE_LED, ATTR_OFF_COLOR, LED_RED);
        ProcessDrawEvents(); // the red must show before the pause
        Sleep(NO_CABLE_PAUSE_MS);
    }
}

namespace {

struct Config_Step {
    FtStatus (*call)();
    const char* title;
    const char* text;
};

const Config_Step CONFIG_STEPS[] = {
    {[] { return FT_Open(iDeviceNum, &FTDIHandle); }, "Error opening USB device", "Could not open device"},
    {[] { return FT_ResetDevice(FTDIHandle); }, "Error resetting USB device", "Could not reset device"},
    {[] { return FT_SetBaudRate(FTDIHandle, DEVICE_BAUD); }, "Error setting baud rate", "Could not set baud rate"},
    {[] { return FT_SetDataCharacteristics(FTDIHandle, 8, 0, 0); }, "Error setting data characteristics",
     "Could not set data characteristics"},
    {[] { return FT_SetUSBParameters(FTDIHandle, DEVICE_IN_TRANSFER, 0); }, "Error setting USB parameter",
     "Could not set USB parameter"},
    {[] { return FT_SetTimeouts(FTDIHandle, DEVICE_TIMEOUT_MS, DEVICE_TIMEOUT_MS); }, "Error setting timeouts",
     "Could not set timeouts"},
    {[] { return FT_SetLatencyTimer(FTDIHandle, ucLatencyTimer); }, "Error setting latency timer",
     "Could not set latency timer"},
};

} // namespace

void Open_Device() {
    if (FTDIHandle != 0) {
        MessagePopup("Error opening USB Device", "Device is already open");
        if (sLinkFailure.empty()) sLinkFailure = "Device is already open";
        return;
    }
    bool opened = false;
    for (const Config_Step& step : CONFIG_STEPS) {
        if (step.call() != FT_OK) {
            if (opened) {
                Report(step.title, step.text);
            } else {
                std::string device = Usb_Device_Path(iDeviceNum);
                const std::string group = device.empty() ? std::string() : Usb_Access_Group(device);
                if (device.empty()) device = sDeviceDescription;
                Report(step.title, step.text, Open_Failure_Line(device, Usb_Error_Text(), group));
            }
            // Once the port is open, dropping the handle alone would leave it open.
            if (opened) FT_Close(FTDIHandle);
            FTDIHandle = 0;
            return;
        }
        opened = true;
    }
    // A cable that keeps its 16 ms still works, only slower: say so instead of failing.
    if (ucLatencyTimer < DEVICE_LATENCY_MS) {
        const std::string problem = Usb_Latency_Problem(FTDIHandle);
        if (!problem.empty()) {
            unsigned char ms = 0;
            const int kept = FT_GetLatencyTimer(FTDIHandle, &ms) == FT_OK ? ms : -1;
            Link_Note(Latency_Note(ucLatencyTimer, problem, kept).c_str());
        }
    }
}

void Close_Device() {
    if (FTDIHandle == 0) return;
    const FtStatus status = FT_Close(FTDIHandle);
    FTDIHandle = 0;
    if (status != FT_OK) Report("Error closing USB device", "Could not close device");
}

void Read_RS232() {
    iReadCount = 0;
    unsigned waiting = 0;
    if (FT_GetQueueStatus(FTDIHandle, &waiting) != FT_OK || waiting == 0) return;
    unsigned received = 0;
    const FtStatus status = FT_Read(FTDIHandle, sBuffer, RS232_READ_BYTES, &received);
    iReadCount = static_cast<int>(std::min<unsigned>(received, RS232_READ_BYTES));
    sBuffer[iReadCount] = 0; // the reply can be searched as a string
    if (status != FT_OK) Report("Error reading USB Device", "Could not read from device");
}

int Read_Waiting_RS232() {
    iReadCount = 0;
    unsigned waiting = 0;
    if (FT_GetQueueStatus(FTDIHandle, &waiting) != FT_OK) return -1;
    if (waiting == 0) return 0;
    unsigned received = 0;
    const FtStatus status = FT_Read(FTDIHandle, sBuffer, std::min<unsigned>(waiting, RS232_READ_BYTES), &received);
    iReadCount = static_cast<int>(std::min<unsigned>(received, RS232_READ_BYTES));
    sBuffer[iReadCount] = 0;
    if (status != FT_OK) {
        Report("Error reading USB Device", "Could not read from device");
        return -1;
    }
    return iReadCount;
}

void Write_RS232(int length) {
    unsigned written = 0;
    const unsigned count = static_cast<unsigned>(std::clamp<long>(length, 0, SBUFFER_BYTES));
    if (FT_Write(FTDIHandle, sBuffer, count, &written) != FT_OK)
        Report("Error writing USB Device", "Could not write to USB device");
}
