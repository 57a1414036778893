// The editor in the user's language: a German start shows the editor's own words in German and the
// system's fixed texts (the resource's own labels, the fixed pop-ups) exactly as written; any other
// language, or a translation that is missing, shows every text exactly as it is written.
#include "app/app_fixture.h"
#include "app/effects_panel.h"
#include "app/transform_commands.h"
#include "device/programming.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTranslator>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The language variables as a start finds them, put back afterwards.
class Language {
  public:
    Language() {
        for (const char* name : kNames)
            if (const char* v = std::getenv(name)) saved_[name] = v;
    }
    ~Language() {
        for (const char* name : kNames) {
            auto it = saved_.find(name);
            if (it == saved_.end()) unsetenv(name);
            else setenv(name, it->second.c_str(), 1);
        }
    }
    // Only LANG, as a desktop session sets it.
    static void Use(const char* lang) {
        for (const char* name : kNames) unsetenv(name);
        setenv("LANG", lang, 1);
    }

  private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::map<std::string, std::string> saved_;
};

class TranslationTest : public AppTest {
  public:
    void TearDown() override { UnloadTranslation(); }

    // Starts the editor anew with the language given; true when a translation was loaded.
    static bool StartIn(const char* lang) {
        Language::Use(lang);
        Effects_Discard(); // made again in the language now used, as a start would
        // As the editor starts (App_Main); the test suite's own starts never translate.
        static char name[] = "qobrista-test";
        static char* argv[] = {name, nullptr};
        SetResourceSearchPath(BinDir());
        EXPECT_EQ(App_Startup(1, argv, true), 0);
        StopClock();
        // The start loaded the translation if there is one; a second load tells which.
        return LoadTranslation("qobrista") == 1;
    }
};

// Every text the panels and the menu bar show, each with where it is shown.
std::vector<std::string> Texts_Shown(const std::vector<int>& panels) {
    std::vector<std::string> texts;
    auto add = [&](const QString& where, const QString& text) {
        if (!text.isEmpty()) texts.push_back((where + ": " + text).toStdString());
    };
    for (int panel : panels) {
        QWidget* window = GetPanelWidget(panel);
        if (!window) continue;
        add("title", window->windowTitle());
        for (QWidget* w : window->findChildren<QWidget*>()) {
            add("tooltip", w->toolTip());
            add("name", w->accessibleName());
            if (auto* l = qobject_cast<QLabel*>(w)) add("label", l->text());
            if (auto* b = qobject_cast<QAbstractButton*>(w)) add("button", b->text());
            if (auto* g = qobject_cast<QGroupBox*>(w)) add("group", g->title());
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i) add("item", c->itemText(i));
        }
        if (QMenuBar* bar = GetPanelMenuBar(panel)) {
            std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
                for (QAction* a : actions) {
                    add("menu", a->text());
                    if (a->menu()) walk(a->menu()->actions());
                }
            };
            walk(bar->actions());
        }
    }
    return texts;
}

std::vector<int> All_Panels() {
    return {iPanelMain, iPanelEdit, iPanelProgram, iPanelPalette, iPanelWelcome, iPanelHistory, Effects_Panel()};
}

QJsonObject Resource_Panel(int resource) {
    QFile file(QString::fromStdString(BinDir() + "/QOBrista.uir"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QJsonValue& p : QJsonDocument::fromJson(file.readAll()).object()["panels"].toArray())
        if (p.toObject()["resource"].toInt() == resource) return p.toObject();
    return {};
}

std::string Menu_Title(int index) {
    return GetPanelMenuBar(iPanelMain)->actions().at(index)->text().toStdString();
}

TEST_F(TranslationTest, AnyLanguageWithoutATranslationShowsEveryTextExactlyAsWritten) {
    // The build's own texts, as the test suite runs them (no language), are the reference.
    Language keep;
    const std::vector<std::string> written = Texts_Shown(All_Panels());
    ASSERT_GT(written.size(), 300u);
    // They are the resource's: every label of the main panel's controls as the file has it.
    for (const QJsonValue& c : Resource_Panel(MAIN)["controls"].toArray()) {
        const QJsonObject o = c.toObject();
        if (!o.contains("id") || o["kind"] != "button") continue;
        SCOPED_TRACE(o["name"].toString().toStdString());
        auto* button = qobject_cast<QAbstractButton*>(Widget(o["id"].toInt()));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), o["label"].toString());
        EXPECT_EQ(button->toolTip(), o["tooltip"].toString());
    }
    // English, another language without a translation (French, Dutch), and none at all.
    for (const char* lang : {"en_US.UTF-8", "en_GB.UTF-8", "fr_FR.UTF-8", "nl_NL", "C", "POSIX"}) {
        SCOPED_TRACE(lang);
        EXPECT_FALSE(StartIn(lang));
        EXPECT_EQ(Texts_Shown(All_Panels()), written);
        EXPECT_EQ(Menu_Title(6), "&Help");
    }
}

