// vorna-cli check, stock list, consume, undo and order, and compose refusing what
// cannot be made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "catalogue.h"
#include "commands.h"
#include "fixture.h"
#include "layoutfile.h"
#include "stock.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

// A program directory: Romano Classico with every piece of "AB -*+0123456789"
// at height "3", no outline for C, a stock at "3" and a
// layout file of layout 1 (lines at height index 2). The stock holds 9 of
// each piece at "3", 2 of A.
class CliCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Files are named by the decimal character code, so A is 65.WMF and 65.STA. The unsigned
        // char keeps codes above 127 positive.
        for (unsigned char c : std::string("ABC -*+0123456789")) {
            WriteFile(p.Path() / ("Romano/Classico/" + std::to_string(c) + ".WMF"), "");
            if (c != 'C') WriteFile(p.Path() / ("Romano/Classico/3/" + std::to_string(c) + ".STA"), kOutline);
        }
        std::string counts, mins;
        // Every count and minimum is a pipe-led field, so each string can follow the three key
        // fields directly.
        for (int k = 0; k < kStockCounters; ++k) counts += k == 15 ? "|2" : "|9", mins += "|0";  // 2 of A
        WriteFile(p.Path() / "Scorta.maz", CrLf({"QtaMin||" + mins, "Romano|Classico|3" + counts}));
    }

    // Always writes slab.LAP, so each call replaces the last one. The text goes on the first of
    // three rows at height index 2 and spacing 6, and an empty date argument stays empty.
    fs::path Lap(const std::string& line, const std::string& birth = "05-03-1950",
                 const std::string& death = "12-11-2001", int32_t height = 400, int32_t width = 600) {
        Layout l;
        l.iTipoLastra = 0;
        l.iAltezza = height;
        l.iLarghezza = width;
        l.iBSup = l.iBInf = l.iBLat = 20;
        l.iInterlinea = 1;
        for (const std::string& text : {line, std::string(), std::string()}) {
            InscriptionRow ll;
            ll.text = text;
            ll.height = 2;
            ll.spacing = 6;
            l.lines.push_back(ll);
        }
        l.dates = {birth, death, 0, 0, 2, 4, "10"};
        const fs::path file = p.Path() / "slab.LAP";
        WriteLayoutFile(file, l);
        return file;
    }

    struct Result {
        int status;
        std::string out, err;
    };
    // Runs the CLI with the fixture's own directory as the program directory, returning status and
    // both streams.
    Result Run(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int status = cli::Run(args, p.Path(), out, err);
        return {status, out.str(), err.str()};
    }

    // A minimal outline: one polyline on the CONTOUR layer from (0,0) to (5,5), written as
    // group-code and value pairs on CRLF lines.
    static constexpr const char* kOutline = "0\r\nPOLYLINE\r\n0\r\nVERTEX\r\n8\r\nCONTOUR\r\n10\r\n0\r\n20\r\n0\r\n"
                                            "0\r\nVERTEX\r\n8\r\nCONTOUR\r\n10\r\n5\r\n20\r\n5\r\n0\r\nSEQEND\r\n0\r\nEOF\r\n";
    // The language texts that the expected outputs are built from. %1 and %2 are placeholders that
    // the program fills in.
    ProgramDir p{ProgramDir::DefaultIni(),
                 {{"Riga", "riga"}, {"DataNato", "nascita"}, {"DataMorto", "morte"}, {"DataKO", "non è una data"},
                  {"DataPrima", "morte prima della nascita"}, {"PezzoNoSagoma", "senza sagoma al corpo"},
                  {"PezzoNoImmagine", "senza immagine"}, {"PezzoNoMisura", "senza larghezza"}, {"QtaMin", "Minimi"},
                  {"Servono", "servono"}, {"InScorta", "ci sono"}, {"Mancano", "mancano"}, {"Car", "Stile"},
                  {"Corpo", "Corpo"}, {"SenzaScorta", "niente magazzino per"}, {"ScortaOK", "tutto c'è"},
                  {"NienteDaRimettere", "niente da rimettere"}, {"Stile", "Stile"}, {"MovCarattere", "Lettera"},
                  {"Quantita", "In magazzino"}, {"DaOrdinare", "Da ordinare"},
                  {"FuoriMarginiLaterali", "%1 mm oltre i margini laterali"},
                  {"FuoriMargineInferiore", "%1 mm sotto il margine inferiore"},
                  {"LastraCambiata", "cambiata dopo l'approvazione: approvato %1, attuale %2."},
                  {"Approvata", "approvata: %1"}}};
};

