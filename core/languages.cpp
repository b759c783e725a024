/*
 * Turns locale names into the three-letter abbreviations used as language file extensions and
 * finds the VORNA.* files of a directory. It pairs those files with the locales whose abbreviation
 * they contain. From the configured file name it derives the name for another language, the help
 * page and the ISO language code. The two tables are searched linearly, and no state is kept
 * between calls.
 */
#include "languages.h"

#include <algorithm>
#include <system_error>

#include "files.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {

namespace {

// One locale name in language_TERRITORY form with its abbreviation.
struct Abbreviation {
    const char* locale;
    const char* abbreviation;
};

// The three-letter language abbreviations in use for language files, by
// locale: the usual set of the desktop systems the workshops come from.
constexpr Abbreviation kAbbreviations[] = {
    {"af_ZA", "AFK"}, {"ar_AE", "ARU"}, {"ar_BH", "ARH"}, {"ar_DZ", "ARG"}, {"ar_EG", "ARE"}, {"ar_IQ", "ARI"},
    {"ar_JO", "ARJ"}, {"ar_KW", "ARK"}, {"ar_LB", "ARB"}, {"ar_LY", "ARL"}, {"ar_MA", "ARM"}, {"ar_OM", "ARO"},
    {"ar_QA", "ARQ"}, {"ar_SA", "ARA"}, {"ar_SY", "ARS"}, {"ar_TN", "ART"}, {"ar_YE", "ARY"}, {"be_BY", "BEL"},
    {"bg_BG", "BGR"}, {"bn_IN", "BNG"}, {"ca_ES", "CAT"}, {"cs_CZ", "CSY"}, {"cy_GB", "CYM"}, {"da_DK", "DAN"},
    {"de_AT", "DEA"}, {"de_CH", "DES"}, {"de_DE", "DEU"}, {"de_LI", "DEC"}, {"de_LU", "DEL"}, {"el_GR", "ELL"},
    {"en_AU", "ENA"}, {"en_BZ", "ENL"}, {"en_CA", "ENC"}, {"en_GB", "ENG"}, {"en_IE", "ENI"}, {"en_IN", "ENN"},
    {"en_JM", "ENJ"}, {"en_MY", "ENM"}, {"en_NZ", "ENZ"}, {"en_PH", "ENP"}, {"en_SG", "ENE"}, {"en_TT", "ENT"},
    {"en_US", "ENU"}, {"en_ZA", "ENS"}, {"en_ZW", "ENW"}, {"es_AR", "ESS"}, {"es_BO", "ESB"}, {"es_CL", "ESL"},
    {"es_CO", "ESO"}, {"es_CR", "ESC"}, {"es_DO", "ESD"}, {"es_EC", "ESF"}, {"es_ES", "ESP"}, {"es_GT", "ESG"},
    {"es_HN", "ESH"}, {"es_MX", "ESM"}, {"es_NI", "ESI"}, {"es_PA", "ESA"}, {"es_PE", "ESR"}, {"es_PR", "ESU"},
    {"es_PY", "ESZ"}, {"es_SV", "ESE"}, {"es_US", "EST"}, {"es_UY", "ESY"}, {"es_VE", "ESV"}, {"et_EE", "ETI"},
    {"eu_ES", "EUQ"}, {"fa_IR", "FAR"}, {"fi_FI", "FIN"}, {"fo_FO", "FOS"}, {"fr_BE", "FRB"}, {"fr_CA", "FRC"},
    {"fr_CH", "FRS"}, {"fr_FR", "FRA"}, {"fr_LU", "FRL"}, {"fr_MC", "FRM"}, {"ga_IE", "IRE"}, {"gl_ES", "GLC"},
    {"gu_IN", "GUJ"}, {"he_IL", "HEB"}, {"hi_IN", "HIN"}, {"hr_HR", "HRV"}, {"hu_HU", "HUN"}, {"hy_AM", "HYE"},
    {"id_ID", "IND"}, {"is_IS", "ISL"}, {"it_CH", "ITS"}, {"it_IT", "ITA"}, {"ja_JP", "JPN"}, {"ka_GE", "KAT"},
    {"kk_KZ", "KKZ"}, {"kn_IN", "KDI"}, {"ko_KR", "KOR"}, {"lb_LU", "LBX"}, {"lt_LT", "LTH"}, {"lv_LV", "LVI"},
    {"mk_MK", "MKI"}, {"ml_IN", "MYM"}, {"mn_MN", "MNN"}, {"mr_IN", "MAR"}, {"ms_MY", "MSL"}, {"mt_MT", "MLT"},
    {"nb_NO", "NOR"}, {"nl_BE", "NLB"}, {"nl_NL", "NLD"}, {"nn_NO", "NON"}, {"pa_IN", "PAN"}, {"pl_PL", "PLK"},
    {"pt_BR", "PTB"}, {"pt_PT", "PTG"}, {"rm_CH", "RMC"}, {"ro_RO", "ROM"}, {"ru_RU", "RUS"}, {"sk_SK", "SKY"},
    {"sl_SI", "SLV"}, {"sq_AL", "SQI"}, {"sv_FI", "SVF"}, {"sv_SE", "SVE"}, {"sw_KE", "SWK"}, {"ta_IN", "TAM"},
    {"te_IN", "TEL"}, {"th_TH", "THA"}, {"tr_TR", "TRK"}, {"uk_UA", "UKR"}, {"ur_PK", "URD"}, {"vi_VN", "VIT"},
    {"zh_CN", "CHS"}, {"zh_HK", "ZHH"}, {"zh_MO", "ZHM"}, {"zh_SG", "ZHI"}, {"zh_TW", "CHT"},
};

}  // namespace