TEST_F(TranslationTest, AGermanStartShowsTheEditorsWordsInGermanAndTheFixedTextsAsWritten) {
    Language keep;
    const std::vector<std::string> written = Texts_Shown(All_Panels());
    ASSERT_TRUE(StartIn("de_DE.UTF-8")) << "translations/qobrista_de.qm beside the executable";
    EXPECT_NE(Texts_Shown(All_Panels()), written);

    // The editor's menus in German; the menus that hold the fixed items as written.
    const std::pair<int, const char*> titles[] = {{0, "&File"}, {1, "F&rame"}, {2, "&Edit"}, {3, "Te&xt"},
                                                  {4, "Ein&stellungen"}, {5, "&Ansicht"}, {6, "&Hilfe"}};
    for (const auto& [index, title] : titles) EXPECT_EQ(Menu_Title(index), title);
    // The fixed items and controls exactly as the resource writes them.
    std::map<int, std::string> items;
    std::function<void(const QJsonArray&)> walk = [&](const QJsonArray& list) {
        for (const QJsonValue& v : list) {
            const QJsonObject o = v.toObject();
            if (o.contains("id") && o.contains("text")) items[o["id"].toInt()] = o["text"].toString().toStdString();
            walk(o["items"].toArray());
        }
    };
    const QJsonObject main = Resource_Panel(MAIN);
    walk(main["menu"].toArray());
    for (int item = MENU_CLEAR_ALL; item <= MENU_REMOVE; ++item) {
        if (!items.count(item)) continue;
        SCOPED_TRACE(item);
        EXPECT_EQ(GetMenuItemAction(iPanelMain, item)->text().toStdString(), items[item]);
    }
    EXPECT_EQ(GetMenuItemAction(iPanelMain, MENU_HISTORY)->text(), "&Verlauf…");
    struct Shown {
        int control;
        const char* text;
    };
    const Shown buttons[] = {{MAIN_COPY, "Copy"},       {MAIN_WRITE_TEXT, "Write text"}, {MAIN_FILL_MODE, "Fill mode"},
                             {MAIN_LINE_TOOL, "Linie"}, {MAIN_INVERT, "Negativ"},       {MAIN_PROGRAM_0, "Program 1"}};
    for (const Shown& b : buttons)
        EXPECT_EQ(qobject_cast<QAbstractButton*>(Widget(b.control))->text(), QString::fromUtf8(b.text));
    EXPECT_EQ(qobject_cast<QComboBox*>(Widget(MAIN_MODULE_COUNT))->itemText(0), "1 module");
    EXPECT_EQ(FrameLabel(), "FRAME: 0");
    // Tooltips are the editor's words everywhere, the fixed controls' too.
    EXPECT_EQ(Widget(MAIN_COPY)->toolTip(), "So viele Bilder ab dem aktuellen in den Kopierpuffer kopieren");
    EXPECT_EQ(GetPanelWidget(Effects_Panel())->windowTitle(), "QOBrista – Effekte");
    // A status text of the editor, and the Log's fixed start.
    char label[64] = {};
    GetCtrlAttribute(iPanelMain, MAIN_TRANSFORM_LABEL, ATTR_LABEL_TEXT, label, sizeof label);
    EXPECT_STREQ(label, "Ganze Kette");
    EXPECT_EQ(Log(), "New\n");
    // A fixed pop-up, word for word.
    Popups().clear();
    Popups().confirmAnswers = {false};
    Trigger(MENU_CLEAR_ALL);
    ASSERT_EQ(Popups().confirms.size(), 1u);
    EXPECT_EQ(Popups().confirms[0].first, "WARNING!");
    EXPECT_EQ(Popups().confirms[0].second, "All data will be lost!\n\nClear all frames?");
    // The keyboard cursor speaks German as well.
    Click(WELCOME_CLOSE, iPanelWelcome);
    GetPanelWidget(iPanelMain)->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(GetPanelWidget(iPanelMain)));
    Widget(MAIN_MODULE_0)->setFocus(Qt::TabFocusReason);
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(Widget(MAIN_MODULE_0))->focusChild();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), "Modul 1, Spalte 1, Zeile 1");
}

// The editor's own program, started as a desktop session starts it: its menu titles, "" when it
// did not answer (each wait bounded).
std::string Menus_Of_Editor_In(const char* lang) {
    QTemporaryDir state;
    QProcess editor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(name);
    env.insert("LANG", lang);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_STATE_HOME", state.path());
    editor.setProcessEnvironment(env);
    editor.start(QString::fromStdString(BinDir() + "/qobrista_driven"), {});
    auto line = [&]() -> std::string {
        QElapsedTimer wait;
        wait.start();
        while (!editor.canReadLine())
            if (wait.elapsed() > 30000 || !editor.waitForReadyRead(30000)) return "(nothing)";
        return editor.readLine().trimmed().toStdString();
    };
    std::string menus;
    if (line() == "ready") {
        editor.write("menus\n");
        menus = line();
        line(); // its "ok"
        editor.write("quit\n");
    }
    if (!editor.waitForFinished(30000)) editor.kill();
    return menus;
}

