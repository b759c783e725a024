// Many hands on one stock: the lock around every change of the stock file,
// a taking as one transaction across the stock and its journal (killed at
// any step), copies of the program that change the stock at once, and the
// bounds of the counts.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datamodule.h"
#include "filelock.h"
#include "files.h"
#include "fixture.h"
#include "journal.h"
#include "stock.h"
#include "stockstore.h"

extern char** environ;

namespace fs = std::filesystem;

namespace vorna {
namespace {

using test::CrLf;
using test::ProgramDir;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr int kA = 15, kN = 28, kB = 16;

std::string StockLine(const std::string& font, const std::string& height, int value) {
    std::string line = font + "|Classico|" + height;
    for (int k = 0; k < kStockCounters; ++k) line += "|" + std::to_string(value);
    return line;
}

// A program directory with a stock of 1000 of every piece at heights 2 and 3.
class ManyHands : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(Stock(), CrLf({StockLine("QtaMin", "2", 3), StockLine("Romano", "2", 1000),
                                 StockLine("Romano", "3", 1000)}));
    }
    fs::path Stock() const { return prog.Path() / "Scorta.maz"; }
    fs::path Journal() const { return prog.Path() / "MovimentiScorta.csv"; }

    std::unique_ptr<TdmVorna> Open() const {
        auto dm = std::make_unique<TdmVorna>(prog.Path());
        dm->LoadTypefaceCatalogue();
        return dm;
    }
    static size_t RowOf(const TdmVorna& dm, const std::string& height) {
        for (size_t i = 0; i < dm.Stock().Table().Size(); ++i)
            if (!dm.Stock().Table().Row(i).bMinimum && dm.Stock().Table().Row(i).sCorpo == height) return i;
        ADD_FAILURE() << "no row " << height;
        return 0;
    }
    // The count of a piece on disk.
    int32_t OnDisk(const std::string& height, int counter) const {
        TdmVorna dm(prog.Path());
        return dm.Stock().Table().Row(RowOf(dm, height)).Count(counter);
    }
    // Prints "ANNA" (two A, two N) at height index 0 ("2").
    static void TakeAnna(TdmVorna& dm, const std::string& layout = "Rossi.LAP") {
        dm.sFileLayout = layout;
        dm.ConsumeStock(test::SlabOf(dm, {{0, 0, 0, "ANNA"}}), nullptr);
    }
    // The sum of the journal's changes (both files, the old one included).
    int64_t JournalSum() const {
        int64_t sum = 0;
        for (const fs::path& f : {prog.Path() / "MovimentiScorta.1.csv", Journal()})
            for (const StockMovement& m : ReadJournal(f)) sum += m.change.value_or(0);
        return sum;
    }
    // What the stock holds of every piece less 1000 each: the change of the stock.
    int64_t StockChange() const {
        TdmVorna dm(prog.Path());
        int64_t sum = 0;
        for (const StockRow& r : dm.Stock().Table().Rows())
            if (!r.bMinimum)
                for (int k = 0; k < kStockCounters; ++k) sum += r.Count(k) - 1000;
        return sum;
    }
    // A journal just past the size at which it starts afresh.
    std::string BigJournal() const {
        std::string big = std::string(kJournalHeader) + "\r\n";
        const std::string line = "2026-01-01 10:00:00,edited,Romano,Classico,9,A,0,1,manual,old\r\n";
        while (big.size() <= kJournalRotateBytes) big += line;
        return big;
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(prog.Path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ProgramDir prog;
};

// Runs `body` in `count` child processes that start it at the same moment;
// true when every one ended with 0.
template <typename Body>
bool InProcesses(int count, Body body) {
    int gate[2];
    if (::pipe(gate) != 0) return false;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            while (::read(gate[0], &c, 1) > 0) {
            }
            int status = 0;
            try {
                status = body(i);
            } catch (...) {
                status = 2;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // all start now
    bool all = true;
    for (pid_t pid : children) {
        int status = 0;
        all = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && all;
    }
    return all;
}

// --- the lock ---

TEST(FileLockTest, ASecondHolderWaitsForTheFirstAndGivesUpNamingTheLock) {
    TempDir t;
    const fs::path file = t / "Scorta.maz.lock";
    {
        FileLock first(file);
        const auto start = std::chrono::steady_clock::now();
        try {
            FileLock second(file, std::chrono::milliseconds(300));
            ADD_FAILURE() << "two holders at once";
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find("Scorta.maz.lock"), std::string::npos) << e.what();
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    }
    EXPECT_FALSE(fs::exists(file)) << "the lock file goes with its holder";

    // A waiting holder gets it as soon as it is let go.
    auto held = std::make_unique<FileLock>(file);
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        held.reset();
    });
    EXPECT_NO_THROW(FileLock waiting(file, std::chrono::seconds(5)));
    letGo.join();

    // A lock file that cannot be made.
    EXPECT_THROW(FileLock(t / "missing" / "Scorta.maz.lock", std::chrono::milliseconds(10)), IoError);
}

TEST_F(ManyHands, ASaveWaitsForTheLockAndChangesNothingWhenItIsHeldTooLong) {
    auto dm = Open();
    dm->stockLockWait = std::chrono::milliseconds(200);
    TakeAnna(*dm);
    const std::string stock = ReadFile(Stock());
    {
        FileLock other(StockLockFile(Stock()));
        EXPECT_THROW(dm->Stock().Save(), IoError);
    }
    EXPECT_EQ(ReadFile(Stock()), stock);
    EXPECT_FALSE(fs::exists(Journal()));
    EXPECT_TRUE(dm->Stock().Changed());
    dm->Stock().Save();  // the movements waited for it
    EXPECT_EQ(OnDisk("2", kA), 998);
}

// --- many copies at once ---

class EightAtOnce : public ManyHands, public ::testing::WithParamInterface<bool> {};

TEST_P(EightAtOnce, EveryTakingReachesTheStockAndTheJournal) {
    const bool bigJournal = GetParam();
    const std::string big = BigJournal();
    if (bigJournal) WriteFile(Journal(), big);
    ASSERT_TRUE(InProcesses(8, [&](int) {
        auto dm = Open();
        TakeAnna(*dm);
        dm->Stock().Save();
        return 0;
    }));
    EXPECT_EQ(OnDisk("2", kA), 1000 - 8 * 2);
    EXPECT_EQ(OnDisk("2", kN), 1000 - 8 * 2);
    EXPECT_EQ(StockChange(), -32);
    EXPECT_EQ(JournalSum(), -32);
    std::set<std::string> ids;
    for (const StockMovement& m : ReadJournal(Journal())) ids.insert(m.id);
    EXPECT_EQ(ids.size(), 8u) << "every taking has an id of its own";
    if (bigJournal) {
        EXPECT_EQ(ReadFile(prog.Path() / "MovimentiScorta.1.csv"), big);
    }
    EXPECT_FALSE(fs::exists(StockLockFile(Stock())));
    EXPECT_FALSE(fs::exists(StockMarkerFile(Stock())));
    EXPECT_FALSE(fs::exists(StockNewFile(Stock())));
}

INSTANTIATE_TEST_SUITE_P(Journal, EightAtOnce, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PastItsSize" : "Fresh"; });

TEST_F(ManyHands, TakingsAndUndoingsAtOnceLoseNothing) {
    // Four takings saved first, then four copies put back the last one while
    // four others take: exactly one taking is put back.
    for (int i = 0; i < 4; ++i) {
        auto dm = Open();
        TakeAnna(*dm, "Bianchi.LAP");
        dm->Stock().Save();
    }
    ASSERT_TRUE(InProcesses(8, [&](int i) {
        auto dm = Open();
        if (i % 2 == 0)
            TakeAnna(*dm);
        else
            dm->Stock().UndoLastTaking();
        dm->Stock().Save();
        return 0;
    }));
    // Which takings the undoings found depends on when each read the
    // journal; each is put back once, whole, and the stock says the same.
    std::map<std::string, int> undone;
    for (const StockMovement& m : ReadJournal(Journal()))
        if (m.kind == MovementKind::Undone) ++undone[m.id];
    ASSERT_GE(undone.size(), 1u);
    for (const auto& [id, lines] : undone) EXPECT_EQ(lines, 2) << id;
    const int takings = 4 + 4 - static_cast<int>(undone.size());
    EXPECT_EQ(OnDisk("2", kA), 1000 - takings * 2);
    EXPECT_EQ(StockChange(), JournalSum());
}

// --- a kill at any step ---

const char* killStep = nullptr;
void KillAtStep(const char* step) {
    if (killStep && std::strcmp(step, killStep) == 0) ::_exit(9);
}

class KilledAt : public ManyHands, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledAt, TheNextStartFindsStockAndJournalAgreeingAndUndoPutsBackWhatWasTaken) {
    const std::string step = GetParam();
    {
        auto dm = Open();
        TakeAnna(*dm, "Primo.LAP");
        dm->Stock().Save();
    }
    std::string big = ReadFile(Journal());
    if (step == "rotated") {
        // Past its size: the next taking starts it afresh.
        while (big.size() <= kJournalRotateBytes)
            big += "2026-01-01 10:00:00,edited,Romano,Classico,9,A,0,1,manual,old\r\n";
        WriteFile(Journal(), big);
    }

