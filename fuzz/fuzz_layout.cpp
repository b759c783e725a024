// Layout files of both generations: reading, and what is written reads
// back to the same layout; and as the editor and the command-line tool open
// one (texts in capitals, values within the slab's limits), what the editor
// then saves reads back as it was saved, within the limits.
#include "fuzz_support.h"
#include "files.h"
#include "layoutfile.h"
#include "slabcheck.h"
#include "slablimits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorna::Layout layout;
    vorna::Utf8Text error;
    if (!vorna::ParseLayoutFile(vorna::fuzz::Bytes(data, size), layout, error)) return 0;
    (void)vorna::ProjectTitle(vorna::fuzz::Bytes(data, size));
    std::string text;
    try {
        text = vorna::FormatLayoutFile(layout);
    } catch (const vorna::IoError&) {
        return 0;
    }
    vorna::Layout back;
    if (!vorna::ParseLayoutFile(text, back, error)) __builtin_trap();
    if (vorna::FormatLayoutFile(back) != text) __builtin_trap();

    const vorna::OpenedLayout opened = vorna::OpenLayoutFile(vorna::fuzz::Scratch("slab.LAP", data, size));
    if (!opened.read) return 0;
    std::string saved;
    try {
        saved = vorna::FormatLayoutFile(opened.layout);
    } catch (const vorna::IoError&) {
        return 0;
    }
    vorna::Layout reopened;
    if (!vorna::ParseLayoutFile(saved, reopened, error)) __builtin_trap();
    if (vorna::BoundLayout(reopened)) __builtin_trap();  // within the limits already
    if (vorna::FormatLayoutFile(reopened) != saved) __builtin_trap();
    return 0;
}
