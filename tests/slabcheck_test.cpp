// Whether a slab can be made: real dates, every piece known, the stock.
#include <gtest/gtest.h>

#include "compose.h"
#include "datamodule.h"
#include "dates.h"
#include "fixture.h"
#include "layoutfile.h"
#include "slabcheck.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::ProgramDir;
using test::WriteFile;

// A field is read as DD-MM-YYYY with spaces for blanks: all blank is None, blanks among digits are
// Incomplete, filled digits outside the calendar are Impossible, and a short form with one-digit
// day and month still counts.
TEST(Dates, AFieldHoldsACalendarDateOrNone) {
    const std::pair<const char*, DateState> cases[] = {
        {"", DateState::None},
        {"  -  -    ", DateState::None},
        {"05-03-1950", DateState::Valid},
        {"29-02-2000", DateState::Valid},    // a leap year
        {"31-12-9999", DateState::Valid},
        {"5-3-1950", DateState::Valid},      // as an older file may hold it
        {"29-02-1951", DateState::Impossible},
        {"29-02-1900", DateState::Impossible},  // a century that is not leap
        {"31-04-1950", DateState::Impossible},
        {"01-13-1950", DateState::Impossible},
        {"00-01-1950", DateState::Impossible},
        {"01-01-0000", DateState::Impossible},
        {"99-99-9999", DateState::Impossible},
        {"05-02-    ", DateState::Incomplete},  // "0502" typed
        {"05-03-195 ", DateState::Incomplete},  // a partial year
        {"  -05-0319", DateState::Incomplete},  // typed from the middle
        {" 5-03-1950", DateState::Incomplete},
        {"5-3-50", DateState::Impossible},
    };
    // Each pair is taken apart by copy into the text and the state it should give.
    for (auto [text, state] : cases) EXPECT_EQ(CheckDateText(text), state) << '"' << text << '"';
}

// Each case gives the problems expected in order; only a NotADate counts as refused, and a death
// before the birth is pointed out without being refused.
TEST(Dates, TheLayoutRefusesWhatIsNotADateAndPointsOutADeathBeforeTheBirth) {
    struct Case {
        int32_t type;
        const char* birth;
        const char* death;
        std::vector<std::pair<DateProblem::Kind, DateField>> problems;
    };
    using K = DateProblem::Kind;
    const Case cases[] = {
        {0, "05-03-1950", "12-11-2001", {}},
        {0, "", "", {}},
        {1, "31-04-1950", "12-11-2001", {{K::NotADate, DateField::Birth}}},
        {2, "05-03-1950", "05-02-    ", {{K::NotADate, DateField::Death}}},
        {0, "29-02-1951", "99-99-9999", {{K::NotADate, DateField::Birth}, {K::NotADate, DateField::Death}}},
        {0, "12-11-2001", "05-03-1950", {{K::DeathBeforeBirth, DateField::Death}}},
        {0, "20-01-1950", "10-02-1950", {}},  // a later month with an earlier day
        {0, "10-02-1951", "20-01-1950", {{K::DeathBeforeBirth, DateField::Death}}},
        {0, "05-03-1950", "05-03-1950", {}},
        {3, "31-04-1950", "", {}},  // layout 4 has no dates
    };
    // HasRefusedDate is true only when the first problem found is a NotADate.
    for (const Case& c : cases) {
        Layout layout;
        layout.iTipoLastra = c.type;
        layout.dates.birth = c.birth;
        layout.dates.death = c.death;
        std::vector<std::pair<K, DateField>> got;
        for (const DateProblem& p : CheckLayoutDates(layout)) got.emplace_back(p.kind, p.field);
        EXPECT_EQ(got, c.problems) << c.birth << " / " << c.death;
        EXPECT_EQ(HasRefusedDate(CheckLayoutDates(layout)),
                  !c.problems.empty() && c.problems.front().first == K::NotADate);
    }
    // Layout 5: each name's dates are checked on their own and told by their number.
    Layout couple;
    couple.iTipoLastra = 4;
    couple.dates = {"05-03-1950", "12-11-2001"};
    couple.Dates(1) = {"12-11-2001", "05-03-1950"};
    std::vector<DateProblem> problems = CheckLayoutDates(couple);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, K::DeathBeforeBirth);
    EXPECT_EQ(problems[0].number, 2);
    // Problems come first name first: the first name's incomplete death date, then the second
    // name's impossible birth date.
    couple.Dates(1) = {"31-04-1950", ""};
    couple.dates.death = "05-02-    ";
    problems = CheckLayoutDates(couple);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(std::make_pair(problems[0].field, problems[0].number), std::make_pair(DateField::Death, 1));
    EXPECT_EQ(std::make_pair(problems[1].field, problems[1].number), std::make_pair(DateField::Birth, 2));
}