    ASSERT_FALSE(InProcesses(1, [&](int) {
        killStep = GetParam();
        SetWriteStepHook(KillAtStep);
        auto dm = Open();
        TakeAnna(*dm, "Secondo.LAP");
        dm->Stock().Save();
        return 0;  // not reached: killed
    }));
    // Killed with the new stock written and no marker yet: the taking never
    // began. From the marker on it is there to be completed.
    const bool begun = step != "new";
    ASSERT_EQ(fs::exists(StockMarkerFile(Stock())), begun);
    ASSERT_EQ(fs::exists(StockNewFile(Stock())), step != "stock") << "renamed over the stock at that step";

    // The next start completes the taking when the marker was whole.
    auto dm = Open();
    EXPECT_FALSE(fs::exists(StockMarkerFile(Stock())));
    EXPECT_FALSE(fs::exists(StockNewFile(Stock())));
    EXPECT_EQ(dm->Stock().Table().Row(RowOf(*dm, "2")).Count(kA), begun ? 1000 - 4 : 1000 - 2);
    EXPECT_EQ(StockChange(), begun ? -8 : -4);
    int64_t sum = 0;
    for (const fs::path& f : {prog.Path() / "MovimentiScorta.1.csv", Journal()})
        for (const StockMovement& m : ReadJournal(f))
            if (m.kind == MovementKind::Taken) sum += *m.change;
    EXPECT_EQ(sum, StockChange()) << "each taking in the journal once";
    if (step == "rotated") {
        EXPECT_EQ(ReadFile(prog.Path() / "MovimentiScorta.1.csv"), big);
    }
    const std::vector<std::string> files = Entries();

