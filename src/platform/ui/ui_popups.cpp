// Pop-ups and the file dialog, all routed through one replaceable handler.
#include "platform/ui/ui_private.h"
#include "platform/ui/ui_qt.h"
#include "platform/ui/words.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressDialog>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The default handler: ordinary Qt dialogs over the active window.
class QtPopups : public PopupHandler {
  public:
    void message(const std::string& title, const std::string& text) override {
        std::unique_ptr<QMessageBox> box(MakeMessageBox(false, title, text, QApplication::activeWindow()));
        box->exec();
    }
    void warning(const std::string& title, const std::string& text) override {
        std::unique_ptr<QMessageBox> box(MakeMessageBox(true, title, text, QApplication::activeWindow()));
        box->exec();
    }
    bool confirm(const std::string& title, const std::string& text) override {
        return QMessageBox::question(QApplication::activeWindow(), QString::fromStdString(title),
                                     QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    }
    // OK/Cancel and the choices are the editor's own questions: Cancel in the user's language (OK is
    // the same word in every language the editor speaks, and the questions name it).
    bool okCancel(const std::string& title, const std::string& text) override {
        QMessageBox box(QMessageBox::Information, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok | QMessageBox::Cancel, QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Ok);
        box.button(QMessageBox::Cancel)->setText(QString::fromStdString(Words::tr("Cancel")));
        return box.exec() == QMessageBox::Ok;
    }
    int choose(const std::string& title, const std::string& text, const std::vector<std::string>& choices) override {
        return chooseFrom(title, text, choices, 0);
    }
    int chooseFrom(const std::string& title, const std::string& text, const std::vector<std::string>& choices,
                   int current) override {
        QStringList items;
        for (const std::string& choice : choices)
            items << QString::fromStdString(choice);
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(QString::fromStdString(title));
        dialog.setLabelText(QString::fromStdString(text));
        dialog.setComboBoxItems(items);
        dialog.setComboBoxEditable(false);
        dialog.setTextValue(items.value(current));
        dialog.setCancelButtonText(QString::fromStdString(Words::tr("Cancel")));
        // The ring is called by the question beside it, not by the choice it shows.
        if (auto* ring = dialog.findChild<QComboBox*>()) {
            QString name = dialog.labelText().trimmed();
            if (name.endsWith(QLatin1Char(':'))) name.chop(1);
            ui_private::Name_Ring(ring, name);
        }
        if (dialog.exec() != QDialog::Accepted) return -1;
        return static_cast<int>(items.indexOf(dialog.textValue()));
    }
    int fileSelect(const FileSelectRequest& request, std::string& path) override {
        QString filter = QString::fromStdString(request.filter);
        // "*.qob;*.txt" lists patterns; Qt separates them with spaces.
        if (!filter.contains(QLatin1Char('('))) filter.replace(QLatin1Char(';'), QLatin1Char(' '));
        const bool save = request.buttonKind == FILE_SELECT_SAVE;
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title),
                           QString::fromStdString(request.directory), filter);
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // A default name with wildcards ("*.qob") is a pattern, not a file name to offer; its
        // extension is added to a name typed without one, so saved files can be opened again.
        const QString name = QString::fromStdString(request.defaultName);
        if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            if (save && dot >= 0 && !name.mid(dot + 1).contains(QLatin1Char('*')))
                dialog.setDefaultSuffix(name.mid(dot + 1));
        } else if (!name.isEmpty()) {
            dialog.selectFile(name);
            // A name offered in full still gets the filter's extension when the user types another
            // without one.
            const QString first = QString::fromStdString(request.filter).section(QLatin1Char(';'), 0, 0);
            if (save && first.startsWith(QLatin1String("*.")) && !first.mid(2).contains(QLatin1Char('*')))
                dialog.setDefaultSuffix(first.mid(2));
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FILE_SELECT_CANCELLED;
        const QString chosen = dialog.selectedFiles().first();
        std::string bytes;
        if (!DialogPathBytes(QDir::toNativeSeparators(chosen), save, bytes)) {
            message(request.title, NOT_UTF8_MESSAGE);
            return FILE_SELECT_CANCELLED;
        }
        path = bytes;
        struct stat st {};
        return ::stat(bytes.c_str(), &st) == 0 ? FILE_SELECT_EXISTING : FILE_SELECT_NEW;
    }
    void progressStart(const std::string& title, const std::string& text, int total) override {
        dialog = std::make_unique<QProgressDialog>(QString::fromStdString(text), QObject::tr("Cancel"), 0,
                                                   std::max(1, total), QApplication::activeWindow());
        dialog->setWindowTitle(QString::fromStdString(title));
        dialog->setWindowModality(Qt::ApplicationModal);
        // Work that is over within a moment shows no window at all.
        dialog->setMinimumDuration(400);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setValue(0);
    }
    bool progress(int done) override {
        if (!dialog) return true;
        // A modal dialog lets events run in setValue: the Cancel button and repaints.
        if (done != dialog->value()) dialog->setValue(std::min(done, dialog->maximum()));
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    }
    void progressEnd() override { dialog.reset(); }

  private:
    std::unique_ptr<QProgressDialog> dialog;
};

