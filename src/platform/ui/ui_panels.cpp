// Loading panels from the JSON panel resource and building their windows, menus, timers and
// controls; the panel-level calls and the Qt accessors for panels.
#include "platform/ui/ui_placement.h"
#include "platform/ui/ui_private.h"
#include "platform/ui/ui_qt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollBar>
#include <QPushButton>
#include <QSlider>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QHeaderView>
#include <QUrl>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

using namespace ui_private;

// The installed data folder, relative to the executable's folder, so an installed tree can be moved.
#ifndef QOBRISTA_DATA_RELATIVE
#define QOBRISTA_DATA_RELATIVE "../share/qobrista"
#endif

namespace ui_private {

// Before the application exists, from the system's own link to the executable.
QString ExecutableDir() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace ui_private

namespace {

// Ids index plain vectors, so an absurd id in a damaged file must not allocate gigabytes.
constexpr int kMaxId = 65535;

QString g_searchPath;

struct CachedResource {
    QDateTime modified;
    qint64 size = -1;
    QJsonObject root;
};
QHash<QString, CachedResource>& Cache() {
    static QHash<QString, CachedResource> cache;
    return cache;
}

QString ResolveResource(const QString& name) {
    if (QDir::isAbsolutePath(name)) return QFileInfo(name).isFile() ? name : QString();
    QStringList dirs;
    if (!g_searchPath.isEmpty()) dirs << g_searchPath;
    const QString exeDir = ExecutableDir();
    dirs << exeDir << QDir(exeDir).filePath(QStringLiteral(QOBRISTA_DATA_RELATIVE));
    for (const QString& dir : dirs) {
        QFileInfo info(QDir(dir).filePath(name));
        if (info.isFile()) return info.absoluteFilePath();
    }
    return {};
}

// A resource file read and parsed away from the main thread (see PrefetchPanelFile).
struct Prefetched {
    QString path; // empty when the file was not found or could not be parsed
    CachedResource resource;
};
std::future<Prefetched>& Prefetch() {
    static std::future<Prefetched> prefetch;
    return prefetch;
}

// Takes what the prefetch read into the cache, once it is done.
void CollectPrefetch() {
    if (!Prefetch().valid()) return;
    Prefetched done = Prefetch().get();
    if (!done.path.isEmpty() && !Cache().contains(done.path))
        Cache().insert(done.path, done.resource);
}

// Parsed once per file; read again only when the file changed on disk.
int ReadResource(const QString& path, QJsonObject& root) {
    CollectPrefetch();
    QFileInfo info(path);
    auto& cache = Cache();
    auto it = cache.find(path);
    if (it != cache.end() && it->modified == info.lastModified() && it->size == info.size()) {
        root = it->root;
        return UI_OK;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return UI_ERR_FILE;
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return UI_ERR_RESOURCE;
    root = doc.object();
    cache.insert(path, CachedResource{info.lastModified(), info.size(), root});
    return UI_OK;
}

int IntOf(const QJsonObject& o, const char* key, int fallback) {
    QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toInt(fallback) : fallback;
}
bool BoolOf(const QJsonObject& o, const char* key, bool fallback) {
    QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}
QString StrOf(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }

// "#rrggbb" or a plain number 0xRRGGBB.
QRgb ColourOf(const QJsonObject& o, const char* key, QRgb fallback) {
    QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble()) return ToQRgb(v.toInt());
    QString s = v.toString();
    if (s.size() == 7 && s.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        uint rgb = s.mid(1).toUInt(&ok, 16);
        if (ok) return ToQRgb(static_cast<int>(rgb));
    }
    return fallback;
}

QKeySequence ShortcutOf(const QString& text) {
    if (text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) {
        static const QHash<QString, QKeySequence::StandardKey> standard = {
            {"open", QKeySequence::Open},     {"save", QKeySequence::Save},   {"quit", QKeySequence::Quit},
            {"new", QKeySequence::New},       {"undo", QKeySequence::Undo},   {"redo", QKeySequence::Redo},
            {"copy", QKeySequence::Copy},     {"paste", QKeySequence::Paste}, {"cut", QKeySequence::Cut},
            {"close", QKeySequence::Close},   {"saveas", QKeySequence::SaveAs},
            {"delete", QKeySequence::Delete}, {"selectall", QKeySequence::SelectAll},
        };
        auto it = standard.find(text.mid(1, text.size() - 2).toLower().remove(QLatin1Char(' ')));
        return it == standard.end() ? QKeySequence() : QKeySequence(it.value());
    }
    return QKeySequence(text);
}

Kind KindOf(const QString& s, bool& ok) {
    static const QHash<QString, Kind> kinds = {
        {"canvas", Kind::Canvas},   {"led", Kind::Led},           {"numeric", Kind::Numeric},
        {"ring", Kind::Ring},       {"slider", Kind::Slider},     {"toggle", Kind::Toggle},
        {"string", Kind::String},   {"button", Kind::Button},     {"textbox", Kind::TextBox},
        {"progress", Kind::Progress}, {"label", Kind::Label},     {"group", Kind::Group},
        {"listbox", Kind::ListBox},
    };
    auto it = kinds.find(s);
    ok = it != kinds.end();
    return ok ? it.value() : Kind::Label;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Index of the ring item whose value is nearest to v (first of equals).
int NearestItem(const std::vector<int>& values, int v) {
    int best = -1;
    long long bestDistance = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        long long d = std::llabs(static_cast<long long>(values[i]) - v);
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Reads one control's description: its kind, id, callback and state (values, ranges, text,
// canvas image). False when the resource describes it wrongly. Makes no widget.
bool DescribeControl(const QJsonObject& o, const QDir& resourceDir, std::unique_ptr<Control>& out) {
    bool kindOk = false;
    Kind kind = KindOf(StrOf(o, "kind"), kindOk);
    if (!kindOk) return false;
    auto c = std::make_unique<Control>();
    c->kind = kind;
    c->id = IntOf(o, "id", 0);
    c->callback = ResolveCtrlCallback(StrOf(o, "callback").toStdString());
    c->labelWidth = IntOf(o, "label_width", -1);
    c->keepClear = BoolOf(o, "keep_clear", false);
    switch (kind) {
    case Kind::Canvas: {
        c->canvas = std::make_unique<CanvasSurface>(
            QSize(std::max(0, IntOf(o, "width", 0)), std::max(0, IntOf(o, "height", 0))));
        c->canvas->image.fill(ColourOf(o, "background", 0xffffffff));
        c->canvas->pen = ColourOf(o, "pen_color", 0xff000000);
        c->canvas->ledCell = std::max(0, IntOf(o, "led_cells", 0));
        c->canvas->leftRule = o.contains(QLatin1String("left_rule")) ? ColourOf(o, "left_rule", 0xff000000) : 0;
        const QString imageFile = StrOf(o, "image");
        if (!imageFile.isEmpty()) c->canvas->pendingPicture = resourceDir.filePath(imageFile);
        break;
    }
    case Kind::Led:
    case Kind::Toggle:
        c->value = IntOf(o, "value", 0) ? 1 : 0;
        break;
    case Kind::Numeric:
        c->min = IntOf(o, "min", INT_MIN);
        c->max = std::max(c->min, IntOf(o, "max", INT_MAX));
        c->value = Clamp(IntOf(o, "value", 0), c->min, c->max);
        break;
    case Kind::Ring: {
        for (const QJsonValue& item : o.value(QLatin1String("items")).toArray())
            c->itemValues.push_back(IntOf(item.toObject(), "value", static_cast<int>(c->itemValues.size())));
        int index = NearestItem(c->itemValues, IntOf(o, "value", c->itemValues.empty() ? 0 : c->itemValues[0]));
        if (index >= 0) c->value = c->itemValues[static_cast<std::size_t>(index)];
        break;
    }
    case Kind::Slider:
    case Kind::Progress:
        c->min = IntOf(o, "min", 0);
        c->max = std::max(c->min, IntOf(o, "max", 100));
        c->value = Clamp(IntOf(o, "value", c->min), c->min, c->max);
        break;
    case Kind::TextBox:
        c->text = StrOf(o, "value");
        break;
    case Kind::String:
    case Kind::Button:
    case Kind::Label:
    case Kind::Group:
    case Kind::ListBox:
        break;
    case Kind::Timer:
        return false;
    }
    out = std::move(c);
    return true;
}

// What a widget maker of one kind is handed: the panel, the described control, its description, the
// widget it goes into (the panel's client or the scroll region's content) and its label.
struct Widget_Making {
    Panel& panel;
    Control* c;
    const QJsonObject& o;
    QWidget* client;
    QString labelText;
    int h;
    int id;

    // The box of a control whose label stands beside its field; the maker puts the field into it.
    void makeBox() const {
        c->box = new QWidget(client);
        c->label = new QLabel(labelText, c->box);
    }
};

void MakeCanvas(const Widget_Making& m) {
    Control* c = m.c;
    const int h = m.h, id = m.id;
    auto* canvas = new CanvasWidget(h, id, c->canvas.get(), m.client);
    c->box = c->input = canvas;
    // A press takes the keyboard focus, so the window's keys act on what was clicked, not on the
    // field typed into before. Keys of its own ("keys": {"Left": control}) click a control while
    // it has the focus.
    canvas->setFocusPolicy(Qt::ClickFocus);
    const QJsonObject keys = m.o.value(QLatin1String("keys")).toObject();
    for (auto k = keys.begin(); k != keys.end(); ++k) {
        auto* key = new QShortcut(ShortcutOf(k.key()), canvas);
        key->setContext(Qt::WidgetShortcut);
        const int target = k.value().toInt(-1);
        const int qtKey = ShortcutOf(k.key())[0].key();
        QObject::connect(key, &QShortcut::activated, canvas, [h, target, qtKey]() {
            if (!OfferPlainKeyToHook(h, qtKey)) DispatchCtrl(h, target, EV_COMMIT, 0, 0);
        });
    }
    // A key that stands for a click on the canvas. Qt lets a focused text or number field keep
    // the keys it types, so such a key never reaches the canvas while the user is typing.
    const QString shortcut = StrOf(m.o, "shortcut");
    if (!shortcut.isEmpty()) {
        auto* key = new QShortcut(ShortcutOf(shortcut), m.panel.window);
        key->setContext(Qt::WindowShortcut);
        QObject::connect(key, &QShortcut::activated, canvas,
                         [h, id]() { DispatchCtrl(h, id, EV_LEFT_CLICK, 0, 0); });
    }
}

void MakeLed(const Widget_Making& m) {
    Control* c = m.c;
    auto* led = new LedWidget(m.h, m.id, m.client);
    led->on = QColor::fromRgb(ColourOf(m.o, "on_color", 0xffff0000));
    led->off = QColor::fromRgb(ColourOf(m.o, "off_color", 0xff600000));
    led->text = m.labelText;
    led->lit = c->value != 0;
    c->led = led;
    c->box = c->input = led;
}

void MakeNumeric(const Widget_Making& m) {
    Control* c = m.c;
    const int h = m.h, id = m.id;
    m.makeBox();
    QStringList names;
    for (const QJsonValue& name : m.o.value(QLatin1String("value_names")).toArray()) names << name.toString();
    auto* spin = names.isEmpty() ? new QSpinBox(c->box) : new NamedSpinBox(names, c->box);
    spin->setKeyboardTracking(false);
    spin->setRange(c->min, c->max);
    spin->setValue(c->value);
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [h, id](int v) {
        Control* x = nullptr;
        if (Lookup(h, id, x) != UI_OK) return;
        x->value = v;
        DispatchCtrl(h, id, EV_COMMIT, 0, 0);
    });
    c->input = spin;
}

void MakeRing(const Widget_Making& m) {
    Control* c = m.c;
    const int h = m.h, id = m.id;
    m.makeBox();
    auto* combo = new QComboBox(c->box);
    for (const QJsonValue& item : m.o.value(QLatin1String("items")).toArray())
        combo->addItem(StrOf(item.toObject(), "label"));
    for (std::size_t i = 0; i < c->itemValues.size(); ++i)
        if (c->itemValues[i] == c->value) {
            combo->setCurrentIndex(static_cast<int>(i));
            break;
        }
    QObject::connect(combo, &QComboBox::activated, combo, [h, id](int i) {
        Control* x = nullptr;
        if (Lookup(h, id, x) != UI_OK || i < 0 || static_cast<std::size_t>(i) >= x->itemValues.size()) return;
        x->value = x->itemValues[static_cast<std::size_t>(i)];
        DispatchCtrl(h, id, EV_COMMIT, 0, 0);
    });
    c->input = combo;
}

void MakeSlider(const Widget_Making& m) {
    Control* c = m.c;
    const int h = m.h, id = m.id;
    m.makeBox();
    auto* slider = new QSlider(Qt::Horizontal, c->box);
    slider->setRange(c->min, c->max);
    slider->setValue(c->value);
    // While the handle is held every value is reported as it passes; letting go commits.
    QObject::connect(slider, &QSlider::valueChanged, slider, [h, id, slider](int v) {
        Control* x = nullptr;
        if (Lookup(h, id, x) != UI_OK) return;
        x->value = v;
        DispatchCtrl(h, id, slider->isSliderDown() ? EV_VALUE_CHANGED : EV_COMMIT, 0, 0);
    });
    QObject::connect(slider, &QSlider::sliderReleased, slider,
                     [h, id]() { DispatchCtrl(h, id, EV_COMMIT, 0, 0); });
    c->input = slider;
}

void MakeToggle(const Widget_Making& m) {
    Control* c = m.c;
    const int h = m.h, id = m.id;
    auto* box = new QCheckBox(m.labelText, m.client);
    box->setChecked(c->value != 0);
    QObject::connect(box, &QCheckBox::clicked, box, [h, id](bool checked) {
        Control* x = nullptr;
        if (Lookup(h, id, x) != UI_OK) return;
        x->value = checked ? 1 : 0;
        DispatchCtrl(h, id, EV_COMMIT, 0, 0);
    });
    c->box = c->input = box;
}

void MakeString(const Widget_Making& m) {
    Control* c = m.c;
    const int h = m.h, id = m.id;
    m.makeBox();
    auto* edit = new QLineEdit(StrOf(m.o, "value"), c->box);
    int maxLength = IntOf(m.o, "max_length", 0);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    // Only a change by the user commits, once, when editing ends.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [h, id, edit]() {
        if (!edit->isModified()) return;
        edit->setModified(false);
        DispatchCtrl(h, id, EV_COMMIT, 0, 0);
    });
    c->input = edit;
}

void MakeButton(const Widget_Making& m) {
    Control* c = m.c;
    const int h = m.h, id = m.id;
    auto* button = new QPushButton(m.labelText, m.client);
    button->setAutoDefault(false);
    QString shortcut = StrOf(m.o, "shortcut");
    if (!shortcut.isEmpty()) c->shortcut = ShortcutOf(shortcut);
    button->setShortcut(c->shortcut);
    QObject::connect(button, &QPushButton::clicked, button, [h, id, button]() {
        // Held down or not is the program's to say (ATTR_DOWN): a click does not turn it over.
        Control* x = nullptr;
        if (Lookup(h, id, x) == UI_OK && x->down >= 0) button->setChecked(x->down != 0);
        DispatchCtrl(h, id, EV_COMMIT, 0, 0);
    });
    c->box = c->input = button;
}

void MakeTextBox(const Widget_Making& m) {
    Control* c = m.c;
    m.makeBox();
    auto* text = new QPlainTextEdit(c->box);
    text->setReadOnly(true);
    // What was written while there was no widget, scrolled to its end as every write leaves it.
    text->setPlainText(c->text);
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    c->text.clear();
    c->input = text;
}

void MakeProgress(const Widget_Making& m) {
    Control* c = m.c;
    m.makeBox();
    auto* bar = new QProgressBar(c->box);
    bar->setRange(c->min, c->max);
    bar->setValue(c->value);
    c->input = bar;
}

void MakeLabel(const Widget_Making& m) {
    Control* c = m.c;
    auto* label = new QLabel(m.labelText, m.client);
    if (BoolOf(m.o, "bold", false)) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    QString align = StrOf(m.o, "align");
    Qt::Alignment horizontal = align == QLatin1String("center") ? Qt::AlignHCenter
                               : align == QLatin1String("right") ? Qt::AlignRight
                                                                 : Qt::AlignLeft;
    const Qt::Alignment vertical = StrOf(m.o, "valign") == QLatin1String("top") ? Qt::AlignTop : Qt::AlignVCenter;
    label->setAlignment(horizontal | vertical);
    label->setWordWrap(BoolOf(m.o, "wrap", false));
    c->box = c->input = label;
}

void MakeGroup(const Widget_Making& m) {
    auto* group = new QGroupBox(m.labelText, m.client);
    m.c->box = m.c->input = group;
}

void MakeListBox(const Widget_Making& m) {
    Control* c = m.c;
    const int h = m.h, id = m.id;
    m.makeBox();
    auto* list = new QTreeWidget(c->box);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    QStringList titles;
    std::vector<int> widths;
    for (const QJsonValue& column : m.o.value(QLatin1String("columns")).toArray()) {
        titles << StrOf(column.toObject(), "title");
        widths.push_back(IntOf(column.toObject(), "width", -1));
    }
    if (titles.isEmpty()) {
        list->setColumnCount(1);
        list->setHeaderHidden(true);
    } else {
        list->setHeaderLabels(titles);
        for (std::size_t i = 0; i < widths.size(); ++i)
            if (widths[i] > 0) list->setColumnWidth(static_cast<int>(i), widths[i]);
        list->header()->setStretchLastSection(true);
    }
    // A click commits the row (eventData1); moving through the rows with the keys does not,
    // nor does a double click commit twice.
    QObject::connect(list, &QTreeWidget::itemClicked, list, [h, id, list](QTreeWidgetItem* item, int) {
        const int row = list->indexOfTopLevelItem(item);
        if (row >= 0) DispatchCtrl(h, id, EV_COMMIT, row, 0);
    });
    c->input = list;
}

// The widget a control's box goes into. Inside the scroll region a control sits on the region's
// content; below it, it moves with the region's bottom edge.
QWidget* PlaceInPanel(Panel& panel, Control& c, const QRect& geometry) {
    c.offset = QPoint();
    c.belowScroll = false;
    if (!panel.scrollContent) return panel.client;
    if (panel.scrollRegion.contains(geometry)) {
        c.offset = -panel.scrollRegion.topLeft();
        return panel.scrollContent;
    }
    if (geometry.top() > panel.scrollRegion.bottom()) {
        c.belowScroll = true;
        c.offset = QPoint(0, panel.scrollGrowth);
    }
    return panel.client;
}

// What every kind has in common once its widgets exist: the label's focus, the place, the tooltip,
// and whether it starts dimmed or hidden.
void FinishWidgets(Control& control, const QJsonObject& o, const QRect& geometry) {
    Control* c = &control;
    if (c->label && c->input && c->box != c->input && c->input->focusPolicy() != Qt::NoFocus) {
        // A click on the label or the edge around the field lands on the box, which hands the focus
        // to the field; the label's mnemonic does the same.
        c->box->setFocusPolicy(Qt::ClickFocus);
        c->box->setFocusProxy(c->input);
        c->label->setBuddy(c->input);
    }
    c->box->setGeometry(geometry.translated(c->offset));
    c->base = geometry;
    if (c->kind == Kind::Canvas && c->canvas->zoom > 1)
        c->box->resize(c->canvas->width * c->canvas->zoom, c->canvas->height * c->canvas->zoom);
    QString tooltip = StrOf(o, "tooltip");
    if (!tooltip.isEmpty()) c->input->setToolTip(tooltip);
    LayoutControl(*c);
    if (BoolOf(o, "dimmed", false)) SetDimmed(*c, true);
    if (!BoolOf(o, "visible", true)) c->box->setVisible(false);
}

// Makes the widgets of a described control from its description and its state.
void CreateWidgets(Panel& panel, Control& control, const QJsonObject& o) {
    const QRect geometry(IntOf(o, "x", 0), IntOf(o, "y", 0), std::max(0, IntOf(o, "width", 0)),
                         std::max(0, IntOf(o, "height", 0)));
    QWidget* client = PlaceInPanel(panel, control, geometry);
    const Widget_Making making{panel, &control, o, client, StrOf(o, "label"), panel.handle, control.id};
    switch (control.kind) {
    case Kind::Canvas: MakeCanvas(making); break;
    case Kind::Led: MakeLed(making); break;
    case Kind::Numeric: MakeNumeric(making); break;
    case Kind::Ring: MakeRing(making); break;
    case Kind::Slider: MakeSlider(making); break;
    case Kind::Toggle: MakeToggle(making); break;
    case Kind::String: MakeString(making); break;
    case Kind::Button: MakeButton(making); break;
    case Kind::TextBox: MakeTextBox(making); break;
    case Kind::Progress: MakeProgress(making); break;
    case Kind::Label: MakeLabel(making); break;
    case Kind::Group: MakeGroup(making); break;
    case Kind::ListBox: MakeListBox(making); break;
    case Kind::Timer: return;
    }
    FinishWidgets(control, o, geometry);
}

// Puts an item into a table indexed by id; false for a bad or repeated id.
template <typename T> bool PlaceById(std::vector<T>& table, int id, T value, std::vector<bool>& used) {
    if (id < 0 || id > kMaxId) return false;
    auto index = static_cast<std::size_t>(id);
    if (index >= used.size()) used.resize(index + 1, false);
    if (used[index]) return false;
    used[index] = true;
    if (index >= table.size()) table.resize(index + 1);
    table[index] = std::move(value);
    return true;
}

// Checks the menu bar's item ids (make false), or makes the menu bar (make true). False for a bad or
// repeated id.
bool Menus(Panel& panel, const QJsonObject& po, bool make) {
    const QJsonArray menus = po.value(QLatin1String("menu")).toArray();
    if (menus.isEmpty()) return true;
    std::vector<MenuItem> checked;
    std::vector<MenuItem>& items = make ? panel.menuItems : checked;
    if (make) {
        // The client's screen position must not depend on a desktop-wide menu bar. Saying so before
        // the bar is made also spares its start the session bus's question for one.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        panel.menuBar = new QMenuBar(panel.window);
        panel.menuBar->setNativeMenuBar(false);
    }
    const MenuCallback panelDefault = ResolveMenuCallback(StrOf(po, "menu_callback").toStdString());
    std::vector<bool> used;
    const int h = panel.handle;
    // The items of a menu, or of a submenu (an item with items of its own), which may nest.
    std::function<bool(QMenu*, const QJsonArray&)> addItems = [&](QMenu* menu, const QJsonArray& list) {
        for (const QJsonValue& iv : list) {
            QJsonObject io = iv.toObject();
            const int id = IntOf(io, "id", -1);
            if (BoolOf(io, "separator", false)) {
                if (menu) menu->addSeparator();
                if (io.contains(QLatin1String("id")) && !PlaceById(items, id, MenuItem{}, used)) return false;
                continue;
            }
            const bool sub = io.value(QLatin1String("items")).isArray();
            QAction* action = nullptr;
            QMenu* submenu = nullptr;
            if (menu && sub) {
                submenu = menu->addMenu(StrOf(io, "text"));
                action = submenu->menuAction();
            } else if (menu) {
                action = menu->addAction(StrOf(io, "text"));
                QString shortcut = StrOf(io, "shortcut");
                // The first key is the one the menu shows; "more_shortcuts" work as well.
                QList<QKeySequence> keys;
                if (!shortcut.isEmpty()) keys << ShortcutOf(shortcut);
                for (const QJsonValue& more : io.value(QLatin1String("more_shortcuts")).toArray())
                    keys << ShortcutOf(more.toString());
                if (!keys.isEmpty()) action->setShortcuts(keys);
                action->setShortcutContext(Qt::WindowShortcut);
                if (BoolOf(io, "checkable", false)) {
                    action->setCheckable(true);
                    action->setChecked(BoolOf(io, "checked", false));
                }
            }
            QString cbName = StrOf(io, "callback");
            MenuCallback cb = cbName.isEmpty() ? panelDefault : ResolveMenuCallback(cbName.toStdString());
            MenuItem item;
            item.action = action;
            item.callback = sub ? nullptr : cb;
            item.submenu = submenu;
            if (!PlaceById(items, id, item, used)) return false;
            if (sub) {
                if (!addItems(submenu, io.value(QLatin1String("items")).toArray())) return false;
                if (submenu)
                    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [h, id]() {
                        Panel* p = FindPanel(h);
                        if (!p || static_cast<std::size_t>(id) >= p->menuItems.size()) return;
                        if (auto opening = p->menuItems[static_cast<std::size_t>(id)].opening) opening(h, id);
                    });
                continue;
            }
            if (action)
                QObject::connect(action, &QAction::triggered, action, [h, id]() {
                    Panel* p = FindPanel(h);
                    if (!p || static_cast<std::size_t>(id) >= p->menuItems.size()) return;
                    MenuCallback fn = p->menuItems[static_cast<std::size_t>(id)].callback;
                    if (fn) fn(h, id, nullptr, h);
                    AfterEvent();
                });
        }
        return true;
    };
    for (const QJsonValue& mv : menus) {
        QJsonObject mo = mv.toObject();
        QMenu* menu = make ? panel.menuBar->addMenu(StrOf(mo, "title")) : nullptr;
        if (mo.contains(QLatin1String("id")) && !PlaceById(items, IntOf(mo, "id", -1), MenuItem{}, used))
            return false;
        if (!addItems(menu, mo.value(QLatin1String("items")).toArray())) return false;
    }
    return true;
}

