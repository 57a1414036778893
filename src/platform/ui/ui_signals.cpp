// The signals that ask a program to end (SIGTERM, SIGHUP, SIGINT), taken on the event loop: the
// handler only writes the signal's number into a pipe, which a socket notifier reads, so the work
// done before the end runs as any other event does, never inside the handler.
#include "platform/ui/ui.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int END_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};

int g_pipe[2] = {-1, -1};
void (*g_beforeEnd)(int) = nullptr;

// Async-signal-safe: one write of one byte to a non-blocking pipe, errno left as it was.
void On_Signal(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

// On the event loop: the program's last work, then the signal's own default action, so that whoever
// sent it sees the program end by it.
void End_By(int signal) {
    if (g_beforeEnd) g_beforeEnd(signal);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    _exit(128 + signal); // not reached: the default action of each of these ends the process
}

} // namespace

int CatchEndSignals(void (*beforeEnd)(int signal)) {
    if (!QCoreApplication::instance()) return UI_ERR_NO_RUNTIME;
    g_beforeEnd = beforeEnd;
    if (g_pipe[0] >= 0) return UI_OK;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return UI_ERR_NO_RUNTIME;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char number = 0;
        if (::read(g_pipe[0], &number, 1) == 1) End_By(number);
    });
    struct sigaction action {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : END_SIGNALS) sigaction(signal, &action, nullptr);
    return UI_OK;
}
