// The language list: abbreviations of locales, language files matched
// against them, and the file name of another language.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "languages.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::TempDir;
using test::WriteFile;

// A locale maps to a three-letter abbreviation. An encoding suffix such as ".UTF-8" is ignored and
// "de-AT" matches as with an underscore, while a bare language, an unknown pair or an empty locale
// gives an empty string.
TEST(LanguagesTest, AbbreviationOfLocale) {
    const struct {
        const char* locale;
        const char* abbreviation;
    } cases[] = {
        {"it_IT", "ITA"}, {"de_DE", "DEU"}, {"en_US", "ENU"},       {"en_GB", "ENG"}, {"fr_FR", "FRA"},
        {"es_ES", "ESP"}, {"it_CH", "ITS"}, {"de_CH", "DES"},       {"pt_BR", "PTB"}, {"it_IT.UTF-8", "ITA"},
        {"de-AT", "DEA"}, {"it", ""},       {"xx_YY", ""},          {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LocaleAbbreviation(c.locale), c.abbreviation) << c.locale;
}

// Names "vorna" with any extension and in any letter case are listed in byte order, so uppercase
// names come first. Folders, look-alikes such as "VORNAX.FRA" and a missing folder add nothing.
TEST(LanguagesTest, LanguageFilesAreTheVornaFilesOfTheFolderInNameOrder) {
    TempDir dir;
    for (const char* name : {"VORNA.ITA", "vorna.deu", "Vorna.ini", "VORNA.ENU", "VORNAX.FRA", "ALTRO.ITA"})
        WriteFile(dir / name, "x");
    fs::create_directories(dir / "VORNA.ESP");  // a folder is no language file
    fs::permissions(dir / "VORNA.ENU", fs::perms::owner_read);  // read-only files count
    EXPECT_EQ(LanguageFiles(dir.Path()), (std::vector<std::string>{"VORNA.ENU", "VORNA.ITA", "Vorna.ini", "vorna.deu"}));
    EXPECT_TRUE(LanguageFiles(dir / "missing").empty());
}

// Each file gives one entry per locale whose abbreviation its name holds, in locale order, with
// locale as an index into locales. Current is set only where that abbreviation is the configured
// name's extension, compared without folder or case, so "VORNA.ITA-DEU" is current for ITA but not
// for DEU.
TEST(LanguagesTest, EveryFileWithEveryLocaleWhoseAbbreviationItHolds) {
    const std::vector<std::string> locales = {"ITA", "", "DEU", "ENU", "ENG"};
    const struct {
        std::vector<std::string> files;
        std::string configured;
        std::vector<std::pair<size_t, bool>> entries;  // locale, current
    } cases[] = {
        {{"VORNA.DEU", "VORNA.ENU", "VORNA.ITA"}, "VORNA.ITA", {{2, false}, {3, false}, {0, true}}},
        {{"VORNA.DEU", "VORNA.ITA"}, "vorna.deu", {{2, true}, {0, false}}},
        {{"VORNA.DEU"}, "Lingue\\VORNA.DEU", {{2, true}}},
        {{"vorna.ita"}, "", {{0, false}}},
        {{"Vorna.ini", "VORNA.XYZ"}, "VORNA.ITA", {}},
        // A name that holds two abbreviations gives two entries.
        {{"VORNA.ITA-DEU"}, "VORNA.ITA", {{0, true}, {2, false}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<size_t, bool>> got;
        for (const LanguageEntry& e : MatchLanguageFiles(c.files, locales, c.configured))
            got.emplace_back(e.locale, e.current);
        EXPECT_EQ(got, c.entries) << c.configured;
    }
}

// The folder is dropped whichever separator it uses, and the extension becomes the abbreviation in
// uppercase. A name without one gains it, so an empty name gives ".DEU".
TEST(LanguagesTest, AnotherLanguageKeepsTheFileNameAndChangesItsExtension) {
    const struct {
        const char* configured;
        const char* abbreviation;
        const char* expected;
    } cases[] = {
        {"VORNA.ITA", "DEU", "VORNA.DEU"},
        {"VORNA.DEU", "ita", "VORNA.ITA"},
        {"Lingue\\VORNA.ITA", "ENU", "VORNA.ENU"},
        {"lingue/Vorna.ita", "ENG", "Vorna.ENG"},
        {"VORNA", "DEU", "VORNA.DEU"},
        {"", "DEU", ".DEU"},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageFileFor(c.configured, c.abbreviation), c.expected) << c.configured;
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// The page is "Aiuto.<extension in uppercase>.html" in the folder, else the ENU page, else an
// empty path. Pages are written one at a time so each fallback is seen before the preferred page
// exists.
TEST(HelpPage, TheLanguagesPageThenTheEnglishOneThenNone) {
    test::TempDir dir;
    EXPECT_TRUE(HelpPageFor(dir.Path(), "VORNA.DEU").empty());
    test::WriteFile(dir / "Aiuto.ENU.html", "en");
    EXPECT_EQ(HelpPageFor(dir.Path(), "VORNA.DEU"), dir / "Aiuto.ENU.html");
    test::WriteFile(dir / "Aiuto.DEU.html", "de");
    EXPECT_EQ(HelpPageFor(dir.Path(), "VORNA.deu"), dir / "Aiuto.DEU.html");
    EXPECT_EQ(HelpPageFor(dir.Path(), ""), dir / "Aiuto.ENU.html");
}

// An unknown extension, or none, names no language.
TEST(LanguageOfFile, NamesTheLanguageByTheExtension) {
    EXPECT_EQ(LanguageOfFile("VORNA.ITA"), "it");
    EXPECT_EQ(LanguageOfFile("/x/VORNA.deu"), "de");
    EXPECT_EQ(LanguageOfFile("VORNA.ENU"), "en");
    EXPECT_EQ(LanguageOfFile("VORNA.XYZ"), "");
    EXPECT_EQ(LanguageOfFile("VORNA"), "");
}

}  // namespace
}  // namespace vorna