bool Valid_Utf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

QtPopups& DefaultPopups() {
    static QtPopups popups;
    return popups;
}

PopupHandler* g_handler = nullptr;

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

} // namespace

QMessageBox* MakeMessageBox(bool warning, const std::string& title, const std::string& text, QWidget* parent) {
    auto* box = new QMessageBox(warning ? QMessageBox::Warning : QMessageBox::Information, QString::fromStdString(title),
                                QString::fromStdString(text), QMessageBox::Ok, parent);
    return box;
}

bool DialogPathBytes(const QString& chosen, bool save, std::string& bytes) {
    const QByteArray encoded = QFile::encodeName(chosen);
    bytes = encoded.toStdString();
    if (!chosen.contains(QChar::ReplacementCharacter)) return true;
    // The replacement character may stand for bytes that are not UTF-8, or be part of a real name.
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.left(slash);
    const QByteArray name = encoded.mid(slash + 1);
    struct stat st {};
    // A folder on the way whose name Qt could not show.
    if (::stat(folder.constData(), &st) != 0) return false;
    // The file itself: an entry of the folder that is not UTF-8 and that Qt shows as this name.
    if (DIR* dir = ::opendir(folder.constData())) {
        bool shown = false;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray entryName(entry->d_name);
            if (!Valid_Utf8(entryName) && QFile::decodeName(entryName) == QFile::decodeName(name)) shown = true;
        }
        ::closedir(dir);
        if (shown) return false;
    }
    return save || ::lstat(encoded.constData(), &st) == 0;
}

void SetPopupHandler(PopupHandler* handler) { g_handler = handler; }

PopupHandler* GetPopupHandler() { return g_handler ? g_handler : &DefaultPopups(); }

int MessagePopup(const char* title, const char* text) {
    GetPopupHandler()->message(Str(title), Str(text));
    return UI_OK;
}

int WarningPopup(const char* title, const char* text) {
    GetPopupHandler()->warning(Str(title), Str(text));
    return UI_OK;
}

int MessagePopupWithReason(const char* title, const char* text, const char* reason) {
    GetPopupHandler()->messageWithReason(Str(title), Str(text), Str(reason));
    return UI_OK;
}

int ConfirmPopup(const char* title, const char* text) {
    return GetPopupHandler()->confirm(Str(title), Str(text)) ? 1 : 0;
}

int OkCancelPopup(const char* title, const char* text) {
    return GetPopupHandler()->okCancel(Str(title), Str(text)) ? 1 : 0;
}

int CreateProgressDialog(const char* title, const char* text, int total) {
    GetPopupHandler()->progressStart(Str(title), Str(text), total);
    return 1;
}

int UpdateProgressDialog(int handle, int done) {
    if (handle != 1) return 0;
    return GetPopupHandler()->progress(done) ? 0 : 1;
}

int DiscardProgressDialog(int handle) {
    if (handle != 1) return UI_ERR_PANEL;
    GetPopupHandler()->progressEnd();
    return UI_OK;
}

int ChoicePopup(const char* title, const char* text, const std::vector<std::string>& choices) {
    if (choices.empty()) return -1;
    const int picked = GetPopupHandler()->choose(Str(title), Str(text), choices);
    return picked >= 0 && picked < static_cast<int>(choices.size()) ? picked : -1;
}

int ChoicePopup(const char* title, const char* text, const std::vector<std::string>& choices, int current) {
    if (choices.empty()) return -1;
    current = std::clamp(current, 0, static_cast<int>(choices.size()) - 1);
    const int picked = GetPopupHandler()->chooseFrom(Str(title), Str(text), choices, current);
    return picked >= 0 && picked < static_cast<int>(choices.size()) ? picked : -1;
}

int FileSelectPopup(const char* directory, const char* defaultName, const char* filter, const char* title,
                    int buttonKind, int, int, int allowCancel, int, char* path) {
    FileSelectRequest request;
    request.directory = Str(directory);
    request.defaultName = Str(defaultName);
    request.filter = Str(filter);
    request.title = Str(title);
    request.buttonKind = buttonKind;
    request.allowCancel = allowCancel != 0;
    std::string chosen;
    int result = GetPopupHandler()->fileSelect(request, chosen);
    if (result != FILE_SELECT_EXISTING && result != FILE_SELECT_NEW) {
        result = FILE_SELECT_CANCELLED;
        chosen.clear();
    }
    // A path cut to the buffer would name another file, perhaps an existing one: it is refused.
    if (chosen.size() >= UI_MAX_PATH) {
        result = FILE_SELECT_TOO_LONG;
        chosen.clear();
        ui_private::SetFileError(ENAMETOOLONG);
    }
    if (path) {
        std::memcpy(path, chosen.data(), chosen.size());
        path[chosen.size()] = '\0';
    }
    return result;
}
