// Shared pieces of qobrista-cli: the answering pop-up handler, headless start-up, Load and Save by
// answering their file dialog, frame pictures, output and option parsing.
#include "cli/cli.h"

#include "app/panels.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_qt.h"
#include "project/project_file.h"
#include "wiring/catalogue.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Answers every pop-up at once: the file dialog with the path the command line named, questions
// with no. A message is held while a load or a save runs, so that its caller says it on the one
// line of that failure; otherwise it goes to standard error as it comes. Nothing the editor says
// is lost.
struct Cli_Popups : PopupHandler {
    std::string nextPath; // the answer of the next file dialog; empty: cancel
    int messages = 0;
    int confirms = 0;
    bool (*answer)(const std::string& title, const std::string& text) = nullptr; // null: no
    bool holding = false; // messages are held for the caller (held), not printed
    bool silent = false;  // messages are counted only: the caller's own line says it all
    std::string held;     // "TITLE: TEXT[: REASON]" of the first message held
    std::string heldText; // its text alone

    static std::string Flat(const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '\n') {
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else {
                out += c;
            }
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    }
    void Say(const std::string& title, const std::string& text, const std::string& reason) {
        ++messages;
        const std::string line =
            Flat(title) + ": " + Flat(text) + (reason.empty() ? "" : ": " + Flat(reason));
        if (silent) return;
        if (holding) {
            if (held.empty()) {
                held = line;
                heldText = text;
            }
            return;
        }
        Cli_Note(line);
    }
    void message(const std::string& title, const std::string& text) override { Say(title, text, ""); }
    // Without a dialog in front of the user, the reason is all there is to go on.
    void messageWithReason(const std::string& title, const std::string& text, const std::string& reason) override {
        Say(title, text, reason);
    }
    bool confirm(const std::string& title, const std::string& text) override {
        ++confirms;
        const bool yes = answer && answer(title, text);
        Cli_Note(Flat(title) + ": " + Flat(text) + (yes ? " (answered yes)" : " (answered no)"));
        return yes;
    }
    int fileSelect(const FileSelectRequest& request, std::string& path) override {
        if (nextPath.empty()) return FILE_SELECT_CANCELLED;
        path = nextPath;
        nextPath.clear();
        struct stat st {};
        const bool exists = ::stat(path.c_str(), &st) == 0;
        if (request.buttonKind == FILE_SELECT_LOAD)
            return exists ? FILE_SELECT_EXISTING : FILE_SELECT_CANCELLED;
        return exists ? FILE_SELECT_EXISTING : FILE_SELECT_NEW;
    }
    // Holds the messages of what follows until Release.
    void Hold() {
        holding = true;
        held.clear();
        heldText.clear();
    }
    void Release() { holding = false; }
};

// "TITLE: TEXT" of a held save message, with why the last file call failed where the text does
// not say it already.
std::string Save_Reason(const std::string& held) {
    const std::string why = GetFileFailureText();
    std::string line = held.empty() ? "cannot write the file" : held;
    if (!why.empty() && line.find(why) == std::string::npos) line += ": " + why;
    return line;
}

std::string commandName = "qobrista-cli";
bool quiet = false;
std::string printed; // what Cli_Print collected

Cli_Popups& Popups() {
    static Cli_Popups popups;
    return popups;
}

// Whether the process is short of memory: a modest allocation fails.
bool Memory_Short() {
    void* probe = std::malloc(16u << 20);
    std::free(probe);
    return probe == nullptr;
}

// Qt's own chatter (offscreen platform notes) would break "quiet by default"; only its serious
// messages get through. Qt gives up (a fatal message) when it cannot get the memory to start, e.g.
// its platform plug-in: that ends the command like any other shortage of memory, with status 1.
void Qt_Messages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg && Memory_Short()) {
        Cli_Error("not enough memory for Qt to start (" + text.toStdString() + ")");
        std::fflush(stderr);
        std::_Exit(EXIT_FAIL);
    }
    if (type == QtCriticalMsg || type == QtFatalMsg) Cli_Error("Qt", text.toStdString());
    if (type == QtFatalMsg) std::abort();
}

} // namespace

namespace {
bool lineOpen = false;
}

void Cli_Line_Open(bool open) {
    lineOpen = open;
}

void Cli_End_Line() {
    if (lineOpen) std::fputc('\n', stderr);
    lineOpen = false;
}

void Cli_Set_Command(const std::string& name) {
    commandName = name;
}

const std::string& Cli_Command() {
    return commandName;
}

bool Cli_Quiet() {
    return quiet;
}

