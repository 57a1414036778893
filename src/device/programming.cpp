// The programming protocol: identification, the module stream cut into checksummed page packets,
// the "OK" wait with its retry question, and the Programming panel's LEDs and progress.
#include "device/programming.h"

#include "device/port_options.h"
#include "device/usb_link.h"
#include "document/store.h"
#include "platform/os/os.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "project/project_file.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>


unsigned char Stream_Next_Byte(Stream_Position& pos, const Stream_Source& src) {
    if (pos.section < 0 && src.hardwareType == 0) pos.section = 0;
    unsigned char byte = 0;
    if (pos.section < 0) {
        byte = src.setting ? src.setting(pos.section + 3) : 0;
    } else if (pos.section == 0) {
        byte = src.workspace[pos.frame * FRAME_BYTES + pos.row * ROW_BYTES + 3 * src.module + pos.plane];
    } else if (pos.section == 1) {
        byte = src.transition[pos.frame];
        if ((byte & HOLD_MASK) == END_MARKER) pos.end = true;
        // At or above: the capacity may shrink while a transfer runs (type changed between pages).
        if (++pos.frame >= src.maxFrames) pos.frame = 0;
    } else {
        byte = src.palette[pos.frame == 0 ? src.maxFrames - 1 : pos.frame - 1];
    }

    if (pos.section == 0) {
        if (++pos.row > 7) {
            pos.row = 0;
            if (++pos.plane > 2) {
                pos.plane = 0;
                pos.section = 1;
            }
        }
    } else {
        ++pos.section;
        if (pos.section > (src.hardwareType == 0 ? 1 : 2)) pos.section = 0;
    }
    return byte;
}

void Build_Packet(unsigned char* packet, int page, Stream_Position& pos, const Stream_Source& src) {
    packet[0] = PACKET_START;
    packet[1] = 'W';
    packet[2] = 'R';
    packet[3] = static_cast<unsigned char>(page >> 8);
    packet[4] = static_cast<unsigned char>(page);
    unsigned char checksum = CHECKSUM_BASE - packet[3] - packet[4];
    for (int i = 0; i < PAGE_DATA_BYTES; ++i) {
        packet[5 + i] = Stream_Next_Byte(pos, src);
        checksum -= packet[5 + i];
    }
    packet[5 + PAGE_DATA_BYTES] = checksum;
    packet[6 + PAGE_DATA_BYTES] = '#';
}

Identity Identify_Reply(const unsigned char* reply, int received, int hardwareType) {
    const char* text = reinterpret_cast<const char*>(reply);
    const char* expected = hardwareType == 0 ? ID_TYPE_0 : ID_TYPE_1;
    if (FindPattern(text, 0, -1, expected, 0, 0) >= 0) return Identity::Matches;
    if (received <= 0) return Identity::Silent;
    const char* other = hardwareType == 0 ? ID_TYPE_1 : ID_TYPE_0;
    return FindPattern(text, 0, -1, other, 0, 0) >= 0 ? Identity::OtherType : Identity::Unknown;
}

std::string Identity_Line(Identity identity, int hardwareType) {
    const int other = hardwareType == 0 ? 1 : 0;
    const std::string expected = hardwareType == 0 ? ID_TYPE_0 : ID_TYPE_1;
    switch (identity) {
    case Identity::Matches: return {};
    case Identity::Silent: return "The module did not answer";
    case Identity::OtherType:
        return "The module answered as type " + std::to_string(other) + " (" + (other == 0 ? ID_TYPE_0 : ID_TYPE_1) +
               "), but type " + std::to_string(hardwareType) + " is selected";
    case Identity::Unknown: break;
    }
    return "The module's answer was no identification (type " + std::to_string(hardwareType) + " answers " +
           expected + ")";
}

std::string Pages_Written_Text(Page_Count count) {
    return std::to_string(count.written) + " of " + std::to_string(count.total) + " pages written";
}

namespace {
// A text with %1, %2, … put in. Each caller picks its text as written or through Words::tr with
// the same literal, so that the translators' tool finds it.
std::string Fill(std::string out, const std::vector<std::string>& args) {
    for (std::size_t i = args.size(); i-- > 0;) {
        const std::string mark = "%" + std::to_string(i + 1);
        for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + args[i].size()))
            out.replace(at, mark.size(), args[i]);
    }
    return out;
}
} // namespace

