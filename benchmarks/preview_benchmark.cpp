// The preview's composition of a full slab: 300 placed characters shown
// with their pictures (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "datamodule.h"
#include "mainwindow.h"
#include "previewwindow.h"

namespace fs = std::filesystem;

namespace {

void BM_ComposeSlab300Characters(benchmark::State& state) {
    vorna::TdmVorna dm(VORNA_DEMO_PROGRAM_DIR);
    vorna::TfrVorna window(dm);
    window.FormCreate();
    window.SelectLayout(4);
    // Five rows of 60 characters with no blanks: 300 placed pieces.
    const QString row = QString("ANNAMARIAROSSI").repeated(5).left(60);
    for (int n = 1; n <= 5; ++n)
        window.findChild<QLineEdit*>(QString("edScritta%1L4").arg(n))->setText(row);
    dm.bStampa = false;
    window.BuildPrintLists();
    vorna::TfrAnteprima preview(dm, &window);
    preview.show();
    QApplication::processEvents();
    for (auto _ : state) {
        preview.ComposeSlab();
        benchmark::DoNotOptimize(preview.Pictures().data());
    }
    state.counters["pieces"] = static_cast<double>(preview.Pictures().size());
}
BENCHMARK(BM_ComposeSlab300Characters)->Unit(benchmark::kMillisecond);

}  // namespace
