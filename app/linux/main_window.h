// The Qt window: the clock text, the menu bar built from the shared menu table, the about box
// and the message boxes. Every command goes to the shared ClockCommands; this class only shows
// things. Window (GUI) thread only.
#pragma once

#include "audio_output_timed_starter.h"
#include "clock_program.h"
#include "look_ahead_clock.h"
#include "wall_clock.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <vector>

class QAction;

namespace chimora {

class ClockFace;

class MainWindow final : public QMainWindow,
                         private MenuCheckMarks,
                         private MessageBoxes,
                         private RepaintRequest,
                         private SoundObserver {
    Q_OBJECT

public:
    // Builds the window and its menu, starts the clock program (sound output on `device`, by
    // default the system's) on the clock `wall`, reads the settings into the menu and starts
    // the clock's timer.
    explicit MainWindow(WallClock& wall, std::unique_ptr<WaveDevice> device = nullptr);
    ~MainWindow() override;

    // Carries out a command id as choosing its menu item would; ids of no item do nothing.
    void runCommand(int commandId);
    // The menu item of a command id, or null.
    QAction* actionFor(int commandId) const;
    // Opens the about box modally and returns when it is closed.
    void showAbout();

    ClockProgram& program() { return *program_; }
    // The text the window shows: the clock, or a single space before the first tick.
    QString clockText() const;
    // The line under the clock while there is no sound (its tooltip says why); else empty.
    QString soundNotice() const;
    // Whether the system clock is synchronised, as the window's last line says it.
    QString clockSyncNote() const;

private:
    void buildMenuBar();
    QAction* addItem(QMenu* menu, const MenuItemModel& item);
    void addAboutShortcuts();
    void runClock();

    bool isItemChecked(int topPosition, int itemPosition) override;
    void setItemChecked(int topPosition, int itemPosition, bool checked) override;
    void redrawMenuBar() override;
    void showNotice(const std::string& text, const std::string& caption) override;
    void requestRepaint() override;
    void soundLost(const std::string& problem) override;
    void soundBack() override;

    ClockFace* face_;
    std::vector<std::vector<QAction*>> menuItems_; // [top-level position][item position]
    DecidedLocalTime decidedTime_;
    std::unique_ptr<ClockProgram> program_;
    std::unique_ptr<AudioOutputTimedStarter> starter_;
    std::unique_ptr<LookAheadClock> clock_;
    QTimer timer_; // single shot, set again by each run of the clock
};

} // namespace chimora
