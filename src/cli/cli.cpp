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

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Answers every pop-up at once: the file dialog with the path the command line named, questions
// with no. Each message and question goes to standard error, so nothing the editor says is lost.
struct Cli_Popups : PopupHandler {
    std::string nextPath; // the answer of the next file dialog; empty: cancel
    int messages = 0;
    int confirms = 0;
    bool (*answer)(const std::string& title, const std::string& text) = nullptr; // null: no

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
    void message(const std::string& title, const std::string& text) override {
        ++messages;
        Cli_Error(Flat(title) + ": " + Flat(text));
    }
    // Without a dialog in front of the user, the reason is all there is to go on.
    void messageWithReason(const std::string& title, const std::string& text, const std::string& reason) override {
        if (reason.empty()) return message(title, text);
        ++messages;
        Cli_Error(Flat(title) + ": " + Flat(text) + ": " + Flat(reason));
    }
    bool confirm(const std::string& title, const std::string& text) override {
        ++confirms;
        const bool yes = answer && answer(title, text);
        Cli_Error(Flat(title) + ": " + Flat(text) + (yes ? " (answered yes)" : " (answered no)"));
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
};

// ": " and why the last file call failed, or nothing when none did.
std::string File_Reason() {
    const std::string why = GetFileFailureText();
    return why.empty() ? why : ": " + why;
}

Cli_Popups& Popups() {
    static Cli_Popups popups;
    return popups;
}

// Qt's own chatter (offscreen platform notes) would break "quiet by default"; only its serious
// messages get through.
void Qt_Messages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) Cli_Error(text.toStdString());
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

void Cli_Error(const std::string& text) {
    Cli_End_Line();
    std::fprintf(stderr, "qobrista-cli: %s\n", text.c_str());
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
        Cli_Error("cannot load the editor's panels (" + std::string(UIR_FILE) + ")");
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
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0) {
        Cli_Error(shown + ": cannot read the file");
        return false;
    }
    // The editor ignores, without a word, a file whose name lacks ".qob"; say so instead.
    if (FindPattern(path.c_str(), 0, -1, ".qob", 0, 0) < 0) {
        Cli_Error(shown + ": not a project file name (the editor opens only names containing .qob)");
        return false;
    }
    const int before = Popups().messages;
    Popups().nextPath = path;
    Load();
    Popups().nextPath.clear();
    if (Popups().messages != before) {
        Cli_Error(shown + ": the editor refused the file");
        return false;
    }
    return true;
}

bool Cli_Save(const std::string& path) {
    QTemporaryDir temp;
    std::string target = path;
    if (path == "-") {
        if (!temp.isValid()) {
            Cli_Error("cannot make a temporary folder");
            return false;
        }
        target = temp.filePath("out.qob").toStdString();
    }
    const int before = Popups().messages;
    Popups().nextPath = target;
    Save();
    Popups().nextPath.clear();
    // Every failed save shows its message (on standard error by now); the system's reason follows.
    if (Popups().messages != before) {
        Cli_Error(path + ": cannot write the file" + File_Reason());
        return false;
    }
    if (path != "-") return true;
    QByteArray bytes;
    if (!Cli_Read(target, bytes)) {
        Cli_Error("cannot read back the saved file");
        return false;
    }
    return Cli_Write("-", bytes);
}

bool Cli_Write(const std::string& path, const QByteArray& bytes) {
    if (path == "-") {
        const std::size_t n =
            std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        if (n != static_cast<std::size_t>(bytes.size()) || std::fflush(stdout) != 0) {
            Cli_Error("cannot write to standard output");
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
    if (!written) Cli_Error(path + ": cannot write the file" + File_Reason());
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
    return Parse_Options(spec, argc, argv, args);
}

bool Cli_Int(const Cli_Args& args, const std::string& option, int low, int high, int fallback, int& value) {
    std::string problem;
    if (Option_Int(args, option, low, high, fallback, value, problem)) return true;
    Cli_Error(problem);
    return false;
}