std::string Pages_To_Send_Text(int page, int total, bool translated) {
    return Fill(translated ? Words::tr("page %1 of %2 to send") : "page %1 of %2 to send",
                {std::to_string(page + 1), std::to_string(total)});
}

std::string Unacknowledged_Line(int page, int total, const std::string& why) {
    return "page " + std::to_string(page) + " of " + std::to_string(total) + " was not acknowledged (" + why + ")";
}

std::string Answer_Text(const std::string& bytes) {
    std::size_t from = 0, to = bytes.size();
    auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == 0; };
    while (from < to && blank(bytes[from])) ++from;
    while (to > from && blank(bytes[to - 1])) --to;
    std::string text;
    for (std::size_t i = from; i < to && text.size() < 24; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        text += c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    if (to - from > 24) text += "…";
    return text;
}

std::string Late_Line(int ms) {
    return "The module answered after " + std::to_string(ms) + " ms; the module must answer within " +
           std::to_string(IDENTIFY_WAIT_MS) + " ms";
}

std::string Cut_Off_Line(const std::string& cause, int page, int total) {
    const std::string written = " (" + Pages_Written_Text({page, total}) + ")";
    if (cause.empty()) return "The transfer was cut off: page " + std::to_string(page) + " was not acknowledged" + written;
    return cause + " — the transfer was cut off at page " + std::to_string(page) + written;
}

bool Reply_Acknowledges(const unsigned char* reply, int received) {
    // An empty poll leaves the buffer as it was, the packet just sent included: it proves nothing.
    return received > 0 && FindPattern(reinterpret_cast<const char*>(reply), 0, -1, "OK", 0, 0) >= 0;
}

