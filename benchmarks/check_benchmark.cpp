// The live checks of the main window on every keystroke: a full layout 4
// (five rows of 40 characters with prefixes) against a stock of 2,000 rows,
// measured per keystroke through the window and for the core checks alone
// (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "compose.h"
#include "datamodule.h"
#include "mainwindow.h"
#include "slabcheck.h"

namespace {

constexpr int kStockRows = 2000;

// 2,000 rows of typefaces that sort before the demo's own, so that finding
// a row of the slab passes all of them.
void GrowStock(vorna::TdmVorna& dm) {
    for (int i = 0; i < kStockRows; ++i) {
        vorna::StockRow row;
        row.sFont = i % 2 ? "Lapis" : "Diaspro";
        row.sStile = "Stile" + std::to_string(i / 20);
        row.sCorpo = std::to_string(i % 20);
        for (int k = 0; k < vorna::kStockCounters; ++k) row.counters[static_cast<size_t>(k)] = (i * 7 + k * 3) % 40;
        dm.Stock().AddRow(std::move(row));
    }
}

// Layout 4 filled: a prefix and a line of 40 characters on each row.
void FillLayout4(vorna::TfrVorna& window) {
    window.SelectLayout(4);
    const QString line = QString("IN MEMORIA DI ANNA MARIA ROSSI 1950 2020").left(40);
    for (int n = 1; n <= 5; ++n) {
        window.findChild<QLineEdit*>(QString("edPreRiga%1L4").arg(n))->setText("DI");
        window.findChild<QLineEdit*>(QString("edScritta%1L4").arg(n))->setText(line);
    }
}

void BM_KeystrokeWithLiveChecks(benchmark::State& state) {
    vorna::TdmVorna dm(VORNA_DEMO_PROGRAM_DIR);
    GrowStock(dm);
    vorna::TfrVorna window(dm);
    window.FormCreate();
    FillLayout4(window);
    auto* edit = window.findChild<QLineEdit*>("edScritta5L4");
    bool typed = false;
    for (auto _ : state) {
        // One keystroke: a character typed, or taken back.
        if (typed)
            edit->backspace();
        else
            edit->insert("A");
        typed = !typed;
    }
    state.counters["stock rows"] = static_cast<double>(dm.Stock().Table().Size());
}
BENCHMARK(BM_KeystrokeWithLiveChecks)->Unit(benchmark::kMicrosecond);

void BM_PieceAndStockCheckOfTheSlab(benchmark::State& state) {
    vorna::TdmVorna dm(VORNA_DEMO_PROGRAM_DIR);
    GrowStock(dm);
    vorna::TfrVorna window(dm);
    window.FormCreate();
    FillLayout4(window);
    const vorna::Layout layout = window.CurrentLayout();
    vorna::PieceFiles files(dm.ProgramDirectory());
    for (auto _ : state) {
        vorna::BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);
        benchmark::DoNotOptimize(
            vorna::CheckPieces(vorna::SlabRuns(dm.Print(), dm.Slab().iTipoLastra), dm.Catalogue(), dm.Config(), files)
                .size());
        const vorna::ComposedSlab slab = vorna::ComposeSlab(dm.Composition());
        benchmark::DoNotOptimize(vorna::CheckFit(dm.Print(), slab).size());
        benchmark::DoNotOptimize(vorna::CheckStock(dm.Stock(), vorna::ComputeStockNeeds(dm.Catalogue(), dm.Stock(), slab)).shortages.size());
    }
}
BENCHMARK(BM_PieceAndStockCheckOfTheSlab)->Unit(benchmark::kMicrosecond);

}  // namespace
