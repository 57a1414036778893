// Control values and attributes: what code reads and writes, always without firing callbacks.
#include "platform/ui/ui_private.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <cstring>

using namespace ui_private;

namespace {

// The kinds that carry min and max. SetIntValue clamps the same three, and the range attributes
// refuse every other kind, so a kind added here needs a case in SetIntValue and SetRange too.
bool HasRange(Kind k) { return k == Kind::Numeric || k == Kind::Slider || k == Kind::Progress; }

// Expects lo <= hi. Values outside are pulled to the nearer end: with 0 and 10, 12 gives 10 and -3
// gives 0.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Shows c->value in the widget, with its signals held back.
void ShowValue(Control& c) {
    // The blocker restores the widget's earlier signal state at return, so it also works inside
    // SetRange, which holds a blocker of its own.
    QSignalBlocker block(c.input);
    switch (c.kind) {
    case Kind::Numeric:
        static_cast<QSpinBox*>(c.input)->setValue(c.value);
        break;
    case Kind::Slider:
        static_cast<QSlider*>(c.input)->setValue(c.value);
        break;
    case Kind::Progress:
        static_cast<QProgressBar*>(c.input)->setValue(c.value);
        break;
    case Kind::Toggle:
        static_cast<QCheckBox*>(c.input)->setChecked(c.value != 0);
        break;
    case Kind::Led:
        // The LED has no setter that repaints it, so its state is changed directly and update()
        // queues the paint.
        c.led->lit = c.value != 0;
        c.led->update();
        break;
    default:
        break;
    }
}

// Takes lo <= hi; SetCtrlAttribute makes sure of that by moving the other bound along. A value
// left outside the new range is clamped, not refused: 80 in 0..100 becomes 50 when the range
// shrinks to 0..50.
void SetRange(Control& c, int lo, int hi) {
    // The range it has already: the value is within it, and the widget needs no new layout.
    if (lo == c.min && hi == c.max) return;
    c.min = lo;
    c.max = hi;
    c.value = Clamp(c.value, lo, hi);
    // setRange may move the widget's own value and emit a change, so signals are held before the
    // first widget call.
    QSignalBlocker block(c.input);
    switch (c.kind) {
    case Kind::Numeric:
        static_cast<QSpinBox*>(c.input)->setRange(lo, hi);
        break;
    case Kind::Slider:
        static_cast<QSlider*>(c.input)->setRange(lo, hi);
        break;
    case Kind::Progress:
        // QProgressBar resets itself when its value leaves the range; set the clamped value after.
        static_cast<QProgressBar*>(c.input)->setRange(lo, hi);
        break;
    default:
        break;
    }
    // Calls ShowValue directly because c.value already holds the clamped number: SetIntValue would
    // find it equal and return without touching the widget.
    ShowValue(c);
}

// List boxes and rings finish inside their own cases. The other kinds only bring the value into
// its allowed form in the switch, then share the comparison and display at the end. An
// out-of-range number is adjusted and still returns UI_OK.
int SetIntValue(Control& c, int value) {
    switch (c.kind) {
    case Kind::ListBox: {
        auto* list = static_cast<QTreeWidget*>(c.input);
        QSignalBlocker block(list);
        // A list's value is its current row index. A negative index, or one past the last row,
        // gives a null item, and setting that clears the current row. Nothing is stored in c.value
        // here, since GetIntValue asks the widget, whose index stays right after rows are inserted
        // or deleted.
        QTreeWidgetItem* item = value >= 0 ? list->topLevelItem(value) : nullptr;
        list->setCurrentItem(item);
        if (item) list->scrollToItem(item);
        return UI_OK;
    }
    case Kind::Numeric:
    case Kind::Slider:
    case Kind::Progress:
        value = Clamp(value, c.min, c.max);
        break;
    case Kind::Toggle:
    case Kind::Led:
        // Reduced to 0 or 1 before the comparison below, so writing 5 to a lit LED counts as no
        // change and causes no repaint.
        value = value ? 1 : 0;
        break;
    // A ring takes the item whose value lies nearest to the one asked for. With items 10, 20 and
    // 30, a request for 25 measures 15, 5 and 5; the strict comparison keeps the earlier of two
    // equal distances, so index 1 is chosen and c.value becomes 20.
    case Kind::Ring: {
        // Must come before the search: with no items, best would stay 0 and index an empty
        // container.
        if (c.itemValues.empty()) return UI_ERR_ATTRIBUTE;
        if (value == c.value) return UI_OK;
        int best = 0;
        // Real distances are never negative, so -1 marks that no item has been measured and the
        // first one is always taken.
        long long bestDistance = -1;
        for (std::size_t i = 0; i < c.itemValues.size(); ++i) {
            // Widened before subtracting, because the distance between two ints can exceed an int:
            // from -2147483648 to 2147483647 it is 4294967295.
            long long d = std::llabs(static_cast<long long>(c.itemValues[i]) - value);
            if (bestDistance < 0 || d < bestDistance) {
                best = static_cast<int>(i);
                bestDistance = d;
            }
        }
        c.value = c.itemValues[static_cast<std::size_t>(best)];
        QSignalBlocker block(c.input);
        // The position in itemValues serves as the combo box index, so both must list the items in
        // the same order.
        static_cast<QComboBox*>(c.input)->setCurrentIndex(best);
        return UI_OK;
    }
    default:
        return UI_ERR_ATTRIBUTE;
    }
    // Compared only after clamping: in a range of 0..100 already at 100, a request for 130 ends
    // here.
    if (value == c.value) return UI_OK;
    c.value = value;
    ShowValue(c);
    return UI_OK;
}

int GetIntValue(const Control& c, int* value) {
    switch (c.kind) {
    case Kind::ListBox: {
        auto* list = static_cast<QTreeWidget*>(c.input);
        // With no current row the result is -1, which SetIntValue accepts back as "no row". A null
        // pointer is allowed and skips the write.
        if (value) *value = list->currentItem() ? list->indexOfTopLevelItem(list->currentItem()) : -1;
        return UI_OK;
    }
    case Kind::Numeric:
    case Kind::Slider:
    case Kind::Progress:
    case Kind::Toggle:
    case Kind::Led:
    case Kind::Ring:
        // Read from c.value, not from the widget, so whatever changes the widget must also keep
        // c.value up to date.
        if (value) *value = c.value;
        return UI_OK;
    default:
        return UI_ERR_ATTRIBUTE;
    }
}

QString LabelText(const Control& c) {
    // A separate label widget comes first. Without one, the caption is looked for in the control's
    // own widget or LED state, and kinds that have neither give an empty string.
    if (c.label) return c.label->text();
    switch (c.kind) {
    case Kind::Button:
    case Kind::Toggle:
        return static_cast<QAbstractButton*>(c.input)->text();
    case Kind::Label:
        return static_cast<QLabel*>(c.input)->text();
    case Kind::Group:
        return static_cast<QGroupBox*>(c.input)->title();
    case Kind::Led:
        return c.led->text;
    default:
        return {};
    }
}

int SetLabelText(Control& c, const QString& text) {
    // The same text again changes nothing on screen: no new layout, no repaint.
    if (LabelText(c) == text) return UI_OK;
    if (c.label) {
        c.label->setText(text);
        // A separate label sits beside its control, so new text calls for a new layout of the two.
        // The kinds below carry the text themselves and skip this.
        LayoutControl(c);
        return UI_OK;
    }
    switch (c.kind) {
    case Kind::Button:
    case Kind::Toggle:
        static_cast<QAbstractButton*>(c.input)->setText(text);
        return UI_OK;
    case Kind::Label:
        static_cast<QLabel*>(c.input)->setText(text);
        return UI_OK;
    case Kind::Group:
        static_cast<QGroupBox*>(c.input)->setTitle(text);
        return UI_OK;
    case Kind::Led:
        c.led->text = text;
        c.led->update();
        return UI_OK;
    default:
        // Reached only with non-empty text: for these kinds LabelText gives an empty string, so an
        // empty request has already returned UI_OK above.
        return UI_ERR_ATTRIBUTE;
    }
}

void AppendText(QPlainTextEdit* edit, const QString& text) {
    // insertPlainText adds exactly the text; appendPlainText would start a new paragraph.
    QTextCursor cursor(edit->document());
    // A new cursor starts at the beginning of the document, so it has to be moved first. Using it
    // instead of the widget's own cursor means a selection made by the user is not replaced by the
    // insertion.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

} // namespace

namespace ui_private {

// Copies UTF-8 cut to capacity - 1 bytes and always ends it with a zero: "abcdef" into 4 bytes
// becomes "abc". Longer text is cut without an error.
void CopyOut(const QString& text, char* target, std::size_t capacity) {
    // Zero must be refused here, because capacity is unsigned and capacity - 1 would wrap to a
    // huge number.
    if (!target || capacity == 0) return;
    QByteArray bytes = text.toUtf8();
    std::size_t n = std::min(static_cast<std::size_t>(bytes.size()), capacity - 1);
    std::memcpy(target, bytes.constData(), n);
    target[n] = '\0';
}

} // namespace ui_private

int SetCtrlVal(int panel, int control, int value) {
    Control* c = nullptr;
    int status = Lookup(panel, control, c);
    return status == UI_OK ? SetIntValue(*c, value) : status;
}

// Text is appended to a text box but replaces the content of a string field or label; ResetTextBox
// is the call that replaces a text box's content. Null text counts as empty.
int SetCtrlVal(int panel, int control, const char* text) {
    Control* c = nullptr;
    bool built = false;
    int status = LookupState(panel, control, c, built);
    if (status != UI_OK) return status;
    const QString s = QString::fromUtf8(text ? text : "");
    // A text box keeps its text itself until its widget is made.
    if (c->kind == Kind::TextBox && !built) {
        c->text += s;
        return UI_OK;
    }
    // The remaining kinds keep their text in the widget, so a control that is not built goes
    // through Lookup before c->input is used.
    if (!built && (status = Lookup(panel, control, c)) != UI_OK) return status;
    switch (c->kind) {
    case Kind::TextBox:
        AppendText(static_cast<QPlainTextEdit*>(c->input), s);
        return UI_OK;
    case Kind::String: {
        auto* edit = static_cast<QLineEdit*>(c->input);
        // setText moves the cursor to the end and drops the selection and undo history, so equal
        // text is left alone.
        if (edit->text() == s) return UI_OK;
        QSignalBlocker block(edit);
        edit->setText(s);
        return UI_OK;
    }
    case Kind::Label:
        static_cast<QLabel*>(c->input)->setText(s);
        return UI_OK;
    default:
        return UI_ERR_ATTRIBUTE;
    }
}

int GetCtrlVal(int panel, int control, int* value) {
    Control* c = nullptr;
    int status = Lookup(panel, control, c);
    return status == UI_OK ? GetIntValue(*c, value) : status;
}

int GetCtrlVal(int panel, int control, char* text, std::size_t capacity) {
    Control* c = nullptr;
    bool built = false;
    int status = LookupState(panel, control, c, built);
    if (status != UI_OK) return status;
    // The reading side of the same rule as in SetCtrlVal: until the widget exists, the collected
    // text is in c->text.
    if (c->kind == Kind::TextBox && !built) {
        CopyOut(c->text, text, capacity);
        return UI_OK;
    }
    if (!built && (status = Lookup(panel, control, c)) != UI_OK) return status;
    switch (c->kind) {
    case Kind::TextBox:
        CopyOut(static_cast<QPlainTextEdit*>(c->input)->toPlainText(), text, capacity);
        return UI_OK;
    case Kind::String:
        CopyOut(static_cast<QLineEdit*>(c->input)->text(), text, capacity);
        return UI_OK;
    case Kind::Label:
        CopyOut(static_cast<QLabel*>(c->input)->text(), text, capacity);
        return UI_OK;
    case Kind::Ring:
        // A ring read as text gives the caption of the chosen item, while the int overload gives
        // that item's value.
        CopyOut(static_cast<QComboBox*>(c->input)->currentText(), text, capacity);
        return UI_OK;
    default:
        return UI_ERR_ATTRIBUTE;
    }
}

int ResetTextBox(int panel, int control, const char* text) {
    Control* c = nullptr;
    bool built = false;
    int status = LookupState(panel, control, c, built);
    if (status != UI_OK) return status;
    if (c->kind != Kind::TextBox) return UI_ERR_ATTRIBUTE;
    const QString s = QString::fromUtf8(text ? text : "");
    if (!built) {
        c->text = s;
        return UI_OK;
    }
    auto* edit = static_cast<QPlainTextEdit*>(c->input);
    // The text it already holds is not laid out again.
    if (edit->document()->toPlainText() != s) edit->setPlainText(s);
    // Done even when the text was unchanged, so the view returns to the end if the user had
    // scrolled up.
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
    return UI_OK;
}

namespace {

// Qt hands the focus of a control that is hidden or dimmed to the next one in the tab order, which
// may be a text field that would then take the user's keys (Ctrl+Z, typing) instead of the window's
// shortcuts. The panel itself keeps the focus instead, so nothing is typed into by itself.
void Release_Focus(int panel, Control& c) {
    Panel* p = FindPanel(panel);
    if (!p || !p->client || !c.box) return;
    // The window remembers its focus widget even while it is not the active window, so this also
    // covers a control dimmed in the background.
    QWidget* focus = c.box->window()->focusWidget();
    // A box may contain the widget that really has the focus, so descendants count too. Focus held
    // by another control is left where it is.
    if (!focus || (focus != c.box && !c.box->isAncestorOf(focus))) return;
    p->client->setFocus(Qt::OtherFocusReason);
}

} // namespace

void ui_private::SetDimmed(Control& c, bool dimmed) {
    c.box->setEnabled(!dimmed);
    // c.shortcut is never changed here; it keeps the key sequence so that enabling the button
    // again can put it back.
    if (c.kind == Kind::Button && !c.shortcut.isEmpty())
        static_cast<QAbstractButton*>(c.input)->setShortcut(dimmed ? QKeySequence() : c.shortcut);
}

int SetCtrlAttribute(int panel, int control, int attribute, int value) {
    Control* c = nullptr;
    int status = Lookup(panel, control, c);
    if (status != UI_OK) return status;
    switch (attribute) {
    case ATTR_VALUE:
        return SetIntValue(*c, value);
    case ATTR_DIMMED:
        if (c->kind == Kind::Timer) return UI_ERR_ATTRIBUTE;
        // Has to run before the box is disabled, since Qt moves the focus on at that moment. The
        // hiding case below keeps the same order.
        if (value) Release_Focus(panel, *c);
        SetDimmed(*c, value != 0);
        return UI_OK;
    case ATTR_VISIBLE:
        if (c->kind == Kind::Timer) return UI_ERR_ATTRIBUTE;
        if (!value) Release_Focus(panel, *c);
        c->box->setVisible(value != 0);
        return UI_OK;
    case ATTR_MAX_VALUE:
        if (!HasRange(c->kind)) return UI_ERR_ATTRIBUTE;
        // A maximum below the current minimum pulls the minimum down with it: 10..100 given a
        // maximum of 5 becomes 5..5. ATTR_MIN_VALUE mirrors this upward.
        SetRange(*c, std::min(c->min, value), value);
        return UI_OK;
    case ATTR_MIN_VALUE:
        if (!HasRange(c->kind)) return UI_ERR_ATTRIBUTE;
        SetRange(*c, value, std::max(c->max, value));
        return UI_OK;
    case ATTR_ON_COLOR:
    case ATTR_OFF_COLOR: {
        if (c->kind != Kind::Led) return UI_ERR_ATTRIBUTE;
        QColor& colour = attribute == ATTR_ON_COLOR ? c->led->on : c->led->off;
        const QColor wanted = QColor::fromRgb(ToQRgb(value));
        if (colour == wanted) return UI_OK;
        colour = wanted;
        // Only the colour on show needs a repaint.
        if ((attribute == ATTR_ON_COLOR) == c->led->lit) c->led->update();
        return UI_OK;
    }
    case ATTR_PEN_COLOR:
        if (c->kind != Kind::Canvas) return UI_ERR_ATTRIBUTE;
        c->canvas->pen = ToQRgb(value);
        return UI_OK;
    case ATTR_ZOOM: {
        if (c->kind != Kind::Canvas) return UI_ERR_ATTRIBUTE;
        // Requests outside 1 to 8 go to the nearer limit, so 0 becomes 1 and 20 becomes 8. The box
        // is then a whole multiple of the canvas: width 320 at zoom 3 gives 960.
        const int zoom = std::clamp(value, 1, 8);
        // The box already has the size of its zoom: the same zoom again asks for no repaint.
        if (zoom == c->canvas->zoom) return UI_OK;
        c->canvas->zoom = zoom;
        if (c->box) {
            c->box->resize(c->canvas->width * c->canvas->zoom, c->canvas->height * c->canvas->zoom);
            c->box->update();
        }
        return UI_OK;
    }
    case ATTR_CTRL_LEFT:
    case ATTR_CTRL_TOP:
        if (c->kind == Kind::Timer || !c->box) return UI_ERR_ATTRIBUTE;
    {
        // Given in the panel's layout; the box's parent may be the scroll region's content.
        const QPoint now = c->box->pos() - c->offset;
        // Only the named coordinate changes; the other is read back and reused. With offset (10,
        // 40) and the box at (30, 90), the layout position is (20, 50); setting left to 5 moves
        // the box to (15, 90).
        c->box->move(QPoint(attribute == ATTR_CTRL_LEFT ? value : now.x(), attribute == ATTR_CTRL_TOP ? value : now.y()) +
                     c->offset);
        return UI_OK;
    }
    case ATTR_DOWN: {
        if (c->kind != Kind::Button) return UI_ERR_ATTRIBUTE;
        auto* button = static_cast<QAbstractButton*>(c->input);
        c->down = value ? 1 : 0;
        // Shown as a checked button, which the style draws pressed; clicks do not turn it over.
        button->setCheckable(true);
        // A button that is not checkable ignores setChecked(true), so setCheckable has to come
        // first.
        if (button->isChecked() != (value != 0)) button->setChecked(value != 0);
        return UI_OK;
    }
    case ATTR_ENABLED:
        if (c->kind != Kind::Timer) return UI_ERR_ATTRIBUTE;
        // Calling start() on a running timer would begin its interval again, so enabling it
        // repeatedly must not put off the next tick.
        if (value && !c->timer->isActive()) c->timer->start();
        if (!value) c->timer->stop();
        return UI_OK;
    case ATTR_INTERVAL:
        // Zero is accepted: a Qt timer with interval 0 fires each time the event loop has handled
        // its pending events.
        if (c->kind != Kind::Timer || value < 0) return UI_ERR_ATTRIBUTE;
        c->timer->setInterval(value);
        return UI_OK;
    default:
        return UI_ERR_ATTRIBUTE;
    }
}

int SetCtrlAttribute(int panel, int control, int attribute, const char* text) {
    Control* c = nullptr;
    int status = Lookup(panel, control, c);
    if (status != UI_OK) return status;
    if (attribute != ATTR_LABEL_TEXT) return UI_ERR_ATTRIBUTE;
    return SetLabelText(*c, QString::fromUtf8(text ? text : ""));
}

// Most cases fill v and leave the write to the end, so *value stays untouched when an error is
// returned. A null pointer is allowed.
int GetCtrlAttribute(int panel, int control, int attribute, int* value) {
    Control* c = nullptr;
    int status = Lookup(panel, control, c);
    if (status != UI_OK) return status;
    int v = 0;
    switch (attribute) {
    case ATTR_VALUE:
        return GetIntValue(*c, value);
    case ATTR_DIMMED:
        if (c->kind == Kind::Timer) return UI_ERR_ATTRIBUTE;
        // isEnabled() also takes the parents into account, so a control inside a disabled parent
        // reads as dimmed.
        v = c->box->isEnabled() ? 0 : 1;
        break;
    case ATTR_VISIBLE:
        if (c->kind == Kind::Timer) return UI_ERR_ATTRIBUTE;
        // isHidden() tells whether the control itself is hidden. isVisible() would also be false
        // for a shown control whose panel is not on screen yet.
        v = c->box->isHidden() ? 0 : 1;
        break;
    case ATTR_MAX_VALUE:
    case ATTR_MIN_VALUE:
        if (!HasRange(c->kind)) return UI_ERR_ATTRIBUTE;
        v = attribute == ATTR_MAX_VALUE ? c->max : c->min;
        break;
    case ATTR_ON_COLOR:
    case ATTR_OFF_COLOR:
        if (c->kind != Kind::Led) return UI_ERR_ATTRIBUTE;
        v = FromQRgb((attribute == ATTR_ON_COLOR ? c->led->on : c->led->off).rgb());
        break;
    case ATTR_PEN_COLOR:
        if (c->kind != Kind::Canvas) return UI_ERR_ATTRIBUTE;
        v = FromQRgb(c->canvas->pen);
        break;
    case ATTR_ZOOM:
        if (c->kind != Kind::Canvas) return UI_ERR_ATTRIBUTE;
        v = c->canvas->zoom;
        break;
    case ATTR_CTRL_LEFT:
    case ATTR_CTRL_TOP:
        if (c->kind == Kind::Timer || !c->box) return UI_ERR_ATTRIBUTE;
        // Takes off the offset that the setter adds, so a position written through
        // SetCtrlAttribute reads back the same.
        v = attribute == ATTR_CTRL_LEFT ? c->box->x() - c->offset.x() : c->box->y() - c->offset.y();
        break;
    case ATTR_DOWN:
        if (c->kind != Kind::Button) return UI_ERR_ATTRIBUTE;
        v = c->down > 0 ? 1 : 0;
        break;
    case ATTR_ENABLED:
        if (c->kind != Kind::Timer) return UI_ERR_ATTRIBUTE;
        v = c->timer->isActive() ? 1 : 0;
        break;
    case ATTR_INTERVAL:
        if (c->kind != Kind::Timer) return UI_ERR_ATTRIBUTE;
        v = c->timer->interval();
        break;
    default:
        return UI_ERR_ATTRIBUTE;
    }
    if (value) *value = v;
    return UI_OK;
}

int GetCtrlAttribute(int panel, int control, int attribute, char* text, std::size_t capacity) {
    Control* c = nullptr;
    int status = Lookup(panel, control, c);
    if (status != UI_OK) return status;
    if (attribute != ATTR_LABEL_TEXT || c->kind == Kind::Timer || c->kind == Kind::Canvas) return UI_ERR_ATTRIBUTE;
    CopyOut(LabelText(*c), text, capacity);
    return UI_OK;
}

namespace {

// Returns null exactly when status holds an error, so callers test the pointer and pass status on.
// The kind is checked first because static_cast does not verify the widget's type.
QTreeWidget* List_Of(int panel, int control, int& status) {
    Control* c = nullptr;
    status = Lookup(panel, control, c);
    if (status != UI_OK) return nullptr;
    if (c->kind != Kind::ListBox) {
        status = UI_ERR_ATTRIBUTE;
        return nullptr;
    }
    return static_cast<QTreeWidget*>(c->input);
}

void Set_Row_Text(QTreeWidgetItem* item, const char* text) {
    // Tabs separate the columns: "a\tb" fills columns 0 and 1. Empty or null text still gives one
    // empty piece, which blanks column 0.
    const QStringList columns = QString::fromUtf8(text ? text : "").split(QLatin1Char('\t'));
    for (int i = 0; i < columns.size(); ++i) item->setText(i, columns[i]);
}

} // namespace

int InsertListItem(int panel, int control, int index, const char* text) {
    int status = UI_OK;
    QTreeWidget* list = List_Of(panel, control, status);
    if (!list) return status;
    auto* item = new QTreeWidgetItem();
    // Filled before it joins the list, because an item without a tree reports no changes.
    Set_Row_Text(item, text);
    const int count = list->topLevelItemCount();
    QSignalBlocker block(list);
    // An index that is negative or past the end appends. The list owns the item from here on.
    list->insertTopLevelItem(index < 0 || index > count ? count : index, item);
    return UI_OK;
}

int ReplaceListItem(int panel, int control, int index, const char* text) {
    int status = UI_OK;
    QTreeWidget* list = List_Of(panel, control, status);
    if (!list) return status;
    QTreeWidgetItem* item = list->topLevelItem(index);
    // Unlike inserting, replacing needs an existing row, and an index outside the list gives a
    // null item.
    if (!item) return UI_ERR_ATTRIBUTE;
    Set_Row_Text(item, text);
    return UI_OK;
}

int DeleteListItem(int panel, int control, int index, int count) {
    int status = UI_OK;
    QTreeWidget* list = List_Of(panel, control, status);
    if (!list) return status;
    const int rows = list->topLevelItemCount();
    if (index < 0 || index > rows) return UI_ERR_ATTRIBUTE;
    // A negative count means through the last row, and a count that is too large is shortened:
    // with 5 rows, index 3 and count 10 remove 2. An index equal to the number of rows passes the
    // check above and leaves a count of 0.
    if (count < 0 || index + count > rows) count = rows - index;
    QSignalBlocker block(list);
    if (index == 0 && count == rows) {
        list->clear();
        return UI_OK;
    }
    // Goes from the last row to the first so the remaining indices stay valid: index 1 with count
    // 2 removes row 2, then row 1. takeTopLevelItem hands the item over to the caller, so it has
    // to be deleted here.
    for (int i = index + count - 1; i >= index; --i) delete list->takeTopLevelItem(i);
    return UI_OK;
}

int GetNumListItems(int panel, int control, int* count) {
    int status = UI_OK;
    QTreeWidget* list = List_Of(panel, control, status);
    if (!list) return status;
    if (count) *count = list->topLevelItemCount();
    return UI_OK;
}

int GetListItemText(int panel, int control, int index, char* text, std::size_t capacity) {
    int status = UI_OK;
    QTreeWidget* list = List_Of(panel, control, status);
    if (!list) return status;
    QTreeWidgetItem* item = list->topLevelItem(index);
    if (!item) return UI_ERR_ATTRIBUTE;
    QStringList columns;
    // Runs over the list's columns, not the row's, so a row with fewer texts ends in tabs: with 3
    // columns, "a\tb" reads back as "a\tb\t".
    for (int i = 0; i < list->columnCount(); ++i) columns << item->text(i);
    CopyOut(columns.join(QLatin1Char('\t')), text, capacity);
    return UI_OK;
}
