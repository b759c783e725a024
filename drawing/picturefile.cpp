/*
 * Decodes pictures within PictureLimits. ReadPictureFile refuses a file larger than kFileBytes by
 * its size before reading, reads it with the same cap, and passes the bytes to DecodePicture.
 * DecodePicture refuses a header that claims more than kPixels and otherwise decodes under an
 * allocation cap.
 */
#include "picturefile.h"

#include <QBuffer>
#include <QImageReader>
#include <system_error>

#include "files.h"
#include "messages.h"

namespace fs = std::filesystem;

namespace vorna {

PictureRead DecodePicture(const QByteArray& bytes, const Utf8Text& name) {
    PictureRead read;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size the picture's header claims, before anything is decoded;
    // and the decoder is held to the limit for formats that do not tell.
    const QSize size = reader.size();
    // 4096 × 4096 = 16,777,216 equals kPixels and passes; 4097 × 4096 is refused. The product is
    // taken in qint64 so it cannot overflow int.
    if (size.isValid() && qint64{size.width()} * size.height() > PictureLimits::kPixels) {
        read.refusal = OperatorText(
            "ImmagineTroppoGrande",
            "%1 is a picture of %2 x %3 pixels, more than %4 million: it is not used",
            {name, Utf8Text::Number(size.width()), Utf8Text::Number(size.height()),
             Utf8Text::Number(PictureLimits::kPixels / (1024 * 1024))});
        return read;
    }
    // kPixels × 4 / (1024 × 1024) = 64, the megabytes that kPixels pixels take at four bytes each.
    reader.setAllocationLimit(static_cast<int>(PictureLimits::kPixels * 4 / (1024 * 1024)));
    read.image = reader.read();
    return read;
}

PictureRead ReadPictureFile(const fs::path& file) {
    std::error_code ec;
    // When file_size fails (ec set), the code falls through to the read, which carries the same
    // cap.
    if (IsRegularFile(file) && fs::file_size(file, ec) > static_cast<uintmax_t>(PictureLimits::kFileBytes) && !ec)
        return {QImage(), TooLargeText(file, PictureLimits::kFileBytes)};
    std::string content;
    // A failed read returns a null image with no refusal.
    if (!ReadWholeFile(file, content, nullptr, PictureLimits::kFileBytes)) return {};
    return DecodePicture(QByteArray::fromStdString(content), DisplayName(file));
}

}  // namespace vorna
