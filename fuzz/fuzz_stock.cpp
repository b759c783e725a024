// Scorta.maz: loading, saving and loading again gives the same rows.
#include "fuzz_support.h"
#include "stock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorna::StockTable table, again;
    // Both loads get the same minimum-row label, so the row counts before and after saving can be
    // compared.
    vorna::LoadStockFile(vorna::fuzz::Scratch("Scorta.maz", data, size), "Qta minima", table);
    const auto copy = vorna::fuzz::Scratch("Copia.maz", nullptr, 0);
    vorna::SaveStockFile(copy, table);
    vorna::LoadStockFile(copy, "Qta minima", again);
    if (again.Size() != table.Size()) __builtin_trap();
    // Every byte value is asked for its stock field, so no character goes untried.
    for (unsigned c = 0; c < 256; ++c) (void)vorna::StockFieldFor(static_cast<unsigned char>(c));
    if (table.Size() > 0) (void)table.Locate(table.Row(0).sFont, "", "2");
    return 0;
}
