// The vendor's news page as the splash window lays it out: HTML from the
// internet in Qt's rich text engine, which is handed every resource the
// page names from memory and never reads one itself. No file, no program
// resource, no path of this machine is ever opened for a page, whatever it
// names; pictures come only from web addresses that the window fetched,
// within the limits below, and anything else shows as an empty spot.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextDocument>
#include <QUrl>

namespace vorna {

// Limits of the news page: past them a page is not shown and a picture is
// left out.
struct NewsLimits {
    static constexpr qsizetype kPageBytes = 2 * 1024 * 1024;
    static constexpr qsizetype kPictureBytes = 4 * 1024 * 1024;
    static constexpr int kPictures = 16;           // pictures fetched for one page
    static constexpr int kPictureSide = 4096;      // pixels, either side
    // Decoded pixels of all the page's pictures together: past it, further
    // pictures are left out (sixteen pictures at the largest side would
    // take a gigabyte once decoded).
    static constexpr qint64 kPixelBudget = 16 * 1024 * 1024;
    static constexpr int kLoadMilliseconds = 5000; // the page and its pictures together
    static constexpr int kRedirects = 5;
};

// An address the page may be fetched from or may name a picture at: http
// or https, with a host.
bool IsWebAddress(const QUrl& url);
// Whether a request for `from` may follow a redirect to `to`: only to a web
// address on the same host.
bool RedirectAllowed(const QUrl& from, const QUrl& to);
// The text of a page: the character set the Content-Type header names, else
// the one the page declares, else UTF-8.
QString NewsPageText(const QString& contentType, const QByteArray& body);

class NewsDocument : public QTextDocument {
public:
    explicit NewsDocument(QObject* parent = nullptr);

    // The page, with the address it came from: relative names of the page
    // are resolved against it. Lays the page out, so that WantedPictures
    // lists what it shows.
    void SetPage(const QUrl& address, const QString& html);

    // The web addresses of the pictures the page has asked for so far, in
    // the order asked, at most NewsLimits::kPictures. Names that are not web
    // addresses (file:, qrc:, data:, paths) are never listed.
    const QList<QUrl>& WantedPictures() const { return wanted_; }

    // Hands over the bytes fetched for a wanted picture; false (and the
    // picture left out) when they are not a picture within the limits, or
    // when its pixels do not fit in what is left of kPixelBudget. The page
    // is laid out again.
    bool SetPicture(const QUrl& address, const QByteArray& bytes);

protected:
    // The only way the engine gets a resource: a picture handed over, an
    // empty spot for every other picture, nothing for anything else.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void Want(const QUrl& url);

    QHash<QUrl, QImage> pictures_;
    qint64 pixels_ = 0;  // of the pictures handed over
    QList<QUrl> wanted_;
    QImage empty_;
};

}  // namespace vorna