namespace {

int iPagesDone = 0; // pages of the last transfer (or the one under way) acknowledged, from page 0 on
std::string sProgramFailure; // the first failure of the transfer under way; empty while none
const Program_Request* run = nullptr; // the request of the transfer under way

bool busy = false;
Pacing runPacing = PACING_STANDARD; // of the transfer under way
volatile std::sig_atomic_t cancelAsked = 0; // set by Program_Cancel, from a signal handler too
bool cancelled = false;                     // the last transfer stopped on a cancel
int planned = 0; // the pages the transfer sends, as the animation stood when it started (or as it ended)
Wire_Line wireLine;       // of the last transfer
bool withoutLine = false; // the last transfer ran on a pseudo-terminal

// The line of the device just opened: its latency timer as the cable reports it (read back from
// sysfs on Linux), the driver's 16 ms when it does not say; none on a port that is not on USB.
void Take_Line() {
    const Usb_Line_Kind kind = FTDIHandle != 0 ? Usb_Line_Kind_Of(FTDIHandle) : Usb_Line_Kind::Unknown;
    withoutLine = kind == Usb_Line_Kind::Pseudo_Terminal || kind == Usb_Line_Kind::Unknown;
    if (withoutLine) return; // the cable's estimate stays as it was
    Wire_Line line;
    line.baud = DEVICE_BAUD;
    if (kind == Usb_Line_Kind::Serial) {
        line.latencyMs = 0;
    } else {
        unsigned char ms = 0;
        line.latencyMs = FT_GetLatencyTimer(FTDIHandle, &ms) == FT_OK ? ms : DEVICE_LATENCY_MS;
    }
    // Standard pacing asks for 16 ms; the estimate is of the fast pacing, which asks for 1 ms.
    if (runPacing == PACING_FAST) wireLine = line;
}

std::string heard; // what the module sent in answer to the page under way

void Lamp(int led, int colour) { SetCtrlAttribute(iPanelProgram, led, ATTR_OFF_COLOR, colour); }
int Lamp_Colour(int led) {
    int colour = 0;
    GetCtrlAttribute(iPanelProgram, led, ATTR_OFF_COLOR, &colour);
    return colour;
}

// The cable as the acknowledgement wait polls it: the standard poll is Read_RS232 itself.
class Cable_Link final : public Ack_Link {
  public:
    std::int64_t nowUs() override { return Clock_Us(); }
    void pauseUs(unsigned us) override {
        if (us % 1000 == 0)
            Sleep(us / 1000);
        else
            Sleep_Us(us);
    }
    void waitUs(unsigned us) override { FT_WaitForReceive(FTDIHandle, us); }
    int poll(Pacing pacing, const unsigned char** bytes) override {
        *bytes = sBuffer;
        int got = 0;
        if (pacing == PACING_FAST) {
            got = Read_Waiting_RS232();
        } else {
            Read_RS232();
            got = iReadCount;
        }
        // An answer without "OK" is named when the page is given up.
        if (got > 0 && heard.size() < 256) heard.append(reinterpret_cast<const char*>(sBuffer), std::size_t(got));
        return got;
    }
};

unsigned char Setting_Control(int index) {
    static const int controls[3] = {MAIN_SETTING_1, MAIN_SETTING_2, MAIN_SETTING_3};
    int value = 0;
    GetCtrlVal(iPanelMain, controls[index], &value);
    return static_cast<unsigned char>(value & 0xFF);
}

// Asks the module who it is; the answer lies in sBuffer, iReadCount bytes of it received.
void Ask_Identity() {
    sBuffer[0] = PACKET_START;
    sBuffer[1] = 'I';
    sBuffer[2] = 'D';
    sBuffer[3] = 0; // an unanswered read leaves this, which holds no identification
    Write_RS232(3);
    Sleep(IDENTIFY_WAIT_MS);
    Read_RS232();
}

// The cancel flag (the Programming panel's Cancel, a signal handler) or the request's callback.
bool Cancel_Asked() {
    if (!cancelAsked && run->cancel && run->cancel()) cancelAsked = 1;
    return cancelAsked != 0;
}

// Whether an unacknowledged page is sent again: the user's answer, or the request's retries
// (asked: the questions about this page so far).
bool Retry_Page(int asked) {
    if (run->retries < 0) return ConfirmPopup("Communication error!", "Retry?");
    return asked < run->retries;
}

bool Acknowledged() {
    heard.clear();
    Cable_Link cable;
    return Wait_For_Ack(runPacing, cable);
}

// Shows the page about to be sent on the Programming panel.
void Show_Page(int page) {
    SetCtrlVal(iPanelProgram, PROGRAM_PROGRESS, page / (iHardwareTyp + 1));
    char label[64];
    Fmt(label, "Programming page %d (%d Bytes)", page, page * PAGE_DATA_BYTES);
    SetCtrlAttribute(iPanelProgram, PROGRAM_PROGRESS, ATTR_LABEL_TEXT, label);
    SetCtrlAttribute(iPanelProgram, PROGRAM_PAGES, ATTR_LABEL_TEXT,
                     Pages_To_Send_Text(page, Transfer_Page_Count().total, true).c_str());
    ProcessDrawEvents();
}

// Under bLinkLostEnds, a port that is gone ends the transfer at page with the reason, whatever
// retries would say: true then, with sProgramFailure set. what names the call when none was reported.
bool Lost_Ends(const char* what, int page) {
    if (!bLinkLostEnds || !Link_Lost()) return false;
    if (sLinkFailure.empty()) sLinkFailure = Call_Failure_Line(what, Usb_Error_Text());
    sProgramFailure = Cut_Off_Line(sLinkFailure, page, Transfer_Page_Count().total);
    Lamp(PROGRAM_MODULE_LED, LED_RED);
    Lamp(PROGRAM_DEVICE_LED, LED_RED);
    return true;
}

// Sends the pages; false when the user gave up on a page, with the reason in sProgramFailure.
bool Transfer(int module) {
    SetCtrlAttribute(iPanelProgram, PROGRAM_MODULE_LED, ATTR_OFF_COLOR, LED_GREEN);
    SetCtrlVal(iPanelProgram, PROGRAM_PROGRESS, 0);
    ProcessDrawEvents();

    // A repaint costs more than a fast page: fast pacing shows the page a few dozen times a second.
    const bool fast = runPacing == PACING_FAST;
    std::int64_t shownAt = 0;
    int shown = -1;
    Stream_Position pos;
    int page = 0;
    int askedPage = -1, asked = 0; // the "Retry?" questions about askedPage so far
    while (page < PAGES_PER_TYPE * (iHardwareTyp + 1)) {
        // A cancel that came while the last page was out takes effect before the next one.
        if (Cancel_Asked()) {
            cancelled = true;
            const Page_Count count = Transfer_Page_Count();
            sProgramFailure = Cancelled_Line(count.written, count.total);
            break;
        }
        if (!fast || shown < 0 || Clock_Ms() - shownAt >= FAST_SHOW_MS) {
            Show_Page(page);
            shown = page;
            shownAt = Clock_Ms();
        }

        const Stream_Position saved = pos;
        Build_Packet(sBuffer, page, pos, Stream_Source_Now(module));
        Write_RS232(PACKET_BYTES);
        if (Lost_Ends("Could not write to USB device", page)) return false;

        bool again = false;
        if (!Acknowledged()) {
            if (Lost_Ends("Could not read from device", page)) return false;
            // Cancelled while waiting: nothing to ask, the page is not counted.
            if (Cancel_Asked()) continue;
            // The question names the page it is about, and the panel why it is asked: a failed
            // write or read of the page says more than the missing answer.
            if (shown != page) Show_Page(shown = page);
            const std::string why = !sLinkFailure.empty() ? sLinkFailure
                                    : !Answer_Text(heard).empty()
                                        ? "the module answered '" + Answer_Text(heard) + "'"
                                        : std::string("the module did not answer");
            const std::string line = Unacknowledged_Line(page + 1, Transfer_Page_Count().total, why);
            Lamp(PROGRAM_MODULE_LED, LED_RED);
            if (!sLinkFailure.empty()) Lamp(PROGRAM_DEVICE_LED, LED_RED);
            std::string shownLine = line;
            shownLine[0] = char(std::toupper(static_cast<unsigned char>(shownLine[0])));
            SetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, shownLine.c_str());
            ProcessDrawEvents();
            if (page != askedPage) {
                askedPage = page;
                asked = 0;
            }
            const bool retry = Retry_Page(asked++);
            if (run->onRetry) run->onRetry(page, retry);
            if (!retry) {
                sProgramFailure = line;
                return false;
            }
            pos = saved;
            again = true;
        } else {
            iPagesDone = page + 1;
            // A page that went through after a retry: the lamps and the line say so again.
            if (Lamp_Colour(PROGRAM_MODULE_LED) != LED_GREEN) {
                Lamp(PROGRAM_MODULE_LED, LED_GREEN);
                Lamp(PROGRAM_DEVICE_LED, LED_GREEN);
                SetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, "");
            }
            // The animation may have been edited under the transfer: its end decides what it sends.
            if (pos.end || iPagesDone == PAGES_PER_TYPE * (iHardwareTyp + 1)) planned = iPagesDone;
            if (run->onPage) run->onPage(Transfer_Page_Count());
        }
        // What went wrong before an answer came has been overcome.
        if (!again) sLinkFailure.clear();
        if (pos.end) break;
        ProcessSystemEvents();
        if (!again) ++page;
    }
    // The last page sent is what the panel shows at the end, whichever pacing.
    if (iPagesDone > 0 && shown != iPagesDone - 1) Show_Page(iPagesDone - 1);
    return !cancelled;
}

