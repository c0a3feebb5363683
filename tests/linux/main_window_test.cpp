// The Qt window under Qt's offscreen platform: its menu against the shared table and the
// settings file, its commands, the about box and the message boxes, and ending the program.
#include "about_box.h"
#include "app_fakes.h"
#include "autostart_entry.h"
#include "main_menu.h"
#include "main_window.h"
#include "quiet_hours_dialog.h"
#include "settings_menu.h"
#include "temp_directory.h"
#include "test_wave_device.h"
#include "ui_language.h"
#include "window_texts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>
#include <mutex>

using namespace chimora;
using namespace chimora::testing;

namespace {

// Hands each modal window that opens to `inspect`, which must close it, and counts them. It
// runs inside the modal loop of the command that opened the window.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> inspect) : inspect_(std::move(inspect)) {
        connect();
    }
    ~ModalWatcher() { timer_.stop(); }
    int seen() const { return seen_; }

private:
    void connect() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == last_) return;
            last_ = modal;
            ++seen_;
            inspect_(modal);
        });
        timer_.start(10);
    }

    std::function<void(QWidget*)> inspect_;
    QTimer timer_;
    QWidget* last_ = nullptr;
    int seen_ = 0;
};

// Whether the text holds Japanese: kana, kanji, full-width forms or half-width katakana.
bool hasJapanese(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x3000) return true;
    }
    return false;
}

// Every text of the menu bar: the drop-downs and their items, in order.
QStringList menuTexts(MainWindow& window) {
    QStringList texts;
    for (QAction* top : window.menuBar()->actions()) {
        texts << top->text();
        for (QAction* item : top->menu()->actions()) texts << item->text();
    }
    return texts;
}