TEST_F(CliCheckTest, CheckListsEveryProblemOneALineAndEndsWith3) {
    struct Case {
        std::string line, birth, death;
        int status;
        std::string out;
    };
    // ACAA fails in two ways, each on its own line: C has a picture but no outline at height 3,
    // and three A are needed where the stock holds 2. The status is kProblems.
    const Case cases[] = {
        {"ab", "05-03-1950", "12-11-2001", cli::kOk, "tutto c'è\n"},  // a line in lower case is taken in capitals
        {"ACAA", "05-03-1950", "", cli::kProblems,
         "riga 1: \"C\" (67) - senza sagoma al corpo 3\n"
         "Romano Classico 3: \"A\" (65) servono 3, ci sono 2, mancano 1\n"},
        {"AB", "31-04-1950", "12-11-2001", cli::kProblems, "nascita \"31-04-1950\": non è una data\n"},
        {"AB", "12-11-2001", "05-03-1950", cli::kProblems, "morte prima della nascita\n"},
    };
    for (const Case& c : cases) {
        const Result r = Run({"check", Lap(c.line, c.birth, c.death).string()});
        EXPECT_EQ(r.status, c.status) << c.line << " " << r.err;
        EXPECT_EQ(r.out, c.out) << c.line;
    }
    // No layout is a usage error, and a missing layout file is a failure.
    EXPECT_EQ(Run({"check"}).status, cli::kBadUsage);
    EXPECT_EQ(Run({"check", (p.Path() / "none.LAP").string()}).status, cli::kFailed);
}

