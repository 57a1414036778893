// What a screen reader and a keyboard user meet: every control named and described, Tab in the
// panels' reading order, the canvases' keyboard cursor told to the accessibility tree, and the
// panel resource's own words in the user's language where they are not the system's fixed texts.
#include "platform/ui/ui_private.h"
#include "platform/ui/words.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QPointer>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

using namespace ui_private;

#ifndef QOBRISTA_DATA_RELATIVE
#define QOBRISTA_DATA_RELATIVE "../share/qobrista"
#endif

namespace {

QString Tr(const QString& text) {
    if (text.isEmpty()) return text;
    return QString::fromStdString(Words::tr(text.toUtf8().constData()));
}

QString Plain(QString text) {
    // A mnemonic's ampersand is no part of the name ("&&" stands for one).
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// ---- The accessibility tree ---------------------------------------------------------------------

// A combo box named by its label: Qt's own interface names it by its current item on desktops that
// take the name from the label relation, which a reader then announces instead of the label.
class NamedComboAccessible : public QAccessibleWidget {
  public:
    explicit NamedComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction()) combo()->showPopup();
    }
};

// A lamp, named by the text beside it.
class LedAccessible : public QAccessibleWidget {
  public:
    explicit LedAccessible(LedWidget* led) : QAccessibleWidget(led, QAccessible::Indicator) {}
    QString text(QAccessible::Text t) const override {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty()) return Plain(static_cast<LedWidget*>(widget())->text);
        return own;
    }
};

class CanvasAccessible;

// The cursor's cell of a canvas, the canvas's one child while the cursor shows.
class CursorCellAccessible : public QAccessibleInterface {
  public:
    explicit CursorCellAccessible(CanvasWidget* canvas) : canvas_(canvas) {}
    bool isValid() const override { return canvas_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return canvas_ ? canvas_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(canvas_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name && canvas_ ? canvas_->cursorText() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!canvas_) return {};
        const int size = cellSize();
        const QPoint topLeft = canvas_->mapToGlobal(QPoint(canvas_->cursorCell().x() * size, canvas_->cursorCell().y() * size));
        return QRect(topLeft, QSize(size, size));
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = true;
        s.focused = canvas_ && canvas_->cursorShown();
        return s;
    }

  private:
    int cellSize() const;
    QPointer<CanvasWidget> canvas_;
};

class CanvasAccessible : public QAccessibleWidget {
  public:
    explicit CanvasAccessible(CanvasWidget* canvas)
        : QAccessibleWidget(canvas, QAccessible::Canvas), cell_(new CursorCellAccessible(canvas)) {
        cellId_ = QAccessible::registerAccessibleInterface(cell_);
    }
    ~CanvasAccessible() override { QAccessible::deleteAccessibleInterface(cellId_); }
    CanvasWidget* canvas() const { return static_cast<CanvasWidget*>(widget()); }
    int childCount() const override { return canvas()->cursorShown() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override { return index == 0 && childCount() ? cell_ : nullptr; }
    int indexOfChild(const QAccessibleInterface* child) const override { return child == cell_ && childCount() ? 0 : -1; }
    QAccessibleInterface* focusChild() const override { return childCount() ? cell_ : nullptr; }
    QAccessibleInterface* cell() const { return cell_; }

  private:
    CursorCellAccessible* cell_;
    QAccessible::Id cellId_ = 0;
};

int CursorCellAccessible::cellSize() const {
    Control* c = FindControl(FindPanel(canvas_->panel()), canvas_->control());
    return c && c->canvas ? c->canvas->ledCell * c->canvas->zoom : 1;
}

// Interfaces of our own for the widgets Qt names wrongly or not at all. Qt's own factory would
// answer for their classes first, so each is registered with the widget as soon as it is made,
// before anything asks for one; the cache drops it with the widget.
void Register_Interface(QWidget* widget, Kind kind) {
    QAccessibleInterface* iface = nullptr;
    if (kind == Kind::Ring) {
        if (auto* combo = qobject_cast<QComboBox*>(widget)) iface = new NamedComboAccessible(combo);
    } else if (kind == Kind::Canvas) {
        iface = new CanvasAccessible(static_cast<CanvasWidget*>(widget));
    } else if (kind == Kind::Led) {
        iface = new LedAccessible(static_cast<LedWidget*>(widget));
    }
    if (iface) QAccessible::registerAccessibleInterface(iface);
}

// ---- Reading order ------------------------------------------------------------------------------

// A unit of reading: a group box with what lies inside it, or one control on its own.
struct Unit {
    QRect box;
    std::vector<Control*> controls;
    bool group = false;
};

// Rows top to bottom (a row: boxes whose centres lie within 10 pixels of its first), each row
// left to right.
template <typename T, typename RectOf> void Reading_Order(std::vector<T>& items, RectOf rectOf) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return rectOf(a).center().y() < rectOf(b).center().y(); });
    std::size_t start = 0;
    while (start < items.size()) {
        const int top = rectOf(items[start]).center().y();
        std::size_t end = start + 1;
        while (end < items.size() && rectOf(items[end]).center().y() - top <= 10) ++end;
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(start), items.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](const T& a, const T& b) { return rectOf(a).left() < rectOf(b).left(); });
        start = end;
    }
}

