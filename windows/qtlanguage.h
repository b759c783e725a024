// Qt's own texts (the standard buttons of the message boxes, the print,
// file and calendar dialogs) in the language of the language file in use.
#pragma once

#include <QString>
#include <filesystem>

namespace vorna {

// The language of a language file by its extension (VORNA.ITA -> "it",
// VORNA.DEU -> "de", VORNA.ENU -> "en"); the empty text when unknown.
QString QtLanguageOf(const std::filesystem::path& languageFile);

// Loads Qt's translations for the language of `languageFile` in place of
// the ones loaded before, and makes it the language of dates and numbers
// that Qt's dialogs show. An unknown language, or translations that are not
// installed, leave Qt's own English.
void FollowLanguage(const std::filesystem::path& languageFile);

}  // namespace vorna
