// The journal of stock movements, undoing the last taking, and the order list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodule.h"
#include "files.h"
#include "fixture.h"
#include "journal.h"
#include "stock.h"
#include "text.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::DiskFullAfter;
using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

// These are the counter indices the tests use for the letters A, N, B and M, as the journal lines
// and the order list below show.
constexpr int kA = 15, kN = 28, kB = 16, kM = 27;

// Builds one line of Scorta.maz: font|style|height followed by kStockCounters copies of value. For
// example, ("Romano", "Classico", "2", 10) gives "Romano|Classico|2|10|10|…".
std::string StockLine(const std::string& font, const std::string& style, const std::string& height, int value) {
    std::string line = font + "|" + style + "|" + height;
    for (int k = 0; k < kStockCounters; ++k) line += "|" + std::to_string(value);
    return line;
}

// A movement without its time, as one readable line.
std::string Show(const StockMovement& m) {
    StockMovement copy = m;
    // The time is fixed at 19 characters, so substr(20) drops it with its comma. With the id
    // cleared, the line ends in the comma before the empty id, and that comma is cut.
    copy.time = "0000-00-00 00:00:00";
    copy.id.clear();
    const std::string line = FormatJournalLine(copy).substr(20);
    return line.substr(0, line.size() - 1);  // without the id's field
}

std::vector<std::string> Show(const std::vector<StockMovement>& movements) {
    std::vector<std::string> lines;
    for (const auto& m : movements) lines.push_back(Show(m));
    return lines;
}

class Journal : public ::testing::Test {
protected:
    void SetUp() override {
        // Three rows: the QtaMin row, which RowOf passes over as the minimum row, and the heights
        // "2" and "3" with every count at 10.
        WriteFile(prog.Path() / "Scorta.maz", CrLf({StockLine("QtaMin", "Classico", "2", 3),
                                                    StockLine("Romano", "Classico", "2", 10),
                                                    StockLine("Romano", "Classico", "3", 10)}));
        dm = std::make_unique<TdmVorna>(prog.Path());
        // The catalogue is loaded so that height indices map to rows and to their heights.
        dm->LoadTypefaceCatalogue();
    }
    fs::path JournalPath() const { return prog.Path() / "MovimentiScorta.csv"; }
    size_t RowOf(const std::string& height) const {
        // Returns the first row that is not the minimum row and has that height; if none matches,
        // it records a failure and returns 0.
        for (size_t i = 0; i < dm->Stock().Table().Size(); ++i)
            if (!dm->Stock().Table().Row(i).bMinimum && dm->Stock().Table().Row(i).sCorpo == height) return i;
        ADD_FAILURE() << "no row " << height;
        return 0;
    }
    // Prints "ANNA" at height index `height` ("2" is index 0 of the demo list).
    void TakeAnna(int heightIndex, const std::string& layout) {
        dm->sFileLayout = layout;
        // The layout name set just before becomes the movement's layout; an empty name is
        // journaled as "manual", as a test below shows.
        dm->ConsumeStock(test::SlabOf(*dm, {{0, 0, heightIndex, "ANNA"}}), nullptr);
    }

    ProgramDir prog;
    std::unique_ptr<TdmVorna> dm;
};

