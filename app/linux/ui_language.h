// Which language the window speaks: Japanese (its source texts) or English (everyone else),
// chosen from the user's languages in the usual order (LANGUAGE, then LC_ALL, LC_MESSAGES,
// LANG, as Qt reads them into QLocale::system().uiLanguages()). GUI thread only.
#pragma once

#include <QStringList>

namespace chimora {

enum class UiLanguage { japanese, english };

// The first of `uiLanguages` ("ja-JP", "en_US", "de"...) that the window has: Japanese or
// English; English when it has none of them.
UiLanguage chooseUiLanguage(const QStringList& uiLanguages);

// Where chimora_en.qm is: the build tree's for a program run from there, else
// <prefix>/share/chimora/translations beside the installed program.
QString translationFolder();

// Makes the application speak `language` from now on (windows built afterwards show it): for
// English it installs the translation from `folder`, replacing one installed before. False
// when that file cannot be loaded; the texts then stay Japanese.
bool useUiLanguage(UiLanguage language, const QString& folder = translationFolder());

} // namespace chimora