std::string LocaleAbbreviation(std::string_view localeName) {
    // "it_IT.UTF-8" and "it-IT" name the same locale as "it_IT".
    std::string name(localeName.substr(0, localeName.find_first_of(".@")));
    // The name is cut at the first '.' or '@', then '-' becomes '_': de-CH.UTF-8 becomes de_CH and
    // finds DES. The match is whole and case-sensitive, so a bare it or IT_it gives nothing.
    std::replace(name.begin(), name.end(), '-', '_');
    for (const Abbreviation& a : kAbbreviations)
        if (name == a.locale) return a.abbreviation;
    return {};
}

std::vector<std::string> LanguageFiles(const fs::path& directory) {
    std::vector<std::string> names;
    std::error_code ec;
    // A directory that cannot be opened, or an error while stepping through it, ends the walk
    // quietly with what was found so far.
    fs::directory_iterator it(directory, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read is not taken for a directory and stays a candidate.
        if (it->is_directory(typeError)) continue;
        const std::string name = DisplayName(it->path().filename()).str();
        // The name must be longer than six characters, so VORNA. alone is left out. The prefix is
        // compared upper-cased, so vorna.ita is kept.
        if (name.size() > 6 && UpperAscii(name.substr(0, 6)) == "VORNA.") names.push_back(name);
    }
    // Sorting compares bytes, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<LanguageEntry> MatchLanguageFiles(const std::vector<std::string>& files,
                                              const std::vector<std::string>& abbreviations,
                                              const std::string& configured) {
    const std::string current = UpperAscii(configured);
    std::vector<LanguageEntry> entries;
    for (const std::string& file : files) {
        const std::string name = UpperAscii(file);
        // Every abbreviation found anywhere in the upper-cased name gives an entry, so the same
        // file can give several entries.
        for (size_t i = 0; i < abbreviations.size(); ++i) {
            const std::string abbreviation = UpperAscii(abbreviations[i]);
            if (abbreviation.empty() || name.find(abbreviation) == std::string::npos) continue;
            // The current flag comes from a substring test over the whole configured value, folder
            // included.
            entries.push_back({i, current.find(abbreviation) != std::string::npos});
        }
    }
    return entries;
}

std::string LanguageFileFor(const std::string& configured, const std::string& abbreviation) {
    // Everything after the last backslash, slash or colon is the file name: C:\Prog\vorna.ita with
    // deu gives vorna.DEU, keeping the name's own case.
    std::string name = configured.substr(configured.find_last_of("\\/:") == std::string::npos
                                             ? 0
                                             : configured.find_last_of("\\/:") + 1);
    const size_t dot = name.find_last_of('.');
    // Only the part after the last dot is replaced; a name without a dot is kept whole and gets
    // the new extension appended.
    if (dot != std::string::npos) name.erase(dot);
    return name + "." + UpperAscii(abbreviation);
}

std::filesystem::path HelpPageFor(const std::filesystem::path& programDirectory,
                                  const std::filesystem::path& languageFile) {
    std::vector<std::string> candidates;
    const std::string extension = languageFile.extension().string();
    // Only an extension with at least one character after the dot gives a language page; the
    // English page is always tried last.
    if (extension.size() > 1) candidates.push_back("Aiuto." + UpperAscii(extension.substr(1)) + ".html");
    candidates.push_back("Aiuto.ENU.html");
    std::error_code ec;
    // A check that fails with an error counts as a missing page.
    for (const std::string& name : candidates)
        if (std::filesystem::is_regular_file(programDirectory / name, ec)) return programDirectory / name;
    return {};
}

std::string LanguageOfFile(const std::filesystem::path& languageFile) {
    std::string extension = languageFile.extension().string();
    // Only a dot followed by exactly three characters is looked up, compared upper-cased, so
    // vorna.deu gives de.
    if (extension.size() != 4) return {};
    extension = UpperAscii(extension.substr(1));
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

}  // namespace vorna
