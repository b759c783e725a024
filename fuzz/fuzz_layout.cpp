// Layout files of both generations: reading, and what is written reads
// back to the same layout.
#include "fuzz_support.h"
#include "files.h"
#include "layoutfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorna::Layout layout;
    std::string error;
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
    return 0;
}