TEST_F(Journal, EveryKindOfMovementIsWrittenWhenTheStockIsSaved) {
    ASSERT_EQ(dm->Catalogue().HeightMM(0, 0) > 0, true);
    const size_t two = RowOf("2");
    // ANNA takes two A and two N from the row of "2": each goes from 10 to 8, journaled as -2 and
    // 8.
    TakeAnna(0, "Rossi.LAP");
    dm->Stock().SetCount(two, kB, 15);
    // Setting a count to the value it already holds records no movement.
    dm->Stock().SetCount(two, kM, dm->Stock().Table().Row(two).counters[kM]);  // unchanged: no movement
    // A deletion is journaled with the character, change and after fields left empty.
    dm->Stock().DeleteRows(RowOf("3"), 1);
    EXPECT_FALSE(fs::exists(JournalPath())) << "nothing is written before the save";

    // Save writes the header line first, then the movements in the order they happened, then
    // forgets them.
    dm->Stock().Save();
    const std::string journal = ReadFile(JournalPath());
    EXPECT_EQ(journal.substr(0, journal.find("\r\n")), kJournalHeader);
    EXPECT_EQ(Show(ReadJournal(JournalPath())), (std::vector<std::string>{
                                                    "taken,Romano,Classico,2,A,-2,8,Rossi.LAP",
                                                    "taken,Romano,Classico,2,N,-2,8,Rossi.LAP",
                                                    "edited,Romano,Classico,2,B,5,15,manual",
                                                    "deleted,Romano,Classico,3,,,,manual",
                                                }));
    EXPECT_TRUE(dm->Stock().Movements().empty());

    // A reset: one line per row, the minimum row included; appended.
    dm->Stock().Reset();
    dm->Stock().Save();
    const auto all = Show(ReadJournal(JournalPath()));
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[4], "reset,QtaMin,Classico,2,,,0,manual");
    EXPECT_EQ(all[5], "reset,Romano,Classico,2,,,0,manual");
    // The time of every line is the moment it happened.
    for (const auto& m : ReadJournal(JournalPath())) EXPECT_EQ(m.time.size(), 19u);
}

TEST(JournalLine, ReadsBackWhatItWritesQuotesIncluded) {
    StockMovement m;
    m.time = "2026-12-12 21:30:05";
    m.kind = MovementKind::Taken;
    m.sFont = "Romano";
    // The comma and the quotes force the style into quotes with the inner quotes doubled; the
    // character "," is quoted as well.
    m.sStile = "Classico, \"nuovo\"";
    m.sCorpo = "2.5";
    m.character = ",";
    m.change = -3;
    // A count may be negative after a taking.
    m.after = -1;
    m.layout = "Famiglia Ricci.LAP";
    m.id = "6759f2a5-1f3c-8e0a41d2";
    const std::string line = FormatJournalLine(m);
    EXPECT_EQ(line, "2026-12-12 21:30:05,taken,Romano,\"Classico, \"\"nuovo\"\"\",2.5,\",\",-3,-1,Famiglia Ricci.LAP,"
                    "6759f2a5-1f3c-8e0a41d2");
    StockMovement back;
    ASSERT_TRUE(ParseJournalLine(line, back));
    EXPECT_EQ(back, m);
    // A line of a journal written before ids: read with none.
    ASSERT_TRUE(ParseJournalLine(line.substr(0, line.rfind(',')), back));
    EXPECT_EQ(back.id, "");

    // Refused: the header, an empty line, an unknown kind, a change that is no number, an unclosed
    // quote, and a line lacking its layout field.
    for (const char* bad : {kJournalHeader, "", "2026-12-12 21:30:05,stolen,R,C,2,A,1,1,manual",
                            "2026-12-12 21:30:05,taken,R,C,2,A,x,1,manual", "2026-12-12 21:30:05,taken,R,\"C,2,A,1,1,m",
                            "2026-12-12 21:30:05,taken,R,C,2,A,1,1"})
        EXPECT_FALSE(ParseJournalLine(bad, back)) << bad;
}

