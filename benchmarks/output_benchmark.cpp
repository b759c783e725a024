// What a dense slab costs on its way out, each against a floor measured
// in the same run:
//  - composing a layout-4 slab of five rows of 40 characters with prefixes
//    and exporting it to DXF, against reading the same outline files and
//    writing a file of the same size;
//  - printing that slab to a PDF at 600 dpi, against a PDF of the same
//    pages with the same number of strokes drawn straight away;
//  - the program's start-up to the main window shown, against a bare Qt
//    window's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPrinter>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compose.h"
#include "datamodule.h"
#include "dxf.h"
#include "files.h"
#include "mainwindow.h"
#include "outline.h"
#include "pdfjob.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A directory of this run's own, removed at the end.
class Scratch {
public:
    Scratch() {
        std::string templ = (fs::temp_directory_path() / "vorna-bench-XXXXXX").string();
        if (::mkdtemp(templ.data())) path_ = templ;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

fs::path ScratchDir() {
    static const Scratch scratch;
    return scratch.Path();
}

// The dense slab: five rows of 40 characters, each with a prefix.
vorna::ComposedSlab Compose(vorna::TdmVorna& dm) {
    vorna::Layout layout;
    layout.iTipoLastra = 3;
    layout.iInterlinea = 0;
    layout.iAltezza = 900, layout.iLarghezza = 1600, layout.iBSup = 50, layout.iBInf = 50, layout.iBLat = 50;
    for (int n = 0; n < 5; ++n) {
        vorna::InscriptionRow line;
        line.text = std::string("ANNAMARIAROSSIGIOVANNIBIANCHILUCIAVERDIX").substr(0, 40);
        line.height = 2, line.spacing = 4, line.alignment = 1;
        line.prefix = "DI", line.prefixHeight = 1, line.prefixGap = 10;
        layout.lines.push_back(line);
    }
    dm.Slab().iTipoLastra = 3, dm.Slab().iInterlinea = 0, dm.Slab().iAltezza = 900, dm.Slab().iLarghezza = 1600;
    dm.Slab().iBSup = 50, dm.Slab().iBInf = 50, dm.Slab().iBLat = 50;
    vorna::BuildPrintLists(dm.Print(), dm.Slab(), dm.Catalogue(), layout);
    return vorna::ComposeSlab(dm.Composition());
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ComposeAndExportDxf(benchmark::State& state) {
    vorna::TdmVorna dm(VORNA_DEMO_PROGRAM_DIR);
    dm.LoadTypefaceCatalogue();
    const fs::path out = ScratchDir() / "slab.dxf", floorOut = ScratchDir() / "floor.dxf";
    double work = 0, floor = 0;
    size_t size = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        const vorna::ComposedSlab slab = Compose(dm);
        vorna::WriteDxfFile(dm.ProgramDirectory(), slab, out);
        auto t1 = Clock::now();
        // The floor: the same outline files read, a file of the same size written.
        std::string content;
        for (const vorna::TRecStampa& e : dm.Print().lstStampa) {
            std::string bytes;
            vorna::ReadWholeFile(dm.Locate(e.sFileSagoma), bytes);
            content += bytes;
        }
        size = fs::file_size(out);
        content.resize(size, ' ');
        vorna::WriteFileAtomically(floorOut, content);
        auto t2 = Clock::now();
        work += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    state.counters["pieces"] = static_cast<double>(dm.Print().lstStampa.size());
    state.counters["dxf_bytes"] = static_cast<double>(size);
    state.counters["ratio_to_floor"] = work / floor;
}
BENCHMARK(BM_ComposeAndExportDxf)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PrintPdf600Dpi(benchmark::State& state) {
    vorna::TdmVorna dm(VORNA_DEMO_PROGRAM_DIR);
    dm.LoadTypefaceCatalogue();
    const fs::path out = ScratchDir() / "slab.pdf", floorOut = ScratchDir() / "floor.pdf";
    double work = 0, floor = 0;
    for (auto _ : state) {
        const vorna::ComposedSlab slab = Compose(dm);
        size_t segments = 0;
        for (const vorna::TRecStampa& e : dm.Print().lstStampa)
            for (const auto& entity : vorna::ReadOutlineFile(dm.Locate(e.sFileSagoma)).entities)
                segments += entity.polyline.vertices.empty() ? 1 : entity.polyline.vertices.size() - 1;
        auto t0 = Clock::now();
        vorna::PrintPdfTemplate(dm.Messaggi, slab, dm.Scale(), dm.ProgramDirectory(), out, vorna::Paper::A4, {});
        auto t1 = Clock::now();
        // The floor: as many pages and strokes, drawn without reading anything.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(floorOut.string()));
        printer.setResolution(600);
        printer.setFullPage(true);
        QPainter painter(&printer);
        const int pages = 40;
        for (int p = 0; p < pages; ++p) {
            if (p) printer.newPage();
            for (size_t s = 0; s < segments / pages; ++s)
                painter.drawLine(static_cast<int>(s % 4000), static_cast<int>(s % 6000), static_cast<int>(s % 4000) + 30,
                                 static_cast<int>(s % 6000) + 20);
        }
        painter.end();
        auto t2 = Clock::now();
        work += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    state.counters["pdf_bytes"] = static_cast<double>(fs::file_size(out));
    state.counters["ratio_to_floor"] = work / floor;
}
BENCHMARK(BM_PrintPdf600Dpi)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartUpToMainWindow(benchmark::State& state) {
    double work = 0, floor = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            vorna::TdmVorna dm(VORNA_DEMO_PROGRAM_DIR);
            vorna::TfrVorna window(dm);
            window.FormCreate();
            window.show();
            QApplication::processEvents();
        }
        auto t1 = Clock::now();
        {
            QMainWindow bare;
            bare.resize(1275, 769);
            bare.show();
            QApplication::processEvents();
        }
        auto t2 = Clock::now();
        work += Seconds(t1 - t0);
        floor += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t1 - t0));
    }
    state.counters["ratio_to_floor"] = work / floor;
}
BENCHMARK(BM_StartUpToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