bool DescribeTimers(Panel& panel, const QJsonObject& po, std::vector<bool>& used) {
    for (const QJsonValue& tv : po.value(QLatin1String("timers")).toArray()) {
        QJsonObject to = tv.toObject();
        auto c = std::make_unique<Control>();
        c->kind = Kind::Timer;
        c->id = IntOf(to, "id", -1);
        c->callback = ResolveCtrlCallback(StrOf(to, "callback").toStdString());
        const int id = c->id;
        if (!PlaceById(panel.controls, id, std::move(c), used)) return false;
    }
    return true;
}

void MakeTimers(Panel& panel, const QJsonObject& po) {
    const int h = panel.handle;
    for (const QJsonValue& tv : po.value(QLatin1String("timers")).toArray()) {
        QJsonObject to = tv.toObject();
        const int id = IntOf(to, "id", -1);
        Control* c = FindControl(&panel, id);
        if (!c) continue;
        c->timer = new QTimer(panel.window);
        c->timer->setInterval(std::max(0, IntOf(to, "interval_ms", 1000)));
        QObject::connect(c->timer, &QTimer::timeout, c->timer,
                         [h, id]() { DispatchCtrl(h, id, EV_TIMER_TICK, 0, 0); });
        if (BoolOf(to, "enabled", true)) c->timer->start();
    }
}

