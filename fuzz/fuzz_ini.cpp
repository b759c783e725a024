// Vorna.ini: reading every kind of value through the configuration's
// accessors, then writing keys in place.
#include "config.h"
#include "fuzz_support.h"
#include "files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = vorna::fuzz::Scratch("Vorna.ini", data, size);
    vorna::VornaConfig config(file);
    (void)config.LanguageFile();
    (void)config.TypefaceNames();
    (void)config.StyleCount(0);
    (void)config.ScaleFactors();
    (void)config.Style(0, 0);
    (void)config.NewsPage();
    try {
        config.SetLanguageFile("VORNA.DEU");
        config.SetScaleFactors({1.0, 0.98});
        const vorna::VornaConfig again(file);
        if (again.LanguageFile() != "VORNA.DEU") __builtin_trap();
    } catch (const vorna::IoError&) {
    }
    return 0;
}
