#include "icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

// The pictures are built into the library; a static library has to load them itself.
static void LoadIconResources() { Q_INIT_RESOURCE(icons); }

namespace vorna {

namespace {

// Renders an SVG at whatever size the icon is asked for.
class SvgIconEngine : public QIconEngine {
public:
    explicit SvgIconEngine(const QString& file) : file_(file) {}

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
        pm = QPixmap(size);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            paint(&p, QRect(QPoint(0, 0), size), mode, state);
        }
        QPixmapCache::insert(key, pm);
        return pm;
    }

    QIconEngine* clone() const override { return new SvgIconEngine(file_); }

private:
    QString file_;
};

}  // namespace

QIcon Icon(const QString& name) {
    static const bool loaded = (LoadIconResources(), true);
    (void)loaded;
    return QIcon(new SvgIconEngine(":/icons/" + name + ".svg"));
}

}  // namespace vorna