// After a missing identification, listens on until IDENTIFY_LISTEN_MS past its wait (askedUs:
// when it was asked for): an answer that comes then is read into sBuffer and its delay returned in
// milliseconds, rounded to 10; -1 when none came.
int Listen_For_Late_Answer(std::int64_t askedUs) {
    const std::int64_t until = askedUs + std::int64_t(IDENTIFY_WAIT_MS + IDENTIFY_LISTEN_MS) * 1000;
    for (std::int64_t now = Clock_Us(); now < until; now = Clock_Us()) {
        FT_WaitForReceive(FTDIHandle, unsigned(until - now));
        unsigned waiting = 0;
        if (FT_GetQueueStatus(FTDIHandle, &waiting) != FT_OK) return -1;
        if (waiting == 0) continue;
        const std::int64_t came = Clock_Us();
        Read_RS232();
        if (iReadCount <= 0) return -1;
        return int(((came - askedUs) / 1000 + 5) / 10 * 10);
    }
    return -1;
}

} // namespace

Page_Count Transfer_Page_Count() {
    return {iPagesDone, std::max(planned, iPagesDone)};
}

Memory_Use Memory_Use_Of(const unsigned char* transition, int maxFrames, int hardwareType) {
    Memory_Use use;
    use.modulePages = PAGES_PER_TYPE * (hardwareType + 1);
    use.frames = maxFrames;
    use.pages = use.modulePages;
    // Every redraw asks, and most animations have no end marker early: the blocks of 32 frames
    // before it are passed over with a compare the compiler makes in a few vector steps.
    int f = 0;
    for (; f + 32 <= maxFrames; f += 32) {
        unsigned char any = 0;
        for (int k = 0; k < 32; ++k) any |= static_cast<unsigned char>((transition[f + k] & HOLD_MASK) == END_MARKER);
        if (any) break;
    }
    for (; f < maxFrames; ++f)
        if ((transition[f] & HOLD_MASK) == END_MARKER) {
            use.endMarker = f;
            use.frames = f + 1;
            // Where frame f's transition byte stands in the stream: after the setting bytes of
            // type 1 and f whole frames, behind the frame's 24 pixel bytes.
            const long byte = (hardwareType == 1 ? 3 : 0) + long(f) * (hardwareType == 1 ? 26 : 25) + 24;
            use.pages = std::min<long>(byte / PAGE_DATA_BYTES + 1, use.modulePages);
            break;
        }
    return use;
}

