// Fails when a ctest test has no TIMEOUT, or one above the limit without the label `slow`: such a
// test could hold a whole run when it hangs.
// Usage: check_timeouts CTEST BUILD_DIR LIMIT_SECONDS
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: check_timeouts CTEST BUILD_DIR LIMIT_SECONDS\n");
        return 2;
    }
    const double limit = args[3].toDouble();
    // ctest writes its log into the folder it is run on, where the run this test is part of keeps
    // its own: it is pointed at a copy of the build's test lists instead.
    QTemporaryDir lists;
    if (!lists.isValid()) return 2;
    const QDir build(QFileInfo(args[2]).absoluteFilePath());
    QDirIterator files(build.path(), {"CTestTestfile.cmake"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = lists.path() + "/" + build.relativeFilePath(from);
        if (!QDir().mkpath(QFileInfo(to).path()) || !QFile::copy(from, to)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
            return 2;
        }
    }
    QProcess ctest;
    ctest.start(args[1], {"--test-dir", lists.path(), "--show-only=json-v1"});
    if (!ctest.waitForFinished(120000) || ctest.exitStatus() != QProcess::NormalExit || ctest.exitCode() != 0) {
        std::fprintf(stderr, "ctest --show-only=json-v1 failed: %s\n", ctest.readAllStandardError().constData());
        return 1;
    }
    const QJsonArray tests = QJsonDocument::fromJson(ctest.readAllStandardOutput()).object()["tests"].toArray();
    if (tests.size() < 2) {
        std::fprintf(stderr, "ctest lists %d tests: the suites were not discovered\n", int(tests.size()));
        return 1;
    }
    int faults = 0;
    for (const QJsonValue& test : tests) {
        double timeout = 0;
        bool slow = false;
        for (const QJsonValue& property : test["properties"].toArray()) {
            if (property["name"] == "TIMEOUT") timeout = property["value"].toDouble();
            if (property["name"] == "LABELS") slow = property["value"].toArray().contains("slow");
        }
        const QByteArray name = test["name"].toString().toUtf8();
        if (timeout <= 0) {
            std::fprintf(stderr, "%s: no TIMEOUT\n", name.constData());
            ++faults;
        } else if (timeout > limit && !slow) {
            std::fprintf(stderr, "%s: TIMEOUT %g s, above %g s, and not labelled slow\n", name.constData(), timeout,
                         limit);
            ++faults;
        }
    }
    std::printf("%d tests, %d without a TIMEOUT that bounds them\n", int(tests.size()), faults);
    return faults == 0 ? 0 : 1;
}
