#include "icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <cstring>

#include "bakedicons.h"

// The pictures are built into the library; a static library has to load them itself.
static void LoadIconResources() { Q_INIT_RESOURCE(icons); }

namespace vorna {

namespace {

// The picture of that name drawn at that size when the program was built,
// as a pixmap drawn here now would be; null when there is none.
QPixmap Baked(const QString& name, const QSize& size) {
    // A pixmap drawn on takes the format the screen gives it: one of
    // another format is not the same picture.
    static const QImage::Format drawn = [] {
        QPixmap probe(1, 1);
        probe.fill(Qt::transparent);
        return probe.toImage().format();
    }();
    const QByteArray latin = name.toLatin1();
    for (size_t i = 0; i < kBakedIconCount; ++i) {
        const BakedIcon& b = kBakedIcons[i];
        if (b.width == size.width() && b.height == size.height() && b.format == drawn &&
            std::strcmp(b.name, latin.constData()) == 0)
            return QPixmap::fromImage(QImage(b.pixels, b.width, b.height, b.bytesPerLine, b.format));
    }
    return {};
}

// Renders an SVG at whatever size the icon is asked for.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(const QString& name) : name_(name), file_(":/icons/" + name + ".svg") {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QSvgRenderer renderer(file_);
        if (mode == QIcon::Disabled) painter->setOpacity(0.35);
        renderer.render(painter, rect);
        painter->setOpacity(1);
    }

    // Each picture is drawn once for each size and mode: the same icon
    // stands on many buttons (the alignment of every row).
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QString key =
            QStringLiteral("vorna-icon %1 %2x%3 %4").arg(file_).arg(size.width()).arg(size.height()).arg(int(mode));
        QPixmap pm;
        if (QPixmapCache::find(key, &pm)) return pm;
        if (mode == QIcon::Normal) pm = Baked(name_, size);
        if (pm.isNull()) {
            pm = QPixmap(size);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }

    QIconEngine* clone() const override { return new SvgIconEngine(name_); }

private:
    QString name_;
    QString file_;
};

}  // namespace

QIcon Icon(const QString& name) {
    static const bool loaded = (LoadIconResources(), true);
    (void)loaded;
    return QIcon(new SvgIconEngine(name));
}

}  // namespace vorna