    // Undo puts back the last taking that reached the stock, and nothing more.
    ASSERT_EQ(dm->Stock().LastTaking().size(), 2u);
    EXPECT_EQ(dm->Stock().LastTaking().front().layout, begun ? "Secondo.LAP" : "Primo.LAP");
    dm->Stock().UndoLastTaking();
    dm->Stock().Save();
    EXPECT_EQ(OnDisk("2", kA), begun ? 998 : 1000);
    EXPECT_EQ(StockChange(), JournalSum());
    EXPECT_EQ(Entries(), files) << "nothing left behind";
    EXPECT_EQ(files.size(), step == "rotated" ? 5u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledAt, ::testing::Values("new", "marker", "rotated", "journal", "stock"),
                         [](const auto& info) { return std::string(info.param); });

// A stock file that is a link to another folder: the new stock is written
// beside the file the link leads to and put in place there, and a change
// killed halfway is completed through the link, which stays.
TEST_F(ManyHands, AStockThatIsALinkIsChangedWhereTheLinkLeads) {
    TempDir shared;
    fs::rename(Stock(), shared / "Scorta.maz");
    fs::create_symlink(shared / "Scorta.maz", Stock());
    EXPECT_EQ(StockNewFile(Stock()), shared / "Scorta.maz.new");
    ASSERT_FALSE(InProcesses(1, [&](int) {
        killStep = "journal";
        SetWriteStepHook(KillAtStep);
        auto dm = Open();
        TakeAnna(*dm);
        dm->Stock().Save();
        return 0;  // not reached: killed
    }));
    ASSERT_TRUE(fs::exists(shared / "Scorta.maz.new"));
    auto dm = Open();
    EXPECT_TRUE(fs::is_symlink(Stock()));
    EXPECT_FALSE(fs::exists(shared / "Scorta.maz.new"));
    EXPECT_FALSE(fs::exists(StockMarkerFile(Stock())));
    EXPECT_EQ(OnDisk("2", kA), 998);
    EXPECT_EQ(StockChange(), JournalSum());
}

// An earlier version wrote the whole new stock into its marker: a marker of
// that kind left by a killed copy is completed as well, its journal lines
// appended once whether or not they reached the journal before the kill.
TEST_F(ManyHands, AMarkerOfTheEarlierKindWithTheStockInsideIsCompleted) {
    std::string two = "Romano|Classico|2";  // two A taken
    for (int k = 0; k < kStockCounters; ++k) two += "|" + std::to_string(k == kA ? 998 : 1000);
    const std::string newStock = CrLf({StockLine("QtaMin", "2", 3), two, StockLine("Romano", "3", 1000)});
    const std::string lines = "2026-01-01 10:00:00,taken,Romano,Classico,2,A,-2,998,Rossi.LAP,t1\r\n";
    for (const bool journalWritten : {false, true}) {
        SCOPED_TRACE(journalWritten ? "journal written" : "journal not written");
        SetUp();
        fs::remove(Journal());
        if (journalWritten) WriteFile(Journal(), std::string(kJournalHeader) + "\r\n" + lines);
        WriteFile(StockMarkerFile(Stock()), "vorna-stock-change 1 " + std::to_string(lines.size()) + " " +
                                                std::to_string(newStock.size()) + "\n" + lines + newStock);
        auto dm = Open();
        EXPECT_FALSE(fs::exists(StockMarkerFile(Stock())));
        EXPECT_EQ(ReadFile(Stock()), newStock);
        EXPECT_EQ(ReadFile(Journal()), std::string(kJournalHeader) + "\r\n" + lines);
        EXPECT_EQ(dm->Stock().Table().Row(RowOf(*dm, "2")).Count(kA), 998);
        EXPECT_EQ(StockChange(), JournalSum());
    }
}

TEST_F(ManyHands, AMarkerLeftHalfWrittenIsPassedOverAndNothingIsApplied) {
    const std::string stock = ReadFile(Stock());
    for (const char* marker : {"vorna-stock-change 1 100 2000\n2026-01-01 10:00:00,taken,Rom",
                               "vorna-stock-change 2 14 100 2000\nScorta.maz.new2026-01-01 10:00:00,taken,Rom",
                               "vorna-stock-change 2 0 0 2000\n", "vorna-stock-change 3 0 0\n", "vorna-stock-change"}) {
        SCOPED_TRACE(marker);
        WriteFile(StockMarkerFile(Stock()), marker);
        WriteFile(StockNewFile(Stock()), "Romano|Classico|2" + std::string(42, '|'));
        auto dm = Open();
        EXPECT_FALSE(fs::exists(StockMarkerFile(Stock())));
        EXPECT_FALSE(fs::exists(StockNewFile(Stock()))) << "a new stock without its marker goes";
        EXPECT_EQ(ReadFile(Stock()), stock);
        EXPECT_FALSE(fs::exists(Journal()));
    }
}

TEST_F(ManyHands, AStockThatCannotBeWrittenPutsTheJournalBackAndLeavesNoMarker) {
    const std::string big = BigJournal();
    WriteFile(Journal(), big);  // the failing save rotates it first
    auto dm = Open();
    TakeAnna(*dm);
    const std::string stock = ReadFile(Stock());
    ::chmod(Stock().c_str(), 0444);  // read-only: not to be written over
    EXPECT_THROW(dm->Stock().Save(), IoError);
    ::chmod(Stock().c_str(), 0644);
    EXPECT_EQ(ReadFile(Stock()), stock);
    EXPECT_EQ(ReadFile(Journal()), big);
    EXPECT_FALSE(fs::exists(prog.Path() / "MovimentiScorta.1.csv"));
    EXPECT_FALSE(fs::exists(StockMarkerFile(Stock())));
    EXPECT_FALSE(fs::exists(StockNewFile(Stock())));
}

// --- two copies: what each did is kept ---

TEST_F(ManyHands, AnEditInOneCopyAndATakingInAnotherAreBothKept) {
    auto window = Open();
    const size_t three = RowOf(*window, "3");
    window->Stock().SetCount(three, kB, 42);

    auto cli = Open();
    TakeAnna(*cli);
    cli->Stock().Save();

    EXPECT_FALSE(window->Stock().EditsClash()) << "different counts: nothing to ask";
    window->Stock().Save();
    EXPECT_EQ(OnDisk("2", kA), 998);
    EXPECT_EQ(OnDisk("3", kB), 42);
    EXPECT_EQ(window->Stock().Table().Row(RowOf(*window, "2")).Count(kA), 998) << "the window shows the other's taking";
    EXPECT_EQ(StockChange(), JournalSum());
}

TEST_F(ManyHands, OnlyACountSetByHandInBothCopiesIsAskedAbout) {
    auto window = Open();
    const size_t two = RowOf(*window, "2");
    window->Stock().SetCount(two, kA, 500);  // counted the pieces: 500

    // Another copy takes some of them: the count typed in stands.
    auto cli = Open();
    TakeAnna(*cli);
    cli->Stock().Save();
    EXPECT_FALSE(window->Stock().EditsClash());

    // Another copy sets the same count by hand: that is asked.
    auto other = Open();
    const size_t otherTwo = RowOf(*other, "2");
    other->Stock().SetCount(otherTwo, kA, 7);
    other->Stock().Save();
    EXPECT_TRUE(window->Stock().EditsClash());
    window->Stock().Save();  // the operator said yes
    EXPECT_EQ(OnDisk("2", kA), 500);
    EXPECT_EQ(OnDisk("2", kN), 998);
}

TEST_F(ManyHands, PuttingBackATakingTheTableNeverHadGoesOntoTheStockAsItIs) {
    auto window = Open();  // read before the taking
    auto cli = Open();
    TakeAnna(*cli);
    cli->Stock().Save();

    ASSERT_EQ(window->Stock().LastTaking().size(), 2u);
    window->Stock().UndoLastTaking();
    window->Stock().Save();
    EXPECT_EQ(OnDisk("2", kA), 1000);
    EXPECT_EQ(OnDisk("2", kN), 1000);
    EXPECT_EQ(StockChange(), JournalSum());
}

TEST_F(ManyHands, TheSameTakingPutBackByTwoCopiesIsPutBackOnce) {
    {
        auto dm = Open();
        TakeAnna(*dm);
        dm->Stock().Save();
    }
    auto first = Open();
    auto second = Open();
    first->Stock().UndoLastTaking();
    second->Stock().UndoLastTaking();
    first->Stock().Save();
    second->Stock().Save();
    EXPECT_TRUE(second->Stock().SavedMovements().empty());
    EXPECT_EQ(OnDisk("2", kA), 1000);
    EXPECT_EQ(StockChange(), JournalSum());
}

TEST_F(ManyHands, RefreshingShowsAnotherCopysChangesUnderThisCopysOwn) {
    auto window = Open();
    TakeAnna(*window, "Mio.LAP");  // not saved
    EXPECT_FALSE(window->Stock().Refresh()) << "nothing changed on disk";
    auto cli = Open();
    TakeAnna(*cli);
    TakeAnna(*cli);
    cli->Stock().Save();
    EXPECT_TRUE(window->Stock().Refresh());
    EXPECT_EQ(window->Stock().Table().Row(RowOf(*window, "2")).Count(kA), 1000 - 6);
    ASSERT_EQ(window->Stock().Movements().size(), 2u);
    EXPECT_EQ(window->Stock().Movements()[0].after, 994);
    window->Stock().Save();
    EXPECT_EQ(OnDisk("2", kA), 994);
    EXPECT_EQ(StockChange(), JournalSum());
}

// --- the journal's own robustness ---

TEST_F(ManyHands, ALastLineWithoutItsLineEndIsNotGluedToTheNextMovement) {
    WriteFile(Journal(), std::string(kJournalHeader) + "\r\n2026-01-01 10:00:00,edited,Romano,Classico,3,B,1,1001,manual");
    auto dm = Open();
    TakeAnna(*dm);
    dm->Stock().Save();
    const auto journal = ReadJournal(Journal());
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[0].kind, MovementKind::Edited);
    EXPECT_EQ(dm->Stock().LastTaking().size(), 2u);
}

TEST_F(ManyHands, TwoTakingsOfTheSameNameInTheSameSecondAreUndoneOneAtATime) {
    auto dm = Open();
    TakeAnna(*dm, "Rossi.LAP");
    TakeAnna(*dm, "Rossi.LAP");
    dm->Stock().Save();
    ASSERT_EQ(dm->Stock().LastTaking().size(), 2u);
    dm->Stock().UndoLastTaking();
    dm->Stock().Save();
    EXPECT_EQ(OnDisk("2", kA), 998);
    EXPECT_TRUE(dm->Stock().LastTaking().empty()) << "undone once, not offered again";
}

TEST_F(ManyHands, CountsAndMovementsBeyondTheBoundAreRefused) {
    // A forged journal line: not a movement, never put back.
    for (const char* forged : {"2026-01-01 10:00:00,taken,Romano,Classico,2,A,-2147483648,0,Rossi.LAP,x",
                               "2026-01-01 10:00:00,taken,Romano,Classico,2,A,-1000001,0,Rossi.LAP,x"}) {
        StockMovement m;
        EXPECT_FALSE(ParseJournalLine(forged, m)) << forged;
    }
    StockMovement m;
    EXPECT_TRUE(ParseJournalLine("2026-01-01 10:00:00,taken,Romano,Classico,2,A,-1000000,0,Rossi.LAP,x", m));

    // A count at the bound: the taking that would pass it is refused whole.
    WriteFile(Stock(), CrLf({StockLine("Romano", "2", -kStockCountLimit + 1)}));
    auto dm = Open();
    const auto before = dm->Stock().Table().Row(0).counters;
    try {
        TakeAnna(*dm);
        ADD_FAILURE() << "taken beyond the bound";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("1000000"), std::string::npos) << e.what();
    }
    EXPECT_EQ(dm->Stock().Table().Row(0).counters, before);
    EXPECT_TRUE(dm->Stock().Movements().empty());
    EXPECT_FALSE(dm->Stock().Changed());