// Reads and checks a panel's description and its controls' state; makes no widget.
int DescribePanel(Panel& panel, const QJsonObject& po, const QDir& resourceDir) {
    panel.description = po;
    panel.resourceDir = resourceDir.absolutePath();
    panel.besideOnFirstShow = StrOf(po, "placement") == "beside";
    panel.baseClient = QSize(std::max(1, IntOf(po, "width", 100)), std::max(1, IntOf(po, "height", 100)));
    if (po.contains(QLatin1String("scroll_region"))) {
        const QJsonObject r = po.value(QLatin1String("scroll_region")).toObject();
        panel.scrollRegion = QRect(IntOf(r, "x", 0), IntOf(r, "y", 0), IntOf(r, "width", 0), IntOf(r, "height", 0));
        panel.scrollMinHeight = IntOf(r, "min_height", panel.scrollRegion.height());
        if (panel.scrollRegion.width() <= 0 || panel.scrollRegion.height() <= 0 || panel.scrollMinHeight < 0)
            return UI_ERR_RESOURCE;
    }
    panel.callback = ResolvePanelCallback(StrOf(po, "callback").toStdString());
    if (!Menus(panel, po, false)) return UI_ERR_RESOURCE;
    std::vector<bool> used;
    for (const QJsonValue& cv : po.value(QLatin1String("controls")).toArray()) {
        QJsonObject co = cv.toObject();
        std::unique_ptr<Control> c;
        if (!DescribeControl(co, resourceDir, c)) return UI_ERR_RESOURCE;
        const bool hasId = co.contains(QLatin1String("id"));
        const int id = c->id;
        if (!hasId && (c->kind == Kind::Label || c->kind == Kind::Group)) {
            panel.anonymous.push_back(std::move(c));
        } else if (!hasId || !PlaceById(panel.controls, id, std::move(c), used)) {
            return UI_ERR_RESOURCE;
        }
    }
    if (!DescribeTimers(panel, po, used)) return UI_ERR_RESOURCE;
    return UI_OK;
}

} // namespace

