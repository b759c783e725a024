// The languages the operator can switch to: the language files of the
// program directory ("VORNA." followed by a three-letter abbreviation such
// as ITA, DEU or ENU) matched against the locales the system knows, and the
// configuration value that names the chosen file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorna {

// The three-letter upper-case abbreviation of a locale, from its name in
// the form language_TERRITORY ("it_IT" -> "ITA", "de_DE" -> "DEU",
// "en_US" -> "ENU", "en_GB" -> "ENG"); empty for a locale we have none for.
std::string LocaleAbbreviation(std::string_view localeName);

// The language of a language file by the three letters of its extension, as
// an ISO 639 code ("VORNA.ITA" -> "it", "VORNA.DEU" -> "de", "VORNA.ENU" ->
// "en"); empty when unknown. Dates and Qt's own texts follow it.
std::string LanguageOfFile(const std::filesystem::path& languageFile);

// The help pages of the program directory: "Aiuto.ITA.html" for
// "VORNA.ITA", the English one ("Aiuto.ENU.html") for every language file,
// the first that exists; empty when none does.
std::filesystem::path HelpPageFor(const std::filesystem::path& programDirectory,
                                  const std::filesystem::path& languageFile);

// The names of the files of a directory that match "VORNA.*" without regard
// to letter case (read-only ones included, directories left out), sorted
// by name.
std::vector<std::string> LanguageFiles(const std::filesystem::path& directory);

// One entry of the language list: a locale whose abbreviation is part of a
// language file's name.
struct LanguageEntry {
    size_t locale = 0;     // position in the list of locales given
    bool current = false;  // the configured language file holds the abbreviation
};

// For each file in the order given, and for each locale in the order given,
// an entry when the locale's abbreviation occurs in the upper-case file
// name. `configured` is the configuration's language file name; an entry
// whose abbreviation occurs in it, upper-cased, is the current language.
// Locales without an abbreviation give no entry.
std::vector<LanguageEntry> MatchLanguageFiles(const std::vector<std::string>& files,
                                              const std::vector<std::string>& abbreviations,
                                              const std::string& configured);

// The language file name for another language: the file-name part of the
// configured value (any folder dropped) with its extension replaced by "."
// and the abbreviation ("VORNA.ITA", "DEU" -> "VORNA.DEU").
std::string LanguageFileFor(const std::string& configured, const std::string& abbreviation);

}  // namespace vorna