// A date that cannot exist survives the file round trip and is then cleared and reported with the
// text it held; a real short date is rewritten to the two-digit form.
TEST(Dates, AnImpossibleDateReadFromALayoutFileIsLeftEmptyAndNamed) {
    Layout saved;
    saved.iTipoLastra = 0;
    saved.lines.resize(3);
    saved.dates.birth = "31-04-1950";
    saved.dates.death = "5-3-2001";
    Layout read;
    Utf8Text error;
    ASSERT_TRUE(ParseLayoutFile(FormatLayoutFile(saved), read, error)) << error;
    const std::vector<DateProblem> cleared = ClearImpossibleDates(read);
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].field, DateField::Birth);
    EXPECT_EQ(cleared[0].text, "31-04-1950");
    EXPECT_EQ(read.dates.birth, "");
    EXPECT_EQ(read.dates.death, "05-03-2001");  // a real date, in the field's form
    EXPECT_TRUE(CheckLayoutDates(read).empty());
}

// A program directory whose style Romano/Classico has pictures and outlines
// at heights "3" (index 2) and "2" (index 0) for a chosen set of characters.
class SlabCheckTest : public ::testing::Test {
protected:
    // The catalogue must be loaded before Build can compose print lists against it.
    void SetUp() override {
        dm.LoadTypefaceCatalogue();
        dm.Slab().iInterlinea = 1;
    }
    // The file names are the character's byte value in decimal, e.g. 'A' gives 65.STA; unsigned
    // char keeps À at 192, not negative.
    void Pieces(const std::string& chars, bool picture, const std::vector<std::string>& heights) {
        for (unsigned char c : chars) {
            const std::string code = std::to_string(c);
            if (picture) WriteFile(p.Path() / ("Romano/Classico/" + code + ".WMF"), "");
            for (const std::string& h : heights)
                WriteFile(p.Path() / ("Romano/Classico/" + h + "/" + code + ".STA"), "0\r\nEOF\r\n");
        }
    }
    // Height 2 is the index that stands for folder "3" in this style, and a prefix height of 0
    // stands for "2".
    static InscriptionRow Line(const std::string& text, const std::string& prefix = "", int32_t prefixHeight = 2) {
        InscriptionRow l;
        l.text = text;
        l.height = 2;
        l.spacing = 6;
        l.prefix = prefix;
        l.prefixHeight = prefixHeight;
        return l;
    }
    // The type is set on both the layout and the module's slab, because Problems reads the
    // module's type to name the places.
    void Build(int32_t type, std::vector<InscriptionRow> lines, const std::string& birth = "",
               const std::string& death = "") {
        Layout layout;
        layout.iTipoLastra = type;
        layout.lines = std::move(lines);
        layout.dates = {birth, death, 0, 0, 2, 4, "10"};
        dm.Slab().iTipoLastra = type;
        BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);
    }
    // Problem texts are read from the module's print lists, so Build has to run first.
    std::vector<std::string> Problems() {
        PieceFiles files(dm.ProgramDirectory());
        std::vector<std::string> out;
        const std::vector<SlabRun> runs = SlabRuns(dm.Print(), dm.Slab().iTipoLastra);
        for (const PieceProblem& pr : CheckPieces(runs, dm.Catalogue(), dm.Config(), files))
            out.push_back(PieceProblemText(dm.Messaggi, dm.Slab().iTipoLastra, dm.ProgramDirectory(), pr));
        return out;
    }

    // Short words for the message keys, so each expected problem line can be written out in full.
    ProgramDir p{ProgramDir::DefaultIni(),
                 {{"Riga", "riga"}, {"PreRiga", "prefisso"}, {"DataNato", "nascita"}, {"DataMorto", "morte"},
                  {"PezzoNoMisura", "senza larghezza"}, {"PezzoNoImmagine", "senza immagine"},
                  {"PezzoNoSagoma", "senza sagoma al corpo"}, {"QtaMin", "Qtà minima"}, {"Servono", "servono"},
                  {"InScorta", "ci sono"}, {"Mancano", "mancano"}, {"SottoMinimo", "restano"},
                  {"Minimo", "minimo"}, {"SenzaScorta", "niente magazzino per"}, {"ScortaOK", "tutto c'è"}}};
    TdmVorna dm{p.Path()};
};