namespace ui_private {

NamedSpinBox::NamedSpinBox(const QStringList& names, QWidget* parent) : QSpinBox(parent), names_(names) {}

QString NamedSpinBox::textFromValue(int value) const {
    const int i = value - minimum();
    return i >= 0 && i < names_.size() ? QString::number(value) + QLatin1String(" ") + names_[i] : QString::number(value);
}

int NamedSpinBox::valueFromText(const QString& text) const {
    // The number the text starts with, or the name it gives.
    const QString t = text.trimmed();
    const QString digits = t.section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const int v = digits.toInt(&ok);
    if (ok) return v;
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(t, Qt::CaseInsensitive) == 0) return minimum() + i;
    return value();
}

QValidator::State NamedSpinBox::validate(QString& text, int&) const {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QValidator::Intermediate;
    bool ok = false;
    const int v = t.section(QLatin1Char(' '), 0, 0).toInt(&ok);
    if (ok) return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
    for (const QString& name : names_) {
        if (name.compare(t, Qt::CaseInsensitive) == 0) return QValidator::Acceptable;
        if (name.startsWith(t, Qt::CaseInsensitive)) return QValidator::Intermediate;
    }
    return QValidator::Invalid;
}

// The window of a panel with a scroll region may be made no smaller than its controls need.
void SetScrollMinimum(Panel& panel) {
    panel.client->setMinimumSize(Scroll_Client_Minimum(panel.baseClient, panel.scrollRegion,
                                                       panel.scrollContent->size(), panel.scrollMinHeight));
    panel.window->layout()->activate();
}

// How thick the region's scroll bars are.
int ScrollBarExtent(const Panel& panel) {
    return std::max(panel.scroll->horizontalScrollBar()->sizeHint().height(),
                    panel.scroll->verticalScrollBar()->sizeHint().width());
}

// Gives the region what the client has gained or lost, and moves the controls below it along.
void LayOutScrollRegion(Panel& panel) {
    const Scroll_Region_Layout layout = Lay_Out_Scroll_Region(panel.baseClient, panel.scrollRegion, panel.client->size(),
                                                              panel.scrollContent->size(), ScrollBarExtent(panel));
    panel.scroll->setGeometry(layout.viewport);
    const int delta = layout.growth - panel.scrollGrowth;
    if (delta == 0) return;
    panel.scrollGrowth = layout.growth;
    auto follow = [delta](const std::unique_ptr<Control>& c) {
        if (!c || !c->box || !c->belowScroll) return;
        c->offset.ry() += delta;
        c->box->move(c->box->pos() + QPoint(0, delta));
    };
    for (const auto& c : panel.controls) follow(c);
    for (const auto& c : panel.anonymous) follow(c);
}

