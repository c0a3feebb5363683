/*
 * Wraps Qt's translation lookup and gathers every text the window shows, each with its context.
 */
#include "window_texts.h"

#include "clock_commands.h"
#include "main_menu.h"

#include <QCoreApplication>

namespace chimora {

QString translated(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}

// Lists texts from the shared MAIN_MENU table plus the fixed lists below. A new constant in
// window_texts.h must be added to one of these lists to appear here.
std::vector<TranslatableText> allWindowTexts() {
    std::vector<TranslatableText> texts;
    // Each drop-down's title is listed, followed by each of its items.
    for (const MenuDropDownModel& dropDown : MAIN_MENU) {
        texts.push_back({MENU_CONTEXT, dropDown.text});
        for (const MenuItemModel& item : dropDown.items) texts.push_back({MENU_CONTEXT, item.text});
    }
    for (const char* text : {ABOUT_CAPTION, ABOUT_TEXT, ABOUT_BUTTON_TEXT}) {
        texts.push_back({MENU_CONTEXT, text});
    }
    for (const char* text :
         {NOTICE_CAPTION, MESSAGE_STILL_PLAYING, MESSAGE_REACQUIRING, MESSAGE_REACQUIRED}) {
        texts.push_back({NOTICE_CONTEXT, text});
    }
    for (const char* text :
         {SETTINGS_MENU_TEXT, QUIET_HOURS_ITEM_TEXT, START_AT_LOGIN_TEXT, QUIET_DIALOG_TITLE,
          QUIET_EXPLANATION, QUIET_USE_TEXT, QUIET_FROM_TEXT, QUIET_UNTIL_TEXT, QUIET_HOUR_SUFFIX,
          QUIET_SAME_HOURS_TEXT, OK_TEXT, CANCEL_TEXT, AUTOSTART_FAILED_TEXT}) {
        texts.push_back({SETTINGS_CONTEXT, text});
    }
    for (const char* text :
         {NO_SOUND_NOTICE, CLOCK_SYNCHRONISED, CLOCK_UNSYNCHRONISED, CLOCK_SYNC_UNKNOWN}) {
        texts.push_back({STATUS_CONTEXT, text});
    }
    return texts;
}

} // namespace chimora
