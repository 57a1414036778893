// Internals of the run-time shared by its sources: the panel and control tables, and the widgets
// that Qt does not provide (canvas, LED lamp, panel window).
#pragma once

#include <algorithm>

#include "platform/ui/ui.h"

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QKeySequence>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QScrollArea>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

class QComboBox;
class QLabel;
class QStatusBar;
class QGroupBox;
class QMenuBar;
class QMenu;
class QStatusBar;
class QAction;
class QTimer;

namespace ui_private {

struct Panel;

enum class Kind : unsigned char {
    Canvas,
    Led,
    Numeric,
    Ring,
    Slider,
    Toggle,
    String,
    Button,
    TextBox,
    Progress,
    Label,
    Group,
    ListBox,
    Timer,
};

// Image surface of a canvas control. Drawing goes straight into the image, which exists from the
// moment the panel is loaded; the widget, made when the panel is first needed on screen, only shows it.
struct CanvasSurface {
    explicit CanvasSurface(QSize size)
        : image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32), width(image.width()), height(image.height()) {}

    QImage image;
    const int width; // the image keeps its size for the canvas's life
    const int height;
    QRgb pen = 0xff000000;
    int batchDepth = 0;
    // While a batch is open the image's pixels are written through these, taken once at its start
    // (nothing can share the image until the batch ends), instead of asking Qt on every copy.
    uchar* batchBits = nullptr;
    qsizetype batchStride = 0;
    QRect dirty;              // area drawn while a batch is open
    int zoom = 1;             // screen pixels per image pixel
    // "led_cells": the image is a grid of cells of this size, each a round LED over the
    // background; shown at more than one device pixel per image pixel, each such cell is drawn
    // anew at that scale, round (0: plain scaling).
    int ledCell = 0;
    QImage shown;      // the image as last shown at shownScale
    QImage shownFrom;  // the image those cells were drawn from
    double shownScale = 0;
    QRgb leftRule = 0; // "left_rule": a line over the left edge on screen (0: none)
    QRect mark;        // CanvasSetMark: a frame drawn over the image on screen
    QRgb markColour = 0;
    std::vector<UiCanvasText> texts; // CanvasSetTexts
    int updateCalls = 0;      // update() requests issued, for tests of batching
    QWidget* widget = nullptr; // the canvas on screen, once made
    // A picture the resource gives the canvas, drawn over the background when the canvas is first
    // drawn, read or shown: a canvas of a panel not yet opened costs no picture read at start-up.
    QString pendingPicture;

    void drawPendingPicture();

    // What the last CanvasDrawTiles put on the canvas, tile by tile (row-major), for as long as
    // nothing else has drawn over the tile since: a tile asked for the same source again is already
    // there, and a new source is compared with the old one (in a small bitmap, most likely in the
    // cache) instead of with the canvas. Bitmaps never change and their handles are never reused.
    struct TileSource {
        int bitmap = 0; // 0: unknown, the canvas has to be compared
        int x = 0;
        int y = 0;
    };
    struct TileMemo {
        QRect grid;      // left, top, pitchX, pitchY as x, y, width, height
        QSize tile;      // tile size
        int columns = 0; // 0: no memo
        std::vector<TileSource> sources;
    };
    TileMemo tiles;

    // Forgets the memo's tiles that r overlaps.
    void forgetTiles(const QRect& r) {
        if (tiles.columns == 0 || r.isEmpty()) return;
        const int rows = static_cast<int>(tiles.sources.size()) / tiles.columns;
        const QRect& g = tiles.grid;
        const auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        // Tile c covers g.x() + c * pitch .. + tile width - 1; the same down the rows.
        const int firstC = std::max(0, -floorDiv(g.x() + tiles.tile.width() - 1 - r.left(), g.width()));
        const int lastC = std::min(tiles.columns - 1, floorDiv(r.right() - g.x(), g.width()));
        const int firstR = std::max(0, -floorDiv(g.y() + tiles.tile.height() - 1 - r.top(), g.height()));
        const int lastR = std::min(rows - 1, floorDiv(r.bottom() - g.y(), g.height()));
        for (int row = firstR; row <= lastR; ++row)
            for (int c = firstC; c <= lastC; ++c) tiles.sources[static_cast<std::size_t>(row * tiles.columns + c)].bitmap = 0;
    }

    // Pixels in r were drawn (by anything but the tiles' own copies): their repaint, and the memo
    // forgets the tiles there.
    void touched(const QRect& r) {
        forgetTiles(r);
        repaint(r);
    }