// Each missing file causes one named problem; A is fine, and Problems lists the problems by place
// and then by reason.
TEST_F(SlabCheckTest, EveryPieceThatCannotBeMadeIsNamedWithItsPlaceAndReason) {
    Pieces("ABCE*+-0123456789 ", true, {"3"});
    Pieces("D", true, {});          // a picture, no outline at any height
    Pieces("\xC0", false, {"3"});   // À: an outline, no picture
    Pieces("#", true, {"3"});       // no advance in the tables
    Pieces("C", false, {"2"});      // the prefix stands at height "2"
    Pieces("9", false, {});
    // 9 loses its picture, so only the birth date, which has a 9, reports it.
    fs::remove(p.Path() / "Romano/Classico/57.WMF");
    // Layout 2: two half-lines, a line with a prefix, the dates, a last line.
    Build(1, {Line("AD"), Line("B\xC0"), Line("E", "CE", 0), Line("A#A#")}, "05-03-1950", "12-11-2001");
    EXPECT_EQ(Problems(), (std::vector<std::string>{
                              "riga 1: \"D\" (68) - senza sagoma al corpo 3",
                              "riga 2: \"\xC0\" (192) - senza larghezza",
                              "riga 2: \"\xC0\" (192) - senza immagine",
                              "prefisso 3: \"E\" (69) - senza sagoma al corpo 2",
                              "riga 4: \"#\" (35) - senza larghezza",
                              "nascita: \"9\" (57) - senza immagine",
                          }));
}

// Only the second name's birth, 01-02-1929, has a 9: 05-03-1850 and 12-11-2001 have none.
TEST_F(SlabCheckTest, OnACouplesSlabEachNamesDatesAreNamedByTheirNumber) {
    Pieces("ABCE-012345678 ", true, {"3"});
    Pieces("9", false, {"3"});
    // Layout 5: the second name's birth date holds a 9, which has no picture.
    Layout layout;
    layout.iTipoLastra = 4;
    layout.lines = {Line(""), Line("AB"), Line("CE"), Line("")};
    layout.dates = {"05-03-1850", "12-11-2001", 0, 0, 2, 4, "10"};
    layout.Dates(1) = {"01-02-1929", "12-11-2001", 0, 0, 2, 4, "10"};
    dm.Slab().iTipoLastra = 4;
    BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);
    EXPECT_EQ(Problems(), (std::vector<std::string>{"nascita 2: \"9\" (57) - senza immagine"}));
}