// No number of a damaged kerning pair or outline reaches anything the
// operator or the cutting machine reads: the pair is left out and the
// outline's piece is missing, and both are told with their file.
TEST_F(CliCheckTest, DamagedKerningPairsAndOutlinesReachNoOutput) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double approach;       // of the pair "AB"
        const char* coordinate; // of the outline of A
        bool damaged;  // told, and left out
    };
    // The sound case and every case keeping the coordinate "5" test the kerning pair; the others
    // test A's outline.
    const Case cases[] = {
        {"sound values", 2.5, "5", false},
        {"approach not a number", std::nan(""), "5", true},
        {"approach infinite", inf, "5", true},
        {"approach below minus infinity", -inf, "5", true},
        {"approach 1e308", 1e308, "5", true},
        {"approach past a pair of pieces", 100.5, "5", true},
        {"vertex 1e308", 0, "1e308", true},
        {"vertex past 10 m", 0, "-10000.5", true},
        // Text that is no finite number reads as 0, as every value of the file.
        {"vertex not a number", 0, "nan", false},
        {"vertex infinite", 0, "inf", false},
    };
    // Rejects text that names NaN or infinity, and any line starting with a number larger than 1e5
    // in size.
    auto numbersAreSane = [](const std::string& text) {
        for (const char* bad : {"nan", "NAN", "inf", "INF"})
            if (text.find(bad) != std::string::npos) return false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            char* end = nullptr;
            const double v = std::strtod(line.c_str(), &end);
            if (end != line.c_str() && std::fabs(v) > 1e5) return false;
        }
        return true;
    };
    // Writes slab.LAP with the text AB for the check and compose runs below.
    Lap("AB");
    // The exact width of AB before any kerning file is written, the reference a dropped pair must
    // reproduce.
    const Result plain = Run({"measure", "--font", "0", "--style", "0", "--height", "2", "--exact", "AB"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool kerning = std::string(c.coordinate) == "5";
        // Both the pair and A's outline are rewritten in every case, so no damage carries over
        // into the next case.
        SaveKerningFile(p.Path() / "Romano/Classico/STRETTE.VRN", {{0, "AB", c.approach}});
        WriteFile(p.Path() / "Romano/Classico/3/65.STA",
                  std::string("0\r\nPOLYLINE\r\n0\r\nVERTEX\r\n8\r\nCONTOUR\r\n10\r\n0\r\n20\r\n0\r\n"
                              "0\r\nVERTEX\r\n8\r\nCONTOUR\r\n10\r\n") +
                      c.coordinate + "\r\n20\r\n5\r\n0\r\nSEQEND\r\n0\r\nEOF\r\n");
        const std::string file = kerning ? "STRETTE.VRN" : "65.STA";

        const Result measure = Run({"measure", "--font", "0", "--style", "0", "--height", "2", "--exact", "AB"});
        EXPECT_EQ(measure.status, cli::kOk) << measure.err;
        EXPECT_TRUE(numbersAreSane(measure.out)) << measure.out;
        // A damaged pair must leave the width as if there were no pair and be reported on stderr,
        // while measure still succeeds.
        if (kerning && c.damaged) {
            EXPECT_EQ(measure.out, plain.out);  // as without the pair
            EXPECT_NE(measure.err.find(file), std::string::npos) << measure.err;
        }

        const Result check = Run({"check", (p.Path() / "slab.LAP").string()});
        // check turns any damage into kProblems and names the damaged file in its listing.
        EXPECT_EQ(check.status, c.damaged ? cli::kProblems : cli::kOk) << check.out;
        if (c.damaged) {
            EXPECT_NE(check.out.find(file), std::string::npos) << check.out;
        }

        fs::remove(p.Path() / "out.dxf");
        const Result dxf = Run({"compose", (p.Path() / "slab.LAP").string(), "--dxf", (p.Path() / "out.dxf").string()});
        // A damaged outline stops compose with kFailed before any drawing exists; a damaged pair
        // is only dropped, so the drawing is still written and must hold sane numbers.
        if (!kerning && c.damaged) {
            EXPECT_EQ(dxf.status, cli::kFailed);
            EXPECT_NE(dxf.err.find(file), std::string::npos) << dxf.err;
            EXPECT_FALSE(fs::exists(p.Path() / "out.dxf"));
        } else {
            ASSERT_EQ(dxf.status, cli::kOk) << dxf.err;
            EXPECT_TRUE(numbersAreSane(ReadFile(p.Path() / "out.dxf")));
        }
    }
}

TEST_F(CliCheckTest, StockListShowsTheMinimumRowFirstAndConsumeSavesWhatItTook) {
    const Result list = Run({"stock", "list"});
    ASSERT_EQ(list.status, cli::kOk) << list.err;
    std::istringstream lines(list.out);
    std::string header, minimum, row;
    std::getline(lines, header);
    std::getline(lines, minimum);
    std::getline(lines, row);
    // 44 tabs separate the 45 columns of the header.
    EXPECT_EQ(std::count(header.begin(), header.end(), '\t'), 44);
    EXPECT_EQ(header.substr(0, 13), " \tStile\tCorpo");
    EXPECT_EQ(minimum.substr(0, 9), "Minimi\t\t\t");
    EXPECT_EQ(row.substr(0, 20), "Romano\tClassico\t3\t9\t");

    // ABBA with only a birth date: the pieces taken come from the row and from the date, each code
    // followed by the number taken.
    const Result taken = Run({"stock", "consume", Lap("ABBA", "05-03-1950", "").string()});
    ASSERT_EQ(taken.status, cli::kOk) << taken.err;
    // Every placed piece, the star before the birth date too.
    EXPECT_EQ(taken.out, "Romano Classico 3: - 2 * 1 1 1 3 1 5 2 9 1 0 1 A 2 B 2\n");
    const std::string saved = ReadFile(p.Path() / "Scorta.maz");
    // A's counter, index 15, falls from 2 to 0 and B's, index 16, from 9 to 7; the other drops
    // come from the date's pieces.
    EXPECT_NE(saved.find("Romano|Classico|3|9|9|7|9|8|8|9|8|9|7|9|9|9|8|8|0|7|"), std::string::npos) << saved;
    EXPECT_EQ(Run({"stock"}).status, cli::kBadUsage);
    EXPECT_EQ(Run({"stock", "reorder"}).status, cli::kBadUsage);
    EXPECT_EQ(Run({"stock", "list", "--csv"}).status, cli::kBadUsage);
    EXPECT_EQ(Run({"stock", "consume"}).status, cli::kBadUsage);
}