namespace {
void Put_Line(const std::string& text) {
    Cli_End_Line();
    const std::string line =
        "qobrista-cli: " + (commandName == "qobrista-cli" ? "" : commandName + ": ") + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
} // namespace

void Cli_Error(const std::string& what, const std::string& reason) {
    Put_Line(what + ": " + reason);
}

void Cli_Error(const std::string& whatAndReason) {
    Put_Line(whatAndReason);
}

void Cli_Note(const std::string& text) {
    Put_Line(text);
}

void Cli_Warn(const std::string& text) {
    if (!quiet) Put_Line("warning: " + text);
}

bool Cli_Start() {
    // No window is ever shown, whatever the environment asks for.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Qt_Messages);
    SetPopupHandler(&Popups());
    // Like any command-line tool, a device or FIFO named as output is written where it is.
    SetSpecialFilesInPlace(true);
    static char name[] = "qobrista-cli";
    static char* argv[] = {name, nullptr};
    if (App_Startup(1, argv) < 0) {
        Cli_Error(UIR_FILE, "cannot load the editor's panels");
        return false;
    }
    // Start-up shows the Main and Welcome panels; the command-line tool has no use for them.
    for (int panel : {iPanelMain, iPanelEdit, iPanelProgram, iPanelPalette, iPanelWelcome})
        HidePanel(panel);
    return true;
}

int Cli_Message_Count() {
    return Popups().messages;
}
void Cli_Set_Confirm_Answer(bool (*answer)(const std::string& title, const std::string& text)) {
    Popups().answer = answer;
}

void Cli_Silence_Messages(bool on) {
    Popups().silent = on;
}

int Cli_Confirm_Count() {
    return Popups().confirms;
}

bool Cli_Load(const std::string& path) {
    if (path == "-") return Cli_Load_Stdin();
    // A pipe or a device named as the file (a FIFO, "<(...)" of the shell) is read to its end like
    // standard input; the editor's Load opens regular files only.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return Cli_Load_Stream(path);
    return Cli_Load_As(path, path);
}

bool Cli_Load_As(const std::string& path, const std::string& shown) {
    // The content decides, whatever the name: the magic first, read here with the system's reason
    // for a file that cannot be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        Cli_Error(shown, std::string("cannot read the file: ") + std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        Cli_Error(shown, std::string("cannot read the file: ") + std::strerror(EISDIR));
        return false;
    }
    unsigned char head[PROJECT_MAGIC_BYTES + 1] = {};
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof head)) {
        const ssize_t n = ::read(fd, head + got, sizeof head - static_cast<std::size_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            Cli_Error(shown, std::string("cannot read the file: ") + std::strerror(error));
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    ::close(fd);
    const int version = got >= PROJECT_MAGIC_BYTES ? Project_Version(head) : 0;
    if (version == 0) {
        Cli_Error(shown, "not a QOBrista project (no QOBrista10/QOBrista20 header)");
        return false;
    }
    // The editor's Load takes only names that hold ".qob": any other name is handed to it as a
    // link of such a name to the same file.
    std::string loadPath = path;
    std::optional<QTemporaryDir> linkDir;
    if (FindPattern(path.c_str(), 0, -1, ".qob", 0, 0) < 0) {
        linkDir.emplace();
        char* real = ::realpath(path.c_str(), nullptr);
        if (!linkDir->isValid() || !real) {
            std::free(real);
            Cli_Error(shown, "cannot make a temporary folder to read the file from");
            return false;
        }
        loadPath = linkDir->filePath("project.qob").toStdString();
        const bool linked = ::symlink(real, loadPath.c_str()) == 0;
        const int error = errno;
        std::free(real);
        if (!linked) {
            Cli_Error(shown,
                      std::string("cannot link the file into a temporary folder: ") + std::strerror(error));
            return false;
        }
    }
    const int before = Popups().messages;
    Popups().Hold();
    Popups().nextPath = loadPath;
    Load();
    Popups().nextPath.clear();
    Popups().Release();
    if (Popups().messages == before) return true;
    std::string reason = Popups().held;
    if (Popups().heldText == "Wrong file len!") {
        // How far off it is tells a cut file from a wrong module byte.
        const long expected = got > PROJECT_MAGIC_BYTES && head[PROJECT_MAGIC_BYTES] <= PROJECT_MAX_MODULE
                                  ? Project_File_Length(version, head[PROJECT_MAGIC_BYTES])
                                  : -1;
        if (expected > 0)
            reason += " (expected " + Cli_Grouped(expected) + " bytes, found " +
                      Cli_Grouped(static_cast<long long>(st.st_size)) + ")";
    }
    Cli_Error(shown, reason);
    return false;
}

std::string Cli_Grouped(long long n) {
    const bool negative = n < 0;
    std::string digits = std::to_string(negative ? -n : n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

bool Cli_Save(const std::string& path) {
    QTemporaryDir temp;
    std::string target = path;
    if (path == "-") {
        if (!temp.isValid()) {
            Cli_Error("standard output", "cannot make a temporary folder for the project");
            return false;
        }
        target = temp.filePath("out.qob").toStdString();
    }
    const int before = Popups().messages;
    Popups().Hold();
    Popups().nextPath = target;
    Save();
    Popups().nextPath.clear();
    Popups().Release();
    // Every failed save shows its message; the system's reason follows on the same line.
    if (Popups().messages != before) {
        Cli_Error(path == "-" ? "standard output" : path, Save_Reason(Popups().held));
        return false;
    }
    if (path != "-") return true;
    QByteArray bytes;
    if (!Cli_Read(target, bytes)) {
        Cli_Error("standard output",
                  std::string("cannot read back the saved project: ") + std::strerror(errno));
        return false;
    }
    return Cli_Write("-", bytes);
}

bool Cli_Write(const std::string& path, const QByteArray& bytes) {
    if (path == "-") {
        const std::size_t n =
            std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        if (n != static_cast<std::size_t>(bytes.size()) || std::fflush(stdout) != 0) {
            Cli_Error("standard output", std::string("cannot write: ") + std::strerror(errno));
            return false;
        }
        return true;
    }
    // Written as the editor saves (beside itself and renamed into place, or in place after a
    // backup copy), and a device or a pipe where it is.
    SetSpecialFilesInPlace(true);
    const int handle = CVI_OpenFile(path.c_str(), FILE_WRITE, FILE_TRUNCATE, 0);
    bool written = handle > 0 && CVI_WriteFile(handle, bytes.constData(), bytes.size()) == bytes.size();
    if (handle > 0 && CVI_CloseFile(handle) != 0) written = false;
    if (!written) Cli_Error(path, "cannot write the file: " + GetFileFailureText());
    return written;
}

bool Cli_Read(const std::string& path, QByteArray& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

int Cli_Parse(int argc, char** argv, const Options_Spec& spec, Cli_Args& args) {
    Options_Spec table = spec;
    const bool hasQuiet = std::any_of(table.options.begin(), table.options.end(),
                                      [](const Option_Spec& o) { return o.name == "--quiet"; });
    if (!hasQuiet)
        table.options.push_back({"--quiet", 'q', "", "no warnings on standard error; errors still go there"});
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    Options_Result result = Read_Options(table, words);
    switch (result.outcome) {
    case Options_Outcome::Help:
    case Options_Outcome::Version:
        // Printed as every program prints them.
        return Parse_Options(table, argc, argv, args);
    case Options_Outcome::Error: {
        std::string what = result.subject, reason = result.reason;
        if (what.empty()) {
            what = "command line";
            reason = result.problem;
        }
        if (reason == "missing argument" || reason == "too many arguments")
            reason +=
                " (usage: " + table.program + " " + table.synopsis.substr(0, table.synopsis.find('\n')) + ")";
        Cli_Error(what, reason);
        return EXIT_USAGE;
    }
    case Options_Outcome::Go_On:
        break;
    }
    args = std::move(result.options);
    quiet = args.has("--quiet");
    return -1;
}

bool Cli_Int(const Cli_Args& args, const std::string& option, int low, int high, int fallback, int& value) {
    std::string problem;
    if (Option_Int(args, option, low, high, fallback, value, problem)) return true;
    Cli_Error(option, "must be a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                          ", not '" + args.value(option) + "'");
    return false;
}

bool Cli_Module(const Cli_Args& args, int fallback, int& module) {
    if (!args.has("--module")) {
        module = fallback;
        return true;
    }
    long long k = 0;
    if (Plain_Decimal(args.value("--module"), 0, 8, k) && k == 0) {
        Cli_Error("--module", "modules are counted from 1, as on the Program buttons");
        return false;
    }
    int number = 0;
    if (!Cli_Int(args, "--module", 1, 8, 1, number)) return false;
    module = number - 1;
    return true;
}

bool Cli_Module_In_Chain(const std::string& shown, int module) {
    if (module <= iModuleCount) return true;
    Cli_Error(shown, "module " + std::to_string(module + 1) + " is not in this file's chain of " +
                         std::to_string(iModuleCount + 1));
    return false;
}

bool Cli_Factor(const Cli_Args& args, const std::string& option, double high, double fallback,
                double& value) {
    value = fallback;
    if (!args.has(option)) return true;
    const std::string text = args.value(option);
    // Digits with at most one decimal point; no sign, exponent or spaces, as whole numbers are read.
    bool digit = false, point = false, plain = !text.empty();
    for (char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            plain = false;
    }
    const double v = plain && digit ? std::strtod(text.c_str(), nullptr) : 0.0;
    if (!plain || !digit || !(v > 0.0) || v > high) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", high);
        Cli_Error(option,
                  std::string("must be a number above 0 and up to ") + limit + ", not '" + text + "'");
        return false;
    }
    value = v;
    return true;
}

std::string Cli_Output(const Cli_Args& args) {
    return args.value("--output", "-");
}

void Cli_Print(const std::string& text) {
    printed += text;
}

bool Cli_Finish_Text(const Cli_Args& args) {
    const std::string out = Cli_Output(args);
    const QByteArray bytes = QByteArray::fromStdString(printed);
    printed.clear();
    return Cli_Write(out, bytes);
}
