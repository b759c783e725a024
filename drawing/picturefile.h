// Pictures of the program folder that the windows and the reports show (the
// splash window's pictures, a report's logo and the pictures inside a
// report template), read within limits: a file or a picture beyond them is
// refused before it is decoded, since a small file may claim a picture that
// would take gigabytes once decoded.
#pragma once

#include <QByteArray>
#include <QImage>
#include <filesystem>
#include <string>

#include "text.h"

namespace vorna {

struct PictureLimits {
    static constexpr qsizetype kFileBytes = 16 * 1024 * 1024;
    static constexpr qint64 kPixels = 16 * 1024 * 1024;  // 4096 x 4096 and the like: 64 MB decoded
};

struct PictureRead {
    QImage image;         // null when no picture was read
    Utf8Text refusal;     // why a file or a picture beyond the limits was refused (UTF-8, the operator's language)
};

// A raster picture (PNG, JPEG, BMP, ...) of `bytes`, named `name` in a
// refusal. A null image with no refusal when the bytes are no picture.
PictureRead DecodePicture(const QByteArray& bytes, const Utf8Text& name);

// The picture of a file. A null image with no refusal when the file is
// missing, not a regular file, unreadable or no picture; with the refusal
// (the file named) when it is larger than kFileBytes or its picture has
// more than kPixels.
PictureRead ReadPictureFile(const std::filesystem::path& file);

}  // namespace vorna