    // A count of the file far beyond it, taken from: refused, no overflow.
    WriteFile(Stock(), CrLf({StockLine("Romano", "2", -2147483647 - 1)}));
    auto far = Open();
    EXPECT_THROW(TakeAnna(*far), IoError);

    // Putting back onto a count near the bound.
    WriteFile(Stock(), CrLf({StockLine("Romano", "2", 10)}));
    auto undo = Open();
    TakeAnna(*undo);
    undo->Stock().Save();
    undo->Stock().SetCount(0, kA, kStockCountLimit);
    undo->Stock().Save();
    EXPECT_THROW(undo->Stock().UndoLastTaking(), IoError);
    EXPECT_EQ(OnDisk("2", kA), kStockCountLimit);
}

}  // namespace
}  // namespace vorna

namespace vorna {
namespace {

// --- the command-line tool, eight at once on one program folder ---

// Starts vorna-cli with `args`, its output thrown away; the process id.
pid_t StartCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{(fs::path(VORNA_DEMO_PROGRAM_DIR) / "vorna-cli").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp;
    for (std::string& a : argv) argp.push_back(a.data());
    argp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? pid : -1;
}

std::vector<int> WaitAll(const std::vector<pid_t>& pids) {
    std::vector<int> codes;
    for (pid_t pid : pids) {
        int status = 0;
        codes.push_back(pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

TEST(StockCli, EightTakingsAtOnceAreAllInTheStockAndTheJournalAndUndoPutsBackOne) {
    TempDir t;
    // The demo program folder without its programs.
    for (const auto& e : fs::directory_iterator(VORNA_DEMO_PROGRAM_DIR))
        if (e.path().filename().string().rfind("vorna", 0) != 0)
            fs::copy(e.path(), t / e.path().filename().string(), fs::copy_options::recursive);
    const fs::path stock = t / "Scorta.maz";
    auto total = [&] {
        TdmVorna dm(t.Path());
        int64_t sum = 0;
        for (const StockRow& r : dm.Stock().Table().Rows())
            if (!r.bMinimum)
                for (int k = 0; k < kStockCounters; ++k) sum += r.Count(k);
        return sum;
    };
    auto journalSum = [&] {
        int64_t sum = 0;
        for (const StockMovement& m : ReadJournal(t / "MovimentiScorta.csv")) sum += m.change.value_or(0);
        return sum;
    };
    const int64_t before = total();

    std::vector<pid_t> pids;
    for (int i = 0; i < 8; ++i) pids.push_back(StartCli({"stock", "--dir", t.Path().string(), "consume", (t / "Rossi.LAP").string()}));
    EXPECT_EQ(WaitAll(pids), std::vector<int>(8, 0));
    const int64_t taken = before - total();
    ASSERT_GT(taken, 0);
    EXPECT_EQ(taken % 8, 0);
    EXPECT_EQ(journalSum(), -taken) << "the journal says what the stock says";
    std::set<std::string> ids;
    for (const StockMovement& m : ReadJournal(t / "MovimentiScorta.csv")) ids.insert(m.id);
    EXPECT_EQ(ids.size(), 8u);

    pids.clear();
    for (int i = 0; i < 8; ++i) pids.push_back(StartCli({"stock", "--dir", t.Path().string(), "undo"}));
    WaitAll(pids);
    EXPECT_EQ(before - total(), taken / 8 * 7) << "one taking put back, once";
    EXPECT_EQ(journalSum(), -(before - total()));
    EXPECT_FALSE(fs::exists(StockLockFile(stock)));
}

}  // namespace
}  // namespace vorna
