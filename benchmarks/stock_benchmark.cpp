// A stock of 2,000 rows in the stock window and in the stock report: opening
// the window, scrolling through every row, saving, preparing the report and
// writing it as a PDF (Qt Widgets, offscreen); and loading a stock file of
// 100,000 rows in the worst order.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "datamodule.h"
#include "prompter.h"
#include "reportengine.h"
#include "stock.h"
#include "stockreport.h"
#include "stockwindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 2000;

// Answers every question with Yes.
class YesPrompter : public vorna::Prompter {
public:
    bool PlainQuestion(QWidget*, const QString&) override { return true; }
    bool Question(QWidget*, const QString&) override { return true; }
};

// A program directory with the demo's language file and report template and
// a stock of 2,000 rows and the minimum row; removed at the end.
class StockProgram {
public:
    StockProgram() {
        std::string templ = (fs::temp_directory_path() / "vorna-stock-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary directory");
        path_ = templ;
        fs::copy_file(fs::path(VORNA_DEMO_PROGRAM_DIR) / "VORNA.ITA", path_ / "VORNA.ITA");
        fs::copy_file(fs::path(VORNA_DEMO_PROGRAM_DIR) / "Magazzino.fr3", path_ / "Magazzino.fr3");
        std::ofstream ini(path_ / "Vorna.ini", std::ios::binary);
        ini << "[Vorna]\r\ndbMessaggi=VORNA.ITA\r\nStampaMag=" << path_.string()
            << "/\r\n[MESSAGE]\r\nMDIVB=Vorna Brisko\r\nLBVB=Marmi e Bronzi Esempio\r\n";
        std::ofstream stock(path_ / "Scorta.maz", std::ios::binary);
        stock << "QtaMin||";
        for (int k = 0; k < vorna::kStockCounters; ++k) stock << "|" << (k % 7);
        stock << "\r\n";
        for (int i = 0; i < kRows; ++i) {
            stock << (i % 2 ? "Mirage" : "Romano") << "|Stile" << (i / 20) << "|" << (i % 20);
            for (int k = 0; k < vorna::kStockCounters; ++k) stock << "|" << ((i * 7 + k * 3) % 40);
            stock << "\r\n";
        }
    }
    ~StockProgram() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

StockProgram& Program() {
    static StockProgram program;
    return program;
}

void BM_StockWindowOpen(benchmark::State& state) {
    vorna::TdmVorna dm(Program().Path());
    for (auto _ : state) {
        vorna::TfrMagazzino window(dm);
        window.show();
        window.Grid()->viewport()->repaint();
        QApplication::processEvents();
        window.close();
    }
    state.counters["rows"] = static_cast<double>(dm.Stock().Table().Size());
}
BENCHMARK(BM_StockWindowOpen)->Unit(benchmark::kMillisecond);

// Every row brought into view, a screenful at a time, each screen painted.
void BM_StockWindowScrollThrough(benchmark::State& state) {
    vorna::TdmVorna dm(Program().Path());
    vorna::TfrMagazzino window(dm);
    window.show();
    QApplication::processEvents();
    QScrollBar* bar = window.Grid()->verticalScrollBar();
    int screens = 0;
    for (auto _ : state) {
        screens = 0;
        for (int v = 0; v <= bar->maximum(); v += std::max(bar->pageStep(), 1)) {
            bar->setValue(v);
            window.Grid()->viewport()->repaint();
            ++screens;
        }
        bar->setValue(0);
    }
    state.counters["screens"] = screens;
}
BENCHMARK(BM_StockWindowScrollThrough)->Unit(benchmark::kMillisecond);

void BM_StockWindowSave(benchmark::State& state) {
    YesPrompter yes;
    vorna::Prompter::Install(&yes);
    vorna::TdmVorna dm(Program().Path());
    vorna::TfrMagazzino window(dm);
    QAction* save = window.findChild<QAction*>("acSalva");
    for (auto _ : state) save->trigger();
    vorna::Prompter::Install(nullptr);
}
BENCHMARK(BM_StockWindowSave)->Unit(benchmark::kMillisecond);

// Saving the 2,000-row stock with 40 movements to journal each time (a
// slab's pieces), the journal kept near its rotation size; against saving
// the same stock with nothing to journal.
void BM_StockSaveWithJournal(benchmark::State& state) {
    const bool journal = state.range(0) != 0;
    vorna::TdmVorna dm(Program().Path());
    std::string old = std::string(vorna::kJournalHeader) + "\r\n";
    while (old.size() < vorna::kJournalRotateBytes - 64 * 1024)
        old += "2026-12-12 21:30:05,taken,Romano,Stile3,7,A,-2,14,Famiglia Ricci.LAP\r\n";
    std::ofstream(dm.JournalFile(), std::ios::binary) << old;
    for (auto _ : state) {
        if (journal)
            for (int i = 0; i < 40; ++i) {
                const size_t row = static_cast<size_t>(1 + (i * 37) % kRows);
                const int k = 15 + i % 26;
                dm.Stock().SetCount(row, k, dm.Stock().Table().Row(row).Count(k) - 1);
            }
        dm.Stock().Save();
    }
    state.counters["journal_bytes"] = static_cast<double>(fs::file_size(dm.JournalFile()));
}
BENCHMARK(BM_StockSaveWithJournal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StockReportPrepare(benchmark::State& state) {
    vorna::TdmVorna dm(Program().Path());
    int pages = 0;
    for (auto _ : state) pages = vorna::PrepareStockReport(dm.Messaggi, dm.Config(), dm.Stock().Table()).PageCount();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_StockReportPrepare)->Unit(benchmark::kMillisecond);

void BM_StockReportPdf(benchmark::State& state) {
    vorna::TdmVorna dm(Program().Path());
    const vorna::report::PreparedReport report =
        vorna::PrepareStockReport(dm.Messaggi, dm.Config(), dm.Stock().Table());
    const QString file = QString::fromStdString((Program().Path() / "Magazzino.pdf").string());
    for (auto _ : state) vorna::report::WritePdf(report, file);
    state.counters["pages"] = report.PageCount();
}
BENCHMARK(BM_StockReportPdf)->Unit(benchmark::kMillisecond);

// Loading a stock file of 100,000 rows written in descending order of the
// names, the worst case for a table that keeps its rows sorted (goal: under
// one second).
void BM_StockLoadDescending(benchmark::State& state) {
    constexpr int kLargeRows = 100000;
    const fs::path file = Program().Path() / "Descending.maz";
    {
        std::ofstream stock(file, std::ios::binary);
        for (int i = kLargeRows - 1; i >= 0; --i) {
            char name[32];
            std::snprintf(name, sizeof name, "Stile%06d", i);
            stock << (i % 2 ? "Romano" : "Mirage") << "|" << name << "|" << (i % 20);
            for (int k = 0; k < vorna::kStockCounters; ++k) stock << "|" << ((i + k) % 40);
            stock << "\r\n";
        }
    }
    vorna::StockTable table;
    for (auto _ : state) {
        vorna::LoadStockFile(file, "QtaMin", table);
    }
    state.counters["rows"] = static_cast<double>(table.Size());
    std::error_code ec;
    fs::remove(file, ec);
}
BENCHMARK(BM_StockLoadDescending)->Unit(benchmark::kMillisecond);

}  // namespace
