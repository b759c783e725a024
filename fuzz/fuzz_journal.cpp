// MovimentiScorta.csv as the stock commands use it: the last taking read
// from the journal's end must be the one the whole journal gives; putting it
// back, whatever a forged line says it took, must keep every count a count;
// and every movement written again must read back the same.
#include <cstring>
#include <memory>

#include "datamodule.h"
#include "files.h"
#include "fuzz_support.h"
#include "journal.h"
#include "messages.h"
#include "stock.h"

namespace {

const std::filesystem::path& Program() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = vorna::fuzz::ScratchDir() / "program";
        std::filesystem::create_directories(d);
        const char* ini = "[Vorna]\r\ndbMessaggi=VORNA.ITA\r\n[Font]\r\nNFont=0\r\n";
        vorna::fuzz::Scratch("program/Vorna.ini", reinterpret_cast<const uint8_t*>(ini), std::strlen(ini));
        vorna::WriteLanguageFile(d / "VORNA.ITA", {{"QtaMin", "Qta minima"}});
        return d;
    }();
    return dir;
}

// Two rows whose counts lie at the ends of the range, and the minimum row.
std::string StockText() {
    std::string text;
    for (const char* row : {"QtaMin|Classico|5", "Romano|Classico|5", "Mirage|Bastone|2"}) {
        text += row;
        for (int k = 0; k < vorna::kStockCounters; ++k)
            text += "|" + std::to_string(k % 3 == 0 ? 2147483647 : k % 3 == 1 ? -2147483647 - 1 : k);
        text += "\r\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string stock = StockText();
    vorna::fuzz::Scratch("program/Scorta.maz", reinterpret_cast<const uint8_t*>(stock.data()), stock.size());
    const std::filesystem::path journal = vorna::fuzz::Scratch("program/MovimentiScorta.csv", data, size);

    const std::vector<vorna::StockMovement> all = vorna::ReadJournal(journal);
    if (vorna::ReadLastTaking(journal, {}) != vorna::LastTaking(all, {})) __builtin_trap();
    for (const vorna::StockMovement& m : all) {
        vorna::StockMovement back;
        if (!vorna::ParseJournalLine(vorna::FormatJournalLine(m), back) || !(back == m)) __builtin_trap();
    }

    vorna::TdmVorna dm(Program());
    std::vector<vorna::StockMovement> notPutBack;
    const auto taking = dm.Stock().LastTaking();
    std::vector<vorna::StockMovement> undone;
    const std::vector<vorna::StockRow> before = dm.Stock().Table().Rows();
    try {
        undone = dm.Stock().UndoLastTaking(&notPutBack);
    } catch (const vorna::IoError&) {
        // A count that would go beyond its bound is refused, and nothing is changed.
        const std::vector<vorna::StockRow>& after = dm.Stock().Table().Rows();
        if (after.size() != before.size()) __builtin_trap();
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i].counters != before[i].counters) __builtin_trap();
        return 0;
    }
    if (undone.size() + notPutBack.size() > taking.size()) __builtin_trap();
    for (size_t i = 0; i < dm.Stock().Table().Size(); ++i) (void)dm.Stock().MovementsOf(dm.Stock().Table().Row(i), 50);
    // Nothing more to put back once it was.
    if (!undone.empty() && !dm.Stock().LastTaking().empty()) __builtin_trap();
    return 0;
}