// Sizes the window to show the whole content of its scroll region, within the screen's available
// area (less the window frame), and never below its least size; a shown window stays on the screen.
// A maximized or full-screen window keeps its size.
void FitScrollWindow(Panel& panel) {
    QWidget* window = panel.window;
    SetScrollMinimum(panel);
    if (window->isMaximized() || window->isFullScreen()) {
        LayOutScrollRegion(panel);
        return;
    }
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // A window not shown yet has no frame; leave room for a usual one.
    const QSize frame = window->isVisible() ? window->frameGeometry().size() - window->size() : QSize(16, 48);
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 100000, 100000);
    const QSize wanted = Scroll_Client_Wanted(panel.baseClient, panel.scrollRegion, panel.scrollContent->size());
    // The menu bar's height as the window's layout gives it, at the width the window will have.
    auto menuHeight = [&](int width) {
        const int status = panel.statusBar ? panel.statusBar->sizeHint().height() : 0;
        if (!panel.menuBar) return status;
        const int h = panel.menuBar->heightForWidth(width);
        return status + (h > 0 ? h : panel.menuBar->sizeHint().height());
    };
    const QSize screenRoom = available.size() - frame;
    // A status bar below the client takes its height too.
    const int menu = menuHeight(std::min(wanted.width(), screenRoom.width())) +
                     (panel.statusBar ? panel.statusBar->sizeHint().height() : 0);
    const QSize client = Fit_Scroll_Client(wanted, panel.client->minimumSize(), screenRoom - QSize(0, menu),
                                           ScrollBarExtent(panel));
    window->resize(client + QSize(0, menu));
    // The layout gives the client its size only once the window is shown; the controls' places
    // must be right before that.
    panel.client->resize(client);
    LayOutScrollRegion(panel);
    if (!window->isVisible()) return;
    QRect placed = window->frameGeometry();
    placed.moveRight(std::min(placed.right(), available.right()));
    placed.moveBottom(std::min(placed.bottom(), available.bottom()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    placed.moveTop(std::max(placed.top(), available.top()));
    if (placed.topLeft() != window->frameGeometry().topLeft()) window->move(placed.topLeft());
}

void BuildWidgets(Panel& panel) {
    if (panel.built) return;
    // Set first: whatever the widgets' construction looks up finds the panel complete.
    panel.built = true;
    Translate_Panel_Texts(panel);
    // The widgets measure their texts: Qt would read the font configuration itself if the early
    // reading were not done yet.
    AwaitFontConfig();
    const QJsonObject& po = panel.description;
    const bool scrolls = panel.scrollRegion.isValid();
    panel.window = new PanelWindow(panel.handle, scrolls);
    panel.window->setWindowTitle(StrOf(po, "title"));
    auto* layout = new QVBoxLayout(panel.window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A fixed panel is exactly its menu bar plus the client; one that scrolls keeps within the
    // limits of its client.
    layout->setSizeConstraint(scrolls ? QLayout::SetMinAndMaxSize : QLayout::SetFixedSize);
    Menus(panel, po, true);
    if (panel.menuBar) layout->setMenuBar(panel.menuBar);
    if (scrolls) {
        panel.client = new ScrollPanelClient(panel.handle, panel.window);
        panel.scroll = new QScrollArea(panel.client);
        panel.scroll->setFrameShape(QFrame::NoFrame);
        panel.scroll->setWidgetResizable(false);
        // Keys go to the controls and the panel's shortcuts, never to scrolling.
        panel.scroll->setFocusPolicy(Qt::NoFocus);
        panel.scroll->viewport()->setBackgroundRole(QPalette::Window);
        panel.scrollContent = new QWidget();
        panel.scrollContent->resize(panel.scrollRegion.size());
        panel.scroll->setWidget(panel.scrollContent);
        panel.scroll->setGeometry(panel.scrollRegion);
        panel.client->resize(panel.baseClient);
    } else {
        panel.client = new QWidget(panel.window);
        panel.client->setFixedSize(panel.baseClient);
    }
    // The client takes whatever height the window gains; a status bar keeps its own.
    layout->addWidget(panel.client, 1);
    if (BoolOf(po, "status_bar", false)) {
        // A plain status bar under the client: lines from SetPanelStatusMessage, and whatever else
        // the program adds to it.
        panel.statusBar = new QStatusBar(panel.window);
        panel.statusBar->setSizeGripEnabled(scrolls);
        panel.statusBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout->addWidget(panel.statusBar, 0);
    }
    std::size_t anonymous = 0;
    for (const QJsonValue& cv : po.value(QLatin1String("controls")).toArray()) {
        QJsonObject co = cv.toObject();
        Control* c = co.contains(QLatin1String("id")) ? FindControl(&panel, IntOf(co, "id", 0))
                     : anonymous < panel.anonymous.size() ? panel.anonymous[anonymous++].get()
                                                          : nullptr;
        if (c) CreateWidgets(panel, *c, co);
    }
    MakeTimers(panel, po);
    Make_Panel_Accessible(panel);
    layout->activate();
    if (scrolls) FitScrollWindow(panel);
    RememberWindow(panel.window, panel.handle);
}

} // namespace ui_private

namespace {

void DiscardTree(int handle) {
    auto& panels = Panels();
    for (std::size_t i = 1; i < panels.size(); ++i)
        if (panels[i] && panels[i]->parent == handle)
            DiscardTree(static_cast<int>(i));
    if (!FindPanel(handle)) return;
    // Out of the table first: whatever hiding sets off (focus changes) reaches no callback of it.
    std::unique_ptr<Panel> p = std::move(panels[static_cast<std::size_t>(handle)]);
    if (!p->window) return; // never on screen: nothing was made
    for (auto& c : p->controls)
        if (c && c->timer) c->timer->stop();
    ForgetWindow(p->window);
    p->window->hide();
    // The window may be inside one of its own event handlers (a callback discarding its panel).
    p->window->deleteLater();
}

} // namespace

namespace ui_private {

void LayoutControl(Control& c) {
    if (!c.label || !c.input) return;
    const int w = c.box->width();
    const int h = c.box->height();
    const QString text = c.label->text();
    // A slider's label sits above it unless the resource gives it a width beside it.
    const bool beside = c.kind == Kind::Numeric || c.kind == Kind::Ring || c.kind == Kind::String ||
                        (c.kind == Kind::Slider && c.labelWidth >= 0);
    if (beside) {
        int lw = c.labelWidth;
        if (lw < 0) lw = text.isEmpty() ? 0 : std::min(c.label->fontMetrics().horizontalAdvance(text) + 6, w / 2);
        lw = Clamp(lw, 0, w);
        c.label->setGeometry(0, 0, lw, h);
        c.label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        c.label->setVisible(lw > 0);
        c.input->setGeometry(lw, 0, w - lw, h);
        return;
    }
    const int lh = text.isEmpty() ? 0 : std::min(c.label->fontMetrics().height() + 2, h / 2);
    c.label->setGeometry(0, 0, w, lh);
    c.label->setVisible(lh > 0);
    c.input->setGeometry(0, lh, w, h - lh);
}

} // namespace ui_private

PanelWindow::PanelWindow(int panel, bool resizable)
    : QWidget(nullptr, resizable ? Qt::Window : Qt::Window | Qt::MSWindowsFixedSizeDialogHint), panel_(panel) {
    setAcceptDrops(true);
}

void ScrollPanelClient::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Panel* p = FindPanel(panel_);
    if (!p || p->client != this || !p->scroll) return;
    LayOutScrollRegion(*p);
    // Posted: the program may change the content's size in answer, which must not happen inside
    // the layout that is giving the client its size.
    if (p->callback)
        QMetaObject::invokeMethod(
            this,
            [this, panel = panel_]() {
                Panel* q = FindPanel(panel);
                if (q && q->client == this && q->callback)
                    q->callback(panel, EV_PANEL_SIZE, nullptr, width(), height());
            },
            Qt::QueuedConnection);
}

