/*
 * Adds the Linux-only settings menu. Quiet hours go through a modal QuietHoursDialog. Accepting it
 * stores the choice in switch.ini and hands it to the scheduler. The login item's check mark is
 * re-read from the autostart entry when the menu opens and after each toggle.
 */
#include "settings_menu.h"

#include "autostart_entry.h"
#include "clock_commands.h"
#include "quiet_hours_dialog.h"
#include "quiet_hours_setting.h"
#include "window_texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

namespace chimora {
namespace {

QString text(const char* source) { return translated(SETTINGS_CONTEXT, source); }

} // namespace

SettingsMenu::SettingsMenu(QMenuBar* bar, QWidget* owner, TimeSignalScheduler& scheduler,
                           std::vector<std::string> loginCommand)
    : QObject(owner), owner_(owner), scheduler_(scheduler), loginCommand_(std::move(loginCommand)),
      menu_(bar->addMenu(text(SETTINGS_MENU_TEXT))),
      quietHours_(menu_->addAction(text(QUIET_HOURS_ITEM_TEXT))),
      startAtLogin_(menu_->addAction(text(START_AT_LOGIN_TEXT))) {
    startAtLogin_->setCheckable(true);
    showStartAtLogin();
    connect(quietHours_, &QAction::triggered, this, &SettingsMenu::chooseQuietHours);
    connect(startAtLogin_, &QAction::triggered, this, &SettingsMenu::toggleStartAtLogin);
    // The entry may have been changed outside the program since the menu was last shown.
    connect(menu_, &QMenu::aboutToShow, this, &SettingsMenu::showStartAtLogin);
}

void SettingsMenu::chooseQuietHours() {
    // The dialog starts from the scheduler's hours now in force, so a --quiet value from the
    // command line is what it shows.
    QuietHoursDialog dialog(scheduler_.quietHours(), owner_);
    if (dialog.exec() == QDialog::Accepted) keepQuietHours(dialog.chosen());
}

void SettingsMenu::keepQuietHours(const std::optional<QuietHours>& quiet) {
    // The choice is written to switch.ini first, then takes effect in the running scheduler.
    saveQuietHours(profile_, quiet);
    scheduler_.setQuietHours(quiet);
}

void SettingsMenu::toggleStartAtLogin() {
    // The entry's state on disk decides the direction, not the check mark. A returned text means
    // the change failed.
    const auto problem = autostartEnabled() ? disableAutostart() : enableAutostart(loginCommand_);
    // Runs before any message, so even after a failure the mark shows what the file really is.
    showStartAtLogin();
    if (!problem) return;
    QMessageBox box(QMessageBox::NoIcon, translated(NOTICE_CONTEXT, NOTICE_CAPTION),
                    text(AUTOSTART_FAILED_TEXT).arg(QString::fromStdString(*problem)),
                    QMessageBox::Ok, owner_);
    box.exec();
}

void SettingsMenu::showStartAtLogin() { startAtLogin_->setChecked(autostartEnabled()); }

} // namespace chimora