TEST_F(Journal, AFailedSaveLeavesTheStockAndTheJournalAsTheyWere) {
    TakeAnna(0, "Rossi.LAP");
    dm->Stock().Save();
    const std::string stock = ReadFile(prog.Path() / "Scorta.maz");
    const std::string journal = ReadFile(JournalPath());
    // A second taking waits for the saves below, each of which fails.
    TakeAnna(0, "Bianchi.LAP");

    // The journal cannot be written: nothing is.
    ::chmod(JournalPath().c_str(), 0444);
    EXPECT_THROW(dm->Stock().Save(), IoError);
    EXPECT_EQ(ReadFile(prog.Path() / "Scorta.maz"), stock);
    EXPECT_EQ(ReadFile(JournalPath()), journal);
    ::chmod(JournalPath().c_str(), 0644);

    // The stock cannot be written after the journal was: the journal is put back.
    ::chmod((prog.Path() / "Scorta.maz").c_str(), 0444);
    EXPECT_THROW(dm->Stock().Save(), IoError);
    EXPECT_EQ(ReadFile(prog.Path() / "Scorta.maz"), stock);
    EXPECT_EQ(ReadFile(JournalPath()), journal);
    ::chmod((prog.Path() / "Scorta.maz").c_str(), 0644);

    // A disk that fills up halfway.
    {
        // There is room for only 10 bytes more than the present journal, less than the pending
        // lines need, so the write fails partway.
        DiskFullAfter full(journal.size() + 10);
        ASSERT_TRUE(full.Ok());
        EXPECT_THROW(dm->Stock().Save(), IoError);
    }
    EXPECT_EQ(ReadFile(prog.Path() / "Scorta.maz"), stock);
    EXPECT_EQ(ReadFile(JournalPath()), journal);
    // The folder holds exactly its four files afterwards, with no temporary or backup file left
    // behind.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(prog.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"MovimentiScorta.csv", "Scorta.maz", "VORNA.ITA", "Vorna.ini"}));

    // The movements wait for the next save that succeeds.
    dm->Stock().Save();
    // The two lines of the first taking and the two of the pending one.
    EXPECT_EQ(ReadJournal(JournalPath()).size(), 4u);
}

TEST_F(Journal, AJournalPastItsSizeStartsAfreshAndKeepsTheOldOne) {
    std::string big = std::string(kJournalHeader) + "\r\n";
    const std::string line = "2026-01-01 10:00:00,edited,Romano,Classico,2,A,1,1,manual\r\n";
    while (big.size() <= kJournalRotateBytes) big += line;
    WriteFile(JournalPath(), big);
    TakeAnna(0, "Rossi.LAP");
    dm->Stock().Save();
    // The full journal moves unchanged to MovimentiScorta.1.csv, and the new journal holds only
    // this save's two lines.
    EXPECT_EQ(ReadFile(prog.Path() / "MovimentiScorta.1.csv"), big);
    EXPECT_EQ(Show(ReadJournal(JournalPath())), (std::vector<std::string>{"taken,Romano,Classico,2,A,-2,8,Rossi.LAP",
                                                                          "taken,Romano,Classico,2,N,-2,8,Rossi.LAP"}));
}

TEST_F(Journal, UndoPutsBackTheLastTakingExactlyOnce) {
    const size_t two = RowOf("2");
    TakeAnna(0, "Rossi.LAP");
    dm->Stock().Save();
    // The counts after the first taking: A and N at 8.
    const auto afterFirst = dm->Stock().Table().Row(two).counters;
    // The second taking brings A and N to 6.
    TakeAnna(0, "Rossi.LAP");  // Yes answered twice by mistake
    // Edits after the taking do not hide it.
    dm->Stock().SetCount(two, kM, 1);
    dm->Stock().Save();
    // A new data module reads everything back from disk, so the undo below works from the saved
    // journal.
    dm = std::make_unique<TdmVorna>(prog.Path());  // after a restart
    dm->LoadTypefaceCatalogue();

    EXPECT_EQ(Show(dm->Stock().LastTaking()), (std::vector<std::string>{"taken,Romano,Classico,2,A,-2,6,Rossi.LAP",
                                                                "taken,Romano,Classico,2,N,-2,6,Rossi.LAP"}));
    // The undone lines reverse the taking: +2 each, bringing A and N from 6 back to 8.
    EXPECT_EQ(Show(dm->Stock().UndoLastTaking()), (std::vector<std::string>{"undone,Romano,Classico,2,A,2,8,Rossi.LAP",
                                                                    "undone,Romano,Classico,2,N,2,8,Rossi.LAP"}));
    // Only A and N are put back; the later edit of M to 1 stays.
    auto expected = afterFirst;
    expected[kM] = 1;
    EXPECT_EQ(dm->Stock().Table().Row(RowOf("2")).counters, expected);
    EXPECT_TRUE(dm->Stock().Changed());
    // The same taking is not put back twice, saved or not.
    EXPECT_TRUE(dm->Stock().LastTaking().empty());
    EXPECT_TRUE(dm->Stock().UndoLastTaking().empty());
    dm->Stock().Save();
    EXPECT_TRUE(dm->Stock().LastTaking().empty());
    EXPECT_EQ(Show(ReadJournal(JournalPath())).back(), "undone,Romano,Classico,2,N,2,8,Rossi.LAP");

    // A taking not saved yet can be undone as well.
    TakeAnna(0, "");
    EXPECT_EQ(Show(dm->Stock().UndoLastTaking()), (std::vector<std::string>{"undone,Romano,Classico,2,A,2,8,manual",
                                                                    "undone,Romano,Classico,2,N,2,8,manual"}));
}

