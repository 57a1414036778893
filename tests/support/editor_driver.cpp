// Linked into the editor's own main (src/main.cpp) to make qobrista_driven: the whole editor
// program, driven by a test through its standard input with real mouse clicks and menu actions.
// Commands, one a line, each answered with "ok" once done:
//   pen C      click the swatch of pen colour C
//   draw X Y   left click on the LED of chain column X, row Y
//   quit       File > Quit
//   status     prints "status " and the text of the main window's status bar alert ("" when hidden)
//   log        prints "log " and the Log's lines, joined by " | "
//   menus      prints "menus " and the main window's menu titles, joined by " | "
// "ready" is printed once the event loop runs with the recovery file started (or tried).
#include "app/panels.h"
#include "document/draw.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "project/recovery.h"
#include "wiring/catalogue.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QCoreApplication>
#include <QPoint>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string pending;

void Answer(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void Run(const std::string& line) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "pen") {
        int colour = 0;
        in >> colour;
        QTest::mouseClick(GetCtrlWidget(iPanelMain, iColor[colour & 7]), Qt::LeftButton, {}, QPoint(8, 8));
    } else if (command == "draw") {
        int x = 0, y = 0;
        in >> x >> y;
        QTest::mouseClick(GetCtrlWidget(iPanelMain, iModule[(x / 8) & 7]), Qt::LeftButton, {},
                          QPoint(GRID_CELL * (x % 8) + GRID_CELL / 2, GRID_CELL * y + GRID_CELL / 2));
    } else if (command == "status") {
        QStatusBar* bar = GetPanelStatusBar(iPanelMain);
        auto* alert = bar ? bar->findChild<QLabel*>("status_alert") : nullptr;
        const bool shown = alert && alert->isVisibleTo(bar);
        std::printf("status %s\n", shown ? alert->text().toUtf8().constData() : "");
    } else if (command == "log") {
        char text[65536] = {};
        GetCtrlVal(iPanelEdit, EDIT_LOG, text, sizeof text);
        std::string lines = text;
        for (size_t at; (at = lines.find('\n')) != std::string::npos;) lines.replace(at, 1, " | ");
        std::printf("log %s\n", lines.c_str());
    } else if (command == "menus") {
        std::string titles;
        for (QAction* menu : GetPanelMenuBar(iPanelMain)->actions())
            titles += (titles.empty() ? "" : " | ") + menu->text().toStdString();
        std::printf("menus %s\n", titles.c_str());
    } else if (command == "quit") {
        Answer("ok");
        GetMenuItemAction(iPanelMain, MENU_QUIT)->trigger();
        return;
    } else {
        Answer("unknown");
        return;
    }
    Answer("ok");
}

void Read_Commands() {
    char buffer[4096];
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n <= 0) return;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        Run(line);
    }
}

void Wait_For_Editor() {
    // The event loop is running once the recovery file is started.
    if (!Recovery_Started()) {
        QTimer::singleShot(5, Wait_For_Editor);
        return;
    }
    auto* notifier = new QSocketNotifier(0, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { Read_Commands(); });
    Answer("ready");
}

void Start_Driver() { QTimer::singleShot(0, Wait_For_Editor); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start_Driver)