TEST_F(CliCheckTest, StockUndoPutsBackTheLastTakingOnceAndJournalsIt) {
    const std::string before = ReadFile(p.Path() / "Scorta.maz");
    EXPECT_EQ(Run({"stock", "undo"}).status, cli::kFailed);  // nothing taken yet
    ASSERT_EQ(Run({"stock", "consume", Lap("ABBA", "05-03-1950", "").string()}).status, cli::kOk);
    const std::string journal = ReadFile(p.Path() / "MovimentiScorta.csv");
    // The journal row for A records a change of -2 and a resulting count of 0; the undo row below
    // records +2 and 2.
    EXPECT_NE(journal.find(",taken,Romano,Classico,3,A,-2,0,slab.LAP,"), std::string::npos) << journal;

    const Result undo = Run({"stock", "undo"});
    ASSERT_EQ(undo.status, cli::kOk) << undo.err;
    EXPECT_NE(undo.out.find("  slab.LAP\n"), std::string::npos) << undo.out;
    EXPECT_NE(undo.out.find("Romano Classico 3: - +2 * +1 1 +1 3 +1 5 +2 9 +1 0 +1 A +2 B +2\n"), std::string::npos) << undo.out;
    // After the undo the stock file must match its earlier bytes exactly.
    EXPECT_EQ(ReadFile(p.Path() / "Scorta.maz"), before);
    EXPECT_NE(ReadFile(p.Path() / "MovimentiScorta.csv").find(",undone,Romano,Classico,3,A,2,2,slab.LAP,"),
              std::string::npos);

    const Result again = Run({"stock", "undo"});
    EXPECT_EQ(again.status, cli::kFailed);
    // A second undo is refused with this text on stderr and leaves the stock unchanged.
    EXPECT_EQ(again.err, "niente da rimettere\n");
    EXPECT_EQ(ReadFile(p.Path() / "Scorta.maz"), before);
}

// A value of /proc/self/status in KB ("VmRSS", "VmHWM"); -1 when unknown.
long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
    return -1;
}

// A journal that other hands let grow far past its rotation, 4 GiB before
// the last taking (a hole that takes no room on the disk): undo reads it
// from its end, puts the same pieces back, and sets the long journal aside
// unread; the memory the command takes does not grow with the journal.
TEST_F(CliCheckTest, StockUndoReadsOnlyTheEndOfAJournalOfAnyLength) {
    const std::string before = ReadFile(p.Path() / "Scorta.maz");
    ASSERT_EQ(Run({"stock", "consume", Lap("ABBA", "05-03-1950", "").string()}).status, cli::kOk);
    const fs::path journal = p.Path() / "MovimentiScorta.csv";
    std::string taking = ReadFile(journal);
    // Keeps only the taking's rows, with the header removed.
    taking.erase(0, taking.find("\r\n") + 2);  // the header
    // The leading CRLF ends whatever line the zeros form, and the edited row placed before the
    // taking makes undo find the last taking among rows of another kind.
    const std::string tail = "\r\n2026-12-01 10:00:00,edited,Romano,Classico,3,A,1,3,manual\r\n" + taking;
    constexpr off_t kHole = off_t{4} << 30;
    // O_TRUNC empties the journal first, so the file ends up as exactly the 4 GiB of zeros plus
    // the tail.
    const int fd = ::open(journal.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), kHole), static_cast<ssize_t>(tail.size()));
    ::close(fd);

    // The peak of the process's memory starts again from what it holds now.
    bool peakKnown = false;
    // On Linux, writing 5 to clear_refs resets the peak resident size. Where that fails, the
    // memory check below is skipped.
    if (std::ofstream clear("/proc/self/clear_refs"); clear) peakKnown = static_cast<bool>(clear << "5");
    const long held = StatusKb("VmRSS");
    const Result undo = Run({"stock", "undo"});
    const long peak = StatusKb("VmHWM");
    ASSERT_EQ(undo.status, cli::kOk) << undo.err;
    EXPECT_NE(undo.out.find("Romano Classico 3: - +2 * +1 1 +1 3 +1 5 +2 9 +1 0 +1 A +2 B +2\n"), std::string::npos)
        << undo.out;
    EXPECT_EQ(ReadFile(p.Path() / "Scorta.maz"), before);
    // The long journal is expected to be renamed whole, hole included, to MovimentiScorta.1.csv,
    // with the undone row in a new journal.
    EXPECT_EQ(fs::file_size(p.Path() / "MovimentiScorta.1.csv"), static_cast<uintmax_t>(kHole) + tail.size());
    EXPECT_NE(ReadFile(journal).find(",undone,Romano,Classico,3,A,2,2,slab.LAP,"), std::string::npos);
    if (peakKnown && held > 0 && peak > 0) {
        // 32 MiB of growth is allowed, far below the 4 GiB journal.
        EXPECT_LT(peak - held, 32 * 1024) << "KB more than before the undo";
    }
    EXPECT_EQ(Run({"stock", "undo"}).status, cli::kFailed);  // put back once
}