namespace {

// The local files of a drag, as file-system bytes.
std::vector<QByteArray> LocalFiles(const QMimeData* mime) {
    std::vector<QByteArray> files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files.push_back(QFile::encodeName(url.toLocalFile()));
    return files;
}

} // namespace

void PanelWindow::dragEnterEvent(QDragEnterEvent* event) {
    const Panel* p = FindPanel(panel_);
    if (p && p->fileDrop && !LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void PanelWindow::dropEvent(QDropEvent* event) {
    const Panel* p = FindPanel(panel_);
    const std::vector<QByteArray> files = LocalFiles(event->mimeData());
    if (!p || !p->fileDrop || files.empty()) return;
    event->acceptProposedAction();
    // One animation is open at a time: the first file is the one opened.
    p->fileDrop(panel_, files.front().constData());
}

int SetPanelFileDrop(int panel, FileDropCallback fn) {
    Panel* p = FindPanel(panel);
    if (!p) return UI_ERR_PANEL;
    p->fileDrop = fn;
    return UI_OK;
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // The program decides what closing means (hide, ask to save, quit), so the window stays.
    event->ignore();
    Panel* p = FindPanel(panel_);
    if (p && p->callback) p->callback(panel_, EV_CLOSE, nullptr, 0, 0);
}

void SetResourceSearchPath(const std::string& dir) { g_searchPath = QString::fromStdString(dir); }

void PrefetchPanelFile(const char* fileName) {
    if (!fileName || Prefetch().valid()) return;
    const QString path = ResolveResource(QString::fromUtf8(fileName));
    if (path.isEmpty() || Cache().contains(path)) return;
    // The size and time are taken first: a change while reading shows as a change at the load.
    const QFileInfo info(path);
    Prefetched known;
    known.path = path;
    known.resource.modified = info.lastModified();
    known.resource.size = info.size();
    // No QObject on this thread: before the application exists, the first thread to make one
    // would become Qt's main thread.
    Prefetch() = StartOnThread([known, name = QFile::encodeName(path).toStdString()]() mutable {
        std::ifstream file(name, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
        if (!file || error.error != QJsonParseError::NoError || !doc.isObject()) return Prefetched{};
        known.resource.root = doc.object();
        return known;
    });
}

int LoadPanel(int parentPanel, const char* fileName, int resourceNumber) {
    if (!RuntimeReady()) return UI_ERR_NO_RUNTIME;
    if (parentPanel != 0 && !FindPanel(parentPanel)) return UI_ERR_PANEL;
    if (!fileName) return UI_ERR_FILE;
    const QString path = ResolveResource(QString::fromUtf8(fileName));
    if (path.isEmpty()) return UI_ERR_FILE;
    QJsonObject root;
    int status = ReadResource(path, root);
    if (status != UI_OK) return status;

    QJsonObject po;
    bool found = false;
    for (const QJsonValue& v : root.value(QLatin1String("panels")).toArray()) {
        QJsonObject o = v.toObject();
        if (o.value(QLatin1String("resource")).isDouble() && o.value(QLatin1String("resource")).toInt() == resourceNumber) {
            po = o;
            found = true;
            break;
        }
    }
    if (!found) return UI_ERR_RESOURCE;

    auto& panels = Panels();
    auto panel = std::make_unique<Panel>();
    panel->handle = static_cast<int>(panels.size());
    status = DescribePanel(*panel, po, QFileInfo(path).absoluteDir());
    if (status != UI_OK) return status;
    // A child panel is still its own window; it only goes away with its parent.
    panel->parent = parentPanel;
    const int handle = panel->handle;
    const bool ticks = !po.value(QLatin1String("timers")).toArray().isEmpty();
    panels.push_back(std::move(panel));
    // A panel with a timer is made at once, so that its timer runs from the start.
    if (ticks) BuildWidgets(*panels.back());
    return handle;
}

namespace {

// What covering part of a window costs: the window itself a little, a picture (a canvas) more,
// each other control it shows much, a button more (a hidden button cannot be pressed), and the
// controls its resource keeps clear (the work the user does all the time) more than all.
constexpr long long COVER_WINDOW = 1;
constexpr long long COVER_CANVAS = 10;
constexpr long long COVER_CONTROL = 100;
constexpr long long COVER_BUTTON = 10000;
constexpr long long COVER_KEEP_CLEAR = 1000000;

std::vector<Cover_Weight> Cover_Weights(const QWidget* window) {
    std::vector<Cover_Weight> areas{{window->frameGeometry(), COVER_WINDOW}};
    // The title bar holds the window's own buttons (close, maximize) at its ends.
    const QRect frame = window->frameGeometry();
    if (const int title = window->geometry().top() - frame.top(); title > 0)
        areas.push_back({QRect(frame.left(), frame.top(), frame.width(), title), COVER_BUTTON});
    const Panel* served = nullptr;
    for (const auto& q : Panels())
        if (q && q->window == window) served = q.get();
    if (!served) return areas;
    auto add = [&](const std::unique_ptr<Control>& c) {
        if (!c || !c->box || !c->box->isVisible()) return;
        if (c->kind == Kind::Group && !c->keepClear) return; // its controls count, its empty room not
        QRect area(c->box->mapToGlobal(QPoint(0, 0)), c->box->size());
        // Of what scrolls, only the part in view is there to be covered.
        if (c->box->parentWidget() == served->scrollContent) {
            const QWidget* view = served->scroll->viewport();
            area &= QRect(view->mapToGlobal(QPoint(0, 0)), view->size());
            if (area.isEmpty()) return;
        }
        const long long weight = c->keepClear              ? COVER_KEEP_CLEAR
                                 : c->kind == Kind::Button ? COVER_BUTTON
                                 : c->kind == Kind::Canvas ? COVER_CANVAS
                                                           : COVER_CONTROL;
        areas.push_back({area, weight});
    };
    for (const auto& c : served->controls) add(c);
    for (const auto& c : served->anonymous) add(c);
    return areas;
}

// The widest of the panels that open beside another, made or not.
int Widest_Beside(const Panel& except) {
    int widest = 0;
    for (const auto& q : Panels())
        if (q && q.get() != &except && q->besideOnFirstShow) widest = std::max(widest, IntOf(q->description, "width", 0));
    return widest;
}

// A panel opens centred over the active panel window (a dialog-like panel over the main window).
// A panel placed "beside" is a tool window: it opens next to the window it serves where the screen
// has room, else where it covers the least of that window's controls, the ones kept clear above all.
// The first panel, with nothing to open over, opens where the widest tool window fits beside it.
void Place(Panel& p) {
    QWidget* over = QApplication::activeWindow();
    // A tool window serves a main window, never another tool window (the Welcome panel shown last,
    // say, may be the active one).
    auto isTool = [](const QWidget* w) {
        for (const auto& q : Panels())
            if (q && q->window == w) return q->besideOnFirstShow;
        return false;
    };
    if (!over || over == p.window || (p.besideOnFirstShow && isTool(over))) {
        over = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != p.window && w->isVisible() && dynamic_cast<PanelWindow*>(w) && !(p.besideOnFirstShow && isTool(w)))
                over = w;
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A window with a scroll region has been fitted to its content and the screen already.
    if (!p.scroll) p.window->adjustSize();
    QRect frame = p.window->frameGeometry();
    if (over && p.besideOnFirstShow) {
        // A window never shown has no frame yet; it will get one like its neighbour's.
        QSize size = frame.size();
        if (!p.window->testAttribute(Qt::WA_WState_ExplicitShowHide)) size += over->frameGeometry().size() - over->size();
        frame = Place_Beside(screen, over->frameGeometry(), size, Cover_Weights(over));
    } else if (over) {
        frame.moveCenter(over->frameGeometry().center());
    } else {
        frame.moveCenter(screen.center());
        if (const int room = Widest_Beside(p); room > 0)
            frame.moveLeft(screen.left() + std::max(0, (screen.width() - frame.width() - room) / 2));
    }
    // A window larger than the screen shows its top-left part, where the menu bar is.
    frame.moveLeft(std::max(frame.left(), screen.left()));
    frame.moveTop(std::max(frame.top(), screen.top()));
    p.window->move(frame.topLeft());
    p.placedAt = p.window->pos();
}

} // namespace

int DisplayPanel(int panel) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    // A tool panel follows its window until the user moves it; one the user moved stays put.
    const bool first = !p->window->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (first || (p->besideOnFirstShow && !p->window->isVisible() && p->window->pos() == p->placedAt)) Place(*p);
    if (!p->window->isVisible()) p->awaitingExpose = true;
    p->window->show();
    p->window->raise();
    p->window->activateWindow();
    return UI_OK;
}

namespace {

// How long a call waits at most for the first paint of its panel.
constexpr int kFirstPaintWaitMs = 1000;

// Watches a panel window for its first paint. The call is posted from that paint event, so it runs
// once the window's whole repaint and its flush are done; the watcher goes with the call or with the
// window.
class FirstPaintCall : public QObject {
  public:
    FirstPaintCall(QWidget* window, void (*call)()) : QObject(window), call_(call) {
        window->installEventFilter(this);
        QTimer::singleShot(kFirstPaintWaitMs, this, [this] { Run(); });
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !posted_) {
            posted_ = true;
            QMetaObject::invokeMethod(this, [this] { Run(); }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    void Run() {
        if (done_) return;
        done_ = true;
        parent()->removeEventFilter(this);
        deleteLater();
        call_();
    }
    void (*call_)();
    bool posted_ = false;
    bool done_ = false;
};

} // namespace

int CallAfterFirstPaint(int panel, void (*call)()) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (call) new FirstPaintCall(p->window, call);
    return UI_OK;
}

int HidePanel(int panel) {
    Panel* p = FindPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (p->window) p->window->hide(); // one never made is hidden already
    return UI_OK;
}

int DiscardPanel(int panel) {
    if (!FindPanel(panel)) return UI_ERR_PANEL;
    DiscardTree(panel);
    return UI_OK;
}

int SetPanelAttribute(int panel, int attribute, int value) {
    Panel* p = FindPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (attribute == ATTR_VISIBLE && !value && !p->built) return UI_OK;
    p = BuiltPanel(panel);
    switch (attribute) {
    case ATTR_VISIBLE:
        if (value) return DisplayPanel(panel);
        p->window->hide();
        return UI_OK;
    case ATTR_DIMMED:
        p->client->setEnabled(!value);
        if (p->menuBar) p->menuBar->setEnabled(!value);
        return UI_OK;
    case ATTR_LEFT:
    case ATTR_TOP: {
        // Move the frame so that the client's corner lands on the requested screen position.
        QPoint now = p->client->mapToGlobal(QPoint(0, 0));
        QPoint delta = attribute == ATTR_LEFT ? QPoint(value - now.x(), 0) : QPoint(0, value - now.y());
        p->window->move(p->window->pos() + delta);
        return UI_OK;
    }
    case ATTR_SCROLL_LEFT:
    case ATTR_SCROLL_TOP:
        if (!p->scroll) return UI_ERR_ATTRIBUTE;
        (attribute == ATTR_SCROLL_LEFT ? p->scroll->horizontalScrollBar() : p->scroll->verticalScrollBar())->setValue(value);
        return UI_OK;
    case ATTR_SCROLL_FITS_WINDOW:
        if (!p->scroll) return UI_ERR_ATTRIBUTE;
        p->scrollFitsWindow = value != 0;
        return UI_OK;
    default:
        return UI_ERR_ATTRIBUTE;
    }
}

int SetPanelAttribute(int panel, int attribute, const char* text) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (attribute != ATTR_TITLE) return UI_ERR_ATTRIBUTE;
    p->window->setWindowTitle(QString::fromUtf8(text ? text : ""));
    return UI_OK;
}

int GetPanelAttribute(int panel, int attribute, int* value) {
    Panel* p = FindPanel(panel);
    if (!p) return UI_ERR_PANEL;
    // A panel never made is neither shown nor dimmed; asking that makes nothing.
    if (!p->built && (attribute == ATTR_VISIBLE || attribute == ATTR_DIMMED)) {
        if (value) *value = 0;
        return UI_OK;
    }
    p = BuiltPanel(panel);
    int v = 0;
    switch (attribute) {
    case ATTR_VISIBLE:
        v = p->window->isVisible() ? 1 : 0;
        break;
    case ATTR_DIMMED:
        v = p->client->isEnabled() ? 0 : 1;
        break;
    case ATTR_LEFT:
        v = p->client->mapToGlobal(QPoint(0, 0)).x();
        break;
    case ATTR_TOP:
        v = p->client->mapToGlobal(QPoint(0, 0)).y();
        break;
    case ATTR_SCROLL_LEFT:
    case ATTR_SCROLL_TOP:
        if (!p->scroll) return UI_ERR_ATTRIBUTE;
        v = (attribute == ATTR_SCROLL_LEFT ? p->scroll->horizontalScrollBar() : p->scroll->verticalScrollBar())->value();
        break;
    case ATTR_SCROLL_FITS_WINDOW:
        if (!p->scroll) return UI_ERR_ATTRIBUTE;
        v = p->scrollFitsWindow ? 1 : 0;
        break;
    case ATTR_SCROLL_ROOM_WIDTH:
        if (!p->scroll) return UI_ERR_ATTRIBUTE;
        v = p->client->width() - (p->baseClient.width() - p->scrollRegion.width());
        break;
    case ATTR_SCROLL_ROOM_HEIGHT:
        if (!p->scroll) return UI_ERR_ATTRIBUTE;
        v = p->client->height() - (p->baseClient.height() - p->scrollRegion.height());
        break;
    default:
        return UI_ERR_ATTRIBUTE;
    }
    if (value) *value = v;
    return UI_OK;
}

namespace {

int Menu_Action(int panel, int item, QAction*& action) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (item < 0 || static_cast<std::size_t>(item) >= p->menuItems.size() ||
        !p->menuItems[static_cast<std::size_t>(item)].action)
        return UI_ERR_CONTROL;
    action = p->menuItems[static_cast<std::size_t>(item)].action;
    return UI_OK;
}

} // namespace

int SetMenuBarAttribute(int panel, int menuItem, int attribute, int value) {
    QAction* action = nullptr;
    if (const int status = Menu_Action(panel, menuItem, action); status != UI_OK) return status;
    switch (attribute) {
    case ATTR_CHECKED:
        if (!action->isCheckable()) return UI_ERR_ATTRIBUTE;
        action->setChecked(value != 0); // toggled, not triggered: no callback
        return UI_OK;
    case ATTR_DIMMED:
        action->setEnabled(value == 0);
        return UI_OK;
    default:
        return UI_ERR_ATTRIBUTE;
    }
}

int GetMenuBarAttribute(int panel, int menuItem, int attribute, int* value) {
    QAction* action = nullptr;
    if (const int status = Menu_Action(panel, menuItem, action); status != UI_OK) return status;
    int v = 0;
    switch (attribute) {
    case ATTR_CHECKED:
        if (!action->isCheckable()) return UI_ERR_ATTRIBUTE;
        v = action->isChecked() ? 1 : 0;
        break;
    case ATTR_DIMMED:
        v = action->isEnabled() ? 0 : 1;
        break;
    default:
        return UI_ERR_ATTRIBUTE;
    }
    if (value) *value = v;
    return UI_OK;
}

int SetMenuListEntries(int panel, int menuItem, const std::vector<MenuListEntry>& entries, MenuListCallback chosen) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (menuItem < 0 || static_cast<std::size_t>(menuItem) >= p->menuItems.size() ||
        !p->menuItems[static_cast<std::size_t>(menuItem)].submenu)
        return UI_ERR_CONTROL;
    MenuItem& item = p->menuItems[static_cast<std::size_t>(menuItem)];
    for (QAction* old : item.listActions) {
        item.submenu->removeAction(old);
        old->deleteLater();
    }
    item.listActions.clear();
    item.listChosen = chosen;
    // The entries go before the submenu's own items.
    QAction* before = item.submenu->actions().isEmpty() ? nullptr : item.submenu->actions().first();
    const int h = panel;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* action = new QAction(QString::fromStdString(entries[i].text), item.submenu);
        action->setEnabled(entries[i].enabled);
        item.submenu->insertAction(before, action);
        item.listActions.push_back(action);
        QObject::connect(action, &QAction::triggered, action, [h, menuItem, index = static_cast<int>(i)]() {
            Panel* q = FindPanel(h);
            if (!q || static_cast<std::size_t>(menuItem) >= q->menuItems.size()) return;
            if (MenuListCallback fn = q->menuItems[static_cast<std::size_t>(menuItem)].listChosen) fn(h, menuItem, index);
            AfterEvent();
        });
    }
    return UI_OK;
}

