/*
 * Keeps a single Qt translator installed for the language of the language file in use, and sets
 * the default QLocale to match. Function-local statics remember what is loaded between calls, so a
 * repeated call for the same language does nothing and a change of language replaces the earlier
 * translator.
 */
#include "qtlanguage.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

#include "files.h"
#include "languages.h"
#include "qttext.h"

namespace vorna {

QString QtLanguageOf(const std::filesystem::path& languageFile) {
    return QString::fromStdString(LanguageOfFile(languageFile));
}

void FollowLanguage(const std::filesystem::path& languageFile) {
    static std::unique_ptr<QTranslator> loaded;
    static QString loadedLanguage;
    const QString language = QtLanguageOf(languageFile);
    // A known language whose translations failed to load before is tried again. An unchanged
    // language stops here only when its translator is loaded or when there is none to load.
    if (language == loadedLanguage && (loaded || language.isEmpty())) return;
    if (loaded) QCoreApplication::removeTranslator(loaded.get());
    loaded.reset();
    loadedLanguage = language;
    const QLocale::Territory territory = QLocale::system().territory();
    // The language comes from the file and the territory from the system, so "de" on a Swiss
    // system gives German as written in Switzerland.
    QLocale::setDefault(language.isEmpty() ? QLocale::system() : QLocale(QLocale(language).language(), territory));
    if (language.isEmpty() || language == "en") return;  // Qt speaks English by itself
    auto translator = std::make_unique<QTranslator>();
    // qt_xx holds the texts of every Qt module, qtbase_xx among them.
    if (translator->load("qt_" + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        loaded = std::move(translator);
}

}  // namespace vorna