    // Schedules the repaint of r now, or remembers it while a batch is open.
    void repaint(const QRect& r) {
        if (batchDepth > 0) {
            // Plain integer bounds: QRect's union is an out-of-line call, and this runs per LED.
            if (dirty.isEmpty()) {
                dirty = r;
            } else {
                const int left = std::min(dirty.left(), r.left()), top = std::min(dirty.top(), r.top());
                const int right = std::max(dirty.right(), r.right()), bottom = std::max(dirty.bottom(), r.bottom());
                dirty.setCoords(left, top, right, bottom);
            }
        } else {
            ++updateCalls;
            if (widget)
                widget->update(zoom == 1 ? r : QRect(r.x() * zoom, r.y() * zoom, r.width() * zoom, r.height() * zoom));
        }
    }

    // Opens a batch, or one more level of an open one.
    void beginBatch() {
        if (batchDepth++ == 0) {
            batchBits = image.bits();
            batchStride = image.bytesPerLine();
        }
    }

    // Closes one level; closing the last repaints what the batch drew, at once.
    void endBatch() {
        if (batchDepth == 0 || --batchDepth > 0) return;
        batchBits = nullptr;
        if (!dirty.isEmpty()) {
            repaint(dirty);
            dirty = QRect();
        }
    }
};

// The widget of a canvas control: shows its surface's image.
class CanvasWidget : public QWidget {
  public:
    CanvasWidget(int panel, int control, CanvasSurface* surface, QWidget* parent);

    // A canvas of LED cells with a keyboard cursor ("cursor" in the resource, see ui_access.cpp):
    // Tab reaches it, and while the cursor shows, the arrows move it from cell to cell (on to the
    // neighbouring canvas at an edge), Space and Delete click there with the left and the right
    // button, as the mouse would, and letters go to the cursor key hook.
    void enableCursor(const QString& cellText);
    bool cursorShown() const { return cursorEnabled_ && cursorShown_ && hasFocus(); }
    QPoint cursorCell() const { return cursor_; }
    // The cursor's cell as the accessibility tree names it (cellText with column and row from 1).
    QString cursorText() const;
    // Puts the cursor on cell and tells the accessibility tree.
    void placeCursor(QPoint cell);
    // A press and release of button at the cursor's cell, delivered as the mouse's would be.
    void clickAtCursor(Qt::MouseButton button);
    int panel() const { return panel_; }
    int control() const { return control_; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool moveCursor(int dx, int dy);
    QRect cellRect(QPoint cell) const; // on screen, in the widget's pixels
    CanvasSurface* surface_;
    int panel_;
    int control_;
    bool cursorEnabled_ = false;
    bool cursorShown_ = false; // the keyboard is drawing here (a mouse press hides the cursor)
    bool clicking_ = false;    // a click at the cursor is being delivered
    QPoint cursor_;
    QString cellText_;
};

// Gives every control of a built panel its accessible name and description, puts the panel's
// controls in reading order for Tab, and turns on the canvases' keyboard cursors. Once per panel,
// right after its widgets are made.
void Make_Panel_Accessible(Panel& panel);
// Names a combo box of a dialog by the question beside it (as the panels' rings are by their
// labels) instead of by the item it shows. Right after the box is made.
void Name_Ring(QComboBox* combo, const QString& name);
// Puts the texts of a panel's description through the translation (Words::tr) where the resource
// does not mark them as the system's own ("fixed_texts"), before its widgets are made from it.
void Translate_Panel_Texts(Panel& panel);
// Tells the accessibility tree that the canvas's cursor now stands on another cell.
void Announce_Cursor(CanvasWidget& canvas);
// The cursor key hook (SetCanvasCursorKeyHook), or null.
int (*Cursor_Key_Hook())(int panel, int control, int key);

// A number field that names each of its values ("2 out"); a typed number or name sets it.
class NamedSpinBox : public QSpinBox {
  public:
    NamedSpinBox(const QStringList& names, QWidget* parent);

  protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

  private:
    QStringList names_;
};

// A round lamp in its on or off colour with the label to its right. Opaque: it draws what lies
// beneath it itself, from a picture taken once.
class LedWidget : public QWidget {
  public:
    LedWidget(int panel, int control, QWidget* parent);

