// No text of any panel is cut off at this screen's font size (the suite runs at the default
// 96 dpi and at 120 dpi, a 125 % text scale): every label, button, check box, LED and group
// title, and every choice of every ring, fits the room the panel gives it.
#include "app/app_fixture.h"
#include "app/meter.h"
#include "platform/ui/ui_private.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionComboBox>

#include <string>
#include <vector>

namespace {

// Room a piece of text needs beyond its advance: a pixel either side, so that no glyph touches
// the edge where it would be cut.
constexpr int SLACK = 2;

std::string Name(const QWidget* w, const QString& text) {
    return (w->window()->windowTitle() + " / " + text).toStdString();
}

std::vector<std::string> Clipped(QWidget* window) {
    std::vector<std::string> clipped;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty()) continue;
            const QRect room = label->contentsRect();
            // A wrapping label needs the height of its lines at its width; another one its line.
            const QSize need = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                                                 : fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, text).size();
            if (need.width() + SLACK > room.width() || need.height() > room.height())
                clipped.push_back(Name(w, text) + " needs " + std::to_string(need.width()) + "x" +
                                  std::to_string(need.height()) + ", has " + std::to_string(room.width()) + "x" +
                                  std::to_string(room.height()));
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            if (box->sizeHint().width() > box->width())
                clipped.push_back(Name(w, box->text()) + " needs " + std::to_string(box->sizeHint().width()));
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            const int need = fm.horizontalAdvance(button->text()) + 2 * margin;
            if (need > button->width() || fm.height() + 4 > button->height())
                clipped.push_back(Name(w, button->text()) + " needs " + std::to_string(need));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const int room = combo->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                                 .width();
            for (int i = 0; i < combo->count(); ++i) {
                const int need = fm.horizontalAdvance(combo->itemText(i)) + SLACK;
                if (need > room)
                    clipped.push_back(Name(w, combo->itemText(i)) + " needs " + std::to_string(need) + ", has " +
                                      std::to_string(room));
            }
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
            // The widest value with the arrows beside it.
            if (spin->sizeHint().width() > spin->width() || fm.height() + 4 > spin->height())
                clipped.push_back(Name(w, spin->toolTip()) + " needs " + std::to_string(spin->sizeHint().width()) +
                                  ", has " + std::to_string(spin->width()));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (fm.horizontalAdvance(group->title()) + 16 > group->width())
                clipped.push_back(Name(w, group->title()));
        } else if (auto* led = dynamic_cast<ui_private::LedWidget*>(w)) {
            // The lamp is drawn at the left, the text after it.
            const int lamp = std::max(2, std::min(led->width(), led->height()) - 2);
            if (!led->text.isEmpty() && fm.horizontalAdvance(led->text) + lamp + 7 + SLACK > led->width())
                clipped.push_back(Name(w, led->text));
        }
    }
    return clipped;
}

class ClipTest : public AppTest {};

TEST_F(ClipTest, NoTextIsCutOffOnAnyPanel) {
    // The widest texts the editor puts into its labels.
    ASSERT_NO_FATAL_FAILURE(UseType(1));
    GoTo(5040);
    SetCtrlAttribute(iPanelProgram, PROGRAM_PROGRESS, ATTR_LABEL_TEXT, "Programming page 1023 (130944 Bytes)");
    SetCtrlAttribute(iPanelProgram, PROGRAM_FAILURE, ATTR_LABEL_TEXT,
                     "Page 1024 of 1024 was not acknowledged (Could not write to USB device: the port "
                     "/dev/ttyUSB0 went away (cable unplugged?))");
    SetCtrlAttribute(iPanelProgram, PROGRAM_PAGES, ATTR_LABEL_TEXT, "page 1024 of 1024 to send");
    SetCtrlAttribute(iPanelProgram, PROGRAM_PORT, ATTR_LABEL_TEXT,
                     "Port: /dev/serial/by-id/usb-FTDI_TTL232R-3V3_FT4A8B3C-if00-port0, chosen in Settings");
    // what the Welcome panel says of recovery files at its longest, and the status bar's alert
    SetCtrlVal(iPanelWelcome, WELCOME_RECOVER_INFO, "Unsaved animation from 2026-12-18 23:59:59, 5041 frames");
    SetCtrlAttribute(iPanelWelcome, WELCOME_RECOVER, ATTR_LABEL_TEXT,
                     "Recover unsaved animation (damaged: 5040 of 5041 frames readable)");
    SetCtrlVal(iPanelWelcome, WELCOME_RECOVER_UNREADABLE,
               "A recovery file that cannot be read is kept for you to keep or delete: "
               "/home/someone/.local/state/qobrista/recovery-4194304-12.qob");
    for (int control : {WELCOME_RECOVER_INFO, WELCOME_RECOVER, WELCOME_RECOVER_UNREADABLE})
        SetCtrlAttribute(iPanelWelcome, control, ATTR_VISIBLE, 1);
    SetPanelStatusAlert(iPanelMain,
                        "Unsaved work is not being kept: No space left on device (~/.local/state/qobrista)", 0xC00000);
    // the memory meter at its longest: the whole module of type 1, under both pacings
    for (bool fast : {false, true}) {
        SetMenuBarAttribute(iPanelMain, MENU_FAST_TRANSFER, ATTR_CHECKED, fast);
        Show_Memory_Meter();
        for (int panel : {iPanelMain, iPanelEdit, iPanelProgram, iPanelPalette, iPanelWelcome}) {
            QWidget* window = GetPanelWidget(panel);
            ASSERT_NE(window, nullptr);
            for (const std::string& text : Clipped(window)) ADD_FAILURE() << "cut off: " << text;
        }
    }
}

} // namespace