TEST_F(Journal, UndoNamesThePiecesItCouldNotPutBack) {
    // One slab taking from two rows; the row of "3" is deleted by hand since.
    dm->sFileLayout = "Rossi.LAP";
    // The two pieces use height indices 0 and 2, which the row lookup names "2" and "3".
    dm->ConsumeStock(test::SlabOf(*dm, {{0, 0, 0, "ANNA"}, {0, 0, 2, "ANNA"}}), nullptr);  // "2" and "3"
    dm->Stock().Save();
    dm->Stock().DeleteRows(RowOf("3"), 1);
    std::vector<StockMovement> notPutBack;
    // Only the row of "2" is put back. The lines of row "3", whose row is gone, come back in
    // notPutBack as their original taken lines.
    EXPECT_EQ(Show(dm->Stock().UndoLastTaking(&notPutBack)), (std::vector<std::string>{"undone,Romano,Classico,2,A,2,10,Rossi.LAP",
                                                                               "undone,Romano,Classico,2,N,2,10,Rossi.LAP"}));
    EXPECT_EQ(Show(notPutBack), (std::vector<std::string>{"taken,Romano,Classico,3,A,-2,8,Rossi.LAP",
                                                          "taken,Romano,Classico,3,N,-2,8,Rossi.LAP"}));
}

TEST_F(Journal, AForgedTakingCannotPushACountPastItsRange) {
    // The forged A line changes by -2147483648, the lowest 32-bit value, so undoing it would add
    // 2147483648.
    WriteFile(JournalPath(), CrLf({kJournalHeader,
                                   "2026-12-12 21:30:05,taken,Romano,Classico,2,A,-2147483648,0,Rossi.LAP",
                                   "2026-12-12 21:30:05,taken,Romano,Classico,2,N,-2,8,Rossi.LAP"}));
    const size_t two = RowOf("2");
    // Count A is set to 2147483647, the highest 32-bit value.
    test::SetCountAsRead(dm->Stock(), two, kA, 2147483647);  // as a damaged file may hold it
    std::vector<StockMovement> notPutBack;
    // Only N is undone: the row still holds 10, since the forged taking never happened, and 10 + 2
    // gives 12.
    EXPECT_EQ(Show(dm->Stock().UndoLastTaking(&notPutBack)),
              (std::vector<std::string>{"undone,Romano,Classico,2,N,2,12,Rossi.LAP"}));
    // A change beyond what any count can be is no movement: the reader passes it over.
    EXPECT_TRUE(notPutBack.empty());
    // Count A stays at 2147483647.
    EXPECT_EQ(dm->Stock().Table().Row(two).Count(kA), 2147483647);
}

