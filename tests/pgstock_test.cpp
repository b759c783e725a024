// The shared stock on a PostgreSQL server: a private server of the tests'
// own (initdb into a temporary folder, a unix socket there and no TCP port,
// run as the unprivileged user "nobody" when the tests run as root), stopped
// and removed at the end. When it cannot start, these tests are skipped and
// say why.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "datamodule.h"
#include "files.h"
#include "fixture.h"
#include "journal.h"
#include "pgserver.h"
#include "pgstockstore.h"
#include "slabcheck.h"
#include "stock.h"

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::PrivateServer;
using test::Sql;
using test::ProgramDir;
using test::ReadFile;
using test::WriteFile;

// Builds one pipe-separated stock line: font, Classico, height, then one field per counter, so
// StockLine("Romano", "2", 1000) gives "Romano|Classico|2|1000|1000|…" with kStockCounters copies
// of 1000.
std::string StockLine(const std::string& font, const std::string& height, int value) {
    std::string line = font + "|Classico|" + height;
    for (int k = 0; k < kStockCounters; ++k) line += "|" + std::to_string(value);
    return line;
}

// The counter the tests read after taking "ANNA": each taking lowers it by 2, from 1000 to 998.
constexpr int kA = 15;

class SharedStock : public ::testing::Test {
protected:
    // One server serves the whole suite; deleting it in TearDownTestSuite stops it and removes its
    // folder.
    static void SetUpTestSuite() { server = new PrivateServer(); }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        // Skips rather than fails when the server could not start, and carries its reason into the
        // skip message.
        if (!server->Ok()) GTEST_SKIP() << "no private PostgreSQL server: " << server->Why();
        // Drops the store's four tables so that each test starts from none; IF EXISTS keeps the
        // very first test from failing.
        ASSERT_TRUE(Sql(server->Connection(), "DROP TABLE IF EXISTS vorna_schema, vorna_stock, vorna_journal, vorna_approval"));
    }
    // A workstation: a program folder of its own whose Vorna.ini names the server.
    std::unique_ptr<ProgramDir> Seat() const {
        // Each call makes a separate program folder whose ini names the same server, so two seats
        // share one stock.
        std::vector<std::string> ini = ProgramDir::DefaultIni();
        ini.push_back("[Magazzino]");
        ini.push_back("Server=" + server->Connection());
        return std::make_unique<ProgramDir>(ini);
    }
    static std::unique_ptr<TdmVorna> Open(const ProgramDir& seat) {
        auto dm = std::make_unique<TdmVorna>(seat.Path());
        dm->LoadTypefaceCatalogue();
        return dm;
    }
    // Fills the database from a stock file of 1000 of every piece.
    void Import(const ProgramDir& seat) const {
        const fs::path file = seat.Path() / "Iniziale.maz";
        // Three lines: a QtaMin row holding 3, and Romano at heights 2 and 3 holding 1000 in every
        // counter.
        WriteFile(file, CrLf({StockLine("QtaMin", "2", 3), StockLine("Romano", "2", 1000), StockLine("Romano", "3", 1000)}));
        std::ostringstream out, err;
        ASSERT_EQ(cli::Run({"stock", "--dir", seat.Path().string(), "import", file.string()}, seat.Path(), out, err),
                  cli::kOk)
            << err.str();
    }
    static void TakeAnna(TdmVorna& dm) {
        // Set before ConsumeStock so that the taking is made for the layout Rossi.LAP.
        dm.sFileLayout = "Rossi.LAP";
        dm.ConsumeStock(test::SlabOf(dm, {{0, 0, 0, "ANNA"}}), nullptr);
    }
    static int32_t Count(const TdmVorna& dm, const std::string& height, int counter) {
        // Minimum rows are skipped and the first row of the given height answers; -1 means no such
        // row.
        for (const StockRow& r : dm.Stock().Table().Rows())
            if (!r.bMinimum && r.sCorpo == height) return r.Count(counter);
        return -1;
    }

    static PrivateServer* server;
};

PrivateServer* SharedStock::server = nullptr;