std::int64_t Wire_Bytes_Us(std::int64_t bytes, const Wire_Line& line) {
    if (line.baud == 0) return 0;
    return (bytes * BITS_PER_BYTE * 1000000 + line.baud / 2) / line.baud;
}

std::int64_t Page_Estimate_Us(Pacing pacing, const Wire_Line& line) {
    if (pacing == PACING_STANDARD) return STANDARD_PAGE_US;
    return Wire_Bytes_Us(PACKET_BYTES + ACK_BYTES, line) + std::int64_t(std::max(line.latencyMs, 0)) * 1000;
}

std::int64_t Transfer_Estimate_Us(int pages, Pacing pacing, const Wire_Line& line) {
    if (pages <= 0) return 0;
    // Standard pacing keeps its measured 105 ms a page, which covers the line many times over.
    if (pacing == PACING_STANDARD) return std::int64_t(pages) * STANDARD_PAGE_US;
    return IDENTIFY_US + Wire_Bytes_Us(3, line) + std::int64_t(pages) * Page_Estimate_Us(pacing, line);
}

std::int64_t Transfer_Estimate_Ms(int pages, Pacing pacing, const Wire_Line& line) {
    return (Transfer_Estimate_Us(pages, pacing, line) + 500) / 1000;
}

Wire_Line Transfer_Wire_Line() { return wireLine; }

bool Transfer_Without_Line() { return withoutLine; }

void Program_Cancel() { cancelAsked = 1; }

bool Program_Cancelled() { return cancelled; }

std::string Cancelled_Line(int done, int total) {
    return "Cancelled after page " + std::to_string(done) + " of " + std::to_string(total);
}

std::string Port_Line(const std::string& path, const std::string& description, Port_Origin origin) {
    std::string where;
    if (path.empty())
        where = description;
    else if (description.empty() || description.find(path) != std::string::npos)
        where = path; // a port named on the command line is described by its path
    else
        where = path + " (" + description + ")";
    // The panel's own words, in the user's language (the command line loads no translation).
    const std::string line = Words::arg(Words::tr("Port: %1"), {where});
    switch (origin) {
    case Port_Origin::Option: return line + Words::tr(", given with --port");
    case Port_Origin::Settings: return line + Words::tr(", chosen in Settings");
    case Port_Origin::Search: break;
    }
    return line + Words::arg(Words::tr(", found by its description %1"), {CABLE_DESCRIPTION});
}

// The store, the capacity and the type as they are now: events between pages may change them.
Stream_Source Stream_Source_Now(int module) {
    Stream_Source src;
    src.workspace = ucWorkspace;
    src.transition = ucTransition;
    src.palette = ucPalette;
    src.maxFrames = iMaxFrames;
    src.hardwareType = iHardwareTyp;
    src.module = module;
    src.setting = Setting_Control;
    return src;
}

