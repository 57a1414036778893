// The memory meter: its text from the frame store, the hardware type and the remembered pacing.
#include "app/meter.h"

#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <cstdio>

std::string Duration_Text(std::int64_t ms) {
    char text[32];
    if (ms < 1000)
        std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>(ms));
    else if (ms < 59950)
        std::snprintf(text, sizeof text, "%.1f s", double(ms) / 1000.0);
    else {
        const long long s = (ms + 500) / 1000;
        std::snprintf(text, sizeof text, "%lld min %lld s", s / 60, s % 60);
    }
    return text;
}

std::string Memory_Meter_Text(const Memory_Use& use, Pacing pacing) {
    std::string text = Frames_In_Use_Text(use.endMarker, use.frames);
    text += "\n" + Words::arg(Words::tr("%1 of %2 pages, "), {std::to_string(use.pages), std::to_string(use.modulePages)});
    const std::string time = Duration_Text(Transfer_Estimate_Ms(use.pages, pacing, Transfer_Wire_Line()));
    text += pacing == PACING_FAST ? Words::arg(Words::tr("about %1 to program (fast)"), {time})
                                  : Words::arg(Words::tr("%1 to program"), {time});
    return text;
}

void Show_Memory_Meter() {
    // The pacing as the Settings menu shows it (the remembered choice, put there at start-up); a
    // redraw comes with every playback tick, so the label is only set when its text changes.
    int fast = 0;
    GetMenuBarAttribute(iPanelMain, MENU_FAST_TRANSFER, ATTR_CHECKED, &fast);
    const std::string text = Memory_Meter_Text(Memory_Use_Of(ucTransition, iMaxFrames, iHardwareTyp),
                                               fast ? PACING_FAST : PACING_STANDARD);
    char shown[256] = {};
    GetCtrlAttribute(iPanelMain, MAIN_MEMORY, ATTR_LABEL_TEXT, shown, sizeof shown);
    if (text != shown) SetCtrlAttribute(iPanelMain, MAIN_MEMORY, ATTR_LABEL_TEXT, text.c_str());
}
