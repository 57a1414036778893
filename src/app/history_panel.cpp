// The History panel over the edit history (document/history.h). The list is kept in step entry by
// entry, so recording one costs a row, not the whole list.
#include "app/history_panel.h"

#include "document/history.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <ctime>
#include <string>

namespace {

// What the list shows: the entries with serial numbers first..last, newest in row 0, and the row
// with the marker. Entries are counted by serial so that the oldest going and new ones coming are
// told apart from a history started anew.
struct Shown {
    bool valid = false;
    long long first = 0, last = -1;
    int markerRow = -1;
};
Shown g_shown;

// A rebuild costs a row per entry; past this many changes at once it is cheaper than row edits.
constexpr long long MAX_ROW_EDITS = 64;

std::string Clock_Text(long long timeMs) {
    const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

long long Serial_Of(int index) {
    return History_Serial_Of(index);
}

std::string Row_Of(int index, bool marked) {
    return History_Row_Text(History_Name(index), History_Frame(index), History_Time(index), marked);
}

bool Panel_Shown() {
    int visible = 0;
    return iPanelHistory > 0 && GetPanelAttribute(iPanelHistory, ATTR_VISIBLE, &visible) == 0 && visible;
}

void Show_Reach() {
    const int count = History_Count();
    const std::string text = History_Reach_Text(count, History_Dropped(), count > 0 ? History_Time(0) : 0);
    SetCtrlAttribute(iPanelHistory, HISTORY_REACH, ATTR_LABEL_TEXT, text.c_str());
}

void Rebuild() {
    DeleteListItem(iPanelHistory, HISTORY_LIST, 0, -1);
    const int count = History_Count(), marker = History_Marker();
    for (int i = count - 1; i >= 0; --i)
        InsertListItem(iPanelHistory, HISTORY_LIST, -1, Row_Of(i, i == marker).c_str());
    g_shown = {true, Serial_Of(0), Serial_Of(count - 1), count - 1 - marker};
}

void Follow() {
    const int count = History_Count();
    if (count == 0) return;
    const long long first = Serial_Of(0), last = Serial_Of(count - 1);
    const bool overlaps =
        g_shown.valid && first <= g_shown.last + 1 && last >= g_shown.last && first >= g_shown.first;
    if (!overlaps || (last - g_shown.last) + (first - g_shown.first) > MAX_ROW_EDITS) {
        Rebuild();
    } else {
        // The oldest that went, from the bottom; the new ones, on top; the newest, which an action
        // that goes on renames, written again.
        int rows = static_cast<int>(g_shown.last - g_shown.first + 1);
        const int gone = static_cast<int>(first - g_shown.first);
        if (gone > 0) DeleteListItem(iPanelHistory, HISTORY_LIST, rows - gone, gone);
        rows -= gone;
        const int added = static_cast<int>(last - g_shown.last);
        for (int k = 0; k < added; ++k)
            InsertListItem(iPanelHistory, HISTORY_LIST, 0, "");
        if (g_shown.markerRow >= 0) g_shown.markerRow += added;
        if (g_shown.markerRow >= rows + added) g_shown.markerRow = -1;
        for (int k = 0; k <= added && k < count; ++k) {
            const int index = count - 1 - k;
            ReplaceListItem(iPanelHistory, HISTORY_LIST, k, Row_Of(index, index == History_Marker()).c_str());
        }
        // The marker's old row loses it, the new one gains it.
        const int markerRow = count - 1 - History_Marker();
        if (g_shown.markerRow >= 0 && g_shown.markerRow != markerRow && g_shown.markerRow > added)
            ReplaceListItem(iPanelHistory, HISTORY_LIST, g_shown.markerRow,
                            Row_Of(count - 1 - g_shown.markerRow, false).c_str());
        if (markerRow > added)
            ReplaceListItem(iPanelHistory, HISTORY_LIST, markerRow, Row_Of(History_Marker(), true).c_str());
        g_shown = {true, first, last, markerRow};
    }
    SetCtrlVal(iPanelHistory, HISTORY_LIST, g_shown.markerRow);
    Show_Reach();
}

} // namespace

std::string History_Row_Text(const std::string& name, int frame, long long timeMs, bool marked) {
    return std::string(marked ? "\u25B6 " : "  ") + name + "\t" + std::to_string(frame) + "\t" +
           Clock_Text(timeMs);
}

std::string History_Reach_Text(int entries, long long dropped, long long oldestTimeMs) {
    const std::string count = entries == 1 ? Words::tr("1 entry")
                                           : Words::arg(Words::tr("%1 entries"), {std::to_string(entries)});
    if (dropped <= 0) return Words::arg(Words::tr("Reaches back to the start: %1."), {count});
    const std::string let = dropped == 1 ? Words::tr("1 older entry was let go to keep memory.")
                                         : Words::arg(Words::tr("%1 older entries were let go to keep memory."),
                                                      {std::to_string(dropped)});
    return Words::arg(Words::tr("Reaches back %1, to %2; %3"), {count, Clock_Text(oldestTimeMs), let});
}

void History_Panel_Follow() {
    if (!Panel_Shown()) {
        g_shown.valid = false; // filled whole when next shown
        return;
    }
    Follow();
}

int Hist_Panel(int, int event, void*, int, int) {
    if (event == EV_CLOSE) HidePanel(iPanelHistory);
    return 0;
}

int History_Select(int, int, int event, void*, int row, int) {
    if (event != EV_COMMIT) return 0;
    const int index = History_Count() - 1 - row;
    if (index < 0 || index >= History_Count()) return 0;
    ucPlayFlag = 0;
    History_Go(index);
    return 0;
}

void History_Menu(int menuItem) {
    switch (menuItem) {
    case MENU_HISTORY:
        DisplayPanel(iPanelHistory);
        if (!g_shown.valid) Rebuild();
        Follow();
        break;
    case MENU_STEP_BACK:
        ucPlayFlag = 0;
        History_Step(-1);
        break;
    case MENU_STEP_FORWARD:
        ucPlayFlag = 0;
        History_Step(+1);
        break;
    default:
        break;
    }
}
