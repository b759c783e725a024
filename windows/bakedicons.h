// Icons drawn when the program is built (tools/iconbake), at the sizes the
// main window shows them at as it opens: their pixels as the icon engine
// would draw them from the SVG pictures.
#pragma once

#include <QImage>
#include <cstddef>

namespace vorna {

struct BakedIcon {
    const char* name;  // of the picture, as Icon() takes it
    int width, height, bytesPerLine;
    QImage::Format format;
    const unsigned char* pixels;
};

extern const BakedIcon kBakedIcons[];
extern const size_t kBakedIconCount;

}  // namespace vorna