TEST_F(CliCheckTest, StockOrderListsWhatIsBelowItsMinimumAsTextOrCsv) {
    std::vector<std::string> ini = ProgramDir::DefaultIni();
    // With RiservaOrdine=1, each shortfall gets one more piece: A orders 5 − 2 + 1 = 4 and B
    // orders 0 − (−1) + 1 = 2. The other counters equal their minimum of 9 and are not listed.
    ini.insert(ini.begin() + 1, "RiservaOrdine=1");
    WriteFile(p.Path() / "Vorna.ini", CrLf(ini));
    std::string counts, mins;
    for (int k = 0; k < kStockCounters; ++k) {
        counts += k == 15 ? "|2" : k == 16 ? "|-1" : "|9";  // A 2, B -1
        mins += k == 15 ? "|5" : k == 16 ? "|" : "|9";       // A 5, B empty, the rest as many as there are
    }
    WriteFile(p.Path() / "Scorta.maz", CrLf({"QtaMin||" + mins, "Romano|Classico|3" + counts}));

    const Result text = Run({"stock", "order"});
    ASSERT_EQ(text.status, cli::kOk) << text.err;
    EXPECT_EQ(text.out, "Stile\tStile\tCorpo\tLettera\tIn magazzino\tMinimi\tDa ordinare\n"
                        "Romano\tClassico\t3\tA\t2\t5\t4\n"
                        "Romano\tClassico\t3\tB\t-1\t0\t2\n");
    const Result csv = Run({"stock", "order", "--csv"});
    ASSERT_EQ(csv.status, cli::kOk) << csv.err;
    EXPECT_EQ(csv.out, "Stile,Stile,Corpo,Lettera,In magazzino,Minimi,Da ordinare\n"
                       "Romano,Classico,3,A,2,5,4\n"
                       "Romano,Classico,3,B,-1,0,2\n");
}

TEST_F(CliCheckTest, ComposeRefusesImpossibleDatesAndNamesEveryMissingOutlineBeforeWriting) {
    const fs::path dxf = p.Path() / "out.dxf";
    // A 29 February in a year that is not a leap year is refused, naming the date, before the
    // drawing is written.
    const Result date = Run({"compose", Lap("AB", "29-02-1951").string(), "--dxf", dxf.string()});
    EXPECT_EQ(date.status, cli::kFailed);
    EXPECT_NE(date.err.find("29-02-1951"), std::string::npos) << date.err;
    EXPECT_FALSE(fs::exists(dxf));

    // With B's outline removed and C never having one, both missing files must be named in one
    // run, not just the first.
    fs::remove(p.Path() / "Romano/Classico/3/66.STA");
    const Result outlines = Run({"compose", Lap("ABC").string(), "--dxf", dxf.string()});
    EXPECT_EQ(outlines.status, cli::kFailed);
    EXPECT_NE(outlines.err.find("66.STA"), std::string::npos) << outlines.err;
    EXPECT_NE(outlines.err.find("67.STA"), std::string::npos) << outlines.err;
    EXPECT_FALSE(fs::exists(dxf));
}

