// Test main: headless Qt, the run-time initialised once, and pop-ups answered by the recorder.
#include "support/support.h"

#include <gmock/gmock.h>

#include <QByteArray>
#include <QtGlobal>

#include <vector>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleMock(&argc, argv);
    static std::vector<char*> args(argv, argv + argc);
    args.push_back(nullptr);
    if (InitCVIRTE(nullptr, args.data(), nullptr) == 0) return 2;
    SetPopupHandler(&Popups());
    return RUN_ALL_TESTS();
}
