// The Qt window under Qt's offscreen platform: its menu against the shared table and the
// settings file, its commands, the about box and the message boxes, and ending the program.
#include "about_box.h"
#include "app_fakes.h"
#include "main_menu.h"
#include "main_window.h"
#include "temp_directory.h"
#include "test_wave_device.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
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
    // Polling starts at once, so the watcher must be built before the command that opens the modal
    // window, and it keeps polling until the watcher is destroyed.
    explicit ModalWatcher(std::function<void(QWidget*)> inspect) : inspect_(std::move(inspect)) {
        connect();
    }
    // Stopping the timer keeps its lambda, which captures this, from running once the watcher is
    // gone.
    ~ModalWatcher() { timer_.stop(); }
    int seen() const { return seen_; }

private:
    void connect() {
        // A QTimer also fires inside the nested event loop that a modal exec() runs, so the lambda
        // sees the modal window while the command that opened it is still blocked.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Until a closed window is gone, activeModalWidget can return it again on later ticks;
            // comparing with the last one seen hands each window to inspect and counts it once.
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

// Gives one character per item in table order, '1' where the item's action is checked, so four
// items with only the second checked read "0100"; actionFor must return an action for every
// commandId in the span.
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
    // A fresh folder per test, made the working directory so that the relative "switch.ini" the
    // window reads and writes lands in it.
    std::unique_ptr<TempDirectory> folder;
    std::unique_ptr<WorkingDirectory> inFolder;
    VirtualClock clock;

    // The window reads the settings file as it is built, so any file a test wants read must be
    // written before this call; the test's clock drives its clock text.
    std::unique_ptr<MainWindow> openWindow() {
        auto window = std::make_unique<MainWindow>(clock, std::make_unique<TestWaveDevice>());
        window->show();
        return window;
    }
    static QString switchMarks(MainWindow& window) { return marksOf(window, SWITCH_MENU_ITEMS); }
    static QString volumeMarks(MainWindow& window) { return marksOf(window, VOLUME_MENU_ITEMS); }
    // Dropping '\r' lets the expected strings be written with '\n' alone, whichever line end the
    // window writes.
    static QString settingsFile() {
        return QString::fromStdString(readFile("switch.ini")).remove('\r');
    }

private slots:
    // Qt Test runs this before each test function; the clock's second and third values, 5 and 7,
    // are what the clock test expects to see as "5:7".
    void init() {
        folder = std::make_unique<TempDirectory>();
        inFolder = std::make_unique<WorkingDirectory>(folder->path());
        clock.set(10, 5, 7);
    }
    // Leaves the folder before removing it, the reverse of the order init set them up in.
    void cleanup() {
        inFolder.reset();
        folder.reset();
    }

    // Each top-level action and each item must match the shared table in count, order and text,
    // and each item must be the very QAction that actionFor returns for its command.
    void menuBarFollowsTheSharedTable() {
        auto window = openWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("CHIMORA"));
        const QList<QAction*> tops = window->menuBar()->actions();
        QCOMPARE(tops.size(), qsizetype(std::size(MAIN_MENU)));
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
        // The table's third menu is also checked against its exact text.
        QCOMPARE(tops[2]->text(), QStringLiteral("音量"));
        // Shown like any item, but it cannot be chosen.
        QAction* reacquire = window->actionFor(CMD_REACQUIRE);
        QCOMPARE(reacquire->text(), QStringLiteral("デバイス再取得"));
        QVERIFY(reacquire->isVisible());
        // Visible but disabled, so the command can only be run through runCommand, as the warning
        // test does.
        QVERIFY(!reacquire->isEnabled());
    }

    // With no file the switches all start marked and the volume mark is on the second item; in the
    // mixed row menu0=0 clears the first mark, menu1=01 keeps the second, menu2=yes clears the
    // third, the absent menu3 keeps its default, and vol=7 marks the last item, while vol=loud
    // marks the first.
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
        // A null QString stands for "no file", so the missing-file row writes nothing.
        if (!file.isNull()) writeFile("switch.ini", file.toStdString());
        auto window = openWindow();
        QCOMPARE(switchMarks(*window), switches);
        QCOMPARE(volumeMarks(*window), volume);
        // Opening the window alone must leave the file as it was, byte for byte.
        QCOMPARE(settingsFile(), file.isNull() ? QString() : file); // nothing written
    }

    void choosingASwitchWritesTheFileAndFlipsItsMark() {
        auto window = openWindow();
        // The half switch is the third item: the first choice clears its mark and writes only its
        // own key under [kinou], the second sets mark and key back to 1.
        window->actionFor(CMD_SWITCH_HALF)->trigger();
        QCOMPARE(switchMarks(*window), QStringLiteral("1101"));
        QCOMPARE(settingsFile(), QStringLiteral("[kinou]\nmenu2=0\n"));
        window->actionFor(CMD_SWITCH_HALF)->trigger();
        QCOMPARE(switchMarks(*window), QStringLiteral("1111"));
        QCOMPARE(settingsFile(), QStringLiteral("[kinou]\nmenu2=1\n"));
        // The program's settings hold the same value as the mark and the file.
        QCOMPARE(window->program().settings().featureFlags[SWITCH_HALF], 1);
    }

    void choosingAVolumeStepMovesTheSingleMark() {
        auto window = openWindow();
        // Volume marks are exclusive, so each choice leaves exactly one '1'; after the first item
        // is chosen the file holds its index, 0, and the program's gain is compared exactly with
        // 1.41.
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
        // The key click goes to the active window, so the shown window must have become active
        // first.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QString text;
        QString caption;
        // The inspector reads the caption and the labels' texts joined in findChildren order, then
        // closes the box the way the row names.
        ModalWatcher watcher([&](QWidget* modal) {
            auto* about = qobject_cast<AboutBox*>(modal);
            QVERIFY(about != nullptr);
            caption = about->windowTitle();
            for (QLabel* label : about->findChildren<QLabel*>()) text += label->text();
            if (closedBy == "OK") about->findChild<QPushButton*>()->click();
            if (closedBy == "Esc") QTest::keyClick(about, Qt::Key_Escape);
            if (closedBy == "close") about->close();
        });
        // The shortcut opens the about box modally; the watcher closes it from inside that modal
        // loop, and QTRY_COMPARE then waits for the count to reach one.
        QTest::keyClick(window.get(), Qt::Key(key), Qt::AltModifier);
        QTRY_COMPARE(watcher.seen(), 1);
        QCOMPARE(text, QStringLiteral("CHIMORA Version 1.9"));
        QCOMPARE(caption, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
        // However it was closed, no modal window may be left open.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void reacquireWhilePlayingShowsOnlyItsWarning() {
        auto window = openWindow();
        // Compiling and starting channel 3 inside apply puts the engine in its playing state
        // before the command runs.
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
        // runCommand reaches the command although its menu action is disabled; the list must hold
        // this one warning and no other box.
        window->runCommand(CMD_REACQUIRE);
        QCOMPARE(shown, QStringList{QStringLiteral("注意: 内部では演奏中になってるみたいです。")});
    }

    void clockShowsMinuteAndSecondAfterTheFirstTick() {
        auto window = openWindow();
        // Before the first tick the text is a single space; QTRY_COMPARE then waits for a tick to
        // show minute and second without zero padding.
        QCOMPARE(window->clockText(), QStringLiteral(" "));
        QTRY_COMPARE(window->clockText(), QStringLiteral("5:7"));
        // A change of the virtual clock shows at the next tick, here as "0:59".
        clock.set(10, 0, 59);
        QTRY_COMPARE(window->clockText(), QStringLiteral("0:59"));
        // Whether the system clock is synchronised, whichever it is on this machine.
        QVERIFY(window->clockSyncNote().startsWith(QString::fromUtf8("時計")));
    }

    void exitEndsTheProgramWithCodeZeroAndWritesNothing() {
        auto window = openWindow();
        // Queued with zero delay, the trigger runs inside exec(), and exec() returns only if the
        // exit command ends the event loop.
        QTimer::singleShot(0, [&] { window->actionFor(CMD_EXIT)->trigger(); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window->isVisible());
        // The folder stays empty, so exiting writes no settings file.
        QVERIFY(std::filesystem::is_empty(folder->path()));
    }
};

// QTEST_MAIN builds the QApplication the window needs; the moc include supplies the meta-object
// code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