TEST_F(SharedStock, EightSeatsTakingAtOnceLoseNothingAndTheJournalSaysWhatTheStockSays) {
    const auto seat = Seat();
    Import(*seat);
    std::vector<pid_t> children;
    for (int i = 0; i < 8; ++i) {
        // Each child opens its own TdmVorna and so its own connection after the fork; _exit skips
        // the atexit handlers and static destructors it inherited from the parent and reports only
        // success or a caught exception.
        const pid_t pid = ::fork();
        if (pid == 0) {
            int status = 0;
            try {
                auto dm = Open(*seat);
                TakeAnna(*dm);
                dm->Stock().Save();
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto dm = Open(*seat);
    // Eight takings of 2 each: 1000 - 16 = 984, so no seat's change overwrote another's.
    EXPECT_EQ(Count(*dm, "2", kA), 1000 - 16);
    int64_t sum = 0;
    std::set<std::string> ids;
    for (const StockMovement& m : dm->OpenStockStore()->Journal())
        if (m.kind == MovementKind::Taken) sum += *m.change, ids.insert(m.id);
    EXPECT_EQ(sum, -32);
    EXPECT_EQ(ids.size(), 8u);
    // The import went to the server, so no local stock file may appear.
    EXPECT_FALSE(fs::exists(seat->Path() / "Scorta.maz")) << "the server is the store, not the file";
}

TEST_F(SharedStock, ATakingAtOneSeatShowsAtTheOtherAndUndoPutsItBackOnce) {
    const auto office = Seat(), bench = Seat();
    Import(*office);
    auto atOffice = Open(*office);
    auto atBench = Open(*bench);
    TakeAnna(*atBench);
    atBench->Stock().Save();

    EXPECT_TRUE(atOffice->Stock().Refresh());
    // The bench saved, then the office refreshed: 1000 - 2 = 998.
    EXPECT_EQ(Count(*atOffice, "2", kA), 998);
    // The taking is two movements, matching the two movements per taking that the first test sums.
    ASSERT_EQ(atOffice->Stock().LastTaking().size(), 2u);
    atOffice->Stock().UndoLastTaking();
    atBench->Stock().UndoLastTaking();  // the same taking, at the same time
    atOffice->Stock().Save();
    atBench->Stock().Save();
    // Both undos of one taking must add it back once: 1000, not 1002; the office is reopened to
    // read what the server holds.
    EXPECT_EQ(Count(*Open(*office), "2", kA), 1000);
    EXPECT_EQ(Count(*atBench, "2", kA), 1000);
}

// Undo on the server reads the journal from its end, page by page, and
// finds the taking the whole journal shows.
TEST_F(SharedStock, TheLastTakingIsReadFromTheJournalsEnd) {
    const auto seat = Seat();
    Import(*seat);
    // Inserts journal lines straight into vorna_journal, one per number in [from, to], with ids
    // e<from> to e<to>, bypassing the program.
    auto edits = [&](int from, int to) {
        ASSERT_TRUE(Sql(server->Connection(),
                        "INSERT INTO vorna_journal (line) SELECT convert_to('2026-12-01 10:00:00,edited,Romano,Classico,"
                        "2,B,1,3,manual,e' || g, 'SQL_ASCII') FROM generate_series(" +
                            std::to_string(from) + ", " + std::to_string(to) + ") g"));
    };
    // 1200 edits before the taking, 700 after, so the taking lies 700 lines from the journal's
    // end.
    edits(1, 1200);
    auto dm = Open(*seat);
    TakeAnna(*dm);
    dm->Stock().Save();
    edits(1201, 1900);  // the taking in the second page from the end
    const auto store = Open(*seat)->OpenStockStore();
    const std::vector<StockMovement> last = store->LastTaking({});
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].character, "A");
    // The paged read must equal LastTaking computed over the whole journal.
    EXPECT_EQ(last, LastTaking(store->Journal(), {}));
}

TEST_F(SharedStock, ImportAndExportGiveTheStockFileBackByteForByte) {
    const auto seat = Seat();
    // A negative count and a minimum row show that import and export keep unusual lines unchanged.
    const std::string content = CrLf({StockLine("Mirage", "5", -3), StockLine("QtaMin", "2", 3), StockLine("Romano", "2", 7)});
    WriteFile(seat->Path() / "Vecchia" / "Scorta.maz", content);
    // The approvals file and the journal file beside Scorta.maz in Vecchia come in with the
    // import, as the checks below show.
    WriteFile(seat->Path() / "Vecchia" / kApprovalsFileName,
              std::string(kApprovalsHeader) + "\r\n2026-01-02 09:00:00,Rossi.LAP,7F3A-19C2,Mario\r\n");
    WriteFile(seat->Path() / "Vecchia" / "MovimentiScorta.csv",
              std::string(kJournalHeader) + "\r\n2026-01-01 10:00:00,taken,Romano,Classico,2,A,-2,7,Rossi.LAP,x1\r\n");
    std::ostringstream out, err;
    ASSERT_EQ(cli::Run({"stock", "--dir", seat->Path().string(), "import", (seat->Path() / "Vecchia" / "Scorta.maz").string()},
                       seat->Path(), out, err),
              cli::kOk)
        << err.str();
    ASSERT_EQ(cli::Run({"stock", "--dir", seat->Path().string(), "export", (seat->Path() / "Copia.maz").string()},
                       seat->Path(), out, err),
              cli::kOk)
        << err.str();
    EXPECT_EQ(ReadFile(seat->Path() / "Copia.maz"), content);
    auto dm = Open(*seat);
    ASSERT_EQ(dm->OpenStockStore()->Journal().size(), 1u);
    EXPECT_EQ(dm->OpenStockStore()->Journal()[0].id, "x1");
    EXPECT_TRUE(dm->CheckApproval("Rossi.LAP", "7F3A-19C2").matches) << "the approvals came along";
}

TEST_F(SharedStock, AConnectionDroppedInTheMiddleOfATakingTakesNothing) {
    const auto seat = Seat();
    Import(*seat);
    // The application_name tags this connection so the SQL below terminates exactly its backend.
    PgStockStore store(server->Connection() + " application_name=vorna-dropped");
    const StockState before = store.Read();
    // The callback kills the connection before it returns the write, so the write cannot reach the
    // server and Change must throw IoError.
    EXPECT_THROW(store.Change([&](const StockState& now, StockStore&) {
                     // The server goes away for this seat while it takes.
                     Sql(server->Connection(),
                         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = "
                         "'vorna-dropped'");
                     StockWrite write;
                     write.write = true;
                     // Appends a new line of 42 empty fields after the height, which must not show
                     // up afterwards.
                     write.content = now.content + "Romano|Classico|9" + std::string(42, '|') + "\r\n";
                     return write;
                 }),
                 IoError);
    PgStockStore again(server->Connection());
    // A fresh connection sees the same content and stamp as before.
    EXPECT_EQ(again.Read().content, before.content) << "nothing half-taken";
    EXPECT_EQ(again.Read().stamp, before.stamp);
    // The seat goes on: the next change connects again.
    EXPECT_NO_THROW(store.Change([](const StockState&, StockStore&) { return StockWrite{}; }));
}

TEST_F(SharedStock, ASeatWhoseServerIsOutOfReachEditsLayoutsAndReadsTheStockOnceItAnswers) {
    // A database that is not there yet stands for a server out of reach.
    ASSERT_TRUE(Sql(server->Connection(), "DROP DATABASE IF EXISTS vorna_late"));
    std::string late = server->Connection();
    // 15 is the length of "dbname=postgres", so only that key is replaced.
    late.replace(late.find("dbname=postgres"), 15, "dbname=vorna_late");
    std::vector<std::string> ini = ProgramDir::DefaultIni();
    ini.push_back("[Magazzino]");
    // The password only checks that the unavailability message does not show it.
    ini.push_back("Server=" + late + " password=Segreto123");
    const ProgramDir seat(ini);

    auto dm = Open(seat);  // the program starts all the same
    ASSERT_FALSE(dm->Stock().Unavailable().empty());
    EXPECT_EQ(dm->Stock().Unavailable().find("Segreto123"), std::string::npos) << dm->Stock().Unavailable();
    // An unreachable store leaves an empty table instead of stopping the program.
    EXPECT_EQ(dm->Stock().Table().Size(), 0u);
    // The check of a slab says why it cannot look at the stock, instead of
    // calling every piece missing.
    PieceFiles files(dm->ProgramDirectory());
    Layout layout;
    // An 800×600 layout with as many lines as DescribeLayout(1) has, the first reading ANNA.
    layout.iLarghezza = 800, layout.iAltezza = 600;
    layout.lines.resize(DescribeLayout(1).lines.size());
    layout.lines[0].text = "ANNA";
    const SlabReport report = CheckSlab(dm->Catalogue(), dm->Config(), dm->Messaggi, dm->Stock(), layout, files);
    EXPECT_TRUE(report.stock.AllThere());
    const std::vector<std::string> lines = report.Lines(dm->Messaggi, dm->ProgramDirectory(), dm->Stock().Table());
    // The unavailability message must be one of the report's lines.
    EXPECT_NE(std::find(lines.begin(), lines.end(), dm->Stock().Unavailable()), lines.end());
    // Nothing is taken, saved or put back without the stock: each says why.
    EXPECT_THROW(TakeAnna(*dm), IoError);
    EXPECT_THROW(dm->Stock().Save(), IoError);
    EXPECT_THROW(dm->Stock().Follow(), IoError);
    EXPECT_THROW(dm->CheckApproval("Rossi.LAP", "7F3A-19C2"), IoError);

    // The server answers: the stock is read at the next look, as it is there.
    ASSERT_TRUE(Sql(server->Connection(), "CREATE DATABASE vorna_late"));
    {
        // A second seat, without the password, fills the new database; it sits in its own block so
        // it is gone before dm reads the stock.
        const auto there = std::make_unique<ProgramDir>([&] {
            std::vector<std::string> i = ProgramDir::DefaultIni();
            i.push_back("[Magazzino]");
            i.push_back("Server=" + late);
            return i;
        }());
        Import(*there);
    }
    // The seat made while the database was missing picks the stock up on its next Follow.
    EXPECT_TRUE(dm->Stock().Follow());
    EXPECT_TRUE(dm->Stock().Unavailable().empty());
    EXPECT_EQ(Count(*dm, "2", kA), 1000);
    TakeAnna(*dm);
    dm->Stock().Save();
    EXPECT_EQ(Count(*dm, "2", kA), 998);
    // PostgreSQL refuses to drop a database with open connections, so the seat is closed first.
    dm.reset();
    EXPECT_TRUE(Sql(server->Connection(), "DROP DATABASE vorna_late"));
}

TEST_F(SharedStock, ASeatFollowsTheOtherSeatsChangesByTheirNotifications) {
    const auto office = Seat(), bench = Seat();
    Import(*office);
    auto atOffice = Open(*office);
    auto atBench = Open(*bench);
    // Nothing changed: nothing to follow.
    atOffice->Stock().Follow();
    EXPECT_FALSE(atOffice->Stock().Follow());
    TakeAnna(*atBench);
    atBench->Stock().Save();
    // The notification comes within moments; the office reads the stock then.
    bool followed = false;
    // Polls up to 40 times with 50 ms between tries, about two seconds in all.
    for (int i = 0; i < 40 && !followed; ++i) {
        followed = atOffice->Stock().Follow();
        if (!followed) ::usleep(50 * 1000);
    }
    EXPECT_TRUE(followed);
    EXPECT_EQ(Count(*atOffice, "2", kA), 998);
    // Once the change has been read, there is nothing left to follow.
    EXPECT_FALSE(atOffice->Stock().Follow());
}

TEST_F(SharedStock, AnApprovalGivenAtOneSeatHoldsAtEveryOther) {
    const auto office = Seat(), bench = Seat();
    auto atOffice = Open(*office);
    auto atBench = Open(*bench);
    atOffice->RecordApproval({"2026-12-13 10:15:00", "Rossi.LAP", "7F3A-19C2", "Mario"});
    // A second layout with an empty approver checks that approvals of other layouts do not
    // interfere.
    atOffice->RecordApproval({"2026-12-13 10:20:00", "Bianchi.LAP", "0000-0001", ""});
    const ApprovalState same = atBench->CheckApproval("Rossi.LAP", "7F3A-19C2");
    EXPECT_TRUE(same.approved && same.matches);
    EXPECT_EQ(same.last.by, "Mario");
    const ApprovalState changed = atBench->CheckApproval("Rossi.LAP", "7F3A-19C3");
    // An approval given to another code counts as approved but not matching.
    EXPECT_TRUE(changed.approved && !changed.matches);
    EXPECT_FALSE(atBench->CheckApproval("Esposito.LAP", "7F3A-19C2").approved);
    // The last approval of a layout is the one that holds.
    atBench->RecordApproval({"2026-12-13 11:00:00", "Rossi.LAP", "7F3A-19C3", "Anna"});
    EXPECT_TRUE(atOffice->CheckApproval("Rossi.LAP", "7F3A-19C3").matches);
    EXPECT_FALSE(atOffice->CheckApproval("Rossi.LAP", "7F3A-19C2").matches);
    EXPECT_FALSE(fs::exists(office->Path() / kApprovalsFileName)) << "the server keeps them, not a file";
}

TEST_F(SharedStock, AServerThatCannotBeReachedIsToldWithoutThePassword) {
    try {
        // No socket exists there, so the constructor must throw, naming the stock's server and
        // hiding the password.
        PgStockStore store("host=/nonexistent/folder dbname=vorna user=banco password=Segreto123");
        FAIL() << "connected to nothing";
    } catch (const IoError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.find("Segreto123"), std::string::npos) << what;
        EXPECT_NE(what.find("stock's server"), std::string::npos) << what;
    }
    // Tables of another version are not touched.
    { PgStockStore first(server->Connection()); }
    ASSERT_TRUE(Sql(server->Connection(), "UPDATE vorna_schema SET version = 99"));
    try {
        PgStockStore store(server->Connection());
        FAIL() << "used tables of another version";
    } catch (const IoError& e) {
        // The refusal must name the version it found.
        EXPECT_NE(std::string(e.what()).find("99"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace vorna
