// The icons drawn when the program was built are the pictures the icon
// engine draws from the SVG files, and the icons show them.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "bakedicons.h"
#include "icons.h"

namespace vorna {
namespace {

// A picture as the icon engine draws it from its SVG file, greyed out
// (drawn at 0.35 opacity) for a disabled control.
QImage Drawn(const QString& name, const QSize& size, bool disabled = false) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        if (disabled) p.setOpacity(0.35);
        QSvgRenderer(":/icons/" + name + ".svg").render(&p, QRect(QPoint(0, 0), size));
    }
    return pm.toImage();
}

TEST(BakedIcons, AreWhatTheSvgFilesDrawAndWhatTheIconsShow) {
    ASSERT_GT(kBakedIconCount, 0u);
    for (size_t i = 0; i < kBakedIconCount; ++i) {
        const BakedIcon& baked = kBakedIcons[i];
        SCOPED_TRACE(baked.name);
        const QSize size(baked.width, baked.height);
        const QIcon icon = Icon(baked.name);  // also makes the SVG files readable
        const QImage drawn = Drawn(baked.name, size);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(QImage(baked.pixels, baked.width, baked.height, baked.bytesPerLine, baked.format), drawn);
        EXPECT_EQ(icon.pixmap(size).toImage(), drawn);
        // Greyed out it is drawn from the SVG file: only the plain picture was made.
        EXPECT_EQ(icon.pixmap(size, QIcon::Disabled).toImage(), Drawn(baked.name, size, true));
    }
}

}  // namespace
}  // namespace vorna