// A snapshot of the module's composed slab, taken so that checking another layout can be shown to
// leave all of it alone.
TEST_F(SlabCheckTest, TheCheckComposesTheLayoutOnItsOwnAndLeavesTheModulesSlabAsItWas) {
    Pieces("ABCE-0123456789 ", true, {"3"});
    Pieces("D", true, {});
    // What the preview would compose: layout 1 with "AB" on a slab of 800 x 600.
    dm.Slab().iLarghezza = 800, dm.Slab().iAltezza = 600;
    Build(0, {Line("AB"), Line(""), Line("")});
    ComposeSlab(dm.Composition());
    const SlabSettings slabBefore = dm.Slab();
    const std::vector<PrintLine> rowsBefore = dm.Print().lstRighe;
    const std::vector<TRecStampa> printBefore = dm.Print().lstStampa;

    // The check of another layout, of another type and size.
    Layout other;
    other.iTipoLastra = 3;
    other.iLarghezza = 500, other.iAltezza = 400;
    other.iInterlinea = 1;
    other.lines = {Line("AD"), Line(""), Line(""), Line(""), Line("")};
    PieceFiles files(dm.ProgramDirectory());
    // CheckSlab composes the other layout itself; of "AD" only D, which has no outline at any
    // height, is a problem.
    const SlabReport report = CheckSlab(dm.Catalogue(), dm.Config(), dm.Messaggi, dm.Stock(), other, files);
    EXPECT_EQ(report.layoutType, 3);
    EXPECT_TRUE(report.composed) << report.composition;
    ASSERT_EQ(report.pieces.size(), 1u);
    EXPECT_EQ(report.pieces[0].character, 'D');

    // The module's slab settings, rows and print list are all as they were before the check.
    EXPECT_TRUE(dm.Slab() == slabBefore);
    ASSERT_EQ(dm.Print().lstRighe.size(), rowsBefore.size());
    for (size_t i = 0; i < rowsBefore.size(); ++i) EXPECT_EQ(dm.Print().lstRighe[i].row.text, rowsBefore[i].row.text);
    // Layout 1 with "AB" placed two pieces.
    ASSERT_EQ(dm.Print().lstStampa.size(), 2u);
    for (size_t i = 0; i < printBefore.size(); ++i)
        EXPECT_EQ(dm.Print().lstStampa[i].sFileSagoma, printBefore[i].sFileSagoma);
}

