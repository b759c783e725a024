// DEFAULT.SET and STRETTE.VRN: read, and the kerning pairs written back
// and read again unchanged.
#include <cstring>

#include "catalogue.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)vorna::LoadDefaults(vorna::fuzz::Scratch("DEFAULT.SET", data, size));
    // The same bytes are read as a kerning file, and every 16-byte record must be either kept or
    // counted in leftOut: 40 bytes must give 2 in all.
    size_t leftOut = 0;
    const auto pairs = vorna::LoadKerningFile(vorna::fuzz::Scratch("STRETTE.VRN", data, size), 0, &leftOut);
    if (pairs.size() + leftOut != size / 16) __builtin_trap();
    const auto copy = vorna::fuzz::Scratch("COPY.VRN", nullptr, 0);
    vorna::SaveKerningFile(copy, pairs);
    const auto back = vorna::LoadKerningFile(copy, 0);
    // Approaches are compared bit for bit with memcmp rather than with ==, so a value that ==
    // would call unequal to itself still matches when its bits are the same.
    for (size_t i = 0; i < pairs.size(); ++i)
        if (back[i].sCoppia != pairs[i].sCoppia ||
            std::memcmp(&back[i].dAvvicinamento, &pairs[i].dAvvicinamento, sizeof(double)) != 0)
            __builtin_trap();
    return 0;
}