TEST_F(Journal, ALayoutNameTheCodePageCannotHoldReadsBackWhole) {
    // Most of the names hold letters outside code page 1252. The last two already contain an
    // ampersand-number sequence and must come back unchanged as well.
    for (const std::string name : {"Rossi.LAP", "Müller €.LAP", "Лапида.LAP", "墓 &#9731; A&B.LAP", "&#38;.LAP"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Cp1252ReversibleToUtf8(Utf8ToCp1252Reversible(name)), name);
        TakeAnna(0, Utf8ToCp1252Reversible(name));
        dm->Stock().Save();
        const auto last = ReadJournal(JournalPath()).back();
        EXPECT_EQ(Cp1252ReversibleToUtf8(last.layout), name);
        // No character was replaced by '?' on the way through the code page.
        EXPECT_EQ(last.layout.find('?'), std::string::npos);
    }
    // A name the code page holds is written as it always was.
    EXPECT_EQ(Utf8ToCp1252Reversible("Müller.LAP"), Utf8ToCp1252("Müller.LAP"));
}

TEST_F(Journal, TheMovementsOfARowComeNewestFirst) {
    TakeAnna(0, "Rossi.LAP");
    dm->Stock().Save();
    const size_t two = RowOf("2");
    dm->Stock().SetCount(two, kB, 4);
    dm->Stock().SetCount(RowOf("3"), kA, 9);  // another row
    // Only the row of "2" is listed, newest first: the edit of B from 10 to 4 (-6), then the
    // taking's N, then its A. The other row's edit is left out.
    EXPECT_EQ(Show(dm->Stock().MovementsOf(dm->Stock().Table().Row(two), 10)),
              (std::vector<std::string>{"edited,Romano,Classico,2,B,-6,4,manual", "taken,Romano,Classico,2,N,-2,8,Rossi.LAP",
                                        "taken,Romano,Classico,2,A,-2,8,Rossi.LAP"}));
    // The second argument caps the count of movements returned.
    EXPECT_EQ(dm->Stock().MovementsOf(dm->Stock().Table().Row(two), 2).size(), 2u);
}

TEST(OrderList, CountsBelowTheirMinimumWithTheReserve) {
    StockTable table;
    StockRow minimum;
    minimum.bMinimum = true;
    minimum.sFont = "Qta minima";
    table.Append(minimum);
    StockRow row;
    row.sFont = "Romano";
    row.sStile = "Classico";
    row.sCorpo = "2";
    row.counters.fill(5);
    // A at 4 is below its minimum of 5; B at 5 equals it and N at 6 is above it, so neither is
    // listed.
    row.counters[kA] = 4;   // below 5
    row.counters[kB] = 5;   // equal
    row.counters[kN] = 6;   // above
    // Unset minimums count as 0, so the other counters at 5 are never short, while M at -2 is
    // short by 2.
    row.counters[kM] = -2;  // negative, minimum empty (0)
    table.Append(row);
    StockMinimums minimums{};
    minimums[kA] = 5;
    minimums[kB] = 5;
    minimums[kN] = 5;
    // The reserve is added to each shortfall: with 3, A needs 1 + 3 = 4 and M needs 2 + 3 = 5.
    for (int32_t reserve : {0, 3}) {
        const auto lines = BuildOrderList(table, minimums, reserve);
        ASSERT_EQ(lines.size(), 2u) << reserve;
        EXPECT_EQ(lines[0].character, 'A');
        EXPECT_EQ(lines[0].count, 4);
        EXPECT_EQ(lines[0].minimum, 5);
        EXPECT_EQ(lines[0].toOrder, 1 + reserve);
        EXPECT_EQ(lines[1].character, 'M');
        EXPECT_EQ(lines[1].count, -2);
        EXPECT_EQ(lines[1].minimum, 0);
        EXPECT_EQ(lines[1].toOrder, 2 + reserve);
        EXPECT_EQ(lines[1].sFont, "Romano");
    }
    // No minimums at all: only negative counts are short.
    EXPECT_EQ(BuildOrderList(table, {}, 0).size(), 1u);
}

}  // namespace
}  // namespace vorna