    bool lit = false;
    QColor on{Qt::red};
    QColor off{Qt::darkRed};
    QString text;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void takeBackdrop();
    bool DrawGroupBoxBeneath(const QGroupBox& group, const QRect& beneath);
    int panel_;
    int control_;
    QPixmap backdrop_; // what lies beneath the lamp; null until first needed
};

// The client area of a panel with a scroll region: lays the region out whenever its size changes.
class ScrollPanelClient : public QWidget {
  public:
    ScrollPanelClient(int panel, QWidget* parent) : QWidget(parent), panel_(panel) {}

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int panel_;
};

// Top-level window of a panel; the close box asks the panel callback instead of closing.
class PanelWindow : public QWidget {
  public:
    PanelWindow(int panel, bool resizable);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    int panel_;
};

struct Control {
    Kind kind = Kind::Label;
    int id = 0;
    QWidget* box = nullptr;   // placed at the resource geometry; holds label and input
    QRect base;               // the resource geometry
    QPoint offset;            // from the resource position to the box's position in its parent
    bool belowScroll = false; // lies below the panel's scroll region, so moves with its bottom edge
    QWidget* input = nullptr; // what the user clicks or types into
    QLabel* label = nullptr;  // separate label, for kinds that have one
    std::unique_ptr<CanvasSurface> canvas; // canvases: the image, with or without its widget
    LedWidget* led = nullptr;
    QTimer* timer = nullptr;
    CtrlCallback callback = nullptr;
    int value = 0;
    int min = 0;
    int max = 0;
    int labelWidth = -1;      // -1: measured from the label text
    bool keepClear = false;   // "keep_clear": a tool panel opened beside must not cover it
    std::vector<int> itemValues; // ring
    QString text;             // text box: its text until the widget is made
    QKeySequence shortcut;    // button: its key, given to the widget only while it is not dimmed
    int down = -1;            // button: held down (1) or not (0) as code set it (ATTR_DOWN); -1 never set
};
// Dims a control or makes it usable again. A dimmed button gives up its key, so that another
// button of the panel with the same key (Cancel and Close, both Esc) takes it.
void SetDimmed(Control& c, bool dimmed);

struct MenuItem {
    QAction* action = nullptr;
    MenuCallback callback = nullptr;
    // A submenu: its list entries set from code (before its own items), what choosing one calls,
    // and what runs just before it opens.
    QMenu* submenu = nullptr;
    std::vector<QAction*> listActions;
    MenuListCallback listChosen = nullptr;
    void (*opening)(int panel, int menuItem) = nullptr;
};

struct Panel {
    int handle = 0;
    int parent = 0; // 0 for a top-level panel; a child goes away with its parent
    // A panel is read and checked when it is loaded, its controls' values, texts and images made
    // then; its widgets are made when first needed (shown, or a widget asked for).
    bool built = false;
    QJsonObject description;
    QString resourceDir;
    PanelWindow* window = nullptr;
    QMenuBar* menuBar = nullptr;
    QWidget* client = nullptr;
    // A plain QStatusBar below the client: made with the window when the resource gives
    // "status_bar": true, else when first asked for (SetPanelStatusAlert, GetPanelStatusBar); the
    // alert label is a permanent widget at its right.
    QStatusBar* statusBar = nullptr;
    QLabel* statusAlert = nullptr;
    // A scroll region (see SetPanelScrollSize): its viewport within the client, the content that
    // holds the controls inside it, its resource rectangle, the least height the window may leave it,
    // the client's resource size, and how far the controls below it have been moved so far.
    QScrollArea* scroll = nullptr;
    QWidget* scrollContent = nullptr;
    QRect scrollRegion;
    int scrollMinHeight = 0;
    QSize baseClient;
    int scrollGrowth = 0;
    PanelCallback callback = nullptr;
    FileDropCallback fileDrop = nullptr; // a local file dropped on the window
    bool besideOnFirstShow = false; // "placement": "beside" - a tool window next to the active one
    bool scrollFitsWindow = true;   // ATTR_SCROLL_FITS_WINDOW
    bool awaitingExpose = false;    // shown, not yet put on the screen by the window system
    QPoint placedAt;                // where the run-time last put the window (not the user)
    std::vector<std::unique_ptr<Control>> controls; // indexed by control id
    std::vector<std::unique_ptr<Control>> anonymous; // labels and groups without an id
    std::vector<MenuItem> menuItems;                 // indexed by item id
};

// Live panels by handle; index 0 and discarded handles hold null.
std::vector<std::unique_ptr<Panel>>& Panels();
// A bitmap never changes once made, so its pixel pointer and geometry are kept beside it.
struct Bitmap {
    explicit Bitmap(QImage img)
        : image(std::move(img)), bits(image.constBits()), stride(image.bytesPerLine()), width(image.width()),
          height(image.height()) {}
    QImage image;
    const uchar* bits;
    qsizetype stride;
    int width;
    int height;
};
// Bitmaps by handle - 1; a deque so that pointers to them stay valid.
std::deque<Bitmap>& Bitmaps();

inline Panel* FindPanel(int handle) {
    auto& panels = Panels();
    if (handle <= 0 || static_cast<std::size_t>(handle) >= panels.size()) return nullptr;
    return panels[static_cast<std::size_t>(handle)].get();
}

inline Control* FindControl(Panel* panel, int id) {
    if (!panel || id < 0 || static_cast<std::size_t>(id) >= panel->controls.size()) return nullptr;
    return panel->controls[static_cast<std::size_t>(id)].get();
}

// Makes the widgets of a panel loaded without them; nothing when they are there.
void BuildWidgets(Panel& panel);
// The panel with its widgets made, or null.
inline Panel* BuiltPanel(int handle) {
    Panel* p = FindPanel(handle);
    if (p && !p->built) BuildWidgets(*p);
    return p;
}

// Status of a lookup: UI_OK with c set, or the error to return. The control's widgets exist after it.
inline int Lookup(int panel, int control, Control*& c) {
    Panel* p = FindPanel(panel);
    if (!p) return UI_ERR_PANEL;
    c = FindControl(p, control);
    if (!c) return UI_ERR_CONTROL;
    if (!p->built) BuildWidgets(*p);
    return UI_OK;
}

// A lookup for what works on a control's state alone (canvas images, text box texts): it makes no
// widgets. built tells whether the panel's widgets exist.
inline int LookupState(int panel, int control, Control*& c, bool& built) {
    Panel* p = FindPanel(panel);
    if (!p) return UI_ERR_PANEL;
    c = FindControl(p, control);
    built = p->built;
    return c ? UI_OK : UI_ERR_CONTROL;
}

// The folder of the running executable.
QString ExecutableDir();

// A canvas picture from the resource folder: its decoded copy when one matches it (beside the PNG,
// else in DecodedPictureFolder()), else the PNG decoded now. Null when neither can be read.
QImage ReadPicture(const QString& path);
void DrawPicture(QImage& canvas, const QImage& picture);

bool RuntimeReady();
// Waits for the font configuration that InitCVIRTE began to read, if it did.
void AwaitFontConfig();
// Calls the control's callback, if any, looking the control up again so that a widget of a discarded
// panel reaches nothing.
void DispatchCtrl(int panel, int control, int event, int data1, int data2);
// Runs the after-event hook, if any: DispatchCtrl does so after every event but timer ticks, the
// menu after every item.
void AfterEvent();

inline QRgb ToQRgb(int rgb) { return 0xff000000u | (static_cast<QRgb>(rgb) & 0xffffffu); }
inline int FromQRgb(QRgb c) { return static_cast<int>(c & 0xffffffu); }

CtrlCallback ResolveCtrlCallback(const std::string& name);
PanelCallback ResolvePanelCallback(const std::string& name);
MenuCallback ResolveMenuCallback(const std::string& name);
// Which panel a top-level window belongs to, for the mouse tracker.
void RememberWindow(const QWidget* window, int panel);
void ForgetWindow(const QWidget* window);

// Lays out the label and input of a control inside its box, after a label change.
void LayoutControl(Control& c);
// Writes text with its zero byte into a buffer of capacity bytes, cut if needed.
void CopyOut(const QString& text, char* target, std::size_t capacity);

// Makes code (an errno value) the reason GetFileError and GetFileErrorText give, for a path the
// run-time refused before any file call (one too long for the path buffer).
void SetFileError(int code);
// The folder part of a path ("." for a bare name, "/" for one in the root).
std::string FolderOf(const std::string& path);

// Work started on a thread of its own where one can be made, else left to be done by the first
// wait for its result (a process short of memory cannot start threads; it still does the work).
template <typename Work> auto StartOnThread(Work work) -> std::future<decltype(work())> {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, std::move(work));
    }
}

// A key without modifiers that a canvas's own key shortcut caught: offered to the key hook first
// (SetKeyHook), so that a selection's arrows move it instead of clicking the shortcut's control.
// True when the hook took it.
bool OfferPlainKeyToHook(int panel, int qtKey);

} // namespace ui_private
