// The module simulator (qobrista-module-sim of the build) as a test starts it: on a pseudo-terminal
// whose path it prints first, ended by closing its standard input (it then writes --memory-out and
// has logged what it was sent on standard error), killed at the latest when the test ends.
#pragma once

#include "support/support.h"

#include <QProcess>
#include <QString>
#include <QStringList>

class Module_Sim {
  public:
    Module_Sim() = default;
    Module_Sim(const Module_Sim&) = delete;
    Module_Sim& operator=(const Module_Sim&) = delete;
    ~Module_Sim() { Kill(); }

    // Starts the simulator with args and waits (10 s at most) for the path of its terminal: that
    // path, or "" when it did not start or printed none in time.
    QString Start(const QStringList& args = {}) {
        process_.start(QString::fromStdString(BinDir()) + "/qobrista-module-sim", args);
        if (!process_.waitForStarted(10000)) return {};
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(10000)) return {};
        port_ = QString::fromUtf8(process_.readLine().trimmed());
        return port_;
    }
    // The terminal's path printed at the start ("" before it).
    const QString& Port() const { return port_; }
    std::string Port_Path() const { return port_.toStdString(); }

    // Closes its standard input and waits (ms at most) for it to end: true when it ended.
    bool Finish(int ms = 10000) {
        process_.closeWriteChannel();
        return process_.waitForFinished(ms);
    }
    // What it logged on standard error (with --verbose, every message it was sent).
    QString Log() { return QString::fromUtf8(process_.readAllStandardError()); }
    // Ends it at once when it still runs.
    void Kill() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }
    QProcess& Process() { return process_; }

  private:
    QProcess process_;
    QString port_;
};
