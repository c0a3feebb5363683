#include "ui_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

#include <filesystem>
#include <memory>

namespace chimora {
namespace {

// The one translator of the program, kept for its whole run.
std::unique_ptr<QTranslator>& installedTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

bool isLanguage(const QString& name, const char* language) {
    const QString code = QString::fromLatin1(language);
    return name == code || name.startsWith(code + '-') || name.startsWith(code + '_');
}

} // namespace

UiLanguage chooseUiLanguage(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        if (isLanguage(name, "ja")) return UiLanguage::japanese;
        if (isLanguage(name, "en")) return UiLanguage::english;
    }
    return UiLanguage::english;
}

QString translationFolder() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program run from its build tree reads the build's; an installed one only its own, so
    // that a package that lacks the file shows it.
    const std::string buildTree = std::string(CHIMORA_BUILD_TREE) + "/";
    if (error || executable.string().starts_with(buildTree)) {
        return QStringLiteral(CHIMORA_BUILD_TRANSLATION_FOLDER);
    }
    const auto installed =
        executable.parent_path().parent_path() / "share" / "chimora" / "translations";
    return QString::fromStdString(installed.string());
}

bool useUiLanguage(UiLanguage language, const QString& folder) {
    std::unique_ptr<QTranslator>& translator = installedTranslator();
    if (translator) QCoreApplication::removeTranslator(translator.get());
    translator.reset();
    if (language == UiLanguage::japanese) return true;
    auto english = std::make_unique<QTranslator>();
    if (!english->load(QStringLiteral("chimora_en"), folder)) return false;
    QCoreApplication::installTranslator(english.get());
    translator = std::move(english);
    return true;
}

} // namespace chimora
