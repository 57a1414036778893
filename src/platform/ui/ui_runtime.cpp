// Start-up of the run-time, the callback tables, the mouse tracker and the event loop.
#include "platform/ui/ui_private.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWindow>
#include <QHash>
#include <QMouseEvent>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <QDBusConnection>
#include <QFontDatabase>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <future>
#include <memory>

#include <string>
#include <unordered_map>

using namespace ui_private;

namespace {

template <typename Fn> std::unordered_map<std::string, Fn>& Table() {
    static std::unordered_map<std::string, Fn> table;
    return table;
}

template <typename Fn> Fn Resolve(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& table = Table<Fn>();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

struct MouseState {
    int panel = 0;
    int x = 0;
    int y = 0;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};
MouseState g_mouse;

QHash<const QWidget*, int>& WindowPanels() {
    static QHash<const QWidget*, int> map;
    return map;
}

void (*g_afterEvent)() = nullptr;

int (*g_keyHook)(int, int, int) = nullptr;

int Ui_Key_Of(int key) {
    switch (key) {
    case Qt::Key_Left: return UI_KEY_LEFT;
    case Qt::Key_Right: return UI_KEY_RIGHT;
    case Qt::Key_Up: return UI_KEY_UP;
    case Qt::Key_Down: return UI_KEY_DOWN;
    case Qt::Key_Delete: return UI_KEY_DELETE;
    case Qt::Key_Escape: return UI_KEY_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return UI_KEY_ENTER;
    default: return 0;
    }
}

// A control that moves, types or chooses with these keys keeps them.
bool Focus_Uses_Keys() {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus) ||
                     qobject_cast<const QAbstractSlider*>(focus) || qobject_cast<const QComboBox*>(focus) ||
                     qobject_cast<const QAbstractItemView*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
                     qobject_cast<const QPlainTextEdit*>(focus));
}

// The key hook sees a press once, at its first widget; a press it leaves goes on as usual (an
// ignored press offered again to a parent gets the same answer).
bool Offer_Key(QObject* watched, QKeyEvent* key) {
    if (!g_keyHook || !watched->isWidgetType()) return false;
    const int uiKey = Ui_Key_Of(key->key());
    if (!uiKey || Focus_Uses_Keys()) return false;
    const int panel = WindowPanels().value(static_cast<QWidget*>(watched)->window(), 0);
    if (!panel) return false;
    int modifiers = 0;
    if (key->modifiers().testFlag(Qt::ShiftModifier)) modifiers |= UI_KEY_SHIFT;
    if (key->modifiers().testFlag(Qt::ControlModifier)) modifiers |= UI_KEY_CTRL;
    if (!g_keyHook(panel, uiKey, modifiers)) return false;
    if (g_afterEvent) g_afterEvent();
    return true;
}

// Sees every mouse event before its receiver, so that callbacks can ask where the mouse was.
class MouseTracker : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            // Qt delivers to the QWindow first and then to the widget; both carry the same global
            // position, but only widgets tell which panel is under the mouse.
            auto* me = static_cast<QMouseEvent*>(event);
            const QPointF global = me->globalPosition();
            g_mouse.x = qRound(global.x());
            g_mouse.y = qRound(global.y());
            g_mouse.buttons = me->buttons();
            g_mouse.modifiers = me->modifiers();
            if (watched->isWidgetType()) {
                const QWidget* top = static_cast<QWidget*>(watched)->window();
                g_mouse.panel = WindowPanels().value(top, 0);
            }
            break;
        }
        case QEvent::KeyPress:
            return Offer_Key(watched, static_cast<QKeyEvent*>(event));
        default:
            break;
        }
        return false;
    }
};

bool g_trackerInstalled = false;

// How long a draw waits at most for the window system to show a panel just shown.
constexpr qint64 kExposeWaitMs = 500;


// Index handle - 1; discarded timers leave a null so that handles are not handed out twice.
std::vector<std::unique_ptr<QTimer>>& IntervalTimers() {
    static std::vector<std::unique_ptr<QTimer>> timers;
    return timers;
}

// Reading the system's font configuration (some sixty XML files) is the largest single piece of a
// start-up, and Qt does it on the first text it measures. It needs nothing of Qt, so it runs on a
// thread of its own while the application connects to the window system and the panels are read;
// Qt's own call then finds it done. Only the reading is shared: fontconfig makes it once, whichever
// thread comes first.
std::future<void>& FontConfigRead() {
    static std::future<void> read;
    return read;
}