int SetMenuOpeningCallback(int panel, int menuItem, void (*opening)(int panel, int menuItem)) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (menuItem < 0 || static_cast<std::size_t>(menuItem) >= p->menuItems.size() ||
        !p->menuItems[static_cast<std::size_t>(menuItem)].submenu)
        return UI_ERR_CONTROL;
    p->menuItems[static_cast<std::size_t>(menuItem)].opening = opening;
    return UI_OK;
}

int SetPanelStatusMessage(int panel, const char* text) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (!p->statusBar) return UI_ERR_ATTRIBUTE;
    const QString line = QString::fromUtf8(text ? text : "");
    if (line.isEmpty())
        p->statusBar->clearMessage();
    else
        p->statusBar->showMessage(line);
    return UI_OK;
}

namespace {

// The document windows by file name; each made once and kept until the program ends.
QHash<QString, QWidget*>& DocumentWindows() {
    static QHash<QString, QWidget*> windows;
    return windows;
}

} // namespace

int ShowDocumentWindow(const char* title, const char* fileName) {
    if (!RuntimeReady()) return UI_ERR_NO_RUNTIME;
    const QString name = QString::fromUtf8(fileName ? fileName : "");
    const QString path = ResolveResource(name);
    if (path.isEmpty()) return UI_ERR_FILE;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return UI_ERR_FILE;
    QWidget*& window = DocumentWindows()[name];
    if (!window) {
        auto* browser = new QTextBrowser();
        browser->setAttribute(Qt::WA_DeleteOnClose, false);
        browser->setOpenExternalLinks(true);
        browser->setSearchPaths({QFileInfo(path).absolutePath()});
        browser->resize(760, 640);
        window = browser;
    }
    auto* browser = static_cast<QTextBrowser*>(window);
    browser->setWindowTitle(QString::fromUtf8(title ? title : ""));
    browser->setMarkdown(QString::fromUtf8(file.readAll()));
    browser->show();
    browser->raise();
    browser->activateWindow();
    return UI_OK;
}

