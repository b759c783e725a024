// Windows metafile pictures: parsed and drawn into boxes of any shape.
#include "fuzz_support.h"
#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorna::Picture picture;
    vorna::Utf8Text error;
    if (!vorna::ParsePicture(vorna::fuzz::Bytes(data, size), picture, error)) return 0;
    vorna::fuzz::NullCanvas canvas;
    vorna::DrawPicture(picture, canvas, 0, 0, 200, 300);
    vorna::DrawPicture(picture, canvas, 100, 100, 100, 100);
    vorna::DrawPicture(picture, canvas, 50, 80, -20, 10);
    return 0;
}
