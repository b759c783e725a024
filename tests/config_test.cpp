/*
 * Tests that VornaConfig reads its INI file into typed accessors, falls back to defaults, and
 * writes changes back to the file. Every accessor's value is turned into text by a Text overload
 * and paired with a name in an Accessor, so each test can be a table of expected strings checked
 * in one loop. The fixture's Write puts CR LF lines into Vorna.ini in a fresh temporary folder,
 * and each test builds a VornaConfig on that path. The write tests open the file a second time to
 * check that a setter's value reached the disk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "config.h"
#include "files.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::LocaleScope;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Every accessor's value as one text, so that one table holds them all.
using Reader = std::function<std::string(const VornaConfig&)>;

// Each overload renders one accessor's return type so that every table entry compares plain
// strings.
std::string Text(int32_t v) { return std::to_string(v); }
std::string Text(bool v) { return v ? "true" : "false"; }
// The two factors are separated by a space in default stream formatting, so 1.0 prints as "1" and
// the default scale reads "1 1".
std::string Text(const PrinterScale& s) {
    std::ostringstream out;
    out << s.x << " " << s.y;
    return out.str();
}
// Brackets keep empty names visible: {"Romano", "", "Esperia"} gives "[Romano][][Esperia]", and an
// empty list gives "".
std::string Text(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& n : names) joined += "[" + n + "]";
    return joined;
}
// The face, name and folder are joined by '|', so a style with every part empty reads "||".
std::string Text(const TRecStile& s) { return s.sFontStile + "|" + s.sStile + "|" + s.sDirStile; }

// The name is streamed into a failed expectation, so the message says which accessor differed.
struct Accessor {
    const char* name;
    Reader read;
};

const Accessor kLanguageFile{"LanguageFile", [](const VornaConfig& c) { return c.LanguageFile(); }};
const Accessor kEdition{"Edition", [](const VornaConfig& c) { return Text(c.Edition()); }};
const Accessor kTitle{"ProgramTitle", [](const VornaConfig& c) { return c.ProgramTitle(); }};
const Accessor kHeights{"CustomisedHeights", [](const VornaConfig& c) { return Text(c.CustomisedHeights()); }};
const Accessor kPairView{"PairViewHeight", [](const VornaConfig& c) { return c.PairViewHeight(); }};
const Accessor kNews{"NewsPage", [](const VornaConfig& c) { return c.NewsPage(); }};
const Accessor kScale{"ScaleFactors", [](const VornaConfig& c) { return Text(c.ScaleFactors()); }};
const Accessor kTypefaces{"TypefaceNames", [](const VornaConfig& c) { return Text(c.TypefaceNames()); }};
const Accessor kTypefaceCount{"TypefaceCount", [](const VornaConfig& c) { return Text(c.TypefaceCount()); }};
// The indices are zero-based: StyleCount(0) is the first typeface, Style(0, 1) is its second
// style, and Style(1, 0) is the second typeface's first style.
const Accessor kStyleCount{"StyleCount(0)", [](const VornaConfig& c) { return Text(c.StyleCount(0)); }};
const Accessor kSecondStyle{"Style(0, 1)", [](const VornaConfig& c) { return Text(c.Style(0, 1)); }};
const Accessor kSecondTypefaceStyle{"Style(1, 0)", [](const VornaConfig& c) { return Text(c.Style(1, 0)); }};
const Accessor kTemplates{"ReportTemplatePrefix", [](const VornaConfig& c) { return c.ReportTemplatePrefix(); }};
const Accessor kLogo{"ReportLogo", [](const VornaConfig& c) { return c.ReportLogo(); }};
const Accessor kProgramName{"ReportProgramName", [](const VornaConfig& c) { return c.ReportProgramName(); }};
const Accessor kCompanyName{"ReportCompanyName", [](const VornaConfig& c) { return c.ReportCompanyName(); }};
const Accessor kReserve{"OrderReserve", [](const VornaConfig& c) { return Text(c.OrderReserve()); }};
const Accessor kSheetMap{"SheetMapChosen", [](const VornaConfig& c) { return Text(c.SheetMapChosen()); }};

// These are the built-in news pages for the standard and customised editions, expected when no
// news key is present.
const char* const kOurStandardNews = "https://www.vornabrisko.example/novita/brisko.html";
const char* const kOurCustomisedNews = "https://www.vornabrisko.example/novita/plenor.html";

class VornaConfigTest : public ::testing::Test {
protected:
    // Every call rewrites the same Vorna.ini, replacing what an earlier call in the same test
    // wrote.
    fs::path Write(const std::vector<std::string>& lines) {
        const fs::path file = t / "Vorna.ini";
        WriteFile(file, CrLf(lines));
        return file;
    }
    TempDir t;
};

TEST_F(VornaConfigTest, EveryAccessorGivesItsDefaultWhenTheKeyIsMissing) {
    const struct {
        Accessor accessor;
        std::string value;
    } cases[] = {
        {kLanguageFile, "xxx"},  // names no language file: the start-up stops
        {kEdition, "0"},
        {kTitle, "Vorna Brisko"},
        {kHeights, "false"},
        {kPairView, "2"},
        {kNews, kOurStandardNews},
        {kScale, "1 1"},
        {kTypefaces, ""},
        {kTypefaceCount, "0"},
        {kStyleCount, "0"},
        {kSecondStyle, "||"},
        {kTemplates, ""},
        {kLogo, ""},
        {kProgramName, ""},
        {kCompanyName, ""},
        {kReserve, "0"},
        {kSheetMap, "false"},
    };
    // No file at all, and a file whose sections hold other keys.
    const VornaConfig none(t / "none.ini");
    // The sections are present but hold none of the keys read, so a file that exists must give the
    // same defaults as a missing one.
    const VornaConfig other(Write({"[Vorna]", "Altro=1", "[Font]", "[TipoFont1]", "[Fattori di Scala]", "[MESSAGE]"}));
    for (const auto& c : cases) {
        EXPECT_EQ(c.accessor.read(none), c.value) << c.accessor.name;
        EXPECT_EQ(c.accessor.read(other), c.value) << c.accessor.name;
    }
}

TEST_F(VornaConfigTest, ReadsEachKeyOfTheFileAsWrittenByHand) {
    // The section and key case differs from other tests ("[vorna]", "dbmessaggi"), there are
    // spaces around '=', and NStili is written in hex. The expected values show that lookup
    // ignores case, trims spaces and accepts a 0x prefix.
    const VornaConfig config(Write({
        "[vorna]",
        "dbmessaggi = VORNA.ENU",
        "StampaMag=Modelli\\",
        "ICONA=Logo.bmp",
        "RiservaOrdine=5",
        "MappaFogli=1",
        "[Fattori di Scala]",
        "FattScalaX=1.02",
        "FattScalaY=0,98",
        "[Font]",
        "NFont=3",
        "TipoFont1=Romano",
        "TipoFont3=Esperia",
        "[TipoFont1]",
        "NStili=0x2",
        "Stile1=Classico",
        "Stile2=Lapidario",
        "FontStile2=P052",
        "DirStile2=Romano\\Lapidario\\",
        "[TipoFont2]",
        "NStili=1",
        "Stile1=Bastone",
        "FontStile1=Sans",
        "DirStile1=Mirage\\Bastone\\",
        "[MESSAGE]",
        "MDIVB=Vorna Brisko",
        "LBVB=Marmi e Bronzi",
    }));
    const struct {
        Accessor accessor;
        std::string value;
    } cases[] = {
        {kLanguageFile, "VORNA.ENU"},
        {kTemplates, "Modelli\\"},
        {kLogo, "Logo.bmp"},
        {kReserve, "5"},
        {kSheetMap, "true"},
        {kScale, "1.02 0.98"},  // a point or a comma
        {kTypefaceCount, "3"},
        {kTypefaces, "[Romano][][Esperia]"},  // a missing name stays in its place
        {kStyleCount, "2"},
        {kSecondStyle, "P052|Lapidario|Romano\\Lapidario\\"},
        {kSecondTypefaceStyle, "Sans|Bastone|Mirage\\Bastone\\"},
        {kProgramName, "Vorna Brisko"},
        {kCompanyName, "Marmi e Bronzi"},
    };
    // Only the accessors listed are checked here; the edition accessors have their own test.
    for (const auto& c : cases) EXPECT_EQ(c.accessor.read(config), c.value) << c.accessor.name;

    // Each part of a style by itself, and positions past the lists.
    EXPECT_EQ(config.StyleName(0, 0), "Classico");
    // FontStile1 is absent from [TipoFont1], so the face alone is empty while the name Classico is
    // still read.
    EXPECT_EQ(config.StyleFace(0, 0), "");
    EXPECT_EQ(config.StyleFolder(0, 1), "Romano\\Lapidario\\");
    EXPECT_EQ(config.TypefaceName(2), "Esperia");
    // NFont=3 allows indices 0 to 2, and 3 lies past the list. A negative index or a typeface with
    // no NStili key gives a count of 0.
    EXPECT_EQ(config.TypefaceName(3), "");
    EXPECT_EQ(config.StyleCount(2), 0);
    EXPECT_EQ(config.StyleCount(-1), 0);
    EXPECT_EQ(config.StyleFolder(0, 2), "");
    // Zero-based indices map to one-based names: typeface 1 becomes section [TipoFont2] and style
    // 2 becomes key DirStile3.
    EXPECT_EQ(VornaConfig::StyleFolderKey(1, 2), "[TipoFont2] DirStile3");
}

// Only 1 (or 0x1) selects the 2.5 pair view and the customised news page. Any other nonzero value
// (2, -1) gives the Plenor title and customised heights but an empty pair view and news page. A
// value that is not a number counts as 0.
TEST_F(VornaConfigTest, TheEditionChangesEachEffectByItsOwnRule) {
    const struct {
        const char* edition;  // nullptr: no key
        const char* value, *title, *customisedHeights, *pairView, *news;
    } cases[] = {
        {nullptr, "0", "Vorna Brisko", "false", "2", "standard"},
        {"0", "0", "Vorna Brisko", "false", "2", "standard"},
        {"1", "1", "Vorna Plenor", "true", "2.5", "customised"},
        {"2", "2", "Vorna Plenor", "true", "", ""},
        {"-1", "-1", "Vorna Plenor", "true", "", ""},
        {"0x1", "1", "Vorna Plenor", "true", "2.5", "customised"},
        {"uno", "0", "Vorna Brisko", "false", "2", "standard"},  // not a number: the standard edition
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition ? c.edition : "(missing)");
        // The news keys hold marker words, so the result shows which of the two keys the edition
        // read.
        std::vector<std::string> lines = {"[Vorna]", "PaginaNews=standard", "PaginaNewsPersonalizzata=customised"};
        if (c.edition) lines.push_back(std::string("Personalizzazione=") + c.edition);
        const VornaConfig config(Write(lines));
        EXPECT_EQ(kEdition.read(config), c.value);
        EXPECT_EQ(kTitle.read(config), c.title);
        EXPECT_EQ(kHeights.read(config), c.customisedHeights);
        EXPECT_EQ(kPairView.read(config), c.pairView);
        EXPECT_EQ(kNews.read(config), c.news);
    }
}

// An absent key gives the built-in page and a present but empty key gives "". In edition 1,
// PaginaNews is ignored and only PaginaNewsPersonalizzata counts.
TEST_F(VornaConfigTest, NewsPageIsOursUnlessConfiguredAndAnEmptyValueTurnsItOff) {
    const struct {
        std::vector<std::string> lines;
        std::string news;
    } cases[] = {
        {{"[Vorna]", "Personalizzazione=0"}, kOurStandardNews},
        {{"[Vorna]", "Personalizzazione=1"}, kOurCustomisedNews},
        {{"[Vorna]", "Personalizzazione=0", "PaginaNews="}, ""},
        {{"[Vorna]", "Personalizzazione=1", "PaginaNewsPersonalizzata="}, ""},
        {{"[Vorna]", "Personalizzazione=1", "PaginaNews=http://127.0.0.1/x"}, kOurCustomisedNews},
    };
    for (const auto& c : cases) EXPECT_EQ(VornaConfig(Write(c.lines)).NewsPage(), c.news) << CrLf(c.lines);
}

// Only "1" chooses the sheet map. The reserve takes any non-negative number, while a negative
// value or a non-number reads as 0.
TEST_F(VornaConfigTest, OnlyOneChoosesTheSheetMapAndTheReserveIsNeverNegative) {
    const struct {
        const char* value;
        bool chosen;
        int32_t reserve;
    } cases[] = {{"1", true, 1}, {"0", false, 0}, {"2", false, 2}, {"-4", false, 0}, {"si", false, 0}, {"", false, 0}};
    for (const auto& c : cases) {
        // The same value goes into both keys, so each case checks both rules on one input.
        const VornaConfig config(Write({"[Vorna]", std::string("MappaFogli=") + c.value,
                                        std::string("RiservaOrdine=") + c.value}));
        EXPECT_EQ(config.SheetMapChosen(), c.chosen) << c.value;
        EXPECT_EQ(config.OrderReserve(), c.reserve) << c.value;
    }
}

TEST_F(VornaConfigTest, WritesReadBackAndLandInTheKeysOfTheFile) {
    // The factors are set under a locale whose decimal mark is a comma, and they must still read
    // back as the same numbers.
    LocaleScope comma("it_IT.UTF-8");
    ASSERT_TRUE(comma.Ok()) << "the comma locale it_IT.UTF-8 is missing; ./test.sh generates it";
    // The leading comment and the key spelled dbMessaggi must survive the writes, with the
    // existing key updated in place.
    const fs::path file = Write({"; kept", "[Vorna]", "dbMessaggi=VORNA.ITA", "[Font]", "NFont=1"});
    VornaConfig config(file);
    config.SetLanguageFile("VORNA.DEU");
    config.SetScaleFactors({1.015, 0.5});
    config.ChooseSheetMap(true);

    const struct {
        Accessor accessor;
        std::string value;
    } cases[] = {{kLanguageFile, "VORNA.DEU"}, {kScale, "1.015 0.5"}, {kSheetMap, "true"}, {kTypefaceCount, "1"}};
    // A second object on the same path shows that each setter has already written the file, with
    // no separate save step.
    const VornaConfig again(file);
    for (const auto& c : cases) {
        EXPECT_EQ(c.accessor.read(config), c.value) << c.accessor.name << " (the object written through)";
        EXPECT_EQ(c.accessor.read(again), c.value) << c.accessor.name << " (the file read anew)";
    }
    // The keys a hand-written file has, every other line kept.
    const IniFile& raw = again.File();
    EXPECT_EQ(raw.ReadString("Vorna", "dbMessaggi", ""), "VORNA.DEU");
    // The comparison is exact, so the written text must parse back to the same double.
    EXPECT_EQ(raw.ReadFloat("Fattori di Scala", "FattScalaX", 0), 1.015);
    EXPECT_EQ(raw.ReadFloat("Fattori di Scala", "FattScalaY", 0), 0.5);
    EXPECT_EQ(raw.ReadString("Vorna", "MappaFogli", ""), "1");
    // rfind with position 0 tests for a prefix: the file must still begin with the comment line
    // and the section line, ending in CR LF.
    EXPECT_EQ(ReadFile(file).rfind("; kept\r\n[Vorna]\r\n", 0), 0u);
}

// A write happens only when the stored value's meaning changes. A missing key or "2" already reads
// as not chosen, so choosing false leaves the file byte for byte as it was, while choosing true
// writes "1".
TEST_F(VornaConfigTest, ChoosingTheSheetMapWritesOnlyAChange) {
    const struct {
        const char* stored;  // nullptr: no key
        bool chosen;
        const char* after;   // nullptr: the file is not written
    } cases[] = {
        {nullptr, false, nullptr}, {nullptr, true, "1"}, {"1", true, nullptr},
        {"1", false, "0"},         {"2", false, nullptr}, {"2", true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(missing)") + (c.chosen ? " -> chosen" : " -> not chosen"));
        std::vector<std::string> lines = {"[Vorna]"};
        if (c.stored) lines.push_back(std::string("MappaFogli=") + c.stored);
        const fs::path file = Write(lines);
        // The file's bytes are captured before the object is built, so an unneeded write shows up
        // as a difference.
        const std::string before = ReadFile(file);
        VornaConfig config(file);
        config.ChooseSheetMap(c.chosen);
        EXPECT_EQ(config.SheetMapChosen(), c.chosen);
        if (c.after)
            EXPECT_EQ(VornaConfig(file).File().ReadString("Vorna", "MappaFogli", ""), c.after);
        else
            EXPECT_EQ(ReadFile(file), before);
    }
}

TEST_F(VornaConfigTest, AFailedWriteThrowsAndKeepsTheValues) {
    // A directory at the file's path makes every write fail.
    fs::create_directory(t / "Blocked.ini");  // a directory cannot be written as a file
    VornaConfig config(t / "Blocked.ini");
    EXPECT_THROW(config.SetScaleFactors({2.0, 2.0}), IoError);
    // After the throw, the object still reports the defaults, so a failed set leaves the values
    // unchanged.
    EXPECT_EQ(Text(config.ScaleFactors()), "1 1");
    EXPECT_THROW(config.SetLanguageFile("VORNA.DEU"), IoError);
    EXPECT_EQ(config.LanguageFile(), "xxx");
}

TEST_F(VornaConfigTest, TheFileIsVornaIniOfTheProgramDirectoryInAnyLetterCase) {
    // With no file present, the expected name is Vorna.ini. Once VORNA.INI exists, the path found
    // must lead to that file, as its NFont=4 shows.
    EXPECT_EQ(ConfigurationFile(t.Path()), t / "Vorna.ini");
    WriteFile(t / "VORNA.INI", CrLf({"[Font]", "NFont=4"}));
    EXPECT_EQ(VornaConfig(ConfigurationFile(t.Path())).TypefaceCount(), 4);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

TEST(VornaConfigWindow, TheMainWindowsPlaceReadsBackAndDamagedValuesReadAsNone) {
    test::TempDir dir;
    test::WriteFile(dir / "Vorna.ini", "[Vorna]\r\n");
    VornaConfig config(dir / "Vorna.ini");
    // The section has no window key, so the place reads as none.
    EXPECT_FALSE(config.MainWindowPlace());
    // The negative coordinate is accepted and must survive the round trip.
    const VornaConfig::WindowPlace place{10, -20, 1300, 800, true};
    config.SetMainWindowPlace(place);
    EXPECT_EQ(VornaConfig(dir / "Vorna.ini").MainWindowPlace(), place);
    // Each damaged value breaks one rule: four or six fields instead of five, a zero size, a field
    // that is not a number, or trailing characters in a number.
    for (const char* damaged : {"1,2,3,4", "1,2,0,4,0", "a,2,3,4,0", "1,2,3,4,0,6", "1,2,3x,4,0"}) {
        // The damaged value is written straight into the Finestra key through the raw file,
        // bypassing SetMainWindowPlace.
        config.File().WriteString("Vorna", "Finestra", damaged);
        EXPECT_FALSE(config.MainWindowPlace()) << damaged;
    }
}

TEST(VornaConfigWindow, RecentFilesAreNewestFirstOnceEachAndAtMostSix) {
    test::TempDir dir;
    test::WriteFile(dir / "Vorna.ini", "[Vorna]\r\n");
    VornaConfig config(dir / "Vorna.ini");
    EXPECT_TRUE(config.RecentFiles().empty());
    for (const char* f : {"/a/1.LAP", "/a/2.LAP", "/a/1.LAP"}) config.AddRecentFile(f);
    // Adding 1.LAP again moves it to the front instead of adding a second entry.
    EXPECT_EQ(config.RecentFiles(), (std::vector<std::string>{"/a/1.LAP", "/a/2.LAP"}));
    for (int i = 3; i <= 9; ++i) config.AddRecentFile("/a/" + std::to_string(i) + ".LAP");
    // After 3 to 9 are added, the list in the file is 9 down to 3, then 1 and 2, cut to
    // kRecentFiles entries. With six kept, the oldest left is 4.LAP.
    const std::vector<std::string> recent = VornaConfig(dir / "Vorna.ini").RecentFiles();
    ASSERT_EQ(recent.size(), VornaConfig::kRecentFiles);
    EXPECT_EQ(recent.front(), "/a/9.LAP");
    EXPECT_EQ(recent.back(), "/a/4.LAP");
}

}  // namespace
}  // namespace vorna
