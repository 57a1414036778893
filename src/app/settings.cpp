// Remembered choices through QSettings, and their Settings menu items.
#include "app/settings.h"

#include "platform/ui/ui.h"
#include "wiring/catalogue.h"
#include "wiring/shell_calls.h"
#include "wiring/shell_state.h"

#include <QSettings>

namespace {

constexpr const char* FAST_TRANSFER_KEY = "programming/fast_transfer";

QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "QOBrista", "QOBrista"); }

} // namespace

bool Settings_Fast_Transfer() { return Store().value(FAST_TRANSFER_KEY, false).toBool(); }

void Settings_Set_Fast_Transfer(bool on) {
    QSettings settings = Store();
    settings.setValue(FAST_TRANSFER_KEY, on);
    settings.sync();
}

void Settings_Show() {
    SetMenuBarAttribute(iPanelMain, MENU_FAST_TRANSFER, ATTR_CHECKED, Settings_Fast_Transfer() ? 1 : 0);
    Show_Memory_Meter(); // its estimate follows the pacing
}
