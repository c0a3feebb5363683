// The Linux window's own menu "設定", after the four menus it shares with the Windows program so
// that those keep their places: the quiet hours (a dialog, written to switch.ini at once) and
// starting the clock at login (the XDG autostart entry). GUI thread only.
#pragma once

#include "system_services.h"
#include "time_signal_scheduler.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace chimora {

class SettingsMenu final : public QObject {
    Q_OBJECT

public:
    // Adds the menu to `bar`. `loginCommand` is what the autostart entry starts (the program's
    // path and its arguments). The scheduler must outlive this object.
    SettingsMenu(QMenuBar* bar, QWidget* owner, TimeSignalScheduler& scheduler,
                 std::vector<std::string> loginCommand);

    QMenu* menu() const { return menu_; }
    QAction* quietHoursAction() const { return quietHours_; }
    QAction* startAtLoginAction() const { return startAtLogin_; }

    // Opens the quiet-hours dialog; OK keeps what it shows.
    void chooseQuietHours();
    // The scheduler's quiet hours from now on, written to switch.ini at once.
    void keepQuietHours(const std::optional<QuietHours>& quiet);
    // Adds the autostart entry when there is none, else removes it; the mark follows the file.
    void toggleStartAtLogin();

private:
    void showStartAtLogin();

    QWidget* owner_;
    TimeSignalScheduler& scheduler_;
    std::vector<std::string> loginCommand_;
    SystemProfileStrings profile_;
    QMenu* menu_;
    QAction* quietHours_;
    QAction* startAtLogin_;
};

} // namespace chimora