TEST_F(TranslationTest, TheEditorStartedWithAGermanLangShowsItsMenusInGerman) {
    EXPECT_EQ(Menus_Of_Editor_In("de_DE.UTF-8"),
              "menus &File | F&rame | &Edit | Te&xt | Ein&stellungen | &Ansicht | &Hilfe");
    EXPECT_EQ(Menus_Of_Editor_In("en_US.UTF-8"), "menus &File | F&rame | &Edit | Te&xt | Se&ttings | &View | &Help");
}

// What a translation must keep of its source: the parts put in (%1, %2, ...), whether it has a
// mnemonic (a single "&"), and the spaces at its ends that join it to the texts around it.
TEST(GermanTranslation, KeepsThePartsMnemonicsAndEdgesOfEverySource) {
    QFile file(QString::fromStdString(SourcePath("translations/qobrista_de.ts")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString source;
    int checked = 0;
    auto parts = [](const QString& text) {
        QStringList found;
        for (const QRegularExpressionMatch& m : QRegularExpression("%[0-9]").globalMatch(text)) found << m.captured();
        found.sort();
        return found;
    };
    auto mnemonic = [](QString text) { return text.remove("&&").contains('&'); };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const QString german = xml.readElementText();
            SCOPED_TRACE(source.toStdString() + " -> " + german.toStdString());
            EXPECT_FALSE(german.isEmpty());
            EXPECT_EQ(parts(german), parts(source));
            EXPECT_EQ(mnemonic(german), mnemonic(source));
            EXPECT_EQ(german.startsWith(' '), source.startsWith(' '));
            EXPECT_EQ(german.endsWith(' '), source.endsWith(' '));
            ++checked;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(checked, 300);
}

// Texts that do not fit their place, with where they are: a push button's text that reaches into
// its bevel, another button wider than its box, a one-line label wider than its room. The
// resource's places are fixed, so a translation has to fit them.
std::vector<std::string> Clipped_Texts(const std::vector<int>& panels) {
    std::vector<std::string> clipped;
    for (int panel : panels) {
        QWidget* window = GetPanelWidget(panel);
        if (!window) continue;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window)) continue;
            QString text;
            int need = 0;
            int room = w->width();
            if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                text = b->text();
                if (qobject_cast<QPushButton*>(w)) {
                    QString plain = text;
                    plain.remove(QRegularExpression("&(?!&)"));
                    const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
                    need = b->fontMetrics().horizontalAdvance(plain) + 2 * frame;
                } else {
                    need = b->sizeHint().width();
                }
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                if (l->wordWrap() || l->textFormat() == Qt::RichText) continue;
                text = l->text();
                need = l->fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), 0, text).width();
                room = l->contentsRect().width();
            }
            if (!text.isEmpty() && need > room)
                clipped.push_back(window->windowTitle().toStdString() + ": \"" + text.toStdString() + "\" needs " +
                                  std::to_string(need) + " px, has " + std::to_string(room));
        }
    }
    return clipped;
}

// The Programming panel's port line is the editor's own: German in German, as written otherwise.
TEST_F(TranslationTest, TheProgrammingPanelsPortLineSpeaksTheUsersLanguage) {
    Language keep;
    struct Case {
        const char* lang;
        const char* searched;
        const char* chosen;
        const char* given;
    };
    const Case cases[] = {
        {"C", "Port: /dev/ttyUSB0 (TTL232R-3V3), found by its description TTL232R",
         "Port: /dev/ttyUSB1, chosen in Settings", "Port: /dev/pts/3, given with --port"},
        {"de_DE.UTF-8", "Anschluss: /dev/ttyUSB0 (TTL232R-3V3), erkannt an seiner Beschreibung TTL232R",
         "Anschluss: /dev/ttyUSB1, in Einstellungen gewählt", "Anschluss: /dev/pts/3, angegeben mit --port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        StartIn(c.lang);
        EXPECT_EQ(Port_Line("/dev/ttyUSB0", "TTL232R-3V3", Port_Origin::Search), c.searched);
        EXPECT_EQ(Port_Line("/dev/ttyUSB1", "", Port_Origin::Settings), c.chosen);
        EXPECT_EQ(Port_Line("/dev/pts/3", "", Port_Origin::Option), c.given);
    }
}

TEST_F(TranslationTest, EveryTextFitsItsPlaceInEnglishAndInGerman) {
    Language keep;
    EXPECT_EQ(Clipped_Texts(All_Panels()), std::vector<std::string>{});
    ASSERT_TRUE(StartIn("de_DE.UTF-8"));
    EXPECT_EQ(Clipped_Texts(All_Panels()), std::vector<std::string>{});
}

} // namespace
