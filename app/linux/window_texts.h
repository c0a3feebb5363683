// The texts of the Linux window and how they are translated. The Japanese texts are the source:
// a Japanese user sees them as they are, everyone else the English of chimora_en.qm (built
// from translations/chimora_en.ts). GUI thread only.
#pragma once

#include <QString>

#include <vector>

namespace chimora {

// Translation contexts: the menu and about box shared with the Windows program, its message
// boxes, and the Linux window's own settings menu with its dialog and messages.
constexpr char MENU_CONTEXT[] = "MainMenu";
constexpr char NOTICE_CONTEXT[] = "Notices";
constexpr char SETTINGS_CONTEXT[] = "SettingsMenu";
constexpr char STATUS_CONTEXT[] = "StatusNotes";

// The Linux window's own texts, in SETTINGS_CONTEXT. "%1" stands for the detail filled in.
// clang-format off
constexpr char SETTINGS_MENU_TEXT[]     = "設定(&S)";
constexpr char QUIET_HOURS_ITEM_TEXT[]  = "静かな時間(&Q)...";
constexpr char START_AT_LOGIN_TEXT[]    = "ログイン時に起動(&L)";
constexpr char QUIET_DIALOG_TITLE[]     = "静かな時間";
constexpr char QUIET_EXPLANATION[]      = "この間は時報とメロディを鳴らしません。\n"
                                          "曲の視聴（ランダム）は鳴ります。";
constexpr char QUIET_USE_TEXT[]         = "静かな時間を使う";
constexpr char QUIET_FROM_TEXT[]        = "開始";
constexpr char QUIET_UNTIL_TEXT[]       = "終了";
constexpr char QUIET_HOUR_SUFFIX[]      = "時";
constexpr char QUIET_SAME_HOURS_TEXT[]  = "開始と終了を別の時刻にしてください。";
constexpr char OK_TEXT[]                = "OK";
constexpr char CANCEL_TEXT[]            = "キャンセル";
constexpr char AUTOSTART_FAILED_TEXT[]  = "ログイン時に起動する設定を変えられませんでした。\n%1";
// clang-format on

// The notes the window shows under the clock, in STATUS_CONTEXT: no sound, and the state of
// the system clock's synchronisation.
// clang-format off
constexpr char NO_SOUND_NOTICE[]        = "音が出ていません（デバイス待ち）";
constexpr char CLOCK_SYNCHRONISED[]     = "時計同期済み";
constexpr char CLOCK_UNSYNCHRONISED[]   = "時計未同期";
constexpr char CLOCK_SYNC_UNKNOWN[]     = "時計同期不明";
// clang-format on

struct TranslatableText {
    const char* context;
    const char* source; // UTF-8
};

// The text in the user's language: the translation installed for the context, else the source.
QString translated(const char* context, const char* source);

// Every text the window can show, with its context: the shared menu, the about box, the
// message boxes and the Linux window's own.
std::vector<TranslatableText> allWindowTexts();

} // namespace chimora
