// Language files: opening one and looking up keys, present or not.
#include "fuzz_support.h"
#include "messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = vorna::fuzz::Scratch("VORNA.ITA", data, size);
    vorna::TGestMessaggi catalogue;
    if (!catalogue.Open(file)) return 0;
    for (const char* key : {"Font", "QtaMin", "TLastra1", "Zzz", "", "  a  ", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ"})
        (void)catalogue.Lookup(key);
    return 0;
}