QWidget* GetDocumentWindow(const char* fileName) {
    return DocumentWindows().value(QString::fromUtf8(fileName ? fileName : ""), nullptr);
}

// ---- Qt accessors ---------------------------------------------------------------------------------

QMenu* GetSubmenu(int panel, int item) {
    Panel* p = BuiltPanel(panel);
    if (!p || item < 0 || static_cast<std::size_t>(item) >= p->menuItems.size()) return nullptr;
    return p->menuItems[static_cast<std::size_t>(item)].submenu;
}

QWidget* GetPanelWidget(int panel) {
    Panel* p = BuiltPanel(panel);
    return p ? p->window : nullptr;
}

QWidget* GetPanelClientWidget(int panel) {
    Panel* p = BuiltPanel(panel);
    return p ? p->client : nullptr;
}

QWidget* GetCtrlWidget(int panel, int control) {
    Control* c = nullptr;
    return Lookup(panel, control, c) == UI_OK ? c->input : nullptr;
}

int SetPanelScrollSize(int panel, int width, int height) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    if (!p->scroll) return UI_ERR_ATTRIBUTE;
    const QSize content(std::max(1, width), std::max(1, height));
    // The size it has: the least size and the region's layout follow from what has not changed,
    // and the client's own resizes lay the region out as they come.
    if (content == p->scrollContent->size()) return UI_OK;
    const QSize before = Scroll_Client_Wanted(p->baseClient, p->scrollRegion, p->scrollContent->size());
    p->scrollContent->resize(content);
    // A content that needs no other window keeps the size the user gave it.
    if (!p->scrollFitsWindow || Scroll_Client_Wanted(p->baseClient, p->scrollRegion, content) == before) {
        SetScrollMinimum(*p);
        LayOutScrollRegion(*p);
        return UI_OK;
    }
    FitScrollWindow(*p);
    return UI_OK;
}

namespace {

QStatusBar* StatusBarOf(Panel& panel) {
    if (panel.statusBar) return panel.statusBar;
    panel.statusBar = new QStatusBar(panel.window);
    panel.statusBar->setSizeGripEnabled(panel.scroll != nullptr);
    auto* layout = static_cast<QVBoxLayout*>(panel.window->layout());
    layout->addWidget(panel.statusBar);
    // The controls keep the room they had: the window grows by the bar (a fixed panel's layout
    // does so itself).
    if (panel.scroll && !panel.window->isMaximized() && !panel.window->isFullScreen())
        panel.window->resize(panel.window->width(),
                             panel.window->height() + panel.statusBar->sizeHint().height());
    layout->activate();
    return panel.statusBar;
}

} // namespace

QStatusBar* GetPanelStatusBar(int panel) {
    Panel* p = BuiltPanel(panel);
    return p ? StatusBarOf(*p) : nullptr;
}

int SetPanelStatusAlert(int panel, const char* text, int colour) {
    Panel* p = BuiltPanel(panel);
    if (!p) return UI_ERR_PANEL;
    const QString shown = QString::fromUtf8(text ? text : "");
    if (shown.isEmpty() && !p->statusAlert) return UI_OK;
    QStatusBar* bar = StatusBarOf(*p);
    if (!p->statusAlert) {
        p->statusAlert = new QLabel(bar);
        p->statusAlert->setObjectName(QStringLiteral("status_alert"));
        bar->addPermanentWidget(p->statusAlert);
    }
    QPalette palette = p->statusAlert->palette();
    palette.setColor(QPalette::WindowText, QColor(ToQRgb(colour)));
    p->statusAlert->setPalette(palette);
    p->statusAlert->setText(shown);
    // The alert is read whole: the bar's messages give way to it, not the other way round.
    p->statusAlert->setMinimumWidth(p->statusAlert->sizeHint().width() + 4);
    p->statusAlert->setVisible(!shown.isEmpty());
    return UI_OK;
}

QScrollArea* GetPanelScrollArea(int panel) {
    Panel* p = BuiltPanel(panel);
    return p ? p->scroll : nullptr;
}

QMenuBar* GetPanelMenuBar(int panel) {
    Panel* p = BuiltPanel(panel);
    return p ? p->menuBar : nullptr;
}

QAction* GetMenuItemAction(int panel, int item) {
    Panel* p = BuiltPanel(panel);
    if (!p || item < 0 || static_cast<std::size_t>(item) >= p->menuItems.size()) return nullptr;
    return p->menuItems[static_cast<std::size_t>(item)].action;
}

QTimer* GetPanelTimer(int panel, int control) {
    Control* c = nullptr;
    return Lookup(panel, control, c) == UI_OK ? c->timer : nullptr;
}
