// Remembered choices through QSettings, and their Settings menu items.
#include "app/settings.h"

#include "app/meter.h"
#include "device/port_options.h"
#include "device/usb_link.h"
#include "document/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/words.h"
#include "wiring/catalogue.h"
#include "wiring/shell_state.h"

#include <QSettings>

#include <algorithm>

namespace {

// The keys are the names the values are kept under in the user's settings. Renaming one leaves the
// old value unread, and its getter falls back to the default.
constexpr const char* FAST_TRANSFER_KEY = "programming/fast_transfer";
constexpr const char* PORT_KEY = "programming/port";
constexpr const char* MODULE_PORTS_KEY = "programming/module_ports";
constexpr const char* TEXT_FONT_KEY = "text/font";
constexpr const char* RECENT_KEY = "files/recent";
constexpr const char* ZOOM_FIT_KEY = "view/zoom_to_fit";

// Format, scope and names are given here, so the place does not depend on names set on the
// application object. A QSettings cannot be copied; returning it unnamed builds it directly in the
// caller.
QSettings Store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, "QOBrista", "QOBrista"); }

} // namespace

bool Settings_Fast_Transfer() { return Store().value(FAST_TRANSFER_KEY, false).toBool(); }

void Settings_Set_Fast_Transfer(bool on) {
    QSettings settings = Store();
    settings.setValue(FAST_TRANSFER_KEY, on);
    // Writes the change out at once; the getters open a store of their own each time they are
    // called.
    settings.sync();
}

std::string Settings_Port() { return Store().value(PORT_KEY, QString()).toString().toStdString(); }

void Settings_Set_Port(const std::string& path) {
    QSettings settings = Store();
    // No path is kept as a missing key, which Settings_Port reads back as the empty default.
    if (path.empty())
        settings.remove(PORT_KEY);
    else
        settings.setValue(PORT_KEY, QString::fromStdString(path));
    settings.sync();
}

std::vector<std::string> Settings_Module_Ports() {
    std::vector<std::string> paths;
    // Empty entries are kept, because the position in the list says which module a path belongs
    // to.
    for (const QVariant& v : Store().value(MODULE_PORTS_KEY).toList()) paths.push_back(v.toByteArray().toStdString());
    return paths;
}

void Settings_Set_Module_Ports(const std::vector<std::string>& paths) {
    QVariantList list;
    bool any = false;
    for (const std::string& p : paths) {
        list.push_back(QByteArray::fromStdString(p));
        any = any || !p.empty();
    }
    QSettings settings = Store();
    // A list with at least one path is stored whole: an empty entry followed by a path keeps both,
    // so the path stays with module 2. A list of empty entries counts as no choice and removes the
    // key.
    if (!any)
        settings.remove(MODULE_PORTS_KEY);
    else
        settings.setValue(MODULE_PORTS_KEY, list);
    settings.sync();
}

void Choose_Module_Ports() {
    const int modules = iModuleCount + 1;
    std::vector<std::string> paths = Settings_Module_Ports();
    // The list only grows here. With five paths remembered and a chain of three, three questions
    // are asked and the last two paths are stored again unchanged.
    paths.resize(std::size_t(std::max<std::size_t>(paths.size(), std::size_t(modules))));
    // Listed once, before the first question, so every module is offered the same ports.
    const std::vector<Usb_Port_Info> ports = Usb_Serial_Ports();
    const std::string title = Words::tr("Ports for modules");
    for (int k = 0; k < modules; ++k) {
        Port_Choices choices = Port_Choices_For(ports, paths[std::size_t(k)]);
        // Index 0 is the automatic entry that Port_Choices_For puts first. Only its wording
        // changes; its path stays empty, which here means the module has no port of its own.
        choices.texts[0] = Words::tr("None of its own (the one cable, moved from module to module)");
        std::string text = Words::tr("The port of module %1:");
        text.replace(text.find("%1"), 2, std::to_string(k + 1));
        const int picked = ChoicePopup(title.c_str(), text.c_str(), choices.texts, choices.current);
        // Earlier answers are so far only in the local paths, so leaving here drops them too.
        if (picked < 0) return; // Cancel: nothing changes
        paths[std::size_t(k)] = choices.paths[std::size_t(picked)];
    }
    Settings_Set_Module_Ports(paths);
}

std::string Settings_Text_Font() { return Store().value(TEXT_FONT_KEY, QString()).toString().toStdString(); }