void Order_Tabs(Panel& panel) {
    std::vector<Control*> groups, focusable;
    for (auto* list : {&panel.controls, &panel.anonymous})
        for (auto& c : *list) {
            if (!c || !c->input) continue;
            if (c->kind == Kind::Group) groups.push_back(c.get());
            else if (c->input->focusPolicy() & Qt::TabFocus) focusable.push_back(c.get());
        }
    std::vector<Unit> units;
    for (Control* g : groups) units.push_back({g->base, {}, true});
    for (Control* c : focusable) {
        // The smallest group that holds it.
        Unit* home = nullptr;
        for (Unit& u : units)
            if (u.group && u.box.contains(c->base.center()) &&
                (!home || u.box.width() * u.box.height() < home->box.width() * home->box.height()))
                home = &u;
        if (home) home->controls.push_back(c);
        else units.push_back({c->base, {c}, false});
    }
    Reading_Order(units, [](const Unit& u) { return u.box; });
    QWidget* previous = nullptr;
    for (Unit& u : units) {
        Reading_Order(u.controls, [](const Control* c) { return c->base; });
        for (Control* c : u.controls) {
            if (previous) QWidget::setTabOrder(previous, c->input);
            previous = c->input;
        }
    }
}

// ---- The resource's texts -----------------------------------------------------------------------

struct FixedTexts {
    bool title = false;
    std::set<int> controls;
    std::set<int> menu;
};

FixedTexts Fixed_Of(const QJsonObject& po) {
    FixedTexts fixed;
    const QJsonObject o = po.value(QLatin1String("fixed_texts")).toObject();
    fixed.title = o.value(QLatin1String("title")).toBool(false);
    for (const QJsonValue& v : o.value(QLatin1String("controls")).toArray()) fixed.controls.insert(v.toInt(-1));
    for (const QJsonValue& v : o.value(QLatin1String("menu")).toArray()) fixed.menu.insert(v.toInt(-1));
    return fixed;
}

using Translate = std::function<QString(const QString&)>;

void Translate_Key(QJsonObject& o, const char* key, const Translate& tr) {
    const QString text = o.value(QLatin1String(key)).toString();
    if (!text.isEmpty()) o.insert(QLatin1String(key), tr(text));
}

// A menu entry and what it holds. A menu with no id of its own stays as written when it holds a
// fixed item: it is where the system's items are found.
bool Holds_Fixed(const QJsonObject& o, const FixedTexts& fixed) {
    if (o.contains(QLatin1String("id")) && fixed.menu.count(o.value(QLatin1String("id")).toInt(-1))) return true;
    for (const QJsonValue& v : o.value(QLatin1String("items")).toArray())
        if (Holds_Fixed(v.toObject(), fixed)) return true;
    return false;
}

