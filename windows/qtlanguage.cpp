#include "qtlanguage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "files.h"
#include "qttext.h"

namespace vorna {

QString QtLanguageOf(const std::filesystem::path& languageFile) {
    // The three letters of the file's extension, as the settings window
    // offers them: the system's abbreviations of the languages.
    const QString extension =
        FromPath(languageFile.extension()).remove(0, 1).toUpper();
    if (extension.size() != 3) return {};
    static const std::pair<const char*, const char*> known[] = {
        {"ITA", "it"}, {"DEU", "de"}, {"ENU", "en"}, {"ENG", "en"}, {"ENA", "en"}, {"FRA", "fr"},
        {"ESP", "es"}, {"PTG", "pt"}, {"PTB", "pt"}, {"NLD", "nl"}, {"PLK", "pl"}, {"CSY", "cs"},
        {"SKY", "sk"}, {"HUN", "hu"}, {"SLV", "sl"}, {"HRV", "hr"}, {"ROM", "ro"}, {"DAN", "da"},
        {"SVE", "sv"}, {"NOR", "nb"}, {"FIN", "fi"}, {"ELL", "el"}, {"RUS", "ru"}, {"DES", "de"},
        {"DEA", "de"}, {"ITS", "it"}, {"FRB", "fr"}, {"FRS", "fr"}, {"ESN", "es"}, {"ESM", "es"},
    };
    for (const auto& [abbreviation, language] : known)
        if (extension == abbreviation) return language;
    return {};
}

void FollowLanguage(const std::filesystem::path& languageFile) {
    static std::unique_ptr<QTranslator> loaded;
    static QString loadedLanguage;
    const QString language = QtLanguageOf(languageFile);
    if (language == loadedLanguage && (loaded || language.isEmpty())) return;
    if (loaded) QCoreApplication::removeTranslator(loaded.get());
    loaded.reset();
    loadedLanguage = language;
    const QLocale::Territory territory = QLocale::system().territory();
    QLocale::setDefault(language.isEmpty() ? QLocale::system() : QLocale(QLocale(language).language(), territory));
    if (language.isEmpty() || language == "en") return;  // Qt speaks English by itself
    auto translator = std::make_unique<QTranslator>();
    // qt_xx holds the texts of every Qt module, qtbase_xx among them.
    if (translator->load("qt_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        loaded = std::move(translator);
}

}  // namespace vorna