// Three things that the first widgets and the first paint ask Qt for, each made once per process
// and each safe to make on any thread: the font database (all fonts the system has), the list of
// image-format plug-ins (the style reads its pictures through it), and, on the desktop, the session
// bus connection (the accessibility bridge asks the bus about itself when the first widget is made,
// and with no bus known D-Bus first tries to start one). They are made on threads while the panels
// are read and their widgets made, so that the main thread finds them ready or nearly so. The bus
// only where the bridge would connect anyway (X11, Wayland): no other platform gains a connection.
// The program waits for them before it goes on to run or ends: what they make is Qt's, and a thread
// still making it while the program ends would find Qt's globals already gone.
std::vector<std::future<void>>& WarmUps() {
    static std::vector<std::future<void>> warmUps;
    return warmUps;
}

void InstallTracker() {
    if (g_trackerInstalled) return;
    auto* tracker = new MouseTracker(qApp);
    qApp->installEventFilter(tracker);
    g_trackerInstalled = true;
}

} // namespace

namespace ui_private {

bool OfferPlainKeyToHook(int panel, int qtKey) {
    const int uiKey = Ui_Key_Of(qtKey);
    if (!g_keyHook || !uiKey || Focus_Uses_Keys()) return false;
    if (!g_keyHook(panel, uiKey, 0)) return false;
    if (g_afterEvent) g_afterEvent();
    return true;
}

void AwaitFontConfig() {
    if (FontConfigRead().valid()) FontConfigRead().wait();
}

std::vector<std::unique_ptr<Panel>>& Panels() {
    // Slot 0 stays empty so that handles start at 1.
    static std::vector<std::unique_ptr<Panel>> panels(1);
    return panels;
}

bool RuntimeReady() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void DispatchCtrl(int panel, int control, int event, int data1, int data2) {
    Control* c = nullptr;
    if (Lookup(panel, control, c) != UI_OK) return;
    if (c->callback) c->callback(panel, control, event, nullptr, data1, data2);
    if (event != EV_TIMER_TICK) AfterEvent();
}

void AfterEvent() {
    if (g_afterEvent) g_afterEvent();
}

CtrlCallback ResolveCtrlCallback(const std::string& name) { return Resolve<CtrlCallback>(name); }
PanelCallback ResolvePanelCallback(const std::string& name) { return Resolve<PanelCallback>(name); }
MenuCallback ResolveMenuCallback(const std::string& name) { return Resolve<MenuCallback>(name); }

void RememberWindow(const QWidget* window, int panel) { WindowPanels().insert(window, panel); }
void ForgetWindow(const QWidget* window) { WindowPanels().remove(window); }

} // namespace ui_private

void RegisterCtrlCallback(const char* name, CtrlCallback fn) {
    if (name) Table<CtrlCallback>()[name] = fn;
}
void RegisterPanelCallback(const char* name, PanelCallback fn) {
    if (name) Table<PanelCallback>()[name] = fn;
}
void RegisterMenuCallback(const char* name, MenuCallback fn) {
    if (name) Table<MenuCallback>()[name] = fn;
}

bool DisplayToOpen(char** argv) {
    // A platform named is Qt's to judge (offscreen needs no display).
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    if (argv)
        for (char** a = argv; *a; ++a)
            if (std::strcmp(*a, "-platform") == 0 || std::strcmp(*a, "--platform") == 0) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

int InitCVIRTE(void*, char** argv, void*) {
    if (QCoreApplication::instance()) {
        // An application made by someone else is fine as long as it can show widgets.
        if (!RuntimeReady()) return 0;
        InstallTracker();
        return 1;
    }
    if (!DisplayToOpen(argv)) return 0;
    if (!FontConfigRead().valid()) FontConfigRead() = StartOnThread([] { FcInit(); });
    // QApplication keeps references to argc and argv for its whole life.
    static std::vector<std::string> strings;
    static std::vector<char*> args;
    static int argc = 0;
    strings.clear();
    if (argv)
        for (char** a = argv; *a; ++a) strings.emplace_back(*a);
    if (strings.empty()) strings.emplace_back("qobrista");
    args.clear();
    for (auto& s : strings) args.push_back(s.data());
    args.push_back(nullptr);
    argc = static_cast<int>(strings.size());
    new QApplication(argc, args.data());
    // Panels are hidden, not closed, and the program ends through QuitUserInterface.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallTracker();
    return 1;
}

int RunUserInterface() {
    if (!RuntimeReady()) return UI_ERR_NO_RUNTIME;
    return QCoreApplication::exec();
}

int QuitUserInterface(int code) {
    if (!RuntimeReady()) return UI_ERR_NO_RUNTIME;
    QCoreApplication::exit(code);
    return UI_OK;
}

int NewIntervalTimer(int intervalMs, void (*tick)()) {
    if (!RuntimeReady() || !tick || intervalMs < 0) return -1;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [tick] { tick(); });
    timer->start();
    auto& timers = IntervalTimers();
    timers.push_back(std::move(timer));
    return static_cast<int>(timers.size());
}

