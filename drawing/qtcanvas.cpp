/*
 * Implements the core's Canvas on a borrowed QPainter. Each call maps straight to a painter call,
 * so the pen, brush and font set through the canvas stay on the painter for everything drawn
 * afterwards. MoveTo only stores a current point; LineTo draws from that point and then moves it
 * forward. Texts arrive as Windows-1252 bytes and are converted before drawing or measuring.
 * Metrics come from the painter's device, so sizes follow that device's resolution.
 */
#include "qtcanvas.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygon>

#include "qttext.h"

namespace vorna {

// Antialiasing is switched on for every shape drawn afterwards, and the starting pen and brush
// replace whatever the painter held before.
QtCanvas::QtCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, true);
    SetPen({0, 0, 0}, 1, true);
    SetBrush({255, 255, 255}, true);
}

void QtCanvas::SetPen(Rgb c, int width, bool visible) {
    if (!visible) {
        painter_.setPen(Qt::NoPen);
        return;
    }
    QPen pen(QColor(c.r, c.g, c.b));
    // A negative width is clamped to 0, which Qt draws as a cosmetic line one device pixel wide.
    pen.setWidth(width < 0 ? 0 : width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter_.setPen(pen);
}

void QtCanvas::SetBrush(Rgb c, bool visible) {
    painter_.setBrush(visible ? QBrush(QColor(c.r, c.g, c.b)) : QBrush(Qt::NoBrush));
}

void QtCanvas::MoveTo(int x, int y) { current_ = QPoint(x, y); }

void QtCanvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    painter_.drawLine(current_, to);
    current_ = to;
}

void QtCanvas::Ellipse(int left, int top, int right, int bottom) {
    // The canvas passes two corners while QRectF wants an origin and a size, so a box from (10,20)
    // to (30,50) becomes 20 wide and 30 high.
    painter_.drawEllipse(QRectF(left, top, right - left, bottom - top));
}

void QtCanvas::Rectangle(int left, int top, int right, int bottom) {
    painter_.drawRect(QRectF(left, top, right - left, bottom - top));
}

void QtCanvas::Polyline(const std::vector<DevicePoint>& points) {
    QPolygon poly;
    for (const DevicePoint& p : points) poly << QPoint(p.x, p.y);
    painter_.drawPolyline(poly);
}

void QtCanvas::PolyPolygon(const std::vector<std::vector<DevicePoint>>& polygons, bool winding) {
    QPainterPath path;
    path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& polygon : polygons) {
        QPolygon poly;
        for (const DevicePoint& p : polygon) poly << QPoint(p.x, p.y);
        path.addPolygon(poly);
        // Each polygon is closed on its own and all share one path, so the fill rule decides the
        // holes: with odd-even fill, a polygon inside another is left empty.
        path.closeSubpath();
    }
    painter_.drawPath(path);
}

void QtCanvas::TextOut(int x, int y, const std::string& text) {
    const QFontMetrics fm(painter_.font(), painter_.device());
    // The canvas gives the text's top-left corner but drawText takes the baseline, so the ascent
    // is added: with an ascent of 12, text asked for at y=40 sits on baseline 52.
    painter_.drawText(QPoint(x, y + fm.ascent()), FromCp1252(text));
}

int QtCanvas::TextWidth(const std::string& text) {
    return QFontMetrics(painter_.font(), painter_.device()).horizontalAdvance(FromCp1252(text));
}

// Gives the line height of the current font, whatever the text.
int QtCanvas::TextHeight(const std::string&) { return QFontMetrics(painter_.font(), painter_.device()).height(); }

double QtCanvas::PixelsPerInchX() const { return painter_.device()->logicalDpiX(); }

}  // namespace vorna
