// Standard input and output of qobrista-cli: a project or a picture read from a pipe for "-", and
// binary output kept off a terminal unless "-o -" asks for it.
#include "cli/cli.h"

#include "project/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QTemporaryDir>

#include <algorithm>

namespace {

// Reads fd to its end or to limit bytes; false with errno's text in error.
bool Read_All(int fd, long long limit, QByteArray& bytes, std::string& error) {
    bytes.clear();
    char chunk[65536];
    while (bytes.size() < limit) {
        const ssize_t n = ::read(fd, chunk, static_cast<std::size_t>(std::min<long long>(sizeof chunk, limit - bytes.size())));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<qsizetype>(n));
    }
    return true;
}

} // namespace

bool Cli_Read_Stdin(long long limit, QByteArray& bytes) {
    // Bytes typed at a terminal are no project and no picture; waiting for them would look like a hang.
    if (::isatty(STDIN_FILENO)) {
        Cli_Error("-", "standard input is a terminal: pipe the file in, or name it instead of '-'");
        return false;
    }
    std::string error;
    if (!Read_All(STDIN_FILENO, limit, bytes, error)) {
        Cli_Error("standard input", "cannot read: " + error);
        return false;
    }
    return true;
}

bool Cli_Read_Input(const std::string& path, long long limit, QByteArray& bytes) {
    if (path == "-") return Cli_Read_Stdin(limit, bytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        Cli_Error(path, std::string("cannot read the file: ") +
                            std::strerror(fd >= 0 && S_ISDIR(st.st_mode) ? EISDIR : errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    // A terminal named as the file (/dev/tty) would wait for typing as standard input would.
    if (::isatty(fd)) {
        Cli_Error(path, "is a terminal: name a file or pipe one in");
        ::close(fd);
        return false;
    }
    std::string error;
    const bool ok = Read_All(fd, limit, bytes, error);
    ::close(fd);
    if (!ok) Cli_Error(path, "cannot read the file: " + error);
    return ok;
}

bool Cli_Input_Allowed(const std::string& path) {
    if (path != "-" || !::isatty(STDIN_FILENO)) return true;
    Cli_Error("-", "standard input is a terminal: pipe the file in, or name it instead of '-'");
    return false;
}

bool Cli_Binary_Output_Allowed(const Cli_Args& args) {
    if (args.has("--output") || !::isatty(STDOUT_FILENO)) return true;
    Cli_Error("standard output",
              "binary output does not go to a terminal: give -o FILE, or -o - to send it there anyway");
    return false;
}

bool Cli_Load_Stdin() {
    // Load reads no further than the longest project file, so neither does this.
    QByteArray bytes;
    if (!Cli_Read_Stdin(Project_File_Length(2, PROJECT_MAX_MODULE), bytes)) return false;
    return Cli_Load_Bytes(bytes, "standard input");
}

bool Cli_Load_Stream(const std::string& path) {
    QByteArray bytes;
    if (!Cli_Read_Input(path, Project_File_Length(2, PROJECT_MAX_MODULE), bytes)) return false;
    return Cli_Load_Bytes(bytes, path);
}

bool Cli_Load_Bytes(const QByteArray& bytes, const std::string& shown) {
    // The editor's own Load reads a named file: the bytes go into one for it.
    QTemporaryDir temp;
    if (!temp.isValid()) {
        Cli_Error(shown, "cannot make a temporary folder to read it from");
        return false;
    }
    const std::string path = temp.filePath("stdin.qob").toStdString();
    if (!Cli_Write(path, bytes)) return false;
    return Cli_Load_As(path, shown);
}
