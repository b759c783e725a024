/*
 * Exercises the stock store of TdmVorna and its file Scorta.maz: loading lines into a StockTable,
 * reading counter fields, keeping rows sorted by typeface, style and height, saving, resetting,
 * and noticing saves by another copy of the program. The StockStore fixture gives each test a
 * fresh program directory, and Open builds a TdmVorna there that has already read the stock by the
 * time the test inspects it. StockLine builds file lines and Show turns rows back into the same
 * text, so expected tables and expected file contents are compared as plain strings. Other suites
 * cover the character-to-counter mapping, Locate, ConsumeStock on a composed slab, the cell
 * colouring of the stock window, and sorting and large-file parsing in StockTable and
 * ParseStockFile.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "compose.h"
#include "datamodule.h"
#include "files.h"
#include "fixture.h"
#include "numbers.h"
#include "records.h"
#include "stock.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

// The characters of the counters in the order of the file's fields 3 to 44;
// the position of a character here is the index of its counter.
const std::string kFileOrder = std::string(",.-+*1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ") + '\xF2';

// The name a minimum row carries in the table under the default language files. Rows are looked up
// by this caption after loading, while the file itself spells the row "QtaMin". It is converted
// with Utf8ToCp1252 so it matches the bytes the table holds.
const std::string kQtaMinCaption = Utf8ToCp1252("Qtà minima");
// The text ConsumeStock hands to its callback for a run that has no stock row. Tests count how
// many times it arrives.
const std::string kNoStockText = Utf8ToCp1252("Nessuna scorta per questo carattere");

// Maps a counter character to its counter index by its position in kFileOrder. For example, ','
// gives 0, '1' gives 5, '0' gives 14 and 'A' gives 15. A character not in the list records a test
// failure, but execution continues with the cast of npos as the index.
int CounterOf(char c) {
    const size_t at = kFileOrder.find(c);
    EXPECT_NE(at, std::string::npos) << "no counter for " << c;
    return static_cast<int>(at);
}

// 42 counter fields, all the same text.
std::vector<std::string> Fields(const std::string& value) {
    // One value per counter. With kStockCounters as the count, StockLine turns the result into a
    // full 45-field line.
    return std::vector<std::string>(kStockCounters, value);
}

// The minimums that counter fields give: an empty or unreadable one is 0.
StockMinimums MinimumsFrom(const std::vector<std::string>& fields) {
    // Value-initialised, so every counter past the end of a short field list keeps 0.
    StockMinimums m{};
    // IntOr with default 0 is expected to read a field as the loader does: "" or "x" becomes 0,
    // and "7" becomes 7.
    for (size_t k = 0; k < m.size() && k < fields.size(); ++k) m[k] = IntOr(fields[k], 0);
    return m;
}

// The counter fields "1", "2", ..., "42": every field tells its own position.
std::vector<std::string> Sequence() {
    std::vector<std::string> f;
    // Position k holds k+1. For example, the counter of 'A' (index 15) reads 16, and the counter
    // of ',' reads 1. A wrong column therefore shows up as a wrong number.
    for (int k = 1; k <= kStockCounters; ++k) f.push_back(std::to_string(k));
    return f;
}

// Joins the three names and each counter with '|', with no separator at the end. Forty-two
// counters give the 45 fields a full stock line needs.
std::string StockLine(const std::string& font, const std::string& style, const std::string& height,
                      const std::vector<std::string>& counters) {
    std::string line = font + "|" + style + "|" + height;
    for (const std::string& c : counters) line += "|" + c;
    return line;
}

// A row as one readable line; an empty counter shows as an empty field.
std::string Show(const StockRow& r) {
    // Mirrors StockLine, so a loaded row shows as exactly the line it was read from whenever every
    // field was a plain number.
    std::string s = r.sFont + "|" + r.sStile + "|" + r.sCorpo;
    // An empty optional counter, such as one cleared in the grid, prints as an empty field rather
    // than 0. This lets tests tell a cleared counter from a zero.
    for (const auto& c : r.counters) s += "|" + (c ? std::to_string(*c) : std::string());
    return s;
}

// Turns each row of the table, in table order, into one string. Order and content of the table can
// then be compared with a single EXPECT_EQ.
std::vector<std::string> Show(const StockTable& t) {
    std::vector<std::string> rows;
    for (const StockRow& r : t.Rows()) rows.push_back(Show(r));
    return rows;
}

// Returns the first row whose three names match exactly, or nullptr. The pointer points into the
// table and is meant to be used before the table changes again.
const StockRow* FindRow(const StockTable& t, const std::string& font, const std::string& style,
                        const std::string& height) {
    for (const StockRow& r : t.Rows())
        if (r.sFont == font && r.sStile == style && r.sCorpo == height) return &r;
    return nullptr;
}

// Lists the file names in a directory, sorted so the result does not depend on iteration order.
// Tests use it to prove that a save left no extra or temporary files behind.
std::vector<std::string> DirectoryEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets its own ProgramDir, holding VORNA.ITA and Vorna.ini as the directory checks show.
// The stock file of that directory is Scorta.maz.
class StockStore : public ::testing::Test {
protected:
    fs::path StockPath() const { return prog.Path() / "Scorta.maz"; }
    void WriteStock(const std::string& bytes) { WriteFile(StockPath(), bytes); }
    // Each call builds a new TdmVorna over the same directory, which is how the tests simulate a
    // restart or a second copy of the program.
    std::unique_ptr<TdmVorna> Open() const { return std::make_unique<TdmVorna>(prog.Path()); }

    ProgramDir prog;
};

// --- loading ---

class QtaMinSpelling : public StockStore, public ::testing::WithParamInterface<std::string> {};

// The file's minimum row is spelled as the parameter. After loading it must be found under
// kQtaMinCaption, and its counts must become the minimums. The last counter was cleared ("") and
// reads as 0.
TEST_P(QtaMinSpelling, IsRecognisedShownWithItsCaptionAndWrittenBackAsQtaMin) {
    std::vector<std::string> minimums = Sequence();
    // The last field of the line is empty, so it also checks a field that ends at the line end.
    minimums.back() = "";  // a minimum cleared in the stock window
    WriteStock(CrLf({StockLine("Romano", "Classico", "2", Fields("10")),
                     StockLine(GetParam(), "Classico", "2", minimums)}));
    auto dm = Open();

    ASSERT_EQ(dm->Stock().Table().Size(), 2u);
    const StockRow* q = FindRow(dm->Stock().Table(), kQtaMinCaption, "Classico", "2");
    ASSERT_NE(q, nullptr) << ::testing::PrintToString(Show(dm->Stock().Table()));
    EXPECT_EQ(q->Count(CounterOf(',')), 1);
    // Sequence puts 16 in the counter of 'A', which is index 15.
    EXPECT_EQ(q->Count(CounterOf('A')), 16);
    EXPECT_EQ(q->Count(CounterOf('\xF2')), 0);
    // The minimums are the QtaMin row's counts, the empty one 0.
    EXPECT_EQ(dm->Stock().Minimums(), MinimumsFrom(minimums));
    EXPECT_EQ(dm->Stock().Minimum(kStockCounters - 1), 0);

    // Loading again reads them afresh.
    dm->Stock().Load();
    EXPECT_EQ(dm->Stock().Minimums(), MinimumsFrom(minimums));

    // The empty minimum was read as 0 and is written as 0.
    std::vector<std::string> written = minimums;
    written.back() = "0";
    // The save spells the minimum row "QtaMin" whatever case it had in the file, puts it before
    // "Romano", and writes the emptied counter as "0".
    dm->Stock().Save();
    EXPECT_EQ(ReadFile(StockPath()), CrLf({StockLine("QtaMin", "Classico", "2", written),
                                           StockLine("Romano", "Classico", "2", Fields("10"))}));
}

// The test name suffix is the spelling itself, so a failure names the letter case that was not
// recognised.
INSTANTIATE_TEST_SUITE_P(AnyLetterCase, QtaMinSpelling, ::testing::Values("QtaMin", "QTAMIN", "qtamin", "qTAmIN"),
                         [](const auto& info) { return info.param; });

// A line needs at least 45 fields: three names and 42 counters. Shorter lines are skipped, and
// fields past the 45th are ignored.
TEST_F(StockStore, LoadingSkipsShortLinesAndReadsTheFirst45FieldsOfLongerOnes) {
    const std::vector<std::string> all = Sequence();
    const std::vector<std::string> short41(all.begin(), all.end() - 1);
    std::vector<std::string> long43 = all;
    long43.push_back("999");
    const struct {
        const char* what;
        std::string line;
        bool loaded;
    } cases[] = {
        {"44 fields", StockLine("Romano", "Classico", "2", short41), false},
        {"45 fields", StockLine("Romano", "Classico", "2", all), true},
        {"46 fields", StockLine("Romano", "Classico", "2", long43), true},
        {"46 fields, the last empty", StockLine("Romano", "Classico", "2", all) + "|", true},
        {"blanks around the fields", " Romano | Classico | 2 | " + StockLine("", "", "", all).substr(3) + " \t", true},
        {"empty line", "", false},
        {"blanks only", "  \t ", false},
        {"separator only", "|", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The good line after the case shows that a skipped line does not end the reading.
        WriteStock(CrLf({c.line, StockLine("Mirage", "Bastone", "3", Fields("7"))}));
        auto dm = Open();
        ASSERT_EQ(dm->Stock().Table().Size(), c.loaded ? 2u : 1u) << ::testing::PrintToString(Show(dm->Stock().Table()));
        if (c.loaded) {
            const StockRow* r = FindRow(dm->Stock().Table(), "Romano", "Classico", "2");
            ASSERT_NE(r, nullptr) << ::testing::PrintToString(Show(dm->Stock().Table()));
            // A longer line must still show as the 45 fields of Sequence, proving the extra fields
            // were dropped rather than shifted in.
            EXPECT_EQ(Show(*r), StockLine("Romano", "Classico", "2", all));
        }
        EXPECT_NE(FindRow(dm->Stock().Table(), "Mirage", "Bastone", "3"), nullptr);
    }
}

// A counter field is read as a decimal int32 with an optional single sign and blanks around it.
// Anything else, including a value just past the int32 range such as 2147483648, reads as 0.
TEST_F(StockStore, ACounterThatIsNotADecimalNumberReadsAs0) {
    const struct {
        std::string field;
        int32_t count;
    } cases[] = {
        {"17", 17},
        {"-3", -3},
        {"0", 0},
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"", 0},
        {"abc", 0},
        {"1.5", 0},
        {"12abc", 0},
        {"--4", 0},
        {"2147483648", 0},
        // Blanks around a count, a sign, nine digits and more.
        {" 17 ", 17},
        {"\t-3\t", -3},
        {"+5", 5},
        {"- 4", 0},
        {"123456789", 123456789},
        {"1234567890", 1234567890},
        {"-999999999", -999999999},
        {"007", 7},
        {"1234", 1234},
        {"99999", 99999},
        {"123456", 123456},
        {"1234567", 1234567},
        {"12345678", 12345678},
        {"-1000000", -1000000},
        {"12\xFA" "3", 0},
        {"1/2", 0},
        {"9:", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("field \"" + c.field + "\"");
        // The first and the last counter: the last field of a line ends at the line end.
        std::vector<std::string> fields = Fields("5");
        // The case's text goes in the first counter, which is followed by '|', and in the last,
        // which is followed by CR LF. This checks that the end of a field is found the same way in
        // both places.
        fields.front() = c.field;
        fields.back() = c.field;
        WriteStock(CrLf({StockLine("Romano", "Classico", "2", fields)}));
        auto dm = Open();
        ASSERT_EQ(dm->Stock().Table().Size(), 1u);
        const StockRow& r = dm->Stock().Table().Row(0);
        EXPECT_EQ(r.counters.front(), c.count);
        EXPECT_EQ(r.counters.back(), c.count);
        // The counter of '1' (index 5) keeps its 5, so an odd field does not disturb its
        // neighbours.
        EXPECT_EQ(r.Count(CounterOf('1')), 5);
    }
}

// A missing file, an empty one, one with only line ends, or one whose lines are all too short
// gives an empty table and all-zero minimums.
TEST_F(StockStore, NoStockFileOrNoUsableLineGivesAnEmptyStock) {
    const struct {
        const char* what;
        std::optional<std::string> content;
    } cases[] = {
        {"no file", std::nullopt},
        {"empty file", ""},
        {"line ends only", "\r\n\n\r\n"},
        {"short lines only", CrLf({"Romano|Classico|2", "QtaMin|Classico|2|1|2|3"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // The error_code overload does not throw, which matters for the first case, where there is
        // no file to remove.
        fs::remove(StockPath(), ec);
        // Leaving the file absent on a nullopt case is what makes the "no file" case.
        if (c.content) WriteStock(*c.content);
        auto dm = Open();
        EXPECT_EQ(dm->Stock().Table().Size(), 0u);
        EXPECT_EQ(dm->Stock().Minimums(), StockMinimums{});
        // The first row added goes to place 0 and starts the numbering.
        const size_t at = dm->Stock().AddRow(StockRow{});
        ASSERT_EQ(at, 0u);
        EXPECT_EQ(dm->Stock().Table().Row(at).iAtuoInc, 1);
    }
}

TEST_F(StockStore, ReadsLinesEndedByCrLfOrBareLf) {
    const std::vector<std::string> lines = {StockLine("Mirage", "Bastone", "3", Fields("1")),
                                            StockLine("Romano", "Classico", "2", Fields("2")),
                                            StockLine("Romano", "Classico", "2.5", Sequence())};
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"CR LF", lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n"},
        {"LF", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n"},
        {"mixed, last line without an end", lines[0] + "\n" + lines[1] + "\r\n" + lines[2]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStock(c.content);
        // Open's result is a temporary that lives to the end of the full expression, long enough
        // for Show to read its table.
        EXPECT_EQ(Show(Open()->Stock().Table()), lines);
    }
}

TEST_F(StockStore, RowsAreKeptAndSavedInOrderOfTypefaceStyleAndHeight) {
    // Rows with the same three names keep their order in the file.
    WriteStock(CrLf({StockLine("Romano", "Lapidario", "2", Fields("1")),
                     StockLine("Romano", "Classico", "2", Fields("8")),
                     StockLine("Romano", "Classico", "2.5", Fields("2")),
                     StockLine("QTAMIN", "Classico", "2", Fields("3")),
                     StockLine("Romano", "Classico", "2", Fields("4")),
                     StockLine("Mirage", "Bastone", "3", Fields("5")),
                     StockLine("Romano", "Classico", "2", Fields("7"))}));
    auto dm = Open();
    // Sorted by bytes of typeface, style and height: "Mirage" < the minimum caption < "Romano".
    // The three "Romano|Classico|2" rows keep the file order 8, 4, 7.
    EXPECT_EQ(Show(dm->Stock().Table()), (std::vector<std::string>{StockLine("Mirage", "Bastone", "3", Fields("5")),
                                                         StockLine(kQtaMinCaption, "Classico", "2", Fields("3")),
                                                         StockLine("Romano", "Classico", "2", Fields("8")),
                                                         StockLine("Romano", "Classico", "2", Fields("4")),
                                                         StockLine("Romano", "Classico", "2", Fields("7")),
                                                         StockLine("Romano", "Classico", "2.5", Fields("2")),
                                                         StockLine("Romano", "Lapidario", "2", Fields("1"))}));
    // Erases indices 2 and 3, the rows holding 8 and 4, so the one holding 7 remains.
    dm->Stock().DeleteRows(2, 2);  // two of the three same-named rows

    // A row added later takes its sorted place as well.
    StockRow added;
    added.sFont = "Romano";
    added.sStile = "Classico";
    added.sCorpo = "3";
    added.counters.fill(6);
    // After the erase the order is Mirage, minimum, Romano C 2, Romano C 2.5, so
    // "Romano|Classico|3" sorts to index 4, before Lapidario.
    EXPECT_EQ(dm->Stock().AddRow(added), 4u);

    dm->Stock().Save();
    EXPECT_EQ(ReadFile(StockPath()), CrLf({StockLine("Mirage", "Bastone", "3", Fields("5")),
                                           StockLine("QtaMin", "Classico", "2", Fields("3")),
                                           StockLine("Romano", "Classico", "2", Fields("7")),
                                           StockLine("Romano", "Classico", "2.5", Fields("2")),
                                           StockLine("Romano", "Classico", "3", Fields("6")),
                                           StockLine("Romano", "Lapidario", "2", Fields("1"))}));
}

// The loaded order must be the same whether the file is already sorted or fully reversed.
TEST_F(StockStore, RowsInTheOppositeOrderOrAlreadyInOrderAreLoadedInOrder) {
    const std::vector<std::string> ordered{StockLine("Mirage", "Bastone", "3", Fields("5")),
                                           StockLine("Romano", "Classico", "2", Fields("8")),
                                           StockLine("Romano", "Classico", "2.5", Fields("2")),
                                           StockLine("Romano", "Lapidario", "2", Fields("1"))};
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the opposite order" : "in order");
        std::vector<std::string> lines = ordered;
        if (reversed) std::reverse(lines.begin(), lines.end());
        WriteStock(CrLf(lines));
        EXPECT_EQ(Show(Open()->Stock().Table()), ordered);
    }
    // Two rows of the same names in a file otherwise in the opposite order keep their order.
    WriteStock(CrLf({StockLine("Romano", "Lapidario", "2", Fields("1")), StockLine("Romano", "Classico", "2", Fields("8")),
                     StockLine("Romano", "Classico", "2", Fields("4")), StockLine("Mirage", "Bastone", "3", Fields("5"))}));
    EXPECT_EQ(Show(Open()->Stock().Table()),
              (std::vector<std::string>{StockLine("Mirage", "Bastone", "3", Fields("5")),
                                        StockLine("Romano", "Classico", "2", Fields("8")),
                                        StockLine("Romano", "Classico", "2", Fields("4")),
                                        StockLine("Romano", "Lapidario", "2", Fields("1"))}));
}

// Column 0 is a blank header, 1 and 2 come from the language file, and column 3+k shows counter
// k's character from kFileOrder.
TEST_F(StockStore, ColumnCaptions) {
    auto dm = Open();
    EXPECT_EQ(dm->stockCaptions[0], " ");
    EXPECT_EQ(dm->stockCaptions[1], "Carattere");
    EXPECT_EQ(dm->stockCaptions[2], "Corpo");
    for (int k = 0; k < kStockCounters; ++k) EXPECT_EQ(dm->stockCaptions[3 + k], std::string(1, kFileOrder[k])) << k;
}

// --- saving ---

TEST_F(StockStore, SavingAWellFormedFileWritesItBackByteForByte) {
    // Negative and zero counts mixed with Sequence values check that the written numbers are
    // exactly the ones read.
    std::vector<std::string> mixed = Sequence();
    mixed[CounterOf('7')] = "-12";
    mixed[CounterOf('Q')] = "-1";
    mixed[CounterOf('\xF2')] = "0";
    // The content is already sorted, uses the spelling "QtaMin" and CR LF line ends, so a save
    // that writes back what it loaded must reproduce it byte for byte.
    const std::string content = CrLf({StockLine("Mirage", "Bastone", "2.5", Fields("0")),
                                      StockLine("Mirage", "Bastone", "5", mixed),
                                      StockLine("QtaMin", "Classico", "2", Fields("3")),
                                      StockLine("Romano", "Classico", "3.5", Sequence()),
                                      StockLine("Romano", "Lapidario", "2", Fields("100000"))});
    WriteStock(content);
    auto dm = Open();
    const std::vector<std::string> loaded = Show(dm->Stock().Table());

    dm->Stock().Save();
    EXPECT_EQ(ReadFile(StockPath()), content);
    // Reading the written file again must give the same rows as the first load.
    dm->Stock().Load();
    EXPECT_EQ(Show(dm->Stock().Table()), loaded);
}

// An empty counter is written as "0" for counters ',' through '0' (indices 0 to 14) and as an
// empty field from 'A' (index 15) on. This is shown here for a row built in memory.
TEST_F(StockStore, EmptyCountersAreWrittenAs0UpToZeroAndAsEmptyFieldsFromAOn) {
    auto dm = Open();
    ASSERT_EQ(dm->Stock().Table().Size(), 0u);

    StockRow row;
    row.sFont = "Romano";
    row.sStile = "Classico";
    row.sCorpo = "2";
    row.counters.fill(0);
    row.counters[CounterOf(',')].reset();
    row.counters[CounterOf('1')].reset();
    row.counters[CounterOf('0')] = -2;
    row.counters[CounterOf('A')].reset();
    row.counters[CounterOf('B')] = 7;
    row.counters[CounterOf('\xF2')].reset();
    dm->Stock().AddRow(row);
    StockRow minimums;
    // A row built as a minimum row carries the caption in memory and bMinimum set. The save must
    // write it as "QtaMin".
    minimums.sFont = kQtaMinCaption;
    minimums.bMinimum = true;
    minimums.sStile = "Classico";
    minimums.sCorpo = "2";
    minimums.counters.fill(5);
    dm->Stock().AddRow(minimums);

    dm->Stock().Save();
    // Tracing the Romano line: indices 0 to 13 are "0", index 14 ('0') is -2, index 15 ('A') is
    // empty, index 16 ('B') is 7, and the emptied last counter leaves the line ending in "|".
    EXPECT_EQ(ReadFile(StockPath()),
              "QtaMin|Classico|2|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5|5\r\n"
              "Romano|Classico|2|0|0|0|0|0|0|0|0|0|0|0|0|0|0|-2||7|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|\r\n");

    // Reloaded, every counter has a value again.
    dm->Stock().Load();
    ASSERT_EQ(dm->Stock().Table().Size(), 2u);
    const StockRow* r = FindRow(dm->Stock().Table(), "Romano", "Classico", "2");
    ASSERT_NE(r, nullptr);
    // Empty fields load as 0, so after a save and a reload no counter is left empty.
    for (int k = 0; k < kStockCounters; ++k) EXPECT_TRUE(r->counters[k].has_value()) << kFileOrder[k];
    EXPECT_EQ(r->counters[CounterOf(',')], 0);
    EXPECT_EQ(r->counters[CounterOf('1')], 0);
    EXPECT_EQ(r->counters[CounterOf('A')], 0);
    EXPECT_EQ(r->counters[CounterOf('\xF2')], 0);
    EXPECT_EQ(r->counters[CounterOf('0')], -2);
    EXPECT_EQ(r->counters[CounterOf('B')], 7);
    EXPECT_EQ(dm->Stock().Minimums(), MinimumsFrom(Fields("5")));
}

// If a save cannot put its file in place, it throws an IoError naming Scorta.maz. The table in
// memory and the directory are then left as they were.
TEST_F(StockStore, ASaveThatCannotReplaceTheFileThrowsAndKeepsTheTable) {
    auto dm = Open();  // no stock file yet
    StockRow row;
    row.sFont = "Romano";
    row.sStile = "Classico";
    row.sCorpo = "2";
    row.counters.fill(4);
    dm->Stock().AddRow(row);
    const std::vector<std::string> before = Show(dm->Stock().Table());

    // A directory with something in it cannot be replaced by a file, even by root.
    WriteFile(StockPath() / "inside", "keep");
    try {
        dm->Stock().Save();
        // Reached only if Save returns normally; FAIL() ends the test body there.
        FAIL() << "saving over a directory must fail";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("Scorta.maz"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(StockPath() / "inside"), "keep");
    EXPECT_EQ(Show(dm->Stock().Table()), before);
    // Only the three expected entries: no temporary file from the failed save is left behind.
    EXPECT_EQ(DirectoryEntries(prog.Path()), (std::vector<std::string>{"Scorta.maz", "VORNA.ITA", "Vorna.ini"}));
}

// Lowers the size limit of files this process writes, for the life of the
// object; writing beyond it fails with EFBIG for every user, root included.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Saves the current limits first, so the destructor can restore them.
        ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        // With SIGXFSZ ignored, a write beyond the limit returns an error instead of killing the
        // process. The handler is set before the limit is lowered, so the limit never applies
        // while the default handler is still in place.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the
        // soft limit back without privileges.
        lower.rlim_cur = bytes;
        // ok_ is true only if both getrlimit and setrlimit succeeded; tests assert it before
        // relying on the limit.
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool Ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

// The old file survives whole even when the new content cannot be written. The table in memory and
// the directory contents are also unchanged.
TEST_F(StockStore, ASaveThatFailsHalfwayLeavesTheOldFileWhole) {
    const std::string content = CrLf({StockLine("QtaMin", "Classico", "2", Fields("3")),
                                      StockLine("Romano", "Classico", "2", Sequence()),
                                      StockLine("Romano", "Classico", "2.5", Fields("9"))});
    WriteStock(content);
    auto dm = Open();
    // Reset changes every count to 0, so the content Save must write differs from the file on
    // disk.
    dm->Stock().Reset();
    const std::vector<std::string> before = Show(dm->Stock().Table());
    {
        // A full line is well over 64 bytes, so the write fails before even the first line is
        // complete.
        FileSizeLimit limit(64);  // less than one line
        ASSERT_TRUE(limit.Ok());
        EXPECT_THROW(dm->Stock().Save(), IoError);
    }
    // The original bytes are still there, so the save never wrote into Scorta.maz directly.
    EXPECT_EQ(ReadFile(StockPath()), content);
    EXPECT_EQ(Show(dm->Stock().Table()), before);
    EXPECT_EQ(DirectoryEntries(prog.Path()), (std::vector<std::string>{"Scorta.maz", "VORNA.ITA", "Vorna.ini"}));
}

// --- reset ---

TEST_F(StockStore, ResetSetsEveryCounterOfEveryRowTo0WithoutWritingTheFile) {
    std::vector<std::string> sparse = Sequence();
    sparse[CounterOf('1')] = "-4";
    sparse[CounterOf('A')] = "";
    sparse[CounterOf('\xF2')] = "";
    const std::string content = CrLf({StockLine("Mirage", "Bastone", "3", Fields("-2")),
                                      StockLine("QtaMin", "Classico", "2", Fields("3")),
                                      StockLine("Romano", "Classico", "2", sparse)});
    WriteStock(content);
    auto dm = Open();
    // Counter 'B' of row 2 (the Romano row after sorting) is emptied, so Reset must also fill
    // empty counters.
    dm->Stock().SetCount(2, CounterOf('B'), std::nullopt);  // cleared in the grid

    dm->Stock().Reset();
    // Names stay as they are, the minimum row included, and all 42 counters of each row read 0.
    EXPECT_EQ(Show(dm->Stock().Table()), (std::vector<std::string>{StockLine("Mirage", "Bastone", "3", Fields("0")),
                                                         StockLine(kQtaMinCaption, "Classico", "2", Fields("0")),
                                                         StockLine("Romano", "Classico", "2", Fields("0"))}));
    // Reset works only in memory; the file keeps its content until a save.
    EXPECT_EQ(ReadFile(StockPath()), content);
}

// --- the minimum row, other copies of the program, damaged lines ---

TEST_F(StockStore, TheMinimumRowIsKnownByWhatItIsAndSurvivesAChangeOfLanguage) {
    // The minimum row is recognised by its bMinimum flag, not by its name. Switching language
    // renames it, and the file keeps the spelling "QtaMin".
    WriteStock(CrLf({StockLine("QtaMin", "Classico", "2", Fields("3")),
                     StockLine("Romano", "Classico", "2", Fields("1"))}));
    auto dm = Open();

    // The operator changes the language: the row takes the new caption.
    WriteLanguageFile(prog.Path() / "VORNA.DEU", {{"QtaMin", "Mindestmenge"}, {"Car", "Schrift"}});
    ASSERT_TRUE(dm->Messaggi.Open(prog.Path() / "VORNA.DEU"));
    // Renames the minimum row and the column captions after the message file has been switched.
    dm->SetStockLabels();
    const std::string german = "Mindestmenge";
    ASSERT_NE(FindRow(dm->Stock().Table(), german, "Classico", "2"), nullptr) << ::testing::PrintToString(Show(dm->Stock().Table()));
    EXPECT_EQ(dm->stockCaptions[1], "Schrift");
    // Its new caption sorts it among the rows.
    EXPECT_EQ(Show(dm->Stock().Table()).front(), StockLine(german, "Classico", "2", Fields("3")));
    // Every cell of the minimum row, counter 20 included, is marked Minimum.
    EXPECT_EQ(MarkStockCell(dm->Stock().Table().Row(0), 20, dm->Stock().Minimums()), StockCellMark::Minimum);

    // A row that merely bears the old caption is an ordinary row.
    StockRow lookalike;
    lookalike.sFont = kQtaMinCaption;
    lookalike.sStile = "Classico";
    lookalike.sCorpo = "3";
    lookalike.counters.fill(7);
    // A row named with the old caption but without bMinimum stays an ordinary row.
    dm->Stock().AddRow(lookalike);

    dm->Stock().Save();
    // Only the flagged row is written as "QtaMin"; the look-alike keeps its caption as its name in
    // the file.
    EXPECT_EQ(ReadFile(StockPath()), CrLf({StockLine("QtaMin", "Classico", "2", Fields("3")),
                                           StockLine(kQtaMinCaption, "Classico", "3", Fields("7")),
                                           StockLine("Romano", "Classico", "2", Fields("1"))}));
    // After a restart the minimums are there.
    auto again = Open();
    EXPECT_EQ(again->Stock().Minimums(), MinimumsFrom(Fields("3")));
    ASSERT_NE(FindRow(again->Stock().Table(), kQtaMinCaption, "Classico", "2"), nullptr);
    EXPECT_TRUE(FindRow(again->Stock().Table(), kQtaMinCaption, "Classico", "2")->bMinimum);
    // The line written under the caption itself is loaded as an ordinary row, because only the
    // spelling "QtaMin" marks a minimum row.
    EXPECT_FALSE(FindRow(again->Stock().Table(), kQtaMinCaption, "Classico", "3")->bMinimum);
}

// ChangedInStore reports that the file differs from the last one this store loaded or saved. A
// copy's own save does not count as a change for that copy.
TEST_F(StockStore, ASaveByAnotherCopyOfTheProgramIsNoticed) {
    WriteStock(CrLf({StockLine("Romano", "Classico", "2", Fields("5"))}));
    auto first = Open();
    auto second = Open();
    EXPECT_FALSE(first->Stock().ChangedInStore());
    EXPECT_FALSE(second->Stock().ChangedInStore());

    first->Stock().SetCount(0, CounterOf('A'), 4);
    first->Stock().Save();
    EXPECT_FALSE(first->Stock().ChangedInStore());
    // The first copy's save changed the file under the second copy.
    EXPECT_TRUE(second->Stock().ChangedInStore());

    // The second copy's save brings in what the first one saved.
    second->Stock().Save();
    EXPECT_FALSE(second->Stock().ChangedInStore());
    EXPECT_EQ(second->Stock().Table().Row(0).Count(CounterOf('A')), 4);
    EXPECT_FALSE(first->Stock().ChangedInStore());

    // A stock file that appears, or disappears, is a change as well.
    ProgramDir empty;
    // A store opened in a directory with no stock file.
    TdmVorna fresh(empty.Path());
    EXPECT_FALSE(fresh.Stock().ChangedInStore());
    WriteFile(empty.Path() / "Scorta.maz", CrLf({StockLine("Romano", "Classico", "2", Fields("1"))}));
    // A file that appears where there was none counts as a change.
    EXPECT_TRUE(fresh.Stock().ChangedInStore());
    // Deleting the stock file in the fixture's directory, which the second copy has read.
    fs::remove(StockPath());
    EXPECT_TRUE(second->Stock().ChangedInStore());
}

// Lines that cannot be rows are listed with their line numbers counted from 1, and an empty line
// is not listed. The first save keeps a copy of the original file before writing the sorted table.
TEST_F(StockStore, DamagedLinesAreListedAndTheFirstSaveKeepsTheFileAsItWas) {
    std::vector<std::string> cut = Fields("2");
    // 44 fields in all, one short of a full line.
    cut.pop_back();  // 44 fields
    const std::string content = CrLf({StockLine("Romano", "Classico", "2", Fields("1")),
                                      StockLine("Romano", "Classico", "3", cut), "", "garbage",
                                      StockLine("Mirage", "Bastone", "2", Fields("4"))});
    WriteStock(content);
    auto dm = Open();
    ASSERT_EQ(dm->Stock().Table().Size(), 2u);
    ASSERT_EQ(dm->Stock().SkippedLines().size(), 2u);  // an empty line is no damage
    // The cut line is the second line of the file.
    EXPECT_EQ(dm->Stock().SkippedLines()[0].line, 2u);
    EXPECT_EQ(dm->Stock().SkippedLines()[0].sFont, "Romano");
    EXPECT_EQ(dm->Stock().SkippedLines()[0].sStile, "Classico");
    EXPECT_EQ(dm->Stock().SkippedLines()[0].sCorpo, "3");
    EXPECT_EQ(dm->Stock().SkippedLines()[1].line, 4u);
    EXPECT_EQ(dm->Stock().SkippedLines()[1].sFont, "garbage");
    EXPECT_EQ(dm->Stock().SkippedLines()[1].sStile, "");

    // Save returns the path of the copy it kept, next to the stock file, named "Scorta_" plus more
    // and ending ".maz". The copy holds the file exactly as it was read.
    const fs::path copy = dm->Stock().Save();
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.parent_path(), prog.Path());
    EXPECT_EQ(copy.extension(), ".maz");
    EXPECT_EQ(copy.filename().string().rfind("Scorta_", 0), 0u) << copy;
    EXPECT_EQ(ReadFile(copy), content);
    // The new file holds only the two good rows, sorted, with the damaged lines gone.
    EXPECT_EQ(ReadFile(StockPath()), CrLf({StockLine("Mirage", "Bastone", "2", Fields("4")),
                                           StockLine("Romano", "Classico", "2", Fields("1"))}));
    // Once kept, the copy is not made again.
    EXPECT_TRUE(dm->Stock().SkippedLines().empty());
    EXPECT_TRUE(dm->Stock().Save().empty());
    EXPECT_EQ(DirectoryEntries(prog.Path()).size(), 4u);  // Scorta.maz, its copy, VORNA.ITA, Vorna.ini
}

// --- the counter of a character ---

TEST(StockFieldFor, NamesTheCounterOfEveryCharacterThatHasOne) {
    const struct {
        unsigned char c;
        const char* field;
    } cases[] = {
        {',', "iVirgola"}, {'.', "iPunto"},   {'-', "iMeno"},   {'+', "iPiu"},    {'*', "iAster"},
        {'0', "iZero"},    {'1', "iUno"},     {'2', "iDue"},    {'3', "iTre"},    {'4', "iQuattro"},
        {'5', "iCinque"},  {'6', "iSei"},     {'7', "iSette"},  {'8', "iOtto"},   {'9', "iNove"},
        {'A', "iA"},       {'a', "iA"},       {'M', "iM"},      {'m', "iM"},      {'Z', "iZ"},
        {'z', "iZ"},       {0xF2, "iOAcc"},   // ò
        {0xD2, "iOAcc"},   // Ò: inscription texts are upper-cased, so this is how an ò piece arrives
        {' ', ""},         {'\t', ""},        {'\0', ""},       {'\x1f', ""},     {'\'', ""},
        {'/', ""},         {'?', ""},         {'|', ""},        {'@', ""},        {'[', ""},
        {0x7F, ""},        {0xA0, ""},        {0xC0, ""},       // À
        {0xE0, ""},        // à
        {0xF3, ""},        // ó
    };
    // Printed as an int so that control bytes and bytes above 127 show readably in a failure.
    for (const auto& c : cases) EXPECT_EQ(StockFieldFor(c.c), c.field) << "character " << int(c.c);
}

// Checks all 256 byte values. A name is given exactly for the kFileOrder characters, the small
// letters and 0xD2, and for each of those CounterByName of the name agrees with StockCounterFor.
TEST(StockFieldFor, OnlyCounterCharactersSmallLettersAndCapitalOAccentHaveACounter) {
    std::set<unsigned char> expected(kFileOrder.begin(), kFileOrder.end());
    for (char c = 'a'; c <= 'z'; ++c) expected.insert(static_cast<unsigned char>(c));
    expected.insert(0xD2);
    for (int c = 0; c < 256; ++c) {
        const std::string field = StockFieldFor(static_cast<unsigned char>(c));
        EXPECT_EQ(!field.empty(), expected.count(static_cast<unsigned char>(c)) == 1) << "character " << c;
        if (!field.empty()) {
            EXPECT_EQ(StockTable::CounterByName(field), StockCounterFor(static_cast<unsigned char>(c)))
                << "character " << c;
        }
    }
    // The caption character of every counter maps back to that counter.
    for (int k = 0; k < kStockCounters; ++k)
        EXPECT_EQ(StockFieldFor(static_cast<unsigned char>(StockCounterChars()[k])), StockCounterNames()[k]);
}

// --- locating a row by the beginnings of its names ---

TEST(StockLocate, FindsTheFirstRowWhoseNamesBeginWithTheKey) {
    StockTable table;
    // Added out of order: the search follows the sorted order, not the insertion order.
    for (const auto& [font, style, height] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"Romano", "Lapidario", "2.5"},
             {"Romano", "Lapidario", "2"},
             {"Romano", "Classico", "3.5"},
             {"Romano", "Classico", "3"},
             {"Romano", "Classico", "2.5"},
             {"Mirage", "Bastone", "3.5"},
             {kQtaMinCaption, "Classico", "2"},
         }) {
        StockRow r;
        r.sFont = font;
        r.sStile = style;
        r.sCorpo = height;
        // Append keeps the table sorted, so the rows end up in name order rather than in the order
        // listed here.
        table.Append(r);
    }
    const struct {
        std::string font, style, height;
        const char* found;  // "font|style|height", or nullptr for none
    } cases[] = {
        {"Romano", "Lapidario", "2", "Romano|Lapidario|2"},
        {"Romano", "Classico", "2", nullptr},  // a height is its whole name, never the start of another
        {"Romano", "Classico", "2.5", "Romano|Classico|2.5"},
        {"Romano", "Classico", "3", "Romano|Classico|3"},
        {"Romano", "Classico", "3.5", "Romano|Classico|3.5"},
        {"Mirage", "Bastone", "3", nullptr},
        {"Mirage", "Bastone", "3.5", "Mirage|Bastone|3.5"},
        {"Roman", "Classico", "3", nullptr},
        {"Mirage", "Bastone", "2", nullptr},
        {"Romano", "Classico", "4", nullptr},
        {"Romano", "Bastone", "3.5", nullptr},
        {"Mirage", "Classico", "3", nullptr},
        {"Romano", "Classico", "2.55", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font + "|" + c.style + "|" + c.height);
        const auto at = table.Locate(c.font, c.style, c.height);
        if (!c.found) {
            // gtest evaluates the streamed message only when the expectation fails, that is, when
            // at holds a value, so *at names a real row there.
            EXPECT_FALSE(at.has_value()) << table.Row(*at).sCorpo;
            continue;
        }
        ASSERT_TRUE(at.has_value());
        const StockRow& r = table.Row(*at);
        EXPECT_EQ(r.sFont + "|" + r.sStile + "|" + r.sCorpo, c.found);
    }
    // Two rows of the same names: the one added first is found.
    StockRow again;
    // The comma operator runs the three assignments in order as one statement.
    again.sFont = "Romano", again.sStile = "Classico", again.sCorpo = "3";
    // A default StockRow has empty counters, as the check on the found row shows. Giving this copy
    // a 7 tells the two same-named rows apart.
    again.counters[0] = 7;
    table.Append(again);
    const auto first = table.Locate("Romano", "Classico", "3");
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(table.Row(*first).counters[0].has_value());
    // The later copy sorts right after the earlier one, since rows of equal names keep the order
    // they were added in.
    EXPECT_EQ(table.Row(*first + 1).counters[0], 7);
}

// --- consuming a composed slab ---

// Pieces taken from one stock row: every character of `pieces` once.
struct Taken {
    std::string font, style, height, pieces;
};

// One slab and its outcome. As the cases read, a run gives typeface index, style index, height
// index and text. noStockMessages is how many times kNoStockText must be reported.
struct ConsumeCase {
    const char* name;
    std::vector<test::Run> runs;
    std::vector<Taken> taken;
    int noStockMessages = 0;

    // gtest prints the parameter by its name instead of by its bytes.
    friend void PrintTo(const ConsumeCase& c, std::ostream* os) { *os << c.name; }
};

// With the default configuration, typeface index 0 (Romano) has the styles
// Classico and Lapidario and the heights "2", "2.5", "3", "3.5", "4", "5";
// typeface index 1 (Mirage) has the style Bastone and the heights "2.5",
// "3", "4", "5". Every stock row starts with 10 pieces of each character.
const std::vector<std::tuple<std::string, std::string, std::string>> kConsumeRows = {
    {"Romano", "Classico", "2"},  {"Romano", "Classico", "2.5"}, {"Romano", "Classico", "3.5"},
    {"Romano", "Lapidario", "5"}, {"Mirage", "Bastone", "3"},    {"QtaMin", "Classico", "2"},
};

class ConsumeStock : public StockStore, public ::testing::WithParamInterface<ConsumeCase> {};

TEST_P(ConsumeStock, TakesEveryPlacedPieceFromItsRow) {
    const ConsumeCase& c = GetParam();
    std::vector<std::string> lines;
    for (const auto& [font, style, height] : kConsumeRows) lines.push_back(StockLine(font, style, height, Fields("10")));
    WriteStock(CrLf(lines));
    auto dm = Open();
    // The catalogue supplies the style and height lists that run indices are resolved against, so
    // it must be loaded before ConsumeStock.
    dm->LoadTypefaceCatalogue();
    ASSERT_EQ(dm->Catalogue().lstStili1.size(), 2u);
    ASSERT_EQ(dm->Catalogue().lstStili2.size(), 1u);
    ASSERT_EQ(dm->Stock().Table().Size(), kConsumeRows.size());

    std::vector<std::string> messages;
    dm->ConsumeStock(test::SlabOf(*dm, c.runs), [&](const std::string& text) { messages.push_back(text); });

    EXPECT_EQ(messages, std::vector<std::string>(c.noStockMessages, kNoStockText));
    // Expected decrements keyed by row names and counter index. For example, "AAAANNMRI" gives 4
    // for A, 2 for N and 1 each for M, R and I.
    std::map<std::tuple<std::string, std::string, std::string, int>, int> expected;
    for (const Taken& t : c.taken)
        for (char p : t.pieces) ++expected[{t.font, t.style, t.height, CounterOf(p)}];
    for (const auto& [font, style, height] : kConsumeRows) {
        // The minimum row is in the table under its caption, not under the "QtaMin" spelling of
        // the file.
        const StockRow* r = FindRow(dm->Stock().Table(), font == "QtaMin" ? kQtaMinCaption : font, style, height);
        ASSERT_NE(r, nullptr);
        for (int k = 0; k < kStockCounters; ++k) {
            const auto it = expected.find({font, style, height, k});
            // Every counter of every row is checked, so a piece taken from the wrong row or the
            // wrong counter fails here.
            EXPECT_EQ(r->counters[k], 10 - (it == expected.end() ? 0 : it->second))
                << font << "|" << style << "|" << height << " counter of " << kFileOrder[k];
        }
    }
    // The consumed stock reaches the file only when the operator saves it.
    EXPECT_EQ(ReadFile(StockPath()), CrLf(lines));
}

INSTANTIATE_TEST_SUITE_P(
    Slabs, ConsumeStock,
    ::testing::Values(
        ConsumeCase{"AnnaMaria", {{0, 0, 0, "ANNA MARIA"}}, {{"Romano", "Classico", "2", "AAAANNMRI"}}},
        ConsumeCase{"LowerCaseLikeCapitals", {{0, 0, 0, "anna maria"}}, {{"Romano", "Classico", "2", "AAAANNMRI"}}},
        ConsumeCase{"DateFromItsOwnRow", {{0, 0, 0, "ANNA"}, {0, 1, 5, "*5-3-1932"}},
                    {{"Romano", "Classico", "2", "AANN"}, {"Romano", "Lapidario", "5", "*5-3-1932"}}},
        ConsumeCase{"SecondTypefaceDrawsOnMirage", {{1, 0, 1, "BASTONE"}}, {{"Mirage", "Bastone", "3", "BASTONE"}}},
        // "3" is a height of its own: never taken from the "3.5" row.
        ConsumeCase{"HeightFoundByItsWholeName", {{0, 0, 2, "ZETA"}, {0, 0, 1, "IO"}, {0, 0, 3, "UNO"}},
                    {{"Romano", "Classico", "2.5", "IO"}, {"Romano", "Classico", "3.5", "UNO"}}, 1},
        ConsumeCase{"PrefixFromTheRowOfItsOwnHeight", {{0, 0, 1, "DI"}, {0, 0, 0, "ROSSI"}},
                    {{"Romano", "Classico", "2", "ROSSI"}, {"Romano", "Classico", "2.5", "DI"}}},
        ConsumeCase{"TextWithoutRowIsReportedOnceAndTheOthersAreStillTaken",
                    {{0, 1, 0, "ABC"}, {0, 0, 0, "XY"}, {1, 0, 3, "12-12-2012"}},
                    {{"Romano", "Classico", "2", "XY"}}, 2},
        ConsumeCase{"StyleOutsideTheListHasNoRow", {{0, 7, 0, "ABC"}, {0, -1, 0, "ABC"}}, {}, 2},
        ConsumeCase{"HeightOutsideTheListHasNoRow", {{1, 0, 4, "ABC"}, {0, 0, 6, "ABC"}}, {}, 2},
        ConsumeCase{"BlanksAreNeitherTakenNorReported", {{0, 1, 0, "   "}, {0, 7, 0, " \t"}}, {}},
        ConsumeCase{"CharactersWithoutPiecesTakeNothing", {{0, 0, 0, "D'ANNA, \xC0 +*."}},
                    {{"Romano", "Classico", "2", "DANNA,+*."}}},
        ConsumeCase{"AccentedOTakesTheOAccPiece", {{0, 0, 0, "NICOL\xD2"}, {0, 0, 0, "nicol\xF2"}},
                    {{"Romano", "Classico", "2", "NICOL\xF2NICOL\xF2"}}},
        ConsumeCase{"CountersGoBelow0", {{0, 0, 0, "MMMMMMMMMMMM"}}, {{"Romano", "Classico", "2", "MMMMMMMMMMMM"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With TipoFont2 renamed Esperia in the ini, pieces of the second typeface still come from the
// "Mirage" row. The Esperia row stays at 10 and nothing is reported.
TEST(ConsumeStockTypefaceNames, TheSecondTypefaceDrawsOnMirageWhateverItIsCalled) {
    std::vector<std::string> ini = ProgramDir::DefaultIni();
    for (std::string& line : ini)
        if (line == "TipoFont2=Mirage") line = "TipoFont2=Esperia";
    ProgramDir prog(ini);
    const std::string content = CrLf({StockLine("Esperia", "Bastone", "3", Fields("10")),
                                      StockLine("Mirage", "Bastone", "3", Fields("10"))});
    WriteFile(prog.Path() / "Scorta.maz", content);
    TdmVorna dm(prog.Path());
    dm.LoadTypefaceCatalogue();

    int messages = 0;
    dm.ConsumeStock(test::SlabOf(dm, {{1, 0, 1, "AB"}}), [&](const std::string&) { ++messages; });
    EXPECT_EQ(messages, 0);
    ASSERT_EQ(dm.Stock().Table().Size(), 2u);
    std::vector<std::string> taken = Fields("10");
    taken[CounterOf('A')] = "9";
    taken[CounterOf('B')] = "9";
    EXPECT_EQ(Show(dm.Stock().Table()), (std::vector<std::string>{StockLine("Esperia", "Bastone", "3", Fields("10")),
                                                        StockLine("Mirage", "Bastone", "3", taken)}));
}

// The colouring rule of the stock window, on the core's rows.
TEST(StockCellMarks, FollowTheMinimumRowAndTheMinimums) {
    const std::string caption = kQtaMinCaption;
    // The minimums are the minimum row's fields, read as any count is.
    std::vector<std::string> fields(42, "1");
    fields[15] = "5";    // A
    fields[16] = "";     // B: empty counts as 0
    fields[17] = "x";    // C: not a number counts as 0
    fields[18] = "0x10"; // D: not a decimal integer counts as 0
    fields[19] = " 3 ";  // E: blanks around a number are ignored
    fields[20] = "-7";
    fields[21] = "+2";
    fields[22] = "2147483648";  // beyond any count: 0
    StockTable table;
    // Two lines are named "QtaMin". Sorted, the Bastone one with 8s comes first in the table, but
    // the minimums must come from the Classico one, which comes first in the file.
    ParseStockFile(CrLf({StockLine("Romano", "Classico", "2", Fields("1")), StockLine("QtaMin", "Classico", "2", fields),
                         StockLine("QtaMin", "Bastone", "9", Fields("8"))}),
                   caption, table);
    const StockMinimums minimums = MinimumsOf(table);
    EXPECT_EQ(minimums[19], 3);
    EXPECT_EQ(minimums[20], -7);
    EXPECT_EQ(minimums[21], 2);
    EXPECT_EQ(minimums[22], 0);
    // Counter 0 reads 1 from the Classico line, not 8 from the Bastone line that sorts first.
    EXPECT_EQ(minimums[0], 1) << "the first minimum row of the file, not of the table";

    StockRow row;
    row.sFont = "Romano";
    for (auto& c : row.counters) c = 1;
    auto mark = [&](int k) { return MarkStockCell(row, k, minimums); };

    for (const auto& [count, expected] : std::vector<std::pair<int, StockCellMark>>{
             {4, StockCellMark::Below}, {5, StockCellMark::Enough}, {6, StockCellMark::Enough}}) {
        row.counters[15] = count;
        EXPECT_EQ(mark(15), expected) << count;
    }
    row.counters[15].reset();  // a cleared count is 0
    // An empty count is compared as 0, which is under the minimum of 5.
    EXPECT_EQ(mark(15), StockCellMark::Below);
    row.counters[16] = 0;
    EXPECT_EQ(mark(16), StockCellMark::Enough);
    // B's minimum is 0, so only a negative count falls below it.
    row.counters[16] = -1;
    EXPECT_EQ(mark(16), StockCellMark::Below);
    row.counters[17] = 0;
    EXPECT_EQ(mark(17), StockCellMark::Enough);
    row.counters[18] = 0;
    EXPECT_EQ(mark(18), StockCellMark::Enough);
    // Column -1 stands for the text columns; on an ordinary row they are Normal.
    EXPECT_EQ(mark(-1), StockCellMark::Normal);  // the text columns

    // A row named like the minimum row's caption is not the minimum row.
    row.sFont = caption;
    EXPECT_EQ(mark(-1), StockCellMark::Normal);
    // Every cell of the minimum row, text columns included.
    row.bMinimum = true;
    // Index -1 for the text columns through 41 for the last counter, all marked Minimum.
    for (int k = -1; k < 42; ++k) EXPECT_EQ(mark(k), StockCellMark::Minimum) << k;

    // Without minimums (no minimum row in the file) nothing is below.
    row.bMinimum = false;
    row.sFont = "Mirage";
    row.counters[20] = 0;
    // With all-zero minimums a count of 0 is Enough; only a negative count could be Below.
    EXPECT_EQ(MarkStockCell(row, 20, {}), StockCellMark::Enough);
    table.Clear();
    // A table without a minimum row gives all-zero minimums.
    EXPECT_EQ(MinimumsOf(table), StockMinimums{});
}

TEST(StockTableErase, RemovesRowsAndKeepsTheOrder) {
    StockTable t;
    for (const char* h : {"2", "3", "4", "5"}) {
        StockRow r;
        r.sFont = "Romano";
        r.sStile = "Classico";
        r.sCorpo = h;
        t.Append(r);
    }
    // Erase(start, count) removes heights "3" and "4", and the remaining rows keep their order.
    t.Erase(1, 2);
    ASSERT_EQ(t.Size(), 2u);
    EXPECT_EQ(t.Row(0).sCorpo, "2");
    EXPECT_EQ(t.Row(1).sCorpo, "5");
    t.Erase(1);
    EXPECT_EQ(t.Size(), 1u);
    // A start past the end removes nothing and does not throw.
    t.Erase(5);  // past the end: nothing
    EXPECT_EQ(t.Size(), 1u);
}

// Rows loaded together come in the order of their names, byte by byte,
// rows of the same names in the order they came: names that differ only
// after their 16th byte, names that are the beginning of others, names
// with a NUL byte or bytes above 127, in random, reversed and nearly
// reversed order.
TEST(StockTableAppendAll, OrdersRowsAsTheirNamesCompareAndKeepsTheOrderOfEqualOnes) {
    const std::vector<std::string> names{"",
                                         "A",
                                         "AB",
                                         std::string("AB\0", 3),
                                         std::string("AB\0C", 4),
                                         "ABCDEFGHIJKLMNOP",
                                         "ABCDEFGHIJKLMNOPQ",
                                         "ABCDEFGHIJKLMNOPR",
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                         "ABCDEFGHIJKLMNO",
                                         "Stile10000",
                                         "Stile10001",
                                         "\xC0TRE",
                                         "Z"};
    // A fixed seed gives the same 3000 rows on every run, so a failure can be repeated.
    std::mt19937 random(5);
    auto pick = [&] { return names[random() % names.size()]; };
    for (const char* arrangement : {"random", "reversed", "nearly reversed"}) {
        SCOPED_TRACE(arrangement);
        std::vector<StockRow> rows(3000);
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].sFont = pick();
            rows[i].sStile = pick();
            rows[i].sCorpo = pick();
            // counters[0] tags each row with its input position, which is how equal-named rows are
            // checked for stable order.
            rows[i].counters[0] = static_cast<int32_t>(i);  // where it came from
        }
        auto less = [](const StockRow& a, const StockRow& b) {
            return std::tie(a.sFont, a.sStile, a.sCorpo) < std::tie(b.sFont, b.sStile, b.sCorpo);
        };
        if (std::string(arrangement) != "random") {
            // A stable sort with the arguments swapped gives descending order, and equal names
            // stay in their previous relative order.
            std::stable_sort(rows.begin(), rows.end(), [&](const StockRow& a, const StockRow& b) { return less(b, a); });
            if (std::string(arrangement) == "nearly reversed")
                for (size_t i = 0; i + 1 < rows.size(); i += 7) std::swap(rows[i], rows[i + 1]);
            // Re-tags after rearranging, so the tag is the position in the input AppendAll
            // actually receives.
            for (size_t i = 0; i < rows.size(); ++i) rows[i].counters[0] = static_cast<int32_t>(i);
        }
        std::vector<StockRow> expected = rows;
        // std::string compares chars as unsigned, so "\xC0TRE" sorts after "Z", "AB" before
        // "AB\0", and "AB\0" before "AB\0C".
        std::stable_sort(expected.begin(), expected.end(), less);
        StockTable table;
        table.AppendAll(rows);
        ASSERT_EQ(table.Size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const StockRow& got = table.Row(i);
            ASSERT_EQ(std::tie(got.sFont, got.sStile, got.sCorpo, got.counters[0]),
                      std::tie(expected[i].sFont, expected[i].sStile, expected[i].sCorpo, expected[i].counters[0]))
                << "row " << i;
        }
    }
}

// The minimum row takes the caption of the language in use, so a stock in
// order (or in the opposite order) under another caption has that one row
// out of place, wherever it stands. Such a stock comes in the order of the
// names all the same, rows of the same names in the order they came, also
// when the minimum row has the names of another row, and also when a second
// row is out of place too.
TEST(StockTableAppendAll, AStockInOrderButForItsMinimumRowComesInOrder) {
    struct Case {
        const char* what;
        bool reversed;
        // Index into the 300 rows before renaming; 0, 150 and 299 put the minimum row first, in
        // the middle and last.
        size_t minimumAt;        // where the minimum row stands among the rows, before it is renamed
        const char* caption;     // the minimum row's name, or none: the names of the row after it
        bool twins;              // each name twice, one after the other
        bool anotherOutOfPlace;  // a second row swapped with its neighbour
    };
    const Case cases[] = {
        {"in order, the minimum row first, its caption in the middle", false, 0, "M", false, false},
        {"in order, the minimum row in the middle, its caption first", false, 150, "", false, false},
        {"in order, the minimum row last, its caption in the middle", false, 299, "M", false, false},
        {"in order, the minimum row in the middle, its caption last", false, 150, "ZZ", false, false},
        {"in order, rows in pairs, the minimum row named as a later pair", false, 10, "M", true, false},
        {"in order, rows in pairs, the minimum row named as an earlier pair", false, 290, "A", true, false},
        {"in order, a second row out of place", false, 0, "M", false, true},
        {"opposite order, the minimum row first, its caption in the middle", true, 0, "M", false, false},
        {"opposite order, the minimum row in the middle, its caption last", true, 150, "ZZ", false, false},
        {"opposite order, the minimum row last, its caption first", true, 299, "", false, false},
        {"opposite order, the minimum row named as the row after it", true, 0, nullptr, false, false},
        {"opposite order, rows in pairs", true, 10, "M", true, false},
        {"opposite order, a second row out of place", true, 0, "M", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<StockRow> rows(300);
        for (size_t i = 0; i < rows.size(); ++i) {
            // With twins each n is used twice, so rows 2n and 2n+1 share all three names.
            const size_t n = c.twins ? i / 2 : i;
            // Rows 0 to 99 are "A", 100 to 199 "M", 200 to 299 "Z". Styles rise with n within each
            // typeface, so the rows start out sorted.
            rows[i].sFont = n < 100 ? "A" : n < 200 ? "M" : "Z";
            rows[i].sStile = "Stile" + std::to_string(10000 + n % 100);
            rows[i].sCorpo = c.twins ? "2" : std::to_string(n % 3);
        }
        if (c.reversed) std::reverse(rows.begin(), rows.end());
        // Swapping rows 200 and 201 puts a second row out of place besides the minimum row.
        if (c.anotherOutOfPlace) std::swap(rows[200], rows[201]);
        StockRow& minimum = rows[c.minimumAt];
        if (c.caption)
            minimum.sFont = c.caption;
        else
            minimum = rows[c.minimumAt + 1];
        minimum.bMinimum = true;
        // Tags are given after all rearranging, so they record the exact input order AppendAll
        // sees.
        for (size_t i = 0; i < rows.size(); ++i) rows[i].counters[0] = static_cast<int32_t>(i);  // where it came from
        std::vector<StockRow> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [](const StockRow& a, const StockRow& b) {
            return std::tie(a.sFont, a.sStile, a.sCorpo) < std::tie(b.sFont, b.sStile, b.sCorpo);
        });
        StockTable table;
        table.AppendAll(rows);
        ASSERT_EQ(table.Size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const StockRow& got = table.Row(i);
            // bMinimum is compared too, so the flagged row must land in its sorted place rather
            // than just keep a matching name.
            ASSERT_EQ(std::tie(got.sFont, got.sStile, got.sCorpo, got.counters[0], got.bMinimum),
                      std::tie(expected[i].sFont, expected[i].sStile, expected[i].sCorpo, expected[i].counters[0],
                               expected[i].bMinimum))
                << "row " << i;
        }
    }
}

// A stock of many megabytes, read in parts side by side, reads as its
// lines read a few at a time: the same rows in the same order, the same
// lines skipped with the same numbers, whatever the line ends and wherever
// the rows that need a second look (a counter with blanks or letters) and
// the minimum row fall.
TEST(ParseStockFile, ALargeStockReadsAsItsLinesReadAFewAtATime) {
    std::vector<std::string> lines;
    for (int i = 0; lines.size() < 60000; ++i) {
        const std::string font = i % 3 ? "Romano" : "Mirage";
        const std::string style = "Stile" + std::to_string(i % 997);
        const std::string height = std::to_string(i % 13);
        switch (i % 11) {
            // Counters with blanks around them, read as 7, need more than plain digit parsing.
            case 3: lines.push_back(StockLine(font, style, height, Fields(" 7 "))); break;
            // Only four fields, so the line is skipped and listed.
            case 5: lines.push_back(font + "|" + style + "|corta"); break;
            // An empty line yields neither a row nor a skipped line.
            case 7: lines.push_back(""); break;
            default: lines.push_back(StockLine(font, style, height, Fields(std::to_string(i % 100000)))); break;
        }
        if (i == 45000) lines.push_back(StockLine("QtaMin", "", "", Fields("2")));
    }
    // Five line ends in rotation, including a bare CR. kFew (1000) is a multiple of 5, so each
    // line gets the same end in its part as in the whole text.
    const char* const endings[] = {"\r\n", "\r\n", "\n", "\r\n", "\r"};
    auto text = [&](size_t from, size_t to) {
        std::string t;
        for (size_t n = from; n < to; ++n) t += lines[n] + endings[n % std::size(endings)];
        return t;
    };
    const std::string whole = text(0, lines.size());
    // Over 8 MiB, so the file is large enough to be read in parts side by side.
    ASSERT_GT(whole.size(), size_t{8} << 20) << "large enough to be read in parts";

    std::vector<std::string> expectedRows;
    std::vector<SkippedStockLine> expectedSkipped;
    std::vector<StockRow> rows;
    constexpr size_t kFew = 1000;
    for (size_t from = 0; from < lines.size(); from += kFew) {
        StockTable part;
        std::vector<SkippedStockLine> skipped;
        // Each part is parsed alone, with line numbers counted within the part.
        ParseStockFile(text(from, std::min(from + kFew, lines.size())), "Qta minima", part, &skipped);
        for (const StockRow& r : part.Rows()) rows.push_back(r);
        for (SkippedStockLine& line : skipped) {
            line.line += from;
            expectedSkipped.push_back(line);
        }
    }
    // A stable sort of the rows concatenated from the parts gives the order one parse of the whole
    // file must produce.
    std::stable_sort(rows.begin(), rows.end(), [](const StockRow& a, const StockRow& b) {
        return std::tie(a.sFont, a.sStile, a.sCorpo) < std::tie(b.sFont, b.sStile, b.sCorpo);
    });
    // " minimum" marks the flagged row, so its flag is compared along with its names and counts.
    for (const StockRow& r : rows) expectedRows.push_back(Show(r) + (r.bMinimum ? " minimum" : ""));

    StockTable table;
    std::vector<SkippedStockLine> skipped;
    ParseStockFile(whole, "Qta minima", table, &skipped);
    std::vector<std::string> read;
    for (const StockRow& r : table.Rows()) read.push_back(Show(r) + (r.bMinimum ? " minimum" : ""));
    EXPECT_EQ(read, expectedRows);
    // Skipped lines must match in number and order, and each must have the same line number and
    // the same three names.
    ASSERT_EQ(skipped.size(), expectedSkipped.size());
    for (size_t n = 0; n < skipped.size(); ++n)
        EXPECT_EQ(std::tie(skipped[n].line, skipped[n].sFont, skipped[n].sStile, skipped[n].sCorpo),
                  std::tie(expectedSkipped[n].line, expectedSkipped[n].sFont, expectedSkipped[n].sStile,
                           expectedSkipped[n].sCorpo))
            << n;
}

}  // namespace
}  // namespace vorna
