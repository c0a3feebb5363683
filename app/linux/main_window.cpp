// The window keeps no state of its own beyond Qt's widgets: check marks live in the QActions
// but only the shared commands change them, through MenuCheckMarks.
#include "main_window.h"

#include "about_box.h"
#include "clock_sync.h"
#include "main_menu.h"
#include "program_icon.h"
#include "quiet_hours_choice.h"
#include "settings_menu.h"
#include "window_texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QShortcut>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace chimora {

// Draws the clock text at the top left corner with the default font and colours, and on the
// last line a notice while there is no sound (left) and whether the system clock is
// synchronised (right).
class ClockFace final : public QWidget {
public:
    // The background is filled before each paint, so an old text is erased when a shorter one is
    // drawn over it.
    explicit ClockFace(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }
    void setText(const QString& text) {
        // An unchanged text causes no repaint, though runClock and requestRepaint may both set the
        // same second's text.
        if (text == text_) return;
        text_ = text;
        update();
    }
    const QString& text() const { return text_; }
    void setNotice(const QString& notice, const QString& why) {
        notice_ = notice;
        // The tool tip holds the reason, so hovering over the clock shows the problem behind the
        // notice.
        setToolTip(why);
        update();
    }
    const QString& notice() const { return notice_; }
    void setSyncNote(const QString& note) {
        syncNote_ = note;
        update();
    }
    const QString& syncNote() const { return syncNote_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, text_);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignBottom, notice_);
        painter.drawText(rect(), Qt::AlignRight | Qt::AlignBottom, syncNote_);
    }

private:
    QString text_ = QStringLiteral(" ");
    QString notice_;
    QString syncNote_;
};

namespace {

QString syncNoteFor(ClockSync sync) {
    switch (sync) {
    case ClockSync::synchronised: return translated(STATUS_CONTEXT, CLOCK_SYNCHRONISED);
    case ClockSync::unsynchronised: return translated(STATUS_CONTEXT, CLOCK_UNSYNCHRONISED);
    case ClockSync::unknown: break;
    }
    return translated(STATUS_CONTEXT, CLOCK_SYNC_UNKNOWN);
}

// An item that cannot be chosen but is drawn like the others: disabled, with the colours of
// an enabled item.
void drawDisabledItemsNormally(QMenu* menu) {
    // The disabled colours are overwritten with the active ones, so an inactive item looks
    // enabled. Each inactive item repeats the same change on its menu.
    QPalette palette = menu->palette();
    for (QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::Light}) {
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    }
    menu->setPalette(palette);
}

} // namespace

MainWindow::MainWindow(WallClock& wall, std::unique_ptr<WaveDevice> device,
                       const WindowOptions& options)
    : face_(new ClockFace(this)), decidedTime_(wall) {
    setWindowTitle(QString::fromUtf8(WINDOW_TITLE));
    setWindowIcon(programIcon());
    setCentralWidget(face_);
    // The menu bar exists before loadSettings runs below, which sets the check marks through
    // setItemChecked on menuItems_.
    buildMenuBar();
    addAboutShortcuts();
    resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    // This window serves as the program's repaint request, menu check marks and message boxes.
    program_ = std::make_unique<ClockProgram>(ProgramSeams{decidedTime_, *this, *this, *this},
                                              std::move(device));
    starter_ = std::make_unique<AudioOutputTimedStarter>(program_->audioOutput());
    clock_ = std::make_unique<LookAheadClock>(LookAheadParts{
        wall, decidedTime_, program_->engine(), *starter_, [this] { program_->onTimerTick(); }});
    // The scheduler reports its signals to the look-ahead clock's observer rather than to the
    // window.
    program_->scheduler().setSignalObserver(&clock_->schedulerObserver());
    program_->soundWatch().setObserver(this);
    program_->loadSettings();
    addSettingsMenu(options);
    // The sync state is read once, so the note does not change while the window stays open.
    face_->setSyncNote(syncNoteFor(systemClockSync()));
    // The timer is precise and single-shot, and each runClock restarts it with the wait the clock
    // asks for. start(0) runs the first pass as soon as the event loop starts.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { runClock(); });
    timer_.start(0);
}

// The clock says when it has work next: deciding a second ahead, or the next second's text.
void MainWindow::runClock() {
    // runDue does the work that is due, including the program's timer tick through the callback
    // given above, and returns when it should run next.
    const auto next = clock_->runDue();
    face_->setText(QString::fromStdString(clock_->displayText()));
    // ceil rounds up so the timer does not fire before the deadline. For example, 1.2 ms left
    // gives a 2 ms wait. A deadline already past gives a negative wait, which is clamped to 0 so
    // the next pass runs at once.
    const auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
    timer_.start(static_cast<int>(std::max<long long>(wait.count(), 0)));
}

MainWindow::~MainWindow() {
    // The timer is stopped and the observer detached first, so no runClock or soundLost reaches a
    // window that is being torn down.
    timer_.stop();
    program_->soundWatch().setObserver(nullptr);
}