void Settings_Set_Text_Font(const std::string& path) {
    QSettings settings = Store();
    if (path.empty())
        settings.remove(TEXT_FONT_KEY);
    else
        settings.setValue(TEXT_FONT_KEY, QString::fromStdString(path));
    settings.sync();
}

// Paths are kept as their bytes: a file name need not be UTF-8.
std::vector<std::string> Settings_Recent_Files() {
    std::vector<std::string> files;
    for (const QVariant& v : Store().value(RECENT_KEY).toList()) {
        const QByteArray bytes = v.toByteArray();
        // Order carries the meaning here but position does not, so empty entries can be dropped,
        // unlike in the module ports.
        if (!bytes.isEmpty()) files.push_back(bytes.toStdString());
    }
    return files;
}

void Settings_Set_Recent_Files(const std::vector<std::string>& files) {
    QVariantList list;
    for (const std::string& f : files) list.push_back(QByteArray::fromStdString(f));
    QSettings settings = Store();
    if (list.isEmpty())
        settings.remove(RECENT_KEY);
    else
        settings.setValue(RECENT_KEY, list);
    settings.sync();
}

std::string Settings_Folder(const std::string& kind) {
    // Each kind has its own key: "picture" is kept under "folders/picture". A kind not stored yet
    // gives an empty string.
    return Store().value(QString::fromStdString("folders/" + kind)).toByteArray().toStdString();
}

void Settings_Set_Folder(const std::string& kind, const std::string& folder) {
    QSettings settings = Store();
    settings.setValue(QString::fromStdString("folders/" + kind), QByteArray::fromStdString(folder));
    settings.sync();
}

// With nothing stored the answer is true, so turning it off has to be stored as an explicit false.
bool Settings_Zoom_Fit() { return Store().value(ZOOM_FIT_KEY, true).toBool(); }

void Settings_Set_Zoom_Fit(bool on) {
    QSettings settings = Store();
    settings.setValue(ZOOM_FIT_KEY, on);
    settings.sync();
}

// texts and paths grow together, so one index serves both and current can be used on either.
Port_Choices Port_Choices_For(const std::vector<Usb_Port_Info>& ports, const std::string& remembered) {
    Port_Choices choices;
    choices.texts.push_back(AUTOMATIC_PORT);
    choices.paths.push_back({});
    std::vector<std::string> descriptions;
    for (const Usb_Port_Info& p : ports) descriptions.push_back(p.description);
    // The descriptions are in the order of ports, so the result can be compared with i below.
    const int cable = Cable_Index(descriptions);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const Usb_Port_Info& p = ports[i];
        // Each port described by where it came from: a port named with --port is known by its path.
        std::string text = p.path;
        if (Is_Port_Option(p.path, p.description)) {
            text += Words::tr(", given with --port");
        } else {
            if (!p.description.empty()) text += " – " + p.description;
            // An id text of "-" stands for no id and is left out.
            if (const std::string id = Usb_Id_Text(p); id != "-") text += " (USB " + id + ")";
            if (int(i) == cable) text += Words::arg(Words::tr(", found by its description %1"), {CABLE_DESCRIPTION});
        }
        if (p.path == remembered) text += Words::tr(", chosen in Settings");
        // Taken before the entry is added, when the size is the index it will get: the second port
        // follows the automatic entry and the first port, so current becomes 2.
        if (p.path == remembered) choices.current = int(choices.texts.size());
        choices.texts.push_back(text);
        choices.paths.push_back(p.path);
    }
    // A port chosen earlier and unplugged since stays the choice until another is made.
    if (!remembered.empty() && choices.current == 0) {
        // current is still 0 only when no listed port matched, since a match sets at least 1. The
        // remembered path goes last and becomes the current choice.
        choices.current = int(choices.texts.size());
        choices.texts.push_back(Words::arg(Words::tr("%1 (not attached), chosen in Settings"), {remembered}));
        choices.paths.push_back(remembered);
    }
    return choices;
}


void Settings_Show() {
    // The check mark is read from the store, so iPanelMain must be loaded before this is called.
    SetMenuBarAttribute(iPanelMain, MENU_FAST_TRANSFER, ATTR_CHECKED, Settings_Fast_Transfer() ? 1 : 0);
    Show_Memory_Meter(); // its estimate follows the pacing
}