QJsonArray Translate_Menu(const QJsonArray& items, const FixedTexts& fixed, const Translate& tr) {
    QJsonArray out;
    for (const QJsonValue& v : items) {
        QJsonObject o = v.toObject();
        const bool keep = o.contains(QLatin1String("id")) ? fixed.menu.count(o.value(QLatin1String("id")).toInt(-1)) > 0
                                                          : Holds_Fixed(o, fixed);
        if (!keep) {
            Translate_Key(o, "title", tr);
            Translate_Key(o, "text", tr);
        }
        Translate_Key(o, "tooltip", tr);
        if (o.value(QLatin1String("items")).isArray())
            o.insert(QLatin1String("items"), Translate_Menu(o.value(QLatin1String("items")).toArray(), fixed, tr));
        out.append(o);
    }
    return out;
}

// Every text of a panel's description that is the editor's own, through tr: the resource marks
// the system's texts ("fixed_texts": the panel's title, controls and menu items whose labels stay
// as written); tooltips, accessible names and cursor texts are the editor's everywhere.
void Translate_Description(QJsonObject& po, const Translate& tr) {
    const FixedTexts fixed = Fixed_Of(po);
    if (!fixed.title) Translate_Key(po, "title", tr);
    QJsonArray controls = po.value(QLatin1String("controls")).toArray();
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QJsonObject o = controls[i].toObject();
        const bool keep = o.contains(QLatin1String("id")) && fixed.controls.count(o.value(QLatin1String("id")).toInt(-1));
        // Tooltips, accessible names and cursor texts are the editor's own words everywhere.
        Translate_Key(o, "tooltip", tr);
        Translate_Key(o, "accessible_name", tr);
        Translate_Key(o, "cursor_text", tr);
        if (!keep) {
            Translate_Key(o, "label", tr);
            for (const char* list : {"items", "columns"}) {
                QJsonArray entries = o.value(QLatin1String(list)).toArray();
                for (qsizetype k = 0; k < entries.size(); ++k) {
                    QJsonObject e = entries[k].toObject();
                    Translate_Key(e, "label", tr);
                    Translate_Key(e, "title", tr);
                    entries[k] = e;
                }
                if (!entries.isEmpty()) o.insert(QLatin1String(list), entries);
            }
            QJsonArray names = o.value(QLatin1String("value_names")).toArray();
            for (qsizetype k = 0; k < names.size(); ++k) names[k] = tr(names[k].toString());
            if (!names.isEmpty()) o.insert(QLatin1String("value_names"), names);
        }
        controls[i] = o;
    }
    po.insert(QLatin1String("controls"), controls);
    if (po.value(QLatin1String("menu")).isArray())
        po.insert(QLatin1String("menu"), Translate_Menu(po.value(QLatin1String("menu")).toArray(), fixed, tr));
}


QTranslator*& Installed_Translator() {
    static QTranslator* translator = nullptr;
    return translator;
}

int (*g_cursorKeyHook)(int, int, int) = nullptr;

} // namespace