void MainWindow::buildMenuBar() {
    for (const MenuDropDownModel& dropDown : MAIN_MENU) {
        QMenu* menu = menuBar()->addMenu(translated(MENU_CONTEXT, dropDown.text));
        // Each drop-down gets one row of actions in menu order, so the positions given to
        // isItemChecked and setItemChecked index menuItems_ directly.
        menuItems_.emplace_back();
        for (const MenuItemModel& item : dropDown.items) {
            menuItems_.back().push_back(addItem(menu, item));
        }
    }
}

QAction* MainWindow::addItem(QMenu* menu, const MenuItemModel& item) {
    QAction* action = menu->addAction(translated(MENU_CONTEXT, item.text));
    // The command id is stored in the action, which is how actionFor finds it.
    action->setData(item.commandId);
    switch (item.state) {
    case MenuItemState::plain: break;
    case MenuItemState::checked:
    case MenuItemState::unchecked:
        action->setCheckable(true);
        action->setChecked(item.state == MenuItemState::checked);
        break;
    case MenuItemState::inactive:
        action->setEnabled(false);
        drawDisabledItemsNormally(menu);
        break;
    }
    // The lambda captures a copy of the id, since the item reference need not outlive this call.
    const int commandId = item.commandId;
    connect(action, &QAction::triggered, this, [this, action, commandId] {
        // Qt flips a checkable item by itself; the command decides the mark instead.
        if (action->isCheckable()) action->setChecked(!action->isChecked());
        runCommand(commandId);
    });
    return action;
}

// After the shared menus, which keep their places; the quiet hours start as chosen.
void MainWindow::addSettingsMenu(const WindowOptions& options) {
    SystemProfileStrings profile;
    // A warning from applying the chosen quiet hours only goes to standard error, and the window
    // opens anyway.
    const std::string warning = applyQuietHours(program_->scheduler(), profile, options.quietHours);
    if (!warning.empty()) std::cerr << warning << std::endl;
    settingsMenu_ = new SettingsMenu(menuBar(), this, program_->scheduler(), options.loginCommand);
}

void MainWindow::addAboutShortcuts() {
    for (char character : ABOUT_ACCELERATOR_CHARACTERS) {
        // Each accelerator character gets its own Alt shortcut, and each one runs the About
        // command.
        const QKeySequence keys(QStringLiteral("Alt+") + QChar::fromLatin1(character));
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this] { runCommand(CMD_ABOUT); });
    }
}

void MainWindow::runCommand(int commandId) {
    // The shared commands decide. The window carries out only the two outcomes that need it: the
    // about box and closing.
    switch (program_->commands().runCommand(commandId)) {
    case CommandOutcome::showAbout: showAbout(); break;
    case CommandOutcome::exitProgram: close(); break;
    case CommandOutcome::done:
    case CommandOutcome::notACommand: break;
    }
}

QAction* MainWindow::actionFor(int commandId) const {
    for (const auto& items : menuItems_) {
        for (QAction* action : items) {
            // Returns the first action whose stored id matches, or null when no item has that
            // command.
            if (action->data().toInt() == commandId) return action;
        }
    }
    return nullptr;
}

void MainWindow::showAbout() {
    AboutBox about(this);
    about.exec();
}

QString MainWindow::clockText() const { return face_->text(); }

QString MainWindow::soundNotice() const { return face_->notice(); }

QString MainWindow::clockSyncNote() const { return face_->syncNote(); }

bool MainWindow::isItemChecked(int topPosition, int itemPosition) {
    // at() throws std::out_of_range for a position outside the menu instead of reading past it.
    return menuItems_.at(static_cast<std::size_t>(topPosition))
        .at(static_cast<std::size_t>(itemPosition))
        ->isChecked();
}

void MainWindow::setItemChecked(int topPosition, int itemPosition, bool checked) {
    menuItems_.at(static_cast<std::size_t>(topPosition))
        .at(static_cast<std::size_t>(itemPosition))
        ->setChecked(checked);
}

void MainWindow::redrawMenuBar() { menuBar()->update(); }

void MainWindow::showNotice(const std::string& text, const std::string& caption) {
    // Caption and text are both translated in the notice context. The modal box returns once OK is
    // pressed.
    QMessageBox box(QMessageBox::NoIcon, translated(NOTICE_CONTEXT, caption.c_str()),
                    translated(NOTICE_CONTEXT, text.c_str()), QMessageBox::Ok, this);
    box.exec();
}

void MainWindow::soundLost(const std::string& problem) {
    // The notice is translated, while its tool tip keeps the device's own problem text.
    face_->setNotice(translated(STATUS_CONTEXT, NO_SOUND_NOTICE),
                     QStringLiteral("no sound: ") + QString::fromStdString(problem));
}

void MainWindow::soundBack() { face_->setNotice(QString(), QString()); }

// The scheduler asks while it decides a second ahead; the text shown is the current second's.
void MainWindow::requestRepaint() {
    // clock_ is null until the constructor has made it, so a request before then changes nothing.
    if (clock_) face_->setText(QString::fromStdString(clock_->displayText()));
}

} // namespace chimora
