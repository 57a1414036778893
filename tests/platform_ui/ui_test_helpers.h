// Helpers for the run-time tests: small panel resources written on the fly, a recorder for
// callbacks, and waiting on the event loop without timing anything.
#pragma once

#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <fstream>
#include <string>
#include <vector>

struct CtrlEvent {
    int panel;
    int control;
    int event;
    int data1;
    int data2;
    int value; // GetCtrlVal at the time of the callback, 0 for controls without an int value
    bool operator==(const CtrlEvent&) const = default;
};

inline std::vector<CtrlEvent>& Recorded() {
    static std::vector<CtrlEvent> events;
    return events;
}

inline int RecordCtrl(int panel, int control, int event, void*, int data1, int data2) {
    int value = 0;
    if (GetCtrlVal(panel, control, &value) != UI_OK) value = 0;
    Recorded().push_back({panel, control, event, data1, data2, value});
    return 0;
}

inline std::string WriteText(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes json as panels.uir in a fresh folder and loads the panel with that resource number.
inline int LoadJson(const std::string& json, int resource = 1, std::string* dirOut = nullptr) {
    std::string dir = TempDir();
    if (dirOut) *dirOut = dir;
    return LoadPanel(0, WriteText(dir, "panels.uir", json).c_str(), resource);
}

// Dispatches events until done() holds or a generous deadline passes; false on the deadline.
template <typename Done> bool ProcessUntil(Done done, int deadlineMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs) return false;
        ProcessSystemEvents();
        QTest::qSleep(1);
    }
    return true;
}

// Shows the panel and waits until the window can take clicks and keys.
inline void ShowAndWait(int panel) {
    ASSERT_EQ(DisplayPanel(panel), UI_OK);
    QWidget* window = GetPanelWidget(panel);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
}

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Recorded().clear();
        Popups().clear();
        RegisterCtrlCallback("Record", RecordCtrl);
    }
    // When several tests share a process, panels left over would tick and take focus in the next.
    // Handles are small and never reused, so every panel so far lies below a fresh one.
    void TearDown() override {
        int last = LoadJson(R"({"panels":[{"resource":1,"width":1,"height":1}]})");
        for (int h = 1; h <= last; ++h) DiscardPanel(h);
        ProcessSystemEvents();
    }
};
