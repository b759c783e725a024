// How long a row's gauge takes to measure a long row while the operator
// types: one advance look-up per character and one walk of the style's pair
// list per character after the first.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "datamodule.h"
#include "measure.h"
#include "messages.h"
#include "records.h"

namespace fs = std::filesystem;

namespace {

// A program directory of its own, with a Vorna.ini and a language file,
// removed at the end.
class ScratchProgramDir {
public:
    ScratchProgramDir() {
        std::string templ = (fs::temp_directory_path() / "vorna-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary directory");
        path_ = templ;
        std::ofstream ini(path_ / "Vorna.ini", std::ios::binary);
        ini << "[Vorna]\r\ndbMessaggi=VORNA.ITA\r\nPersonalizzazione=0\r\n";
        if (!ini) throw std::runtime_error("cannot write Vorna.ini");
        vorna::WriteLanguageFile(path_ / "VORNA.ITA",
                                 {{"Car", "Carattere"}, {"Corpo", "Corpo"}, {"QtaMin", "Qtà minima"}});
    }
    ~ScratchProgramDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchProgramDir(const ScratchProgramDir&) = delete;
    ScratchProgramDir& operator=(const ScratchProgramDir&) = delete;

    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

constexpr int32_t kStyle = 0;

// 100 capitals and blanks, as an inscription row would hold them.
std::string HundredCharacterRow() {
    const std::string words = "ANNA MARIA ROSSI VED. BIANCHI NATA A VERONA IL 5-3-1932 ";
    std::string row;
    while (row.size() < 100) row += words;
    row.resize(100);
    return row;
}

// 500 pairs of capitals for the measured style (AA to TF, so most pairs of
// the row have an approach), mixed with a third as many pairs of the second
// style that every walk of the list has to pass over.
std::vector<vorna::TRecStrette> KerningPairs() {
    std::vector<vorna::TRecStrette> pairs;
    int n = 0;
    for (char a = 'A'; a <= 'Z' && n < 500; ++a)
        for (char b = 'A'; b <= 'Z' && n < 500; ++b, ++n) {
            if (n % 3 == 0) pairs.push_back({1, std::string{a, b}, 0.5});
            pairs.push_back({kStyle, std::string{a, b}, 0.1 * (n % 20)});
        }
    return pairs;
}

void BM_MeasureRow100CharactersWith500Pairs(benchmark::State& state) {
    ScratchProgramDir dir;
    vorna::TdmVorna dm(dir.Path());
    dm.Catalogue().lstStrette1 = KerningPairs();

    vorna::InscriptionRow row;
    row.text = HundredCharacterRow();
    row.spacing = 3;
    row.font = 0;
    row.style = kStyle;
    row.height = 2;  // "3"

    for (auto _ : state) {
        benchmark::DoNotOptimize(row);
        int32_t width = vorna::MeasureRow(dm.Catalogue(), row);
        benchmark::DoNotOptimize(width);
    }
    state.counters["mm"] = vorna::MeasureRow(dm.Catalogue(), row);
}
BENCHMARK(BM_MeasureRow100CharactersWith500Pairs)->Unit(benchmark::kNanosecond);

}  // namespace