Program_Result Program_Run(const Program_Request& request) {
    // A program button clicked while pages go out must not share the open device and sBuffer.
    Program_Result result;
    result.pacing = request.pacing;
    const int module = request.module;
    if (busy || module < 0 || module > 7) {
        result.reason = busy ? "Another transfer is running" : "There is no module " + std::to_string(module + 1);
        return result;
    }
    busy = true;
    run = &request;
    const std::int64_t startMs = Clock_Ms();
    sPortChoice = request.port;
    bLinkLostEnds = request.lostPortEnds;
    cancelAsked = 0;
    cancelled = false;
    runPacing = request.pacing;
    iPagesDone = 0;
    // What every count of this transfer is out of: the pages the animation fills as it starts.
    planned = Memory_Use_Of(ucTransition, iMaxFrames, iHardwareTyp).pages;
    ucLatencyTimer = runPacing == PACING_FAST ? FAST_LATENCY_MS : DEVICE_LATENCY_MS;
    sProgramFailure.clear();

    SetCtrlVal(iPanelProgram, PROGRAM_DEVICE_LED, 0);
    SetCtrlVal(iPanelProgram, PROGRAM_MODULE_LED, 0);
    SetCtrlAttribute(iPanelProgram, PROGRAM_DEVICE_LED, ATTR_OFF_COLOR, LED_DARK);
    SetCtrlAttribute(iPanelProgram, PROGRAM_MODULE_LED, ATTR_OFF_COLOR, LED_DARK);
    SetCtrlAttribute(iPanelProgram, PROGRAM_PACING, ATTR_LABEL_TEXT,
                     (runPacing == PACING_FAST ? Words::tr("Pacing: fast") : Words::tr("Pacing: standard")).c_str());
    // Nothing of the last run is left on the panel.
    SetCtrlAttribute(iPanelProgram, PROGRAM_PROGRESS, ATTR_LABEL_TEXT, "");
    SetCtrlVal(iPanelProgram, PROGRAM_PROGRESS, 0);
    SetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, "");
    SetCtrlAttribute(iPanelProgram, PROGRAM_BATCH, ATTR_LABEL_TEXT, request.batchLine.c_str());
    SetCtrlAttribute(iPanelProgram, PROGRAM_PAGES, ATTR_LABEL_TEXT, "");
    SetCtrlAttribute(iPanelProgram, PROGRAM_PORT, ATTR_LABEL_TEXT,
                     sPortChoice.empty() ? Words::tr("Port: automatic (cable search)").c_str()
                                         : Words::arg(Words::tr("Port: %1"), {sPortChoice}).c_str());
    SetCtrlAttribute(iPanelProgram, PROGRAM_CLOSE, ATTR_DIMMED, 1);
    SetCtrlAttribute(iPanelProgram, PROGRAM_CANCEL, ATTR_DIMMED, 0);
    DisplayPanel(iPanelProgram);
    // The panel is on the screen, lamps dark, before anything is asked: a fast transfer of a few
    // pages is over too soon for a first paint at its first page.
    ProcessDrawEvents();

    Get_Devices();
    if (iDeviceNum < 0) {
        // The chosen port's own line names it; the search's says where to choose one.
        sProgramFailure = sPortChoice.empty() ? request.noCableReason : sLinkFailure;
    } else {
        const Port_Origin origin = !sPortChoice.empty()                          ? Port_Origin::Settings
                                   : Is_Port_Option(sPortPath, sPortDescription) ? Port_Origin::Option
                                                                                 : Port_Origin::Search;
        SetCtrlAttribute(iPanelProgram, PROGRAM_PORT, ATTR_LABEL_TEXT,
                         Port_Line(sPortPath, sPortDescription, origin).c_str());
        Open_Device(); // a failed open shows in the identification that follows
        Take_Line();
        if (FTDIHandle == 0) Lamp(PROGRAM_DEVICE_LED, LED_RED);
        ProcessDrawEvents(); // the cable's lamp, while the module is asked
        // The command line stops at a port it cannot open, or one gone while it is asked who it is.
        const bool openFailed = bLinkLostEnds && FTDIHandle == 0;
        const std::int64_t askedUs = Clock_Us();
        if (!openFailed) Ask_Identity();
        const bool lost = openFailed || (bLinkLostEnds && Link_Lost());
        Identity identity = lost ? Identity::Silent : Identify_Reply(sBuffer, iReadCount, iHardwareTyp);
        int lateMs = -1;
        if (!lost && identity == Identity::Silent && FTDIHandle != 0 && sLinkFailure.empty()) {
            lateMs = Listen_For_Late_Answer(askedUs);
            if (lateMs >= 0) identity = Identify_Reply(sBuffer, iReadCount, iHardwareTyp);
        }
        if (lost) {
            if (sLinkFailure.empty())
                sLinkFailure = Call_Failure_Line("Could not read from device", Usb_Error_Text());
            sProgramFailure = sLinkFailure;
            Lamp(PROGRAM_MODULE_LED, LED_RED);
            Lamp(PROGRAM_DEVICE_LED, LED_RED);
        } else if (identity == Identity::Matches && lateMs < 0) {
            Transfer(module);
        } else {
            // A failed open or write comes first; the missing answer only follows from it. A
            // right answer that came too late still fails: the module must keep the time.
            sProgramFailure = !sLinkFailure.empty()               ? sLinkFailure
                              : identity == Identity::Matches ? Late_Line(lateMs)
                                                              : Identity_Line(identity, iHardwareTyp);
            if (!sLinkFailure.empty()) Lamp(PROGRAM_DEVICE_LED, LED_RED);
            Lamp(PROGRAM_MODULE_LED, LED_RED);
            SetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, sProgramFailure.c_str());
            ProcessDrawEvents();
            Sleep(IDENTIFY_FAIL_PAUSE_MS);
        }
        Close_Device();
    }

    SetCtrlAttribute(iPanelProgram, PROGRAM_CANCEL, ATTR_DIMMED, 1);
    SetCtrlAttribute(iPanelProgram, PROGRAM_CLOSE, ATTR_DIMMED, 0);
    SetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT, sProgramFailure.c_str());
    HidePanel(iPanelProgram);
    result.pages = Transfer_Page_Count();
    result.reason = sProgramFailure;
    result.end = cancelled ? Program_End::Cancelled : sProgramFailure.empty() ? Program_End::Done : Program_End::Failed;
    result.ms = Clock_Ms() - startMs;
    // One line for every run, whatever its end, outliving the panel.
    const std::string entry = "\n" + Program_End_Line(module, result) + "\n";
    SetCtrlVal(iPanelEdit, EDIT_LOG, entry.c_str());
    SetPanelStatusMessage(iPanelMain, Program_End_Line(module, result, true).c_str());
    run = nullptr;
    // The link's inputs are the request's, for this call only.
    sPortChoice.clear();
    bLinkLostEnds = false;
    busy = false;
    return result;
}

std::string Program_End_Line(int module, const Program_Result& result, bool translated) {
    const std::string m = std::to_string(module + 1);
    const std::string written = std::to_string(result.pages.written), total = std::to_string(result.pages.total);
    switch (result.end) {
    case Program_End::Done: {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.1f", double(result.ms) / 1000.0);
        const bool fast = result.pacing == PACING_FAST;
        const std::string pacing = !translated ? (fast ? "fast" : "standard")
                                   : fast      ? Words::tr("fast", "pacing")
                                               : Words::tr("standard", "pacing");
        return Fill(translated ? Words::tr("Module %1 programmed: %2 of %3 pages in %4 s (%5)")
                               : "Module %1 programmed: %2 of %3 pages in %4 s (%5)",
                    {m, written, total, seconds, pacing});
    }
    case Program_End::Cancelled:
        return Fill(translated ? Words::tr("Module %1: cancelled after page %2 of %3")
                               : "Module %1: cancelled after page %2 of %3",
                    {m, written, total});
    case Program_End::Failed: break;
    }
    return Fill(translated ? Words::tr("Module %1: %2") : "Module %1: %2", {m, result.reason});
}

void Program(int module) { Program_Run(Program_Request{.module = module}); }


bool Program_Running() { return busy; }