int DiscardIntervalTimer(int handle) {
    auto& timers = IntervalTimers();
    if (handle <= 0 || static_cast<std::size_t>(handle) > timers.size() || !timers[handle - 1]) return -1;
    timers[static_cast<std::size_t>(handle - 1)].reset();
    return 0;
}

void SetAfterEventHook(void (*hook)()) { g_afterEvent = hook; }

void SetKeyHook(int (*hook)(int, int, int)) { g_keyHook = hook; }

int GetGlobalMouseState(int* panel, int* x, int* y, int* leftButton, int* rightButton, int* keys) {
    if (panel) *panel = FindPanel(g_mouse.panel) ? g_mouse.panel : 0;
    if (x) *x = g_mouse.x;
    if (y) *y = g_mouse.y;
    if (leftButton) *leftButton = g_mouse.buttons.testFlag(Qt::LeftButton) ? 1 : 0;
    if (rightButton) *rightButton = g_mouse.buttons.testFlag(Qt::RightButton) ? 1 : 0;
    if (keys) {
        // Shift 1, Ctrl 2, Alt 4.
        int k = 0;
        if (g_mouse.modifiers.testFlag(Qt::ShiftModifier)) k |= 1;
        if (g_mouse.modifiers.testFlag(Qt::ControlModifier)) k |= 2;
        if (g_mouse.modifiers.testFlag(Qt::AltModifier)) k |= 4;
        *keys = k;
    }
    return UI_OK;
}

int ProcessDrawEvents() {
    if (!RuntimeReady()) return UI_ERR_NO_RUNTIME;
    // A window is painted only once the window system has put it on the screen, so a panel shown
    // just before (and about to be followed by a pause) needs the window system's answer first.
    // Only that answer and the repaints are taken: no input, no timer, no socket callback runs.
    constexpr QEventLoop::ProcessEventsFlags drawOnly =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(drawOnly);
        bool awaiting = false;
        for (auto& panel : Panels()) {
            if (!panel || !panel->awaitingExpose) continue;
            const QWindow* window = panel->window->windowHandle();
            if (!panel->window->isVisible() || (window && window->isExposed()) || waited.elapsed() >= kExposeWaitMs)
                panel->awaitingExpose = false;
            else
                awaiting = true;
        }
        if (!awaiting) break;
        QThread::msleep(1);
    }
    // Pending repaints are painted and flushed to the screen now, not at the next turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return UI_OK;
}

int ProcessSystemEvents() {
    if (!RuntimeReady()) return UI_ERR_NO_RUNTIME;
    QCoreApplication::processEvents();
    // Windows of discarded panels go away here too when no event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return UI_OK;
}

UiPoint MakePoint(int x, int y) { return UiPoint{x, y}; }
UiRect MakeRect(int top, int left, int height, int width) { return UiRect{top, left, height, width}; }

void DisableBreakOnLibraryErrors() {}
void EnableBreakOnLibraryErrors() {}

void StartBackgroundPreparation() {
    auto& warmUps = WarmUps();
    if (!RuntimeReady() || !warmUps.empty()) return;
    warmUps.push_back(StartOnThread([] {
        AwaitFontConfig();
        (void)QFontDatabase::families();
    }));
    warmUps.push_back(StartOnThread([] {
        // The first picture read from a file named *.png asks every image plug-in whether it reads
        // that format, which loads them all; the style's first picture does that. Any such file
        // will do (a missing one asks nothing): one of the pictures of Qt's own styles.
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/standardbutton-apply-16.png"));
        (void)reader.canRead();
    }));
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        warmUps.push_back(StartOnThread([] { (void)QDBusConnection::sessionBus().isConnected(); }));
}

void AwaitBackgroundPreparation() {
    for (auto& warmUp : WarmUps())
        if (warmUp.valid()) warmUp.wait();
}