QString marksOf(MainWindow& window, std::span<const MenuItemModel> items) {
    QString marks;
    for (const MenuItemModel& item : items) {
        marks += window.actionFor(item.commandId)->isChecked() ? '1' : '0';
    }
    return marks;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDirectory> folder;
    std::unique_ptr<WorkingDirectory> inFolder;
    VirtualClock clock;

    std::unique_ptr<MainWindow> openWindow(const WindowOptions& options = {}) {
        auto window =
            std::make_unique<MainWindow>(clock, std::make_unique<TestWaveDevice>(), options);
        window->show();
        return window;
    }
    static QString switchMarks(MainWindow& window) { return marksOf(window, SWITCH_MENU_ITEMS); }
    static QString volumeMarks(MainWindow& window) { return marksOf(window, VOLUME_MENU_ITEMS); }
    static QString settingsFile() {
        return QString::fromStdString(readFile("switch.ini")).remove('\r');
    }

private slots:
    void init() {
        folder = std::make_unique<TempDirectory>();
        inFolder = std::make_unique<WorkingDirectory>(folder->path());
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(folder->file("config")));
        clock.set(10, 5, 7);
    }
    void cleanup() {
        QVERIFY(useUiLanguage(UiLanguage::japanese));
        inFolder.reset();
        folder.reset();
    }

    void menuBarFollowsTheSharedTable() {
        auto window = openWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("CHIMORA"));
        const QList<QAction*> tops = window->menuBar()->actions();
        // The shared menus first, in their places, then the Linux window's own.
        QCOMPARE(tops.size(), qsizetype(std::size(MAIN_MENU)) + 1);
        QCOMPARE(tops.back()->menu(), window->settingsMenu().menu());
        for (std::size_t top = 0; top < std::size(MAIN_MENU); ++top) {
            const auto& model = MAIN_MENU[top];
            QCOMPARE(tops[qsizetype(top)]->text(), QString::fromUtf8(model.text));
            const QList<QAction*> items = tops[qsizetype(top)]->menu()->actions();
            QCOMPARE(items.size(), qsizetype(model.items.size()));
            for (std::size_t i = 0; i < model.items.size(); ++i) {
                QCOMPARE(items[qsizetype(i)]->text(), QString::fromUtf8(model.items[i].text));
                QCOMPARE(items[qsizetype(i)], window->actionFor(model.items[i].commandId));
            }
        }
        QCOMPARE(tops[2]->text(), QStringLiteral("音量"));
        // Shown like any item, but it cannot be chosen.
        QAction* reacquire = window->actionFor(CMD_REACQUIRE);
        QCOMPARE(reacquire->text(), QStringLiteral("デバイス再取得"));
        QVERIFY(reacquire->isVisible());
        QVERIFY(!reacquire->isEnabled());
    }

    void marksFollowTheSettingsFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("volume");
        QTest::newRow("missing file") << QString() << "1111"
                                      << "0100";
        QTest::newRow("mixed values") << "[kinou]\nmenu0=0\nmenu1=01\nmenu2=yes\n[onryo]\nvol=7\n"
                                      << "0101"
                                      << "0001";
        QTest::newRow("word for volume") << "[onryo]\nvol=loud\n"
                                         << "1111"
                                         << "1000";
    }
    void marksFollowTheSettingsFile() {
        QFETCH(QString, file);
        QFETCH(QString, switches);
        QFETCH(QString, volume);
        if (!file.isNull()) writeFile("switch.ini", file.toStdString());
        auto window = openWindow();
        QCOMPARE(switchMarks(*window), switches);
        QCOMPARE(volumeMarks(*window), volume);
        QCOMPARE(settingsFile(), file.isNull() ? QString() : file); // nothing written
    }

    void choosingASwitchWritesTheFileAndFlipsItsMark() {
        auto window = openWindow();
        window->actionFor(CMD_SWITCH_HALF)->trigger();
        QCOMPARE(switchMarks(*window), QStringLiteral("1101"));
        QCOMPARE(settingsFile(), QStringLiteral("[kinou]\nmenu2=0\n"));
        window->actionFor(CMD_SWITCH_HALF)->trigger();
        QCOMPARE(switchMarks(*window), QStringLiteral("1111"));
        QCOMPARE(settingsFile(), QStringLiteral("[kinou]\nmenu2=1\n"));
        QCOMPARE(window->program().settings().featureFlags[SWITCH_HALF], 1);
    }

    void choosingAVolumeStepMovesTheSingleMark() {
        auto window = openWindow();
        window->actionFor(CMD_VOLUME_MINUS6)->trigger();
        QCOMPARE(volumeMarks(*window), QStringLiteral("0001"));
        window->actionFor(CMD_VOLUME_PLUS3)->trigger();
        QCOMPARE(volumeMarks(*window), QStringLiteral("1000"));
        QCOMPARE(settingsFile(), QStringLiteral("[onryo]\nvol=0\n"));
        QCOMPARE(window->program().settings().melodyGain, 1.41);
    }

    void altSlashAndAltQuestionOpenTheAboutBox_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("closedBy");
        QTest::newRow("Alt+/, OK") << int(Qt::Key_Slash) << "OK";
        QTest::newRow("Alt+?, Esc") << int(Qt::Key_Question) << "Esc";
        QTest::newRow("Alt+/, close box") << int(Qt::Key_Slash) << "close";
    }
    void altSlashAndAltQuestionOpenTheAboutBox() {
        QFETCH(int, key);
        QFETCH(QString, closedBy);
        auto window = openWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QString text;
        QString caption;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* about = qobject_cast<AboutBox*>(modal);
            QVERIFY(about != nullptr);
            caption = about->windowTitle();
            for (QLabel* label : about->findChildren<QLabel*>()) text += label->text();
            if (closedBy == "OK") about->findChild<QPushButton*>()->click();
            if (closedBy == "Esc") QTest::keyClick(about, Qt::Key_Escape);
            if (closedBy == "close") about->close();
        });
        QTest::keyClick(window.get(), Qt::Key(key), Qt::AltModifier);
        QTRY_COMPARE(watcher.seen(), 1);
        QCOMPARE(text, QStringLiteral("CHIMORA Version 1.9"));
        QCOMPARE(caption, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void reacquireWhilePlayingShowsOnlyItsWarning() {
        auto window = openWindow();
        window->program().engine().apply([](Engine& engine) {
            engine.compileChannel(3, "c1");
            engine.startChannel(3);
        });
        QStringList shown;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            shown << box->windowTitle() + ": " + box->text();
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            box->button(QMessageBox::Ok)->click();
        });
        window->runCommand(CMD_REACQUIRE);
        QCOMPARE(shown, QStringList{QStringLiteral("注意: 内部では演奏中になってるみたいです。")});
    }

    void clockShowsMinuteAndSecondAfterTheFirstTick() {
        auto window = openWindow();
        QCOMPARE(window->clockText(), QStringLiteral(" "));
        QTRY_COMPARE(window->clockText(), QStringLiteral("5:7"));
        clock.set(10, 0, 59);
        QTRY_COMPARE(window->clockText(), QStringLiteral("0:59"));
        // Whether the system clock is synchronised, whichever it is on this machine.
        QVERIFY(window->clockSyncNote().startsWith(QString::fromUtf8("時計")));
    }

    // --- Languages ---------------------------------------------------------------------------

    void languageIsTheFirstOfTheUsersThatTheWindowHas_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("japanese");
        QTest::newRow("ja-JP") << QStringList{"ja-JP"} << true;
        QTest::newRow("ja_JP") << QStringList{"ja_JP"} << true;
        QTest::newRow("en-US") << QStringList{"en-US"} << false;
        QTest::newRow("de-DE") << QStringList{"de-DE"} << false;
        QTest::newRow("de, then ja") << QStringList{"de", "ja"} << true;
        QTest::newRow("fr, en, ja") << QStringList{"fr", "en", "ja"} << false;
        QTest::newRow("jv (not ja)") << QStringList{"jv-ID"} << false;
        QTest::newRow("C") << QStringList{"C"} << false;
        QTest::newRow("none") << QStringList{} << false;
    }
    void languageIsTheFirstOfTheUsersThatTheWindowHas() {
        QFETCH(QStringList, languages);
        QFETCH(bool, japanese);
        QCOMPARE(chooseUiLanguage(languages) == UiLanguage::japanese, japanese);
    }

    void everyTextHasAnEnglishTranslation() {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral("chimora_en"), translationFolder()));
        for (const TranslatableText& text : allWindowTexts()) {
            const QString translation = english.translate(text.context, text.source);
            QVERIFY2(!translation.isEmpty() && !hasJapanese(translation), text.source);
        }
    }

    void japaneseShowsTheSourceTextsAndAnyOtherLanguageEnglish() {
        QVERIFY(useUiLanguage(chooseUiLanguage({"ja-JP"})));
        QStringList source;
        for (const MenuDropDownModel& dropDown : MAIN_MENU) {
            source << QString::fromUtf8(dropDown.text);
            for (const MenuItemModel& item : dropDown.items) source << QString::fromUtf8(item.text);
        }
        source << QString::fromUtf8(SETTINGS_MENU_TEXT) << QString::fromUtf8(QUIET_HOURS_ITEM_TEXT)
               << QString::fromUtf8(START_AT_LOGIN_TEXT);
        QCOMPARE(menuTexts(*openWindow()), source);

        QVERIFY(useUiLanguage(chooseUiLanguage({"de-DE"})));
        auto window = openWindow();
        const QStringList english = menuTexts(*window);
        QCOMPARE(english.size(), source.size());
        for (const QString& text : english) QVERIFY2(!hasJapanese(text), qPrintable(text));
        QCOMPARE(english.first(), QStringLiteral("&File"));
        QCOMPARE(window->actionFor(CMD_LISTEN)->text(), QStringLiteral("Play a Random Song"));
        // The message boxes and the about box speak it too.
        QStringList shown;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            shown << box->windowTitle() << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        window->program().engine().apply([](Engine& engine) {
            engine.compileChannel(3, "c1");
            engine.startChannel(3);
        });
        window->runCommand(CMD_REACQUIRE);
        QCOMPARE(shown, (QStringList{"Notice", "Something still seems to be playing."}));
        QCOMPARE(AboutBox(window.get()).windowTitle(), QStringLiteral("About CHIMORA"));
    }

    // --- Quiet hours -----------------------------------------------------------------------

    // Opens the dialog from the menu and hands it to `use`, which must close it.
    static void inQuietHoursDialog(MainWindow& window,
                                   const std::function<void(QuietHoursDialog&)>& use) {
        ModalWatcher watcher([&](QWidget* modal) {
            auto* dialog = qobject_cast<QuietHoursDialog*>(modal);
            QVERIFY(dialog != nullptr);
            use(*dialog);
        });
        window.settingsMenu().quietHoursAction()->trigger();
        QCOMPARE(watcher.seen(), 1);
    }

    void quietHoursDialogWritesTheKeyAtOnce() {
        auto window = openWindow();
        QVERIFY(!window->program().scheduler().quietHours());
        bool okRefusedForSameHours = false;
        inQuietHoursDialog(*window, [&](QuietHoursDialog& dialog) {
            QVERIFY(!dialog.useBox()->isChecked());
            dialog.useBox()->setChecked(true);
            dialog.startBox()->setValue(6);
            dialog.endBox()->setValue(6);
            okRefusedForSameHours = !dialog.okButton()->isEnabled();
            dialog.startBox()->setValue(23);
            dialog.okButton()->click();
        });
        QVERIFY(okRefusedForSameHours);
        QCOMPARE(settingsFile(), QStringLiteral("[chimora]\nquiet=23-06\n"));
        QCOMPARE(quietHoursText(window->program().scheduler().quietHours()), "23-06");
        inQuietHoursDialog(*window, [&](QuietHoursDialog& dialog) {
            QCOMPARE(dialog.startBox()->value(), 23);
            dialog.useBox()->setChecked(false);
            dialog.okButton()->click();
        });
        QCOMPARE(settingsFile(), QStringLiteral("[chimora]\nquiet=\n"));
        QVERIFY(!window->program().scheduler().quietHours());
    }

    void quietHoursOfTheCommandLineHoldForTheRunOnly() {
        writeFile("switch.ini", "[chimora]\nquiet=22-07\n");
        QCOMPARE(quietHoursText(openWindow()->program().scheduler().quietHours()), "22-07");
        WindowOptions options;
        options.quietHours = parseQuietHours("01-02");
        QCOMPARE(quietHoursText(openWindow(options)->program().scheduler().quietHours()), "01-02");
        options.quietHours = std::optional<QuietHours>();
        QVERIFY(!openWindow(options)->program().scheduler().quietHours());
        QCOMPARE(settingsFile(), QStringLiteral("[chimora]\nquiet=22-07\n"));
    }

    // --- Start at login --------------------------------------------------------------------

    void startAtLoginAddsAndRemovesTheAutostartEntry() {
        const std::string entry = folder->file("config/autostart/chimora.desktop");
        QCOMPARE(QString::fromStdString(autostartEntryPath()->string()),
                 QString::fromStdString(entry));
        WindowOptions options;
        options.loginCommand = {"/opt/my clock/chimora", "--dir", "/home/u/100%"};
        auto window = openWindow(options);
        QAction* item = window->settingsMenu().startAtLoginAction();
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(item->isChecked());
        const std::string text = readFile(entry);
        QVERIFY2(text.find("\nExec=\"/opt/my clock/chimora\" --dir /home/u/100%%\n") !=
                     std::string::npos,
                 text.c_str());
        const QString validator = QStringLiteral("/usr/bin/desktop-file-validate");
        if (QFile::exists(validator)) {
            QProcess validate;
            validate.start(validator, {QString::fromStdString(entry)});
            QVERIFY(validate.waitForFinished());
            QCOMPARE(validate.readAll(), QByteArray());
            QCOMPARE(validate.exitCode(), 0);
        }
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!std::filesystem::exists(entry));
    }

    void startAtLoginShowsWhetherTheEntryIsThere() {
        const std::string entry = folder->file("config/autostart/chimora.desktop");
        std::filesystem::create_directories(folder->file("config/autostart"));
        writeFile(entry, "[Desktop Entry]\nType=Application\nName=CHIMORA\nExec=chimora\n");
        auto window = openWindow();
        QVERIFY(window->settingsMenu().startAtLoginAction()->isChecked());
        // Turned off by the desktop's own settings while the window was open.
        writeFile(entry,
                  "[Desktop Entry]\nType=Application\nName=CHIMORA\nExec=chimora\nHidden=true\n");
        emit window->settingsMenu().menu()->aboutToShow();
        QVERIFY(!window->settingsMenu().startAtLoginAction()->isChecked());
    }

    void startAtLoginThatCannotBeWrittenSaysWhy() {
        writeFile(folder->file("config"), ""); // a file where the folder should be
        auto window = openWindow();
        QString shown;
        ModalWatcher watcher([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            shown = box->windowTitle() + ": " + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        window->settingsMenu().startAtLoginAction()->trigger();
        QVERIFY(!window->settingsMenu().startAtLoginAction()->isChecked());
        QVERIFY2(shown.startsWith(
                     QStringLiteral("注意: ログイン時に起動する設定を変えられませんでした。\n")) &&
                     shown.contains(QString::fromStdString(folder->file("config"))),
                 qPrintable(shown));
    }

    void exitEndsTheProgramWithCodeZeroAndWritesNothing() {
        auto window = openWindow();
        QTimer::singleShot(0, [&] { window->actionFor(CMD_EXIT)->trigger(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window->isVisible());
        QVERIFY(std::filesystem::is_empty(folder->path()));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