TEST_F(SlabCheckTest, APlaceIsNamedAsTheGivenLayoutTypeNumbersItsDates) {
    // The module's own layout type plays no part: a place is named for the
    // type it is asked about.
    dm.Slab().iTipoLastra = 0;
    using Part = SlabPlace::Part;
    const struct {
        int32_t type;
        SlabPlace place;
        const char* text;
    } cases[] = {
        {1, {Part::Line, 0}, "riga 1"},
        {1, {Part::Prefix, 2}, "prefisso 3"},
        {1, {Part::Birth, 0}, "nascita"},  // one row of dates: no number
        {1, {Part::Death, 0}, "morte"},
        {4, {Part::Birth, 1}, "nascita 2"},  // a couple's slab: numbered
        {4, {Part::Death, 0}, "morte 1"},
        {4, {Part::Line, 3}, "riga 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SlabPlaceText(dm.Messaggi, c.type, c.place), c.text) << c.type << " " << c.text;
}

// An empty date and a line of height -1 add nothing to check: # has no files at all, yet no
// problem comes out.
TEST_F(SlabCheckTest, AnEmptyDateOrARowWithoutAHeightIsNotLookedAt) {
    Pieces("AB", true, {"3"});
    Build(0, {Line("AB"), Line(""), Line("")}, "", "");
    EXPECT_TRUE(Problems().empty());
    InscriptionRow noHeight = Line("#");
    noHeight.height = -1;
    Build(0, {noHeight, Line(""), Line("")});
    EXPECT_TRUE(Problems().empty());
}

// Both C pieces lose their outline, but the removed file is listed once; the four pieces shrink to
// A and B in the order they were placed.
TEST_F(SlabCheckTest, MissingOutlinesAreLeftOutOfThePrintList) {
    Pieces("AB", true, {"3"});
    Pieces("C", true, {});
    Build(3, {Line("ACBC"), Line(""), Line(""), Line(""), Line("")});
    ComposedSlab slab = ComposeSlab(dm.Composition());
    ASSERT_EQ(slab.pieces.size(), 4u);
    PieceFiles files(dm.ProgramDirectory());
    EXPECT_EQ(LeaveOutMissingOutlines(slab, files), std::vector<std::string>{"Romano\\Classico\\3\\67.STA"});
    ASSERT_EQ(slab.pieces.size(), 2u);
    EXPECT_EQ(slab.PrintList()[0].sFileSagoma, "Romano\\Classico\\3\\65.STA");
    EXPECT_EQ(slab.PrintList()[1].sFileSagoma, "Romano\\Classico\\3\\66.STA");
}

// The stock of the tests: rows for Romano Classico at heights 2 and 3.
class StockNeedsTest : public SlabCheckTest {
protected:
    // One row of minimums, then two style rows with 3 of every counter; each field follows a "|".
    void SetUp() override {
        SlabCheckTest::SetUp();
        std::string zeros;
        for (int k = 0; k < kStockCounters; ++k) zeros += "|0";
        std::string three, mins;
        for (int k = 0; k < kStockCounters; ++k) three += "|3", mins += (k == 15 ? "|2" : "|0");  // iA minimum 2
        WriteFile(p.Path() / "Scorta.maz", test::CrLf({"QtaMin||" + mins, "Romano|Classico|2" + three,
                                                       "Romano|Classico|3" + three}));
        dm.Stock().Load();
        Pieces("ABDEINR*+-0123456789 ", true, {"2", "3"});
    }
    // The slab is composed again from the module each call, so every Build is seen.
    StockNeeds Needs() { return ComputeStockNeeds(dm.Catalogue(), dm.Stock(), ComposeSlab(dm.Composition())); }
    // The row found is dereferenced, so the height must have a row in the stock.
    int Row(const std::string& height) { return static_cast<int>(*dm.Stock().Table().Locate("Romano", "Classico", height)); }
    static int C(char c) { return StockCounterFor(static_cast<unsigned char>(c)); }
};

// Needs are split by stock row, height 3 first: ANNA and RE at height 3, the prefix DI at height
// 2.
TEST_F(StockNeedsTest, TheSlabTakesWhatConsumeStockTakes) {
    // Layout 3: the third line has a prefix, at height "2" here.
    Build(2, {Line("ANNA"), Line(""), Line("RE", "DI", 0)}, "05-03-1950", "12-11-2001");
    const StockNeeds needs = Needs();
    ASSERT_EQ(needs.rows.size(), 2u);
    EXPECT_TRUE(needs.missing.empty());
    const StockNeed& h3 = needs.rows[0];
    const StockNeed& h2 = needs.rows[1];
    EXPECT_EQ(static_cast<int>(h3.row), Row("3"));
    EXPECT_EQ(static_cast<int>(h2.row), Row("2"));
    EXPECT_EQ(h3.count[C('A')], 2);
    EXPECT_EQ(h3.count[C('N')], 2);
    EXPECT_EQ(h3.count[C('R')], 1);
    EXPECT_EQ(h3.count[C('D')], 0);  // the prefix is of its own height
    EXPECT_EQ(h2.count[C('D')], 1);
    EXPECT_EQ(h2.count[C('I')], 1);
    EXPECT_EQ(h3.count[C('-')], 4);  // the hyphens of both dates
    // 05-03-1950 has one 1 and 12-11-2001 has four, which makes 5.
    EXPECT_EQ(h3.count[C('1')], 5);  // 5-3-1950 and 12-11-2001
    // ConsumeStock takes exactly these.
    std::vector<StockRow> before = dm.Stock().Table().Rows();
    // Consuming the same slab has to lower each counter by exactly its computed need.
    dm.ConsumeStock(ComposeSlab(dm.Composition()), {});
    for (const StockNeed& n : needs.rows)
        for (int k = 0; k < kStockCounters; ++k)
            EXPECT_EQ(dm.Stock().Table().Row(n.row).Count(k), before[n.row].Count(k) - n.count[static_cast<size_t>(k)]) << k;
}

TEST_F(StockNeedsTest, ShortagesMinimumsAndMissingRowsAreNamed) {
    struct Case {
        std::string line;
        int32_t height;
        std::string birth;
        std::vector<std::string> lines;
    };
    // Each case builds a fresh layout 3 and expects these lines from the stock check.
    const Case cases[] = {
        {"AB", 2, "", {"tutto c'\xE8"}},
        // A of height 3: 3 in stock, the minimum 2; taking 2 leaves 1.
        {"AA", 2, "", {"Romano Classico 3: \"A\" (65) restano 1, minimo 2"}},
        {"AAAAB", 2, "", {"Romano Classico 3: \"A\" (65) servono 4, ci sono 3, mancano 1"}},
        // Height "3.5" has no stock row.
        {"AB", 3, "", {"riga 1: niente magazzino per Romano Classico 3.5"}},
        {"", 2, "", {"tutto c'\xE8"}},
    };
    for (const Case& c : cases) {
        InscriptionRow l = Line(c.line);
        l.height = c.height;
        Build(2, {l, Line(""), Line("")}, c.birth, "");
        EXPECT_EQ(
            StockCheckLines(dm.Messaggi, dm.Slab().iTipoLastra, dm.Stock().Table(), CheckStock(dm.Stock(), Needs())),
            c.lines)
            << c.line;
    }
}

TEST_F(StockNeedsTest, EveryPlacedPieceIsCountedTheDateSymbolsToo) {
    // Layout 1: the dates on rows of their own, each after its symbol.
    Build(0, {Line("A"), Line(""), Line("")}, "05-03-1950", "12-11-2001");
    const StockNeeds needs = Needs();
    ASSERT_EQ(needs.rows.size(), 1u);
    EXPECT_EQ(needs.rows[0].count[C('*')], 1);
    EXPECT_EQ(needs.rows[0].count[C('+')], 1);
    EXPECT_EQ(needs.rows[0].count[C('-')], 4);
    EXPECT_EQ(needs.rows[0].count[C('A')], 1);
    // What the stock takes is what the slab places: piece for piece.
    const ComposedSlab slab = ComposeSlab(dm.Composition());
    int placed = 0, counted = 0;
    // Pieces with no stock counter (a negative index) are left out of both sides of the count.
    for (const PlacedPiece& piece : slab.pieces) placed += StockCounterFor(piece.character) >= 0;
    for (int32_t n : needs.rows[0].count) counted += n;
    EXPECT_EQ(counted, placed);
}

// A couple's slab places no date symbols; both names' dates are counted.
TEST_F(StockNeedsTest, ACouplesSlabTakesBothNamesAndBothPairsOfDatesWithoutSymbols) {
    Layout layout;
    layout.iTipoLastra = 4;
    layout.lines = {Line("RE"), Line("A"), Line("B"), Line("")};
    layout.dates = {"05-03-1950", "12-11-2001", 0, 0, 2, 4, "10"};
    layout.Dates(1) = {"", "2001", 0, 0, 2, 4, "10"};  // a year alone
    dm.Slab().iTipoLastra = 4;
    BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);
    const StockNeeds needs = Needs();
    ASSERT_EQ(needs.rows.size(), 1u);
    const auto& count = needs.rows[0].count;
    EXPECT_EQ(count[C('*')], 0);
    EXPECT_EQ(count[C('+')], 0);
    EXPECT_EQ(count[C('-')], 4);  // the hyphens of the first name's dates
    // 12-11-2001 has two 2s and the year alone one more, which makes 3.
    EXPECT_EQ(count[C('2')], 3);  // 12-11-2001 and 2001
    EXPECT_EQ(count[C('R')], 1);
    // What the stock takes is what the slab places: piece for piece.
    const ComposedSlab slab = ComposeSlab(dm.Composition());
    int placed = 0, counted = 0;
    for (const PlacedPiece& piece : slab.pieces) placed += StockCounterFor(piece.character) >= 0;
    for (int32_t n : count) counted += n;
    EXPECT_EQ(counted, placed);
}

// The only row is "3.5", so height "3" must not match it by its first characters.
TEST_F(StockNeedsTest, AHeightIsFoundByItsWholeNameNeverByAnother) {
    // Without the "3" row, a height-3 line draws on no row, not on "3.5".
    std::string nines;
    for (int k = 0; k < kStockCounters; ++k) nines += "|9";
    WriteFile(p.Path() / "Scorta.maz", test::CrLf({"Romano|Classico|3.5" + nines}));
    dm.Stock().Load();
    Build(2, {Line("AB"), Line(""), Line("")});
    const StockNeeds needs = Needs();
    EXPECT_TRUE(needs.rows.empty());
    ASSERT_EQ(needs.missing.size(), 1u);
    EXPECT_EQ(needs.missing[0].height, "3");
    dm.ConsumeStock(ComposeSlab(dm.Composition()), {});
    // Nothing matched, so consuming leaves all 9s in row 0.
    for (int k = 0; k < kStockCounters; ++k) EXPECT_EQ(dm.Stock().Table().Row(0).Count(k), 9) << k;
}

}  // namespace
}  // namespace vorna
