// STRETTE.VRN as the program uses it: read at start-up with the catalogue,
// then every row measured against its pairs. Whatever the approaches hold
// (not a number, infinite, 1e308), no pair that is not a sane number is
// kept, and no width is anything but a finite number of a sane size.
#include <cmath>
#include <cstring>
#include <memory>

#include "catalogue.h"
#include "datamodule.h"
#include "fuzz_support.h"
#include "measure.h"
#include "messages.h"

namespace {

const std::filesystem::path& Program() {
    static const std::filesystem::path dir = [] {
        const std::filesystem::path d = vorna::fuzz::ScratchDir() / "program";
        std::filesystem::create_directories(d / "Romano/Classico");
        const char* ini =
            "[Vorna]\r\ndbMessaggi=VORNA.ITA\r\n[Font]\r\nNFont=2\r\nTipoFont1=Romano\r\nTipoFont2=Mirage\r\n"
            "[TipoFont1]\r\nNStili=1\r\nStile1=Classico\r\nFontStile1=Serif\r\nDirStile1=Romano\\Classico\\\r\n"
            "[TipoFont2]\r\nNStili=1\r\nStile1=Bastone\r\nFontStile1=Sans\r\nDirStile1=Romano\\Classico\\\r\n";
        vorna::fuzz::Scratch("program/Vorna.ini", reinterpret_cast<const uint8_t*>(ini), std::strlen(ini));
        vorna::WriteLanguageFile(d / "VORNA.ITA", {{"QtaMin", "Qta minima"}});
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = Program() / "Romano/Classico/STRETTE.VRN";
    vorna::fuzz::Scratch("program/Romano/Classico/STRETTE.VRN", data, size);
    size_t leftOut = 0;
    const auto pairs = vorna::LoadKerningFile(file, 0, &leftOut);
    if (size <= vorna::kKerningFileLimit && pairs.size() + leftOut != size / vorna::kKerningRecordSize) __builtin_trap();
    for (const auto& p : pairs)
        if (!vorna::SaneApproach(p.dAvvicinamento)) __builtin_trap();

    vorna::TdmVorna dm(Program());
    dm.ReadScaleFactors();
    dm.LoadTypefaceCatalogue();
    if ((leftOut > 0) != !dm.Catalogue().lstStretteScartate.empty()) __builtin_trap();
    // Every pair the file holds, in one row, at every height of both slots,
    // with and without a prefix.
    std::string text;
    for (const auto& p : pairs) text += p.sCoppia;
    if (text.size() > 200) text.resize(200);
    text += "AVAWATOLTYA";
    for (int32_t font = 0; font < 2; ++font)
        for (int32_t height = 0; height < static_cast<int32_t>(dm.Catalogue().Corpi(font).size()); ++height) {
            vorna::InscriptionRow row;
            row.text = text;
            row.spacing = 6;
            row.font = font;
            row.style = 0;
            row.height = height;
            const double width = vorna::MeasureRowExact(dm.Catalogue(), row);
            // Each pair moves its characters by at most the largest approach
            // at the largest height.
            if (!std::isfinite(width) || std::fabs(width) > 1e7) __builtin_trap();
            row.prefix = text.substr(0, 20);
            row.prefixHeight = 0;
            if (!std::isfinite(vorna::MeasureRowExact(dm.Catalogue(), row))) __builtin_trap();
        }
    return 0;
}
