// Test support shared by every suite.
#include "support/support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

// Answers the program's pop-ups without a user and prepares the surroundings that tests need. Each
// question is recorded, then answered from a queue the test filled beforehand, or with a fallback
// once that queue is empty. Popups() shares one recorder, so records and unused answers carry over
// until clear(). Temporary folders are held in function statics, which keeps them on disk until
// exit. The mount and file size helpers change the state of the thread or process, report failure
// in a member instead of throwing, and undo their changes when destroyed.
void RecordingPopups::message(const std::string& title, const std::string& text) {
    messages.emplace_back(title, text);
}

void RecordingPopups::warning(const std::string& title, const std::string& text) {
    // Through message(), so that a handler built on this one sees warnings as the messages they are.
    message(title, text);
    // The index of the entry message() has just added, so an override of message() must still
    // record it.
    warnings.push_back(messages.size() - 1);
}

bool RecordingPopups::confirm(const std::string& title, const std::string& text) {
    confirms.emplace_back(title, text);
    if (confirmAnswers.empty()) return confirmDefault;
    bool answer = confirmAnswers.front();
    confirmAnswers.pop_front();
    return answer;
}

// With no answer queued path is left as it was; a queued answer sets it whatever its code.
int RecordingPopups::fileSelect(const FileSelectRequest& request, std::string& path) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return FILE_SELECT_CANCELLED;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    path = answer.second;
    return answer.first;
}

void RecordingPopups::progressStart(const std::string& title, const std::string&, int total) {
    progressStarts.emplace_back(title, total);
    progressOpen = true;
}

bool RecordingPopups::progress(int done) {
    progressSteps.push_back(done);
    // With cancelProgressAt 3, steps 1 and 2 return true and step 3 returns false; 0 cancels at
    // the first step. The refused step is recorded too.
    return cancelProgressAt < 0 || done < cancelProgressAt;
}

void RecordingPopups::progressEnd() { progressOpen = false; }

int RecordingPopups::chooseFrom(const std::string& title, const std::string& text,
                                const std::vector<std::string>& list, int current) {
    const int answer = choose(title, text, list);
    // Overwrites the 0 that choose() pushed, which keeps choiceCurrents in step with choices. An
    // override of choose() must still push one.
    choiceCurrents.back() = current;
    return answer;
}

int RecordingPopups::choose(const std::string& title, const std::string&, const std::vector<std::string>& list) {
    choices.emplace_back(title, list);
    choiceCurrents.push_back(0);
    if (choiceAnswers.empty()) return -1;
    const int answer = choiceAnswers.front();
    choiceAnswers.pop_front();
    return answer;
}

// Resets the settings as well as the records: confirmations answer yes again and progress is not
// cancelled.
void RecordingPopups::clear() {
    messages.clear();
    warnings.clear();
    confirms.clear();
    confirmAnswers.clear();
    confirmDefault = true;
    fileRequests.clear();
    fileAnswers.clear();
    progressStarts.clear();
    progressSteps.clear();
    cancelProgressAt = -1;
    progressOpen = false;
    choices.clear();
    choiceAnswers.clear();
    choiceCurrents.clear();
}

RecordingPopups& Popups() {
    static RecordingPopups popups;
    return popups;
}

// Needs the QCoreApplication to exist already.
std::string BinDir() { return QCoreApplication::applicationDirPath().toStdString(); }

std::string SourcePath(const std::string& relative) { return std::string(QOBRISTA_SOURCE_DIR) + "/" + relative; }

std::string TempDir() {
    // A QTemporaryDir deletes its folder when destroyed, so a local one would be gone before the
    // caller got the path.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path().toStdString();
}

std::string ProgramsForAnyUser(const std::vector<std::string>& programs, std::string* error) {
    auto fail = [error](const QString& what) {
        if (error) *error = what.toStdString();
        return std::string();
    };
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    // Stays local until all copies are made, so a return on failure removes a half-filled folder.
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) return fail("no temporary folder: " + dir->errorString());
    const QString to = dir->path();
    // QTemporaryDir makes its folder for the owner alone; other users could not enter it.
    if (::chmod(QFile::encodeName(to).constData(), 0755) != 0) return fail(to + ": " + std::strerror(errno));
    const QString from = QString::fromStdString(BinDir());
    // The panels' resource and the palette picture (with its decoded pixels), as the build puts
    // them beside the programs.
    const QStringList data = QDir(from).entryList({"*.uir", "*.png", "*.pixels"}, QDir::Files);
    QStringList files = data;
    for (const std::string& program : programs) files << QString::fromStdString(program);
    for (const QString& name : files) {
        const QString target = to + "/" + name;
        // QFile::copy does not overwrite, so a program named twice fails here.
        if (!QFile::copy(from + "/" + name, target)) return fail("cannot copy " + from + "/" + name + " to " + to);
        const mode_t mode = data.contains(name) ? 0644 : 0755;
        if (::chmod(QFile::encodeName(target).constData(), mode) != 0) return fail(target + ": " + std::strerror(errno));
    }
    dirs.push_back(std::move(dir));
    return to.toStdString();
}

ReadOnlyFolderMount::ReadOnlyFolderMount(const std::string& folder, const std::string& at, const std::string& name) {
    auto failed = [this](const std::string& what) { error = what + ": " + std::strerror(errno); };
    // Changes the calling thread for good: the destructor takes the mounts away, but the thread
    // stays in its new namespace.
    if (::unshare(CLONE_NEWNS) != 0) {
        failed("unshare(CLONE_NEWNS)");
        return;
    }
    // A new namespace can inherit shared mounts; without this, the mounts below could spread to
    // the rest of the system.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        failed("private mounts");
        return;
    }
    if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) {
        failed("mkdir " + at);
        return;
    }
    if (::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        failed("bind " + folder);
        return;
    }
    // Noted at once, so that the destructor also undoes it when a later step fails.
    mounted.push_back(at);
    // Linux ignores the read-only flag on the first bind, so it takes a second call.
    if (::mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        failed("read-only " + at);
        return;
    }
    if (name.empty()) return;
    // The file is bound from the original folder, which is still writable, so this mount does not
    // take on the read-only flag around it.
    if (::mount((folder + "/" + name).c_str(), (at + "/" + name).c_str(), nullptr, MS_BIND, nullptr) != 0) {
        failed("bind " + name);
        return;
    }
    mounted.push_back(at + "/" + name);
}

ReadOnlyFolderMount::~ReadOnlyFolderMount() {
    // So that the temporary folders can be removed at exit.
    for (auto it = mounted.rbegin(); it != mounted.rend(); ++it) ::umount2(it->c_str(), MNT_DETACH);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes) {
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return;
    savedCurrent_ = saved.rlim_cur;
    savedMaximum_ = saved.rlim_max;
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Set before the limit is tried, so that the signal handler is put back even if setrlimit
    // fails.
    set_ = true;
    rlimit small = saved;
    // Only the soft limit drops; with the hard one untouched, an unprivileged process can raise it
    // again.
    small.rlim_cur = bytes;
    ok = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

void FileSizeLimit::Lift() {
    if (!set_) return;
    // Makes a second call do nothing, as when the destructor follows an explicit Lift().
    set_ = false;
    const rlimit saved{savedCurrent_, savedMaximum_};
    // The limit goes back before the handler: in the other order, a write in between could end the
    // process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler_);
}