TEST_F(CliCheckTest, CheckNamesRowsThatDoNotFitTheSlab) {
    // 600 mm wide with 20 mm margins: a row of 30 pieces cannot stand in 560 mm.
    const Result wide = Run({"check", Lap(std::string(30, 'A') + " " + std::string(30, 'B'), "", "").string()});
    EXPECT_EQ(wide.status, cli::kProblems) << wide.err;
    EXPECT_EQ(wide.out.rfind("riga 1: ", 0), 0u) << wide.out;
    EXPECT_NE(wide.out.find(" mm oltre i margini laterali\n"), std::string::npos) << wide.out;
    // 60 mm tall: the dates stand below the bottom margin.
    const Result tall = Run({"check", Lap("AB", "05-03-1950", "12-11-2001", 60).string()});
    EXPECT_EQ(tall.status, cli::kProblems);
    EXPECT_NE(tall.out.find("morte: "), std::string::npos) << tall.out;
    EXPECT_NE(tall.out.find(" mm sotto il margine inferiore\n"), std::string::npos) << tall.out;
}

TEST_F(CliCheckTest, AnApprovedSlabThatChangedReachesNoOutputUnlessForced) {
    const fs::path dxf = p.Path() / "out.dxf";
    // Never approved: written as always.
    ASSERT_EQ(Run({"compose", Lap("AB").string(), "--dxf", dxf.string()}).status, cli::kOk);
    fs::remove(dxf);

    const Result approved = Run({"approve", Lap("AB").string(), "--by", "Famiglia Rossi"});
    ASSERT_EQ(approved.status, cli::kOk) << approved.err;
    ASSERT_EQ(approved.out.rfind("approvata: ", 0), 0u) << approved.out;
    // The code is the nine characters after "approvata: ", which is 11 characters long.
    const std::string code = approved.out.substr(11, 9);
    const std::string journal = ReadFile(p.Path() / "Approvazioni.csv");
    EXPECT_EQ(journal.rfind("time,layout,code,by\r\n", 0), 0u) << journal;
    EXPECT_NE(journal.find(",slab.LAP," + code + ",Famiglia Rossi\r\n"), std::string::npos) << journal;

    // The approved slab: written, with its code in the drawing.
    ASSERT_EQ(Run({"compose", Lap("AB").string(), "--dxf", dxf.string()}).status, cli::kOk);
    EXPECT_NE(ReadFile(dxf).find("Vorna Brisko " + code), std::string::npos);
    fs::remove(dxf);

    // One letter more: refused, both codes named, nothing written.
    const Result changed = Run({"compose", Lap("ABA").string(), "--dxf", dxf.string()});
    // A changed slab gets its own status, kChanged, distinct from kFailed and kProblems.
    EXPECT_EQ(changed.status, cli::kChanged);
    EXPECT_NE(changed.err.find("approvato " + code + ", attuale "), std::string::npos) << changed.err;
    EXPECT_FALSE(fs::exists(dxf));
    // The list and the check still serve the operator.
    EXPECT_EQ(Run({"compose", Lap("ABA").string(), "--list"}).status, cli::kOk);
    // Said on purpose: written.
    EXPECT_EQ(Run({"compose", Lap("ABA").string(), "--dxf", dxf.string(), "--force"}).status, cli::kOk);
    EXPECT_TRUE(fs::exists(dxf));
    // Approved again as it is now: written without a word.
    ASSERT_EQ(Run({"approve", Lap("ABA").string()}).status, cli::kOk);
    const Result again = Run({"compose", Lap("ABA").string(), "--dxf", dxf.string()});
    EXPECT_EQ(again.status, cli::kOk) << again.err;
    EXPECT_EQ(again.err, "");
}

}  // namespace
}  // namespace vorna