namespace ui_private {

int (*Cursor_Key_Hook())(int, int, int) { return g_cursorKeyHook; }

void Translate_Panel_Texts(Panel& panel) {
    if (Installed_Translator()) Translate_Description(panel.description, Tr);
}

void Make_Panel_Accessible(Panel& panel) {
    std::size_t anonymous = 0;
    for (const QJsonValue& cv : panel.description.value(QLatin1String("controls")).toArray()) {
        const QJsonObject o = cv.toObject();
        Control* c = o.contains(QLatin1String("id")) ? FindControl(&panel, o.value(QLatin1String("id")).toInt(0))
                     : anonymous < panel.anonymous.size() ? panel.anonymous[anonymous++].get()
                                                          : nullptr;
        if (!c || !c->input) continue;
        QWidget* input = c->input;
        // The name: the resource's own for controls with no label beside them (canvases, counts
        // whose label is the button before them); else Qt takes it, as it is at the time, from
        // the label whose buddy the field is, or from a button's or lamp's own text.
        const QString name = o.value(QLatin1String("accessible_name")).toString();
        if (!name.isEmpty()) input->setAccessibleName(name);
        const QString tooltip = input->toolTip();
        if (!tooltip.isEmpty()) input->setAccessibleDescription(tooltip);
        if (c->kind == Kind::Canvas && o.value(QLatin1String("cursor")).toBool(false))
            static_cast<CanvasWidget*>(input)->enableCursor(o.value(QLatin1String("cursor_text")).toString());
        Register_Interface(input, c->kind);
    }
    Order_Tabs(panel);
}

void Name_Ring(QComboBox* combo, const QString& name) {
    combo->setAccessibleName(name);
    Register_Interface(combo, Kind::Ring);
}

void Announce_Cursor(CanvasWidget& canvas) {
    if (!canvas.cursorShown()) return;
    auto* iface = dynamic_cast<CanvasAccessible*>(QAccessible::queryAccessibleInterface(&canvas));
    if (!iface) return;
    QAccessibleEvent focus(iface->cell(), QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent renamed(iface->cell(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

} // namespace ui_private

void SetCanvasCursorKeyHook(int (*hook)(int, int, int)) { g_cursorKeyHook = hook; }

namespace {
CanvasWidget* Cursor_Canvas(int panel, int control) {
    Control* c = nullptr;
    if (Lookup(panel, control, c) != UI_OK || c->kind != Kind::Canvas || !c->canvas->widget) return nullptr;
    auto* canvas = static_cast<CanvasWidget*>(c->canvas->widget);
    return canvas->focusPolicy() == Qt::StrongFocus && c->canvas->ledCell > 0 ? canvas : nullptr;
}
} // namespace

int CanvasClickAtCursor(int panel, int control, int rightButton) {
    CanvasWidget* canvas = Cursor_Canvas(panel, control);
    if (!canvas) return UI_ERR_ATTRIBUTE;
    canvas->clickAtCursor(rightButton ? Qt::RightButton : Qt::LeftButton);
    return UI_OK;
}

int CanvasGetCursor(int panel, int control, int* column, int* row) {
    CanvasWidget* canvas = Cursor_Canvas(panel, control);
    if (!canvas) return UI_ERR_ATTRIBUTE;
    if (column) *column = canvas->cursorCell().x();
    if (row) *row = canvas->cursorCell().y();
    return UI_OK;
}

// ---- Translations -------------------------------------------------------------------------------

namespace {

// The language of messages, as the C library picks it: LC_ALL, else LC_MESSAGES, else LANG
// ("de_DE.UTF-8" gives de_DE). Empty for the C and POSIX locales.
QString Message_Locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty()) continue;
        QString locale = value.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
        if (locale == QLatin1String("C") || locale == QLatin1String("POSIX")) return {};
        return locale;
    }
    return {};
}

} // namespace

int LoadTranslation(const char* baseName) {
    UnloadTranslation();
    if (!RuntimeReady() || !baseName) return 0;
    const QString locale = Message_Locale();
    if (locale.isEmpty()) return 0;
    // Beside the executable (the build tree), then in the installed data folder.
    const QString exeDir = ExecutableDir();
    const QStringList dirs = {QDir(exeDir).filePath(QStringLiteral("translations")),
                              QDir(QDir(exeDir).filePath(QStringLiteral(QOBRISTA_DATA_RELATIVE))).filePath(QStringLiteral("translations"))};
    // de_DE first, then de.
    QStringList names = {locale};
    if (locale.contains(QLatin1Char('_'))) names << locale.section(QLatin1Char('_'), 0, 0);
    auto translator = std::make_unique<QTranslator>();
    for (const QString& name : names)
        for (const QString& dir : dirs)
            if (translator->load(QString::fromUtf8(baseName) + QLatin1Char('_') + name, dir)) {
                QCoreApplication::installTranslator(translator.get());
                Installed_Translator() = translator.release();
                return 1;
            }
    return 0;
}

void UnloadTranslation() {
    QTranslator*& translator = Installed_Translator();
    if (!translator) return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
    translator = nullptr;
}

int ResourceTextsToTranslate(const char* fileName, std::vector<std::string>& texts) {
    texts.clear();
    QFile file(QString::fromUtf8(fileName ? fileName : ""));
    if (!file.open(QIODevice::ReadOnly)) return UI_ERR_FILE;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) return UI_ERR_RESOURCE;
    std::set<QString> seen;
    const Translate collect = [&](const QString& text) {
        if (seen.insert(text).second) texts.push_back(text.toStdString());
        return text;
    };
    for (const QJsonValue& panel : document.object().value(QLatin1String("panels")).toArray()) {
        QJsonObject po = panel.toObject();
        Translate_Description(po, collect);
    }
    return UI_OK;
}
