/*
 * Checks how TdmVorna builds itself from a program directory and how AutoLineSpacing shares out a
 * slab's height. Each test writes a directory through the ProgramDir, TempDir and WriteFile
 * fixtures, constructs the module from its path, then reads the catalogue, stock, print and slab
 * state the module exposes. Construction throws FatalError when no language file can be read,
 * while the typeface catalogue and the scale factors are loaded by separate calls after it. The
 * spacing tests reuse one module and overwrite its slab and print fields before every case.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "catalogue.h"
#include "compose.h"
#include "datamodule.h"
#include "files.h"
#include "fixture.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::ProgramDir;
using test::TempDir;
using test::WriteFile;

// Returns the default configuration with the given lines spliced in after its first line, so they
// land in the [Vorna] section. A caller that opens another section must reopen [Vorna] at its end,
// as the scale-factor test does, or the remaining default keys would fall under the new section.
std::vector<std::string> IniWith(std::vector<std::string> lines) {
    std::vector<std::string> ini = ProgramDir::DefaultIni();
    ini.insert(ini.begin() + 1, lines.begin(), lines.end());  // into [Vorna]
    return ini;
}

// Every way the language file can fail to open gives the same fixed message; with no configuration
// file at all only the exception type is checked.
TEST(DataModuleCreation, EndsWithTheFixedMessageWhenTheLanguageFileIsMissing) {
    struct Case {
        const char* what;
        std::vector<std::string> ini;
    };
    const Case cases[] = {
        {"a language file that is not there", {"[Vorna]", "dbMessaggi=VORNA.XYZ"}},
        {"no dbMessaggi key", {"[Vorna]", "Personalizzazione=0"}},
        {"an empty dbMessaggi value", {"[Vorna]", "dbMessaggi="}},
        // Opening a named pipe would wait for a writer for ever.
        {"a named pipe as language file", {"[Vorna]", "dbMessaggi=VORNA.FIFO"}},
    };
    for (const auto& c : cases) {
        ProgramDir p(c.ini);
        // The pipe is made in every case's directory but only the fourth case names it; mkfifo
        // returns 0 on success, and ASSERT ends the test when the pipe cannot be made.
        ASSERT_EQ(::mkfifo((p.Path() / "VORNA.FIFO").c_str(), 0600), 0);
        try {
            TdmVorna dm(p.Path());
            // ADD_FAILURE rather than FAIL keeps the loop going, so every case reports.
            ADD_FAILURE() << c.what << ": the module was created";
        } catch (const FatalError& e) {
            EXPECT_STREQ(e.what(), "Error #1: Language file not found") << c.what;
        }
    }
    TempDir noIni;
    // The braces make the construction an expression the macro can evaluate; the temporary is
    // destroyed at once.
    EXPECT_THROW(TdmVorna{noIni.Path()}, FatalError);
}

TEST(DataModuleCreation, FindsFilesWrittenInAnotherLetterCase) {
    TempDir t;
    // File name, section, key and value differ in letter case from the language file and the
    // defaults, and the stock file has an upper-case extension.
    WriteFile(t / "vorna.INI", CrLf({"[VORNA]", "DBMESSAGGI=vorna.ita"}));
    WriteLanguageFile(t / "VORNA.ITA", {{"Font", "Carattere"}});
    std::string counters;
    // The stock line is three leading fields followed by 42 fields of 1, which the stock table
    // must accept as one row.
    for (int k = 0; k < 42; ++k) counters += "|1";
    WriteFile(t / "scorta.MAZ", "Romano|Classico|3" + counters + "\r\n");
    TdmVorna dm(t.Path());
    EXPECT_EQ(dm.Lookup("Font"), "Carattere");
    EXPECT_EQ(dm.Stock().Table().Size(), 1u);
    EXPECT_EQ(dm.Print().dIntRighe, 0);
}

TEST(DataModuleCreation, BuildsTheHeightTablesOfTheEdition) {
    struct Case {
        const char* setting;
        std::vector<std::string> slot0, slot1;
    };
    // Settings 1 and 2 drop 2 and 3.5 from the first list, while 0 and the non-numeric uno keep
    // all six, so a value that is not a number behaves like 0; the second list holds the same four
    // sizes in every case.
    const Case cases[] = {
        {"Personalizzazione=0", {"2", "2.5", "3", "3.5", "4", "5"}, {"2.5", "3", "4", "5"}},
        {"Personalizzazione=1", {"2.5", "3", "4", "5"}, {"2.5", "3", "4", "5"}},
        {"Personalizzazione=2", {"2.5", "3", "4", "5"}, {"2.5", "3", "4", "5"}},
        {"Personalizzazione=uno", {"2", "2.5", "3", "3.5", "4", "5"}, {"2.5", "3", "4", "5"}},
    };
    // Expected millimetre height for each size name, ten times the size plus two: 2.5 gives 27, 5
    // gives 52.
    const std::map<std::string, int32_t> mm = {{"2", 22}, {"2.5", 27}, {"3", 32}, {"3.5", 37}, {"4", 42}, {"5", 52}};
    for (const auto& c : cases) {
        ProgramDir p({"[Vorna]", "dbMessaggi=VORNA.ITA", c.setting});
        TdmVorna dm(p.Path());
        auto names = [](const std::vector<TRecCorpi>& list) {
            std::vector<std::string> n;
            for (const auto& h : list) n.push_back(h.sCorpo);
            return n;
        };
        EXPECT_EQ(names(dm.Catalogue().lstCorpi1), c.slot0) << c.setting;
        EXPECT_EQ(names(dm.Catalogue().lstCorpi2), c.slot1) << c.setting;
        for (const auto& h : dm.Catalogue().lstCorpi1) {
            EXPECT_EQ(h.iAltezzaMM, mm.at(h.sCorpo));
            // dCorpo must be the exact double parsed from the size's text.
            EXPECT_DOUBLE_EQ(h.dCorpo, std::stod(h.sCorpo));
        }
    }
}

// The second style's directory and its kerning file are written in lower case, yet the catalogue
// records the style as Lapidario, with a backslash-separated directory in the same capitalisation
// that ends in a separator.
TEST(StyleCatalogue, LoadsStylesAndPairsOfTheNamedTypefaces) {
    ProgramDir p;
    fs::create_directories(p.Path() / "Romano/Classico");
    fs::create_directories(p.Path() / "Romano/lapidario");
    SaveKerningFile(p.Path() / "Romano/Classico/STRETTE.VRN", {{0, "VA", 2.2}, {0, "AV", 2.0}});
    SaveKerningFile(p.Path() / "Romano/lapidario/strette.vrn", {{0, "LT", 1.5}});
    TdmVorna dm(p.Path());
    // Names come back in configuration order; the first slot gets two styles and three pairs, the
    // second one style and no pairs.
    EXPECT_EQ(dm.LoadTypefaceCatalogue(), (std::vector<std::string>{"Romano", "Mirage"}));
    ASSERT_EQ(dm.Catalogue().lstStili1.size(), 2u);
    EXPECT_EQ(dm.Catalogue().lstStili1[1].sStile, "Lapidario");
    EXPECT_EQ(dm.Catalogue().lstStili1[1].sDirStile, "Romano\\Lapidario\\");
    EXPECT_EQ(dm.Catalogue().lstStili1[1].sFontStile, "Serif");
    // The pairs of all a slot's styles share one list in style order, two from the first file and
    // then one from the second, told apart by iStile.
    ASSERT_EQ(dm.Catalogue().lstStrette1.size(), 3u);
    EXPECT_EQ(dm.Catalogue().lstStrette1[1].sCoppia, "AV");
    EXPECT_EQ(dm.Catalogue().lstStrette1[2].iStile, 1);  // style index from 0
    EXPECT_EQ(dm.Catalogue().lstStrette1[2].sCoppia, "LT");
    ASSERT_EQ(dm.Catalogue().lstStili2.size(), 1u);
    EXPECT_TRUE(dm.Catalogue().lstStrette2.empty());  // no kerning file: no pairs
}

TEST(StyleCatalogue, ListsTypefacesWithoutASlotButLoadsNothingForThem) {
    struct Case {
        std::vector<std::string> font;
        std::vector<std::string> names;
        size_t styles1, styles2;
    };
    // NFont decides how many names come back: none when it is missing or 0, even with a TipoFont1
    // key present, and three, one of them in lower case, when it is 3.
    const Case cases[] = {
        {{"[Font]"}, {}, 0, 0},
        {{"[Font]", "NFont=0", "TipoFont1=Romano"}, {}, 0, 0},
        {{"[Font]", "NFont=3", "TipoFont1=Gotico", "TipoFont2=Esperia", "TipoFont3=romano"},
         {"Gotico", "Esperia", "romano"}, 0, 1},
        {{"[Font]", "NFont=2", "TipoFont1=Romano", "TipoFont2=Mirage", "[TipoFont1]", "NStili=0"},
         {"Romano", "Mirage"}, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> ini = {"[Vorna]", "dbMessaggi=VORNA.ITA"};
        ini.insert(ini.end(), c.font.begin(), c.font.end());
        // Cases shorter than six lines get the default's lines from the eighth on; the fourth case
        // has six lines, so it carries only its own [TipoFont1] with NStili=0 and both style lists
        // stay empty.
        if (c.font.size() < 6) {  // the styles of the default configuration
            const auto d = ProgramDir::DefaultIni();
            ini.insert(ini.end(), d.begin() + 7, d.end());
        }
        ProgramDir p(ini);
        TdmVorna dm(p.Path());
        EXPECT_EQ(dm.LoadTypefaceCatalogue(), c.names);
        EXPECT_EQ(dm.Catalogue().lstStili1.size(), c.styles1);
        EXPECT_EQ(dm.Catalogue().lstStili2.size(), c.styles2);
    }
}

// Without a scale section both factors are 1.0; with one they must equal the written decimals
// exactly, since EXPECT_EQ compares doubles with ==.
TEST(StyleCatalogue, ReadsTheScaleFactors) {
    ProgramDir none;
    TdmVorna dm1(none.Path());
    dm1.ReadScaleFactors();
    EXPECT_EQ(dm1.Scale().x, 1.0);
    EXPECT_EQ(dm1.Scale().y, 1.0);
    ProgramDir set(IniWith({"[Fattori di Scala]", "FattScalaX=0.98", "FattScalaY=1.02", "[Vorna]"}));
    TdmVorna dm2(set.Path());
    dm2.ReadScaleFactors();
    EXPECT_EQ(dm2.Scale().x, 0.98);
    EXPECT_EQ(dm2.Scale().y, 1.02);
}

TEST(AutoLineSpacing, SpreadsTheFreeHeightOverTheGaps) {
    ProgramDir p;
    TdmVorna dm(p.Path());
    auto line = [](const char* text, int32_t corpo, const char* prefix = "") {
        PrintLine r;
        // lineGap and iIntLinea start at 99, so the loops after the call prove that every row and
        // date was overwritten.
        r.row.text = text, r.row.height = corpo, r.row.prefix = prefix, r.lineGap = 99;
        return r;
    };
    auto date = [](const char* text, int32_t corpo) {
        TRecDateStampa d;
        d.sData = text, d.iCorpo = corpo, d.iIntLinea = 99;
        return d;
    };
    struct Case {
        const char* what;
        int32_t tipo, altezza, bsup, binf;
        std::vector<PrintLine> lines;
        std::vector<TRecDateStampa> dates;
        int32_t gap;
    };
    // 229 - 2 x 42 leaves 145 over two gaps, 72.5, expected as 72, while 231 leaves 147, 73.5,
    // expected as 74: a half goes to the even neighbour. A single row has no gap and takes all
    // that is left, 300 - 100 - 42 = 158. In the last case the free height exceeds int32, and the
    // gap must stop at INT32_MAX instead of wrapping.
    const Case cases[] = {
        // Empty records still count as rows: 300 - 2 x 42 = 216 over 4 gaps.
        {"empty rows count", 3, 400, 50, 50, {line("ROSSI", 4), line("", 4), line("MARIO", 4), line("", 4), line("", 4)}, {}, 54},
        {"a half goes to the even gap", 3, 229, 0, 0, {line("A", 4), line("B", 4), line("", 0)}, {}, 72},  // 145 / 2
        {"a half goes up to the even gap", 3, 231, 0, 0, {line("A", 4), line("B", 4), line("", 0)}, {}, 74},  // 147 / 2
        {"never negative", 3, 100, 0, 0, {line("A", 5), line("B", 5)}, {}, 0},
        {"one row takes the whole free height", 3, 300, 50, 50, {line("ROSSI", 4)}, {}, 158},
        {"a blank text counts as text", 3, 300, 0, 0, {line(" ", 4), line("", 4)}, {}, 258},
        {"a prefix alone counts", 3, 300, 0, 0, {line("", 4, "DI"), line("", 4)}, {}, 258},
        // Layout 2: the two half-lines share one row when both have text.
        {"layout 2 half-lines", 1, 500, 50, 50,
         {line("MARIO", 4), line("ROSSI", 4), line("ANNI 80", 2), line("", 0)}, {date("1-1-1930", 2), date("", 2)}, 74},
        {"layout 2 one half-line", 1, 500, 50, 50,
         {line("MARIO", 4), line("", 4), line("ANNI 80", 2), line("", 0)}, {date("1-1-1930", 2), date("", 2)}, 59},
        // Layout 3: the first line's height comes back and one row less, whatever its text.
        {"layout 3", 2, 500, 50, 50, {line("", 4), line("ROSSI", 4), line("MARIO", 4)}, {date("1-1-1930", 2), date("2-2-2000", 2)}, 98},
        // Dimensions at the ends of their range, as a damaged layout file may hold.
        {"the largest gap", 3, INT32_MAX, INT32_MIN, INT32_MIN, {line("", 4)}, {}, INT32_MAX},
    };
    for (const auto& c : cases) {
        // iInterlinea 0 selects automatic spacing; it is reset each case because the module is
        // shared, and with 1 the next test gets -1.
        dm.Slab().iInterlinea = 0;
        dm.Slab().iTipoLastra = c.tipo;
        dm.Slab().iAltezza = c.altezza, dm.Slab().iBSup = c.bsup, dm.Slab().iBInf = c.binf;
        dm.Print().lstRighe = c.lines;
        dm.Print().lstDate = c.dates;
        // The call returns the gap and also writes it into every print row and date.
        EXPECT_EQ(AutoLineSpacing(dm.Print(), dm.Slab(), dm.Catalogue()), c.gap) << c.what;
        for (const auto& r : dm.Print().lstRighe) EXPECT_EQ(r.lineGap, c.gap) << c.what;
        for (const auto& d : dm.Print().lstDate) EXPECT_EQ(d.iIntLinea, c.gap) << c.what;
    }
}

TEST(AutoLineSpacing, LeavesManualSpacingAlone) {
    ProgramDir p;
    TdmVorna dm(p.Path());
    dm.Slab().iInterlinea = 1;
    dm.Slab().iAltezza = 400;
    PrintLine r;
    r.row.text = "A", r.lineGap = 33;
    dm.Print().lstRighe = {r};
    // With manual spacing the result is -1 and the rows keep the gaps they had.
    EXPECT_EQ(AutoLineSpacing(dm.Print(), dm.Slab(), dm.Catalogue()), -1);
    EXPECT_EQ(dm.Print().lstRighe[0].lineGap, 33);
}

}  // namespace
}  // namespace vorna
