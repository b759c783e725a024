#include "newsdocument.h"

#include <QTextCursor>
#include <vector>

#include <QBuffer>
#include <QImageReader>
#include <QStringDecoder>
#include <QTextBlock>

namespace vorna {

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool RedirectAllowed(const QUrl& from, const QUrl& to) {
    return IsWebAddress(from) && IsWebAddress(to) && from.host().compare(to.host(), Qt::CaseInsensitive) == 0;
}

QString NewsPageText(const QString& contentType, const QByteArray& body) {
    const int at = contentType.indexOf("charset=", 0, Qt::CaseInsensitive);
    if (at >= 0) {
        QString charset = contentType.mid(at + 8).section(';', 0, 0).trimmed();
        charset.remove('"');
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    return decoder.isValid() ? QString(decoder.decode(body)) : QString::fromUtf8(body);
}

NewsDocument::NewsDocument(QObject* parent) : QTextDocument(parent), empty_(1, 1, QImage::Format_ARGB32) {
    empty_.fill(Qt::transparent);
}

void NewsDocument::SetPage(const QUrl& address, const QString& html) {
    pictures_.clear();
    wanted_.clear();
    setBaseUrl(address);
    setHtml(html);
    // Every picture of the page, in page order, also those whose size the
    // page gives (the engine asks for them only when it paints). A size the
    // page gives beyond any picture's is brought to that bound: the engine
    // would lay out a picture of 10^46 pixels for ever.
    struct Oversized {
        int position, length;
        QTextImageFormat format;
    };
    std::vector<Oversized> oversized;
    for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat()) continue;
            QTextImageFormat image = format.toImageFormat();
            Want(baseUrl().resolved(QUrl(image.name())));
            const double side = NewsLimits::kPictureSide;
            if (image.width() <= side && image.height() <= side) continue;
            if (image.width() > side) image.setWidth(side);
            if (image.height() > side) image.setHeight(side);
            oversized.push_back({it.fragment().position(), it.fragment().length(), image});
        }
    }
    for (const Oversized& o : oversized) {
        QTextCursor cursor(this);
        cursor.setPosition(o.position);
        cursor.setPosition(o.position + o.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(o.format);
    }
    (void)size();  // laid out whole: pictures named by style sheets are asked for as well
}

void NewsDocument::Want(const QUrl& url) {
    if (IsWebAddress(url) && !wanted_.contains(url) && wanted_.size() < NewsLimits::kPictures) wanted_.append(url);
}

bool NewsDocument::SetPicture(const QUrl& address, const QByteArray& bytes) {
    if (!wanted_.contains(address) || bytes.size() > NewsLimits::kPictureBytes) return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is known from the header: a small file may claim a picture
    // that would need gigabytes once decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > NewsLimits::kPictureSide || size.height() > NewsLimits::kPictureSide)
        return false;
    const qint64 before = pictures_.contains(address) ? qint64{pictures_.value(address).width()} *
                                                            pictures_.value(address).height()
                                                      : 0;
    const qint64 left = NewsLimits::kPixelBudget - (pixels_ - before);
    if (qint64{size.width()} * size.height() > left) return false;
    const QImage image = reader.read();
    if (image.isNull() || image.width() > NewsLimits::kPictureSide || image.height() > NewsLimits::kPictureSide ||
        qint64{image.width()} * image.height() > left)
        return false;
    pixels_ += qint64{image.width()} * image.height() - before;
    pictures_.insert(address, image);
    markContentsDirty(0, characterCount());
    return true;
}

QVariant NewsDocument::loadResource(int type, const QUrl& name) {
    const QUrl url = baseUrl().resolved(name);
    if (type != ImageResource) return QVariant(QString());
    const auto found = pictures_.constFind(url);
    if (found != pictures_.constEnd()) return *found;
    Want(url);
    // Never an empty answer: the engine would then open the name as a file.
    return empty_;
}

}  // namespace vorna
