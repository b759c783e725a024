// A taking of a full slab (five rows of 40 characters) from a stock of 2,000
// rows and more, on the file store and on a private PostgreSQL server over
// its unix socket: one copy of the program alone, and eight copies taking at
// once (each taking a locked step of its own), with the journal checked
// against the stock afterwards.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "compose.h"
#include "datamodule.h"
#include "journal.h"
#include "pgserver.h"
#include "stock.h"

namespace fs = std::filesystem;

namespace {

constexpr int kStockRows = 2000;

// One private server for the whole run, started when first asked for.
vorna::test::PrivateServer& Server() {
    static vorna::test::PrivateServer server;
    return server;
}

// The demo program folder without its programs, its stock grown by 2,000
// rows of typefaces that sort before the demo's own; removed at the end.
// On the server, its Vorna.ini names the private server, whose tables are
// made afresh.
class TakingProgram {
public:
    explicit TakingProgram(bool server) {
        std::string templ = (fs::temp_directory_path() / "vorna-taking-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary directory");
        path_ = templ;
        for (const auto& e : fs::directory_iterator(VORNA_DEMO_PROGRAM_DIR))
            if (e.path().filename().string().rfind("vorna", 0) != 0)
                fs::copy(e.path(), path_ / e.path().filename(), fs::copy_options::recursive);
        if (server) {
            if (!Server().Ok()) throw std::runtime_error("no private PostgreSQL server: " + Server().Why());
            vorna::test::Sql(Server().Connection(),
                             "DROP TABLE IF EXISTS vorna_schema, vorna_stock, vorna_journal, vorna_approval");
            std::ofstream(path_ / "Vorna.ini", std::ios::binary | std::ios::app)
                << "\r\n[Magazzino]\r\nServer=" << Server().Connection() << "\r\n";
            // The demo's stock, taken into the server as the import would.
            const std::string demo = vorna::ReadStockFileText(path_ / "Scorta.maz");
            vorna::TdmVorna first(path_);
            first.OpenStockStore()->Change([&](const vorna::StockState&, vorna::StockStore&) {
                vorna::StockWrite write;
                write.write = true;
                write.content = demo;
                return write;
            });
        }
        vorna::TdmVorna dm(path_);
        for (int i = 0; i < kStockRows; ++i) {
            vorna::StockRow row;
            row.sFont = i % 2 ? "Lapis" : "Diaspro";
            row.sStile = "Stile" + std::to_string(i / 20);
            row.sCorpo = std::to_string(i % 20);
            for (int k = 0; k < vorna::kStockCounters; ++k) row.counters[static_cast<size_t>(k)] = 100000;
            dm.Stock().AddRow(std::move(row));
        }
        // Every count far from the limit, however many takings the run makes.
        vorna::StockBook::Snapshot full = dm.Stock().Keep();
        for (size_t i = 0; i < full.table.Size(); ++i) full.table.Row(i).counters.fill(100000);
        full.changed = true;
        dm.Stock().Restore(std::move(full));
        dm.Stock().Save();
    }
    ~TakingProgram() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Five rows of 40 characters at the first height of Romano Classico.
// A full layout 4: five rows of 40 pieces at the first height.
vorna::ComposedSlab FillSlab(vorna::TdmVorna& dm) {
    dm.LoadTypefaceCatalogue();
    dm.sFileLayout = "Pieno.LAP";
    vorna::ComposedSlab slab;
    for (size_t n = 0; n < 5; ++n)
        for (unsigned char c : std::string("IN MEMORIA DI ANNA MARIA ROSSI 1950 2020")) {
            vorna::PlacedPiece piece;
            piece.character = c;
            piece.heightName = dm.Catalogue().CorpiOrSecond(0).front().sCorpo;
            piece.place = {vorna::SlabPlace::Part::Line, n};
            slab.pieces.push_back(piece);
        }
    return slab;
}

// The sum of the journal's changes and the change of the stock since `before`.
void CheckNothingLost(const TakingProgram& program, int64_t before, benchmark::State& state) {
    vorna::TdmVorna dm(program.Path());
    int64_t stock = 0, journal = 0;
    for (const vorna::StockRow& r : dm.Stock().Table().Rows())
        if (!r.bMinimum)
            for (int k = 0; k < vorna::kStockCounters; ++k) stock += r.Count(k);
    for (const vorna::StockMovement& m : dm.OpenStockStore()->Journal()) journal += m.change.value_or(0);
    state.counters["lost pieces"] = static_cast<double>((stock - before) - journal);
}

int64_t StockTotal(const TakingProgram& program) {
    vorna::TdmVorna dm(program.Path());
    int64_t total = 0;
    for (const vorna::StockRow& r : dm.Stock().Table().Rows())
        if (!r.bMinimum)
            for (int k = 0; k < vorna::kStockCounters; ++k) total += r.Count(k);
    return total;
}

void BM_TakingOneSeat(benchmark::State& state) {
    const TakingProgram program(state.range(0) != 0);
    const int64_t before = StockTotal(program);
    vorna::TdmVorna dm(program.Path());
    const vorna::ComposedSlab slab = FillSlab(dm);
    for (auto _ : state) {
        dm.ConsumeStock(slab, nullptr);
        dm.Stock().Save();
    }
    state.counters["stock rows"] = static_cast<double>(dm.Stock().Table().Size());
    CheckNothingLost(program, before, state);
}
BENCHMARK(BM_TakingOneSeat)->ArgName("server")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Eight processes each take 20 times at once; the time is per taking.
void BM_TakingEightSeatsAtOnce(benchmark::State& state) {
    const TakingProgram program(state.range(0) != 0);
    const int64_t before = StockTotal(program);
    constexpr int kSeats = 8, kEach = 20;
    for (auto _ : state) {
        for (int s = 0; s < kSeats; ++s)
            if (::fork() == 0) {
                int status = 0;
                try {
                    vorna::TdmVorna dm(program.Path());
                    const vorna::ComposedSlab slab = FillSlab(dm);
                    for (int i = 0; i < kEach; ++i) {
                        dm.ConsumeStock(slab, nullptr);
                        dm.Stock().Save();
                    }
                } catch (...) {
                    status = 1;
                }
                ::_exit(status);
            }
        int failed = 0, status = 0;
        while (::wait(&status) > 0) failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        if (failed) state.SkipWithError("a seat failed");
    }
    state.SetItemsProcessed(state.iterations() * kSeats * kEach);
    CheckNothingLost(program, before, state);
}
BENCHMARK(BM_TakingEightSeatsAtOnce)
    ->ArgName("server")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
